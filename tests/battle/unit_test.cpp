// The battle unit: damage and healing by attack type, death and revive, mana.
#include "battle_fixture.h"
#include "tasks/task_manager.h"

namespace sky::test {
namespace {

namespace bt = sky::battle;

// Every test begins inside a running battle, with u() as the hero at column 0, row 0. Tests set
// HP, defence and mana on that live unit directly, so expected numbers don't depend on the hero's
// own totals.
class UnitTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    start_simple();
  }
  StaffProp& u() { return hero(0, 0); }
  // A task counting kills of `enemyId`, so reports can be counted.
  std::shared_ptr<TaskTagetClass> kill_task(int enemyId) {
    auto target = std::make_shared<TaskTagetClass>();
    target->TagetID = enemyId;
    target->TagetCount = 10;
    auto task = std::make_shared<TaskClass>();
    task->TaskType = bt::TaskKill;
    task->TaskTarget.push_back(target);
    im().taskManager->SaveTaskList.push_back(task);
    return target;
  }
  // Writes the open five-piece suit straight into the hero record behind the unit, replacing an
  // entry of the same name. The battle is already running by then, so the suit effects tested here
  // have to be read from that record when HP changes.
  void wear(StaffProp& unit, const char* suit) {
    auto& h = *unit.current_StaffClass;
    SuitClass s;
    s.Suit_Name = suit;
    s.Suit5_Open = true;
    h.SaveStaffSuit[suit] = s;
  }
};

// Physical loses defence (100 - 30 = 70), Magic loses magicDefense (100 - 41 = 59), and
// MagicPierce loses only half of it, 20 of 41, leaving 80. Mixed loses both: 100 - 20 - 30 = 50,
// while 10 - 50 is raised to the minimum of 1. TrueDamage and Nothing pass defences of 500
// untouched.
TEST_F(UnitTest, EachAttackTypeMeetsItsDefenceAndHitsForAtLeastOne) {
  struct Case {
    const char* type;
    int hp;  // change asked
    int defense, magicDefense;
    int expectedLoss;
  } cases[] = {
      {bt::Physical, -100, 30, 0, 70},      {bt::Physical, -100, 150, 0, 1},   {bt::Magic, -100, 0, 41, 59},
      {bt::MagicPierce, -100, 0, 41, 80},   {bt::Mixed, -100, 20, 30, 50},     {bt::Mixed, -10, 20, 30, 1},
      {bt::TrueDamage, -100, 500, 500, 100}, {bt::Nothing, -100, 500, 500, 100},
  };
  for (auto& c : cases) {
    u().MaxHp = 1000;
    // HP is refilled for each case, so the loss measured below belongs to one blow.
    u().CurrentHp(1000);
    u().defense = c.defense;
    u().magicDefense = c.magicDefense;
    u().ChangeHp(c.hp, c.type, 1);
    EXPECT_EQ(1000 - u().currentHp, c.expectedLoss) << c.type << " " << c.hp;
  }
}

// With defence at 500, a heal of 300 still takes 100 to 400; the next 5000 stops at MaxHp.
TEST_F(UnitTest, HealingIsNeverReducedAndStopsAtMaxHp) {
  u().MaxHp = 1000;
  u().CurrentHp(100);
  u().defense = 500;
  u().ChangeHp(300, bt::Heal, 2);
  EXPECT_EQ(u().currentHp, 400);
  u().ChangeHp(5000, bt::Heal, 2);
  EXPECT_EQ(u().currentHp, 1000);
  EXPECT_EQ(text("FightFollowFloat/FriendFloats/0/HpText"), "1000/1000");
}

// The suit makes a heal of 100 worth 150, so 100 becomes 250. The same amount under Nothing adds
// just 100, giving 350.
TEST_F(UnitTest, PopeSuitRaisesHealsOfTypeHealingOnly) {
  wear(u(), bt::SuitPope);
  u().MaxHp = 1000;
  u().CurrentHp(100);
  u().ChangeHp(100, bt::Heal, 2);
  EXPECT_EQ(u().currentHp, 250);
  u().ChangeHp(100, bt::Nothing, 2);  // the per-round heal of a buff
  EXPECT_EQ(u().currentHp, 350);
}

TEST_F(UnitTest, HolySuitRevivesOnceWithAFifthAndTheKillIsReportedOnce) {
  wear(u(), bt::SuitHoly);
  // The task is keyed to the hero's own id, because the unit that dies in this test is a hero.
  auto counted = kill_task(u().current_StaffClass->Id);
  u().MaxHp = 1001;
  u().CurrentHp(50);
  u().ChangeHp(-500, bt::TrueDamage, 1);
  EXPECT_EQ(u().currentHp, 200);  // (int)(1001 × 0.2)
  EXPECT_EQ(counted->CurrentCount, 0);
  u().ChangeHp(-500, bt::TrueDamage, 1);
  EXPECT_EQ(u().currentHp, 0);
  EXPECT_EQ(counted->CurrentCount, 1);
  // A further hit on the fallen unit changes nothing and does not count the kill again.
  u().ChangeHp(-500, bt::TrueDamage, 1);
  // Healing can't bring a fallen unit back: HP stays 0 even though the suit revived it earlier.
  u().ChangeHp(500, bt::Heal, 2);
  EXPECT_EQ(u().currentHp, 0);
  EXPECT_EQ(counted->CurrentCount, 1);
  EXPECT_EQ(pf().world.object(u().ModelId())->label, "星辰剑圣（倒下）");
}

TEST_F(UnitTest, ManaChangesAreClampedButDirectChangesAreNot) {
  u().ChangeMp(-50);
  EXPECT_EQ(u().currentMp, 0);
  u().ChangeMp(250);
  EXPECT_EQ(u().currentMp, 100);
  // The direct setter stores -20 as it is. Adding 20 then gives 0; had the setter clamped to 0,
  // the result would be 20.
  u().CurrentMp(-20);
  u().ChangeMp(20);
  EXPECT_EQ(u().currentMp, 0);
  EXPECT_EQ(text("FightFollowFloat/FriendFloats/0/MpText"), "0/100");
}

TEST_F(UnitTest, FloatingNumbersShowTheirStyleAndGoAway) {
  u().MaxHp = 1000;
  u().CurrentHp(1000);
  u().defense = 0;
  u().ChangeHp(-123, bt::Physical, 4);
  auto& panel = *u().UiFollow;
  ASSERT_EQ(panel.FloatsShown(), 1);
  EXPECT_EQ(text("FightFollowFloat/FriendFloats/0/FloatTrans/0/FloatText"), "<color=#FF3030>123</color>");
  EXPECT_EQ(pf().ui.find("FightFollowFloat/FriendFloats/0/FloatTrans/0/FloatText")->style(), "float4 size65");
  EXPECT_TRUE(shown("FightFollowFloat/FriendFloats/0/FloatTrans/0/CritMark"));
  u().ChangeHp(200, bt::Heal, 2);
  EXPECT_EQ(panel.FloatsShown(), 2);
  EXPECT_FALSE(shown("FightFollowFloat/FriendFloats/0/FloatTrans/1/CritMark"));
  // The heal above had filled HP to 1000, so this blow leaves 900 while the trailing bar still
  // stands at its full 100.
  u().ChangeHp(-100, bt::Physical, 1);
  // The trailing bar follows the HP bar down.
  EXPECT_EQ(u().UiFollow->HpLastSlider.value(), 100);
  advance(1.0);
  EXPECT_EQ(panel.FloatsShown(), 0);
  EXPECT_EQ(u().UiFollow->HpLastSlider.value(), u().UiFollow->HpSlider.value());
}

TEST_F(UnitTest, EnemyBadgesComeFromEitherRankWord) {
  struct Case {
    const char* rank;
    const char* badge;
  } cases[] = {{"Clear", "小怪"}, {"小怪", "小怪"}, {"Elite", "精英"}, {"精英", "精英"}, {"Boss", "领主"}, {"领主", "领主"}};
  for (auto& c : cases) {
    enemy(0, 0).StaffType = c.rank;
    // Setting StaffType alone is a plain field write; the badge is read after StaffName has been
    // called, here and in the unknown-rank check below. That check also relies on the last case
    // leaving 领主 behind.
    enemy(0, 0).StaffName("史莱姆");
    EXPECT_EQ(enemy(0, 0).UiFollow->TypeImage.text(), c.badge) << c.rank;
  }
  // An unknown rank leaves the badge as it was; heroes show none.
  enemy(0, 0).StaffType = "Minion";
  enemy(0, 0).StaffName("史莱姆");
  EXPECT_EQ(enemy(0, 0).UiFollow->TypeImage.text(), "领主");
  EXPECT_FALSE(u().UiFollow->TypeImage.active());
}

}  // namespace
}  // namespace sky::test
