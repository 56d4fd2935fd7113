// Setting a battle up: heroes from their totals, enemies scaled by scene, level, rank and place.
#include "battle_fixture.h"

namespace sky::test {
namespace {

namespace bt = sky::battle;

class SetupTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    place(1, 1);
    auto& p = fight().Places();
    p.ArrestDifficultyNumber = [this] { return difficulty; };
    p.ZoneStarNum = [this] { return stars; };
    p.MiningCaveDifficultyNumber = [this] { return floor; };
  }
  int difficulty = 0, stars = 0, floor = 0;
  // The six live stats in the order attack, magicAttack, HP, defense, magicDefense, speed.
  static std::vector<int> six(const StaffProp& u) {
    return {u.attack, u.magicAttack, u.MaxHp, u.defense, u.magicDefense, u.speed};
  }
};

TEST_F(SetupTest, HeroesStartFromTheirTotalsWithThirtyOfAHundredMana) {
  auto h = own(1);
  h->Z_Attack = 321;
  h->Z_Hp = 4567;
  h->Z_Speed = 33;
  h->Z_Hit = 250;
  h->Z_HitDamage = 180;
  start(text::WorldMap, stage_of({slot("Clear", 1001, 0, 0)}));
  auto& u = hero(0, 0);
  EXPECT_EQ(u.attack, 321);
  EXPECT_EQ(u.MaxHp, 4567);
  EXPECT_EQ(u.currentHp, 4567);
  EXPECT_EQ(u.speed, 33);
  EXPECT_EQ(u.hit, 250);
  EXPECT_EQ(u.hitDamage, 180);
  EXPECT_EQ(u.currentMp, 30);
  EXPECT_EQ(u.MaxMp, 100);
  EXPECT_EQ(u.Group, 1);
  EXPECT_EQ(u.current_NormalAttack, h->NormalAttack);  // the skill table's record, shared
  EXPECT_EQ(enemy(0, 0).hitDamage, 200);
  EXPECT_EQ(enemy(0, 0).currentMp, 30);
}

TEST_F(SetupTest, EnemyValuesByScene) {
  // Slime 1001: attack 40, magicAttack 20, HP 300, defense 20, magicDefense 10, speed 8.
  struct Case {
    const char* scene;
    int level;
    const char* rank;
    double r;
    int place;  // difficulty, stars or floor
    int hitTop;
    std::vector<int> expected;
  } cases[] = {
      // Level 10 or below: half of level × table value, whatever the rank; r is drawn anyway.
      {text::WorldMap, 10, "Boss", 2.0, 0, 300, {200, 100, 1500, 100, 50, 40}},
      {text::WorldMap, 11, "Elite", 1.5, 0, 300, {1320, 660, 9900, 660, 330, 264}},
      {text::WorldMap, 60, "Clear", 1.25, 0, 500, {3000, 1500, 22500, 1500, 750, 600}},
      {bt::Arrest, 5, "Boss", 1.0, 4, 500, {2400, 1200, 18000, 1200, 600, 480}},
      {text::ZoneScene, 20, "Clear", 2.0, 3, 700, {4800, 2400, 36000, 2400, 1200, 960}},
      // The mine cave: level × value + a floor bonus, no random factor.
      {text::MiningCave, 20, "Elite", 9.0, 7, 500, {800 + 1400, 400 + 1400, 6000 + 2800, 400 + 700, 200 + 700, 160 + 28}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.scene);
    gp().Player_Level(c.level);
    difficulty = stars = floor = c.place;
    pf().random.script_real({c.r});
    pf().random.script({c.hitTop - 1});
    start(c.scene, stage_of({slot(c.rank, 1001, 0, 0)}));
    auto& e = enemy(0, 0);
    EXPECT_EQ(six(e), c.expected);
    EXPECT_EQ(e.currentHp, e.MaxHp);
    EXPECT_EQ(e.hit, c.hitTop - 1);
    fight().EscapeFight();
    press("VictoryOrDeath_InfoWin/BackKingScenceBtn");
    advance(1.1);
  }
}

TEST_F(SetupTest, EachEnemyDrawsItsOwnFactorBeforeItsHit) {
  gp().Player_Level(20);
  pf().random.script_real({1.0});
  pf().random.script({7});
  pf().random.script_real({2.0});
  pf().random.script({9});
  start(text::WorldMap, stage_of({slot("Clear", 1001, 0, 0), slot("Clear", 1001, 0, 1)}));
  EXPECT_EQ(enemy(0, 0).attack, 800);
  EXPECT_EQ(enemy(0, 0).hit, 7);
  EXPECT_EQ(enemy(0, 1).attack, 1600);
  EXPECT_EQ(enemy(0, 1).hit, 9);
  // Two slots of one enemy id share the table's record.
  EXPECT_EQ(enemy(0, 0).current_StaffClass, enemy(0, 1).current_StaffClass);
  EXPECT_EQ(enemy(0, 0).current_StaffClass, im().gameDictionary->EnemyStaffDict.at(1001));
}

TEST_F(SetupTest, AnUnknownRankKeepsTheMultiplierOfTheEnemyBefore) {
  gp().Player_Level(20);
  pf().random.script_real({1.0, 1.0, 1.0});
  start(text::WorldMap, stage_of({slot("Minion", 1001, 0, 0), slot("Boss", 1001, 0, 1), slot("小怪", 1001, 0, 2)}));
  // The very first battle has no multiplier yet: zero stats.
  EXPECT_EQ(enemy(0, 0).attack, 0);
  EXPECT_EQ(enemy(0, 1).attack, 2400);
  EXPECT_EQ(enemy(0, 2).attack, 2400);
  EXPECT_EQ(fight().CurrentStageNum, 3);
}

TEST_F(SetupTest, OnlyThePlacedUnitsAreShownAndTheEndHidesThemAgain) {
  start(text::WorldMap, stage_of({slot("Clear", 1001, 1, 2)}));
  int shownUnits = 0;
  for (auto* u : grid().AllUnits()) shownUnits += u->IsShown();
  EXPECT_EQ(shownUnits, 2);
  EXPECT_TRUE(enemy(1, 2).IsShown());
  EXPECT_EQ(enemy(1, 2).grid_Vec, (Point2i{1, 2}));
  EXPECT_EQ(im().cameraPos->CurrentScene(), text::FightScene);
  EXPECT_EQ(game->snapshot()["background"], "All_Prefeb/Scence_Prefeb/Scence_Grass");
  fight().EscapeFight();
  advance(1.1);
  for (auto* u : grid().AllUnits()) EXPECT_FALSE(u->IsShown());
  EXPECT_TRUE(fight().FriendStaffList.empty());
  EXPECT_TRUE(fight().EnemyStaffList.empty());
  EXPECT_EQ(game->snapshot()["background"], pf().world.area(text::FightScene)->background);
  EXPECT_NE(pf().world.area(text::FightScene)->background, "All_Prefeb/Scence_Prefeb/Scence_Grass");
}

}  // namespace
}  // namespace sky::test
