// Buffs (renewing without stacking, stored amounts, per-phase effects) and battle items.
#include "battle_fixture.h"
#include "inventory/knapsack.h"

namespace sky::test {
namespace {

namespace bt = sky::battle;

class BuffTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    start_simple();
  }
  StaffProp& u() { return enemy(0, 0); }
  void add(int id) { u().buff_Manager->AddBuff(id, u()); }
  void tick() { u().buff_Manager->UpdateBuffTime(); }
  BuffClass& copy(int id) { return u().m_Buffs.at(id); }
};

TEST_F(BuffTest, ARenewedBuffKeepsItsFirstChangeAndTakesTheFullTimeAgain) {
  u().speed = 100;
  add(bt::BuffColdId);
  EXPECT_EQ(u().speed, 70);
  tick();
  EXPECT_EQ(copy(bt::BuffColdId).Buff_Time, 1);
  add(bt::BuffColdId);
  EXPECT_EQ(u().speed, 70);  // slowed once
  EXPECT_EQ(copy(bt::BuffColdId).Buff_Time, 2);
  tick();
  tick();
  EXPECT_FALSE(u().buff_Manager->IsActive(bt::BuffColdId));
  EXPECT_EQ(u().speed, 100);
}

TEST_F(BuffTest, EachBuffUndoesOnlyItsOwnStoredAmount) {
  u().defense = 1000;
  u().magicDefense = 500;
  add(bt::BuffDefenseUp);  // +20 %: 1200 / 600, for three phases
  add(bt::BuffArmorCrack);  // -20 % of the raised values: 960 / 480, for two
  EXPECT_EQ(u().defense, 960);
  EXPECT_EQ(u().magicDefense, 480);
  tick();
  tick();  // the crack ends and gives back its 240 / 120
  EXPECT_EQ(u().defense, 1200);
  EXPECT_EQ(u().magicDefense, 600);
  tick();  // the raise ends and takes back its 200 / 100
  EXPECT_EQ(u().defense, 1000);
  EXPECT_EQ(u().magicDefense, 500);
}

TEST_F(BuffTest, AttackUpAndFearChangeBothAttacks) {
  u().attack = 500;
  u().magicAttack = 250;
  add(bt::BuffAttackUp);
  EXPECT_EQ(u().attack, 600);
  EXPECT_EQ(u().magicAttack, 300);
  add(bt::BuffFearId);
  EXPECT_EQ(u().attack, 480);
  EXPECT_EQ(u().magicAttack, 240);
}

TEST_F(BuffTest, BleedAndBurnActOneAfterTheOtherAndIgnoreDefence) {
  u().MaxHp = 1010;
  u().CurrentHp(1010);
  u().defense = u().magicDefense = 100000;
  add(bt::BuffBleedId);
  add(bt::BuffBurnId);
  // The icon row shows the active buffs in table order.
  auto row = game->widget("FightFollowFloat/EnemyFloats/3/BuffTrans");
  auto icons = pf().ui.find("FightFollowFloat/EnemyFloats/3/BuffTrans")->to_json()["c"];
  ASSERT_EQ(icons.size(), 2u);
  EXPECT_EQ(icons[0]["c"][0]["t"], "流血");
  EXPECT_EQ(icons[1]["c"][0]["t"], "灼烧");
  u().buff_Manager->UpdateBuffEffect(u());
  // The phase is decided at once: both buffs' damage and the countdown.
  EXPECT_EQ(u().currentHp, 1010 - 50 - 101);  // (int)(1010 × 0.05), (int)(1010 × 0.1)
  auto& phase = u().buff_Manager->Phase();
  ASSERT_EQ(phase.ticks.size(), 2u);
  EXPECT_EQ(phase.ticks[0].buff, bt::BuffBleedId);
  ASSERT_EQ(phase.ticks[1].events.size(), 1u);
  EXPECT_EQ(phase.ticks[1].events[0].change, -101);
  EXPECT_EQ(phase.ticks[1].events[0].hp, 859);
  // The screen shows it one buff after the other.
  auto shown = [&] { return u().UiFollow->HpText.text(); };
  EXPECT_EQ(u().buff_Manager->SurplusNum, 2);
  advance(0.29);
  EXPECT_EQ(shown(), "1010/1010");
  advance(0.02);
  EXPECT_EQ(shown(), "960/1010");
  advance(0.3);
  EXPECT_EQ(shown(), "859/1010");
  EXPECT_EQ(u().buff_Manager->SurplusNum, 0);
  advance(0.5);
  EXPECT_EQ(copy(bt::BuffBleedId).Buff_Time, 2);
  EXPECT_EQ(copy(bt::BuffBurnId).Buff_Time, 1);
}

TEST_F(BuffTest, AUnitItsBleedingTookDownIsNotBurnedAgain) {
  u().MaxHp = 100;
  u().CurrentHp(3);
  add(bt::BuffBleedId);
  add(bt::BuffBurnId);
  u().buff_Manager->UpdateBuffEffect(u());
  advance(1.2);
  EXPECT_EQ(u().currentHp, 0);
  EXPECT_EQ(pf().world.object(u().ModelId())->style, "fallen");  // the page greys it out
  EXPECT_EQ(u().UiFollow->FloatsShown(), 0);
  EXPECT_EQ(u().buff_Manager->SurplusNum, 0);
}

TEST_F(BuffTest, ABuffActsInAsManyPhasesAsItsTime) {
  u().MaxHp = 1000;
  u().CurrentHp(100);
  add(bt::BuffHealOverTime);  // time 3
  add(bt::BuffStun);          // time 1
  for (int phase = 1; phase <= 4; ++phase) {
    u().buff_Manager->UpdateBuffEffect(u());
    advance(1.5);
    EXPECT_EQ(u().currentHp, 100 + 50 * std::min(phase, 3)) << phase;
    EXPECT_FALSE(u().buff_Manager->IsActive(bt::BuffStun));
  }
  EXPECT_FALSE(u().buff_Manager->IsActive(bt::BuffHealOverTime));
}

class ItemTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    for (int id : {2001, 2003, 2006, 2008, 2010, 2014}) im().knapsack->AddKnapsackList(id, 2);
    im().knapsack->AddKnapsackList(2013, 3);
    start_simple();
  }
  int count(int id) { return im().knapsack->KnapsackPropDict.at(id)->Count_Int; }
  // Chooses item `id` from the item window for the hero whose turn it is, on `target`.
  void use(int id, StaffProp& target) {
    press("Fight_InfoWin/PropBtn");
    auto& list = *pf().ui.find("FightKnapsack_InfoWin/ContentTrans");
    auto& name = im().knapsack->KnapsackPropDict.at(id)->Name;
    for (std::size_t i = 0; i < list.cell_count(); ++i)
      if (list.cell(i).field("Icon").text() == name) {
        press("FightKnapsack_InfoWin/ContentTrans/" + std::to_string(i) + "/UseBtn");
        tap(target);
        return;
      }
    ADD_FAILURE() << "item " << id << " is not listed";
  }
  void quiet() {
    for (auto* x : {&hero(0, 0), &hero(0, 1), &enemy(0, 0), &enemy(0, 1)}) stats(*x, 5000, 0, 0, 1);
  }
  // Plays this round's actions (and its buff phase) up to the next command phase.
  void play() { run_to_commands(); }
};

TEST_F(ItemTest, TheWindowListsUsableItemsHeldAndTheItemIsTakenAtTargetChoice) {
  press("Fight_InfoWin/PropBtn");
  EXPECT_FALSE(shown("Fight_InfoWin/SkillTrans"));
  auto& list = *pf().ui.find("FightKnapsack_InfoWin/ContentTrans");
  EXPECT_EQ(list.cell_count(), 7u);  // the knapsack's order; 2002 is not held
  EXPECT_EQ(text("FightKnapsack_InfoWin/ContentTrans/0/Icon"), "药草泥");
  EXPECT_EQ(text("FightKnapsack_InfoWin/ContentTrans/0/CountText"), "2");
  EXPECT_EQ(text("FightKnapsack_InfoWin/ContentTrans/5/CountText"), "3");
  press("FightKnapsack_InfoWin/CloseBtn");
  EXPECT_TRUE(shown("Fight_InfoWin/SkillTrans"));
  use(2003, enemy(0, 0));  // a stun bomb for the enemies' side
  EXPECT_EQ(count(2003), 1);
  EXPECT_FALSE(shown("FightKnapsack_InfoWin"));
  // Cancelling an item choice goes back to the item window and takes nothing.
  press("Fight_InfoWin/PropBtn");
  press("FightKnapsack_InfoWin/ContentTrans/0/UseBtn");
  EXPECT_TRUE(enemy(0, 0).SelectShown() == false && hero(0, 0).SelectShown());
  press("Fight_InfoWin/ExitPropBtn");
  EXPECT_TRUE(shown("FightKnapsack_InfoWin"));
  EXPECT_FALSE(hero(0, 0).SelectShown());
  EXPECT_EQ(count(2001), 2);
}

TEST_F(ItemTest, AnItemGoneBeforeTheTargetIsChosenIsRefused) {
  press("Fight_InfoWin/PropBtn");
  press("FightKnapsack_InfoWin/ContentTrans/0/UseBtn");  // 药草泥, held twice
  im().knapsack->AddKnapsackList(2001, -2);             // used up meanwhile
  tap(hero(0, 0));
  EXPECT_EQ(text("Tip/Content"), "道具不足！");
  EXPECT_EQ(count(2001), 0);
  EXPECT_TRUE(fight().AnimClassList.empty());  // no action was queued
}

TEST_F(ItemTest, PotionsHealAShareOfMaxHpRaisedByThePopeSuit) {
  quiet();
  hero(0, 0).MaxHp = 1000;
  hero(0, 0).CurrentHp(100);
  hero(0, 1).MaxHp = 1000;
  hero(0, 1).CurrentHp(100);
  SuitClass pope;
  pope.Suit5_Open = true;
  hero(0, 1).current_StaffClass->SaveStaffSuit["教主"] = pope;
  for (auto* e : {&enemy(0, 0), &enemy(0, 1)}) e->buff_Manager->AddBuff(bt::BuffStun, *e);
  use(2006, hero(0, 0));
  use(2006, hero(0, 1));
  EXPECT_EQ(count(2006), 0);
  play();
  EXPECT_EQ(hero(0, 0).currentHp, 100 + 500);
  EXPECT_EQ(hero(0, 1).currentHp, 100 + 750);
  // Never above the maximum.
  hero(0, 1).CurrentHp(900);
  hero(0, 1).ChangeHp(750, bt::Heal, 2);
  EXPECT_EQ(hero(0, 1).currentHp, 1000);
}

TEST_F(ItemTest, BoostersWorkOncePerUnitAndBattle) {
  quiet();
  hero(0, 0).attack = 1000;
  hero(0, 1).attack = 1000;
  use(2013, hero(0, 0));
  use(2013, hero(0, 1));
  play();
  EXPECT_EQ(hero(0, 0).attack, 1200);
  EXPECT_EQ(hero(0, 1).attack, 1200);
  use(2013, hero(0, 0));  // the second on the same hero is used up and changes nothing
  use(2014, hero(0, 0));
  play();
  EXPECT_EQ(count(2013), 0);
  EXPECT_EQ(hero(0, 0).attack, 1200);
  EXPECT_EQ(hero(0, 0).MaxHp, 7500);  // raised by half; HP is not
  EXPECT_LE(hero(0, 0).currentHp, 5000);
}

TEST_F(ItemTest, CuresAndArmourBreakers) {
  quiet();
  hero(0, 0).speed = 100;
  hero(0, 0).buff_Manager->AddBuff(bt::BuffColdId, hero(0, 0));
  EXPECT_EQ(hero(0, 0).speed, 70);
  enemy(0, 0).defense = 500;
  use(2008, hero(0, 0));  // the cold hero cures itself (it is also the first waiting hero)
  use(2010, enemy(0, 0));
  play();
  EXPECT_EQ(hero(0, 0).speed, 100);
  EXPECT_FALSE(hero(0, 0).buff_Manager->IsActive(bt::BuffColdId));
  EXPECT_EQ(enemy(0, 0).defense, 400);
}

TEST_F(ItemTest, AnItemIsLostEvenIfItsActionNeverPlays) {
  quiet();
  stats(hero(0, 0), 1, 0, 0, 1);
  stats(enemy(0, 0), 5000, 1000, 0, 99);
  use(2001, hero(0, 1));
  pf().random.script({0, 1000, 100, 80});  // the fast slime takes hero 1 down first
  use(2001, hero(0, 0));
  EXPECT_EQ(count(2001), 0);
  play();
  EXPECT_EQ(hero(0, 0).currentHp, 0);
}

}  // namespace
}  // namespace sky::test
