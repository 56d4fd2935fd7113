// The round loop: commands, speed order, skipping and redirecting, buff phase, the end.
#include "battle/victory_or_death.h"
#include "battle_fixture.h"
#include "tasks/task_manager.h"

namespace sky::test {
namespace {

namespace bt = sky::battle;

class RoundTest : public BattleTest {
 protected:
  // Heroes 1 and 2 in the front column (rows 0 and 1) against two slimes in the enemies' front.
  void SetUp() override {
    BattleTest::SetUp();
    start_simple();
  }
  StaffProp& h1() { return hero(0, 0); }
  StaffProp& h2() { return hero(0, 1); }
  StaffProp& e1() { return enemy(0, 0); }
  StaffProp& e2() { return enemy(0, 1); }
  // Runs the action phase of this round, noting each actor as its action starts.
  std::vector<StaffProp*> play_round() {
    std::vector<StaffProp*> order;
    BattleAnimClass* last = nullptr;
    for (int i = 0; i < 6000 && !(fight().TakesInput() && fight().FriendOperate_Num > 0) && fight().InBattle(); ++i) {
      game->frame(1.0 / 60);
      auto* now = anim().CurrentBac.get();
      if (now && now != last) order.push_back(static_cast<StaffProp*>(now->SelfStaff));
      last = now;
    }
    return order;
  }
};

TEST_F(RoundTest, ActionsPlayFastestFirstBySpeedAtTheEndOfTheCommandPhase) {
  stats(h1(), 5000, 10, 0, 10);
  stats(h2(), 5000, 10, 0, 30);
  stats(e1(), 5000, 10, 0, 20);
  stats(e2(), 5000, 10, 0, 40);
  command(0, e1());
  h1().speed = 50;  // changed after its command: the sort sees 50
  command(0, e2());
  auto order = play_round();
  EXPECT_EQ(order, (std::vector<StaffProp*>{&h1(), &e2(), &h2(), &e1()}));
}

TEST_F(RoundTest, AKillDropsTheVictimsQueuedActionAndRedirectsAttacksOnIt) {
  stats(h1(), 5000, 1000, 0, 50);
  stats(h2(), 5000, 100, 0, 10);
  stats(e1(), 1, 500, 0, 30);
  stats(e2(), 5000, 0, 0, 1);
  command(0, e1());
  command(0, e1());  // e1 will be down when h2's turn comes
  // Enemy targets: both on h2 (index 1), then the rolls of each action.
  pf().random.script({1, 1000, 100, 80, 1, 1000, 100, 80});
  // h2's redirection draws index 0 (the fallen e1), so the first living enemy is taken.
  pf().random.script({0});
  auto order = play_round();
  EXPECT_EQ(order, (std::vector<StaffProp*>{&h1(), &h2(), &e2()}));
  EXPECT_EQ(e1().currentHp, 0);
  EXPECT_EQ(e2().currentHp, 5000 - 100);
  EXPECT_EQ(h2().currentHp, 5000 - 1);  // only e2's blow (attack 0 hits for 1)
}

TEST_F(RoundTest, AHealWhoseTargetFellGoesToTheHealer) {
  fight().EscapeFight();
  press("VictoryOrDeath_InfoWin/BackKingScenceBtn");
  advance(1.1);
  place(3, 3);  // 圣光先知 with the single heal 圣光治疗
  start(text::WorldMap, stage_of({slot("Clear", 1001, 0, 0)}));
  auto& healer = hero(0, 2);
  stats(h1(), 1, 0, 0, 1);
  stats(h2(), 5000, 0, 0, 1);
  stats(healer, 5000, 100, 0, 5);
  healer.CurrentHp(1000);
  stats(e1(), 5000, 900, 0, 99);
  command(0, e1());
  command(0, e1());
  command(1, h1());
  pf().random.script({0, 1000, 100, 80});  // the slime goes for h1
  play_round();
  EXPECT_EQ(h1().currentHp, 0);
  // (int)(100 × 1.8) on the healer itself, then 5 % of 5000 from the heal over time it gave.
  EXPECT_EQ(healer.currentHp, 1000 + 180 + 250);
  EXPECT_TRUE(healer.buff_Manager->IsActive(bt::BuffHealOverTime));
}

TEST_F(RoundTest, AStunnedActorSkipsItsActionAndTheStunEndsAtTheBuffPhase) {
  stats(h1(), 5000, 10, 0, 10);
  stats(h2(), 5000, 10, 0, 10);
  stats(e1(), 5000, 500, 0, 20);
  stats(e2(), 5000, 500, 0, 20);
  e1().buff_Manager->AddBuff(bt::BuffStun, e1());
  e2().buff_Manager->AddBuff(bt::BuffStun, e2());
  EXPECT_TRUE(pf().world.object("Stun_E_0_0")->active);
  command(0, e1());
  command(0, e2());
  auto order = play_round();
  EXPECT_EQ(order, (std::vector<StaffProp*>{&h1(), &h2()}));
  EXPECT_EQ(h1().currentHp, 5000);
  EXPECT_FALSE(e1().buff_Manager->IsActive(bt::BuffStun));
  EXPECT_FALSE(pf().world.object("Stun_E_0_0")->active);
}

TEST_F(RoundTest, KillingTheLastEnemyFirstEndsTheBattleAtOnce) {
  stats(h1(), 5000, 10000, 0, 50);
  stats(h2(), 5000, 10000, 0, 40);
  stats(e1(), 1, 10, 0, 1);
  stats(e2(), 1, 10, 0, 1);
  fight().EnemyStaffList.pop_back();  // a one-enemy battle
  e2().Show(false);
  fight().Enemy_Live = {&e1()};
  command(0, e1());
  command(0, e1());
  int mpBefore = h2().currentMp;
  auto order = play_round();
  EXPECT_EQ(order, (std::vector<StaffProp*>{&h1()}));
  EXPECT_FALSE(fight().InBattle());
  EXPECT_EQ(text("VictoryOrDeath_InfoWin/ResultText"), "胜利");
  EXPECT_EQ(h2().currentMp, mpBefore);  // no action and no buff phase for it
}

TEST_F(RoundTest, ABuffPhaseThatEmptiesASideDecidesTheBattle) {
  struct Case {
    bool heroesBleed, enemiesBleed;
    const char* result;
  } cases[] = {{false, true, "胜利"}, {true, false, "失败"}, {true, true, "失败"}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.result);
    for (auto* u : {&h1(), &h2(), &e1(), &e2()}) {
      stats(*u, 100, 0, 0, 1);
      bool bleeds = u->Group == 1 ? c.heroesBleed : c.enemiesBleed;
      if (bleeds) {
        u->CurrentHp(5);  // 5 % of 100 takes the last 5
        u->buff_Manager->AddBuff(bt::BuffBleedId, *u);
      }
    }
    press("Fight_InfoWin/AutoBtn");
    run_until_over(120);
    EXPECT_EQ(text("VictoryOrDeath_InfoWin/ResultText"), c.result);
    press("VictoryOrDeath_InfoWin/BackKingScenceBtn");
    advance(1.1);
    start_simple();
  }
}

TEST_F(RoundTest, TheThirtiethRoundIsPlayedInFullAndTheThirtyFirstIsADefeat) {
  for (auto* u : {&h1(), &h2(), &e1(), &e2()}) stats(*u, 1000000, 0, 0, 1);  // every blow takes exactly 1
  press("Fight_InfoWin/AutoBtn");
  int lastRound = 0;
  while (fight().InBattle()) {
    game->frame(0.1);
    lastRound = std::max(lastRound, fight().huihe_Time);
  }
  EXPECT_EQ(lastRound, 31);
  EXPECT_EQ(text("VictoryOrDeath_InfoWin/ResultText"), "失败");
  int heroLoss = 2000000 - h1().currentHp - h2().currentHp;
  int enemyLoss = 2000000 - e1().currentHp - e2().currentHp;
  EXPECT_EQ(enemyLoss, 60);  // two heroes, thirty rounds
  EXPECT_EQ(heroLoss, 60);
}

TEST_F(RoundTest, VictoryGivesEveryHeroExperienceAndReportsTheClear) {
  auto target = std::make_shared<TaskTagetClass>();
  target->TagetID = 10001;
  target->TagetCount = 3;
  auto task = std::make_shared<TaskClass>();
  task->TaskType = bt::TaskClear;
  task->TaskTarget.push_back(target);
  im().taskManager->SaveTaskList.push_back(task);
  gp().Player_Level(2);
  stats(h1(), 1, 10000, 0, 50);
  stats(h2(), 5000, 10000, 0, 1);
  stats(e1(), 1, 10000, 0, 10);
  stats(e2(), 1, 0, 0, 1);
  pf().random.script({0, 1000, 100, 80});  // h1 falls first; e1 is then cut down by h2
  press("Fight_InfoWin/AutoBtn");
  run_until_over(60);
  EXPECT_EQ(text("VictoryOrDeath_InfoWin/ResultText"), "胜利");
  // 2 × 80 = 160 of the 100 the first level needs, the fallen hero too.
  EXPECT_EQ(own(1)->Level_Staff, 2);
  EXPECT_EQ(own(1)->Current_StaffExp, 60);
  EXPECT_EQ(own(2)->Current_StaffExp, 60);
  EXPECT_EQ(target->CurrentCount, 1);
}

TEST_F(RoundTest, EscapeIsADefeatWithoutExperience) {
  press("Fight_InfoWin/EscapeBtn");
  EXPECT_TRUE(shown("VictoryOrDeath_InfoWin/ResultText"));
  EXPECT_EQ(text("VictoryOrDeath_InfoWin/ResultText"), "失败");
  EXPECT_EQ(own(1)->Current_StaffExp, 0);
  EXPECT_FALSE(shown("Fight_InfoWin/AttackBtn"));
}

TEST_F(RoundTest, AutoInTheMiddleOfTheCommandPhaseGivesNormalAttacksToTheRest) {
  stats(h1(), 5000, 10, 0, 10);
  h1().CurrentMp(100);
  fight().PlayerSkill_UI();
  command(1, e1());  // 血魔斩
  press("Fight_InfoWin/AutoBtn");
  ASSERT_EQ(fight().AnimClassList.size(), 2u);
  EXPECT_EQ(fight().AnimClassList[0]->AttackType, bt::Skill1);
  EXPECT_EQ(fight().AnimClassList[1]->SelfStaff, &h2());
  EXPECT_EQ(fight().AnimClassList[1]->AttackType, bt::NormalAttack);
  EXPECT_EQ(fight().AnimClassList[1]->SkillName, "灵杖击");
  EXPECT_EQ(fight().FriendOperate_Num, 0);
  EXPECT_FALSE(shown("Fight_InfoWin/AttackBtn"));
  EXPECT_TRUE(shown("Fight_InfoWin/ExitAutoBtn"));
}

TEST_F(RoundTest, UnaffordableSkillsAreDisabledWithTheirHint) {
  EXPECT_EQ(text("Fight_InfoWin/StaffNameText"), "星辰剑圣");
  auto* skill1 = pf().ui.find("Fight_InfoWin/Skill1Btn");
  EXPECT_EQ(skill1->text(), "血魔斩");
  EXPECT_EQ(text("Fight_InfoWin/Skill1Btn/MpText"), "MP 40");
  EXPECT_FALSE(skill1->interactable());  // 30 MP of 40
  EXPECT_TRUE(shown("Fight_InfoWin/Skill1Btn/Hint"));
  EXPECT_FALSE(shown("Fight_InfoWin/Skill2Btn"));  // one skill
  EXPECT_TRUE(shown("FightFollowFloat/FriendFloats/0/ActMark"));
  // After a normal attack (+20) and the round's +20 it has 70.
  stats(h1(), 5000, 1, 0, 10);
  stats(h2(), 5000, 1, 0, 10);
  stats(e1(), 5000, 1, 0, 1);
  stats(e2(), 5000, 1, 0, 1);
  command(0, e1());
  command(0, e1());
  play_round();
  EXPECT_EQ(h1().currentMp, 70);
  EXPECT_TRUE(skill1->interactable());
  EXPECT_FALSE(shown("Fight_InfoWin/Skill1Btn/Hint"));
  EXPECT_EQ(text("Fight_InfoWin/HuiHeText"), "回合数：2");
}

TEST_F(RoundTest, TheActorRunsAtFortyUnitsASecondAndComesBack) {
  stats(h1(), 5000, 1, 0, 10);
  stats(h2(), 5000, 1, 0, 1);
  stats(e1(), 5000, 1, 0, 1);
  stats(e2(), 5000, 1, 0, 1);
  command(0, e1());
  command(0, e1());
  auto home = h1().Home();
  game->frame(1.0 / 60);  // the action phase starts
  EXPECT_EQ(anim().CurrentBac->SelfStaff, &h1());
  EXPECT_TRUE(shown("Fight_InfoWin/MaskTrans"));
  game->frame(0.025);
  EXPECT_NEAR(h1().Position().y - home.y, 1.0, 1e-9);
  EXPECT_EQ(pf().world.object(h1().ModelId())->z, h1().StaffStance + 50);
  game->frame(0.5);
  EXPECT_EQ(anim().State, 0);  // arrived and striking
  for (int i = 0; i < 120 && anim().State != 2; ++i) game->frame(1.0 / 60);
  ASSERT_EQ(anim().State, 2);
  for (int i = 0; i < 120 && anim().CurrentBac && anim().CurrentBac->Anim_Num; ++i) game->frame(1.0 / 60);
  EXPECT_EQ(h1().Position().y, home.y);
  EXPECT_EQ(pf().world.object(h1().ModelId())->z, h1().StaffStance);
}

TEST_F(RoundTest, TheResultWaitsOneAndAHalfSecondsOfRealTime) {
  stats(h1(), 5000, 10000, 0, 50);
  stats(h2(), 5000, 10000, 0, 40);
  stats(e1(), 1, 1, 0, 1);
  stats(e2(), 1, 1, 0, 1);
  command(0, e1());
  command(0, e2());
  pf().scheduler.set_time_scale(30);
  while (fight().FifhtState == 1) game->frame(1.0 / 60);
  game->run_real_seconds(1.4);
  EXPECT_FALSE(shown("VictoryOrDeath_InfoWin/ResultText"));
  game->run_real_seconds(0.2);
  EXPECT_TRUE(shown("VictoryOrDeath_InfoWin/ResultText"));
}

}  // namespace
}  // namespace sky::test
