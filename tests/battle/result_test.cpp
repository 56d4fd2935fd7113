// The result window's payout by scene, its buttons, and the confirmation entries of the places.
#include "battle/fight_confirm.h"
#include "battle/victory_or_death.h"
#include "battle_fixture.h"
#include "core/messages.h"
#include "inventory/knapsack.h"

namespace sky::test {
namespace {

namespace bt = sky::battle;

// Stands in for the places a battle can come from: the hooks give numbers the test sets and count
// the calls they get, so a test can see what the result window asks of a place without building
// one.
class ResultTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    auto& p = fight().Places();
    // The hooks read the members when they are called, so a test sets difficulty or floor before
    // it shows the window.
    p.ArrestDifficultyNumber = [this] { return difficulty; };
    p.MiningCaveDifficultyNumber = [this] { return floor; };
    p.SetArrestClassIsKill = [this] { ++killMarks; };
    p.MiningCaveAddLayers = [this] { ++layers; };
    p.ZoneKill = [this] { ++zoneKills; };
    p.SetZonePos = [this] { ++zoneReturns; };
  }
  VictoryOrDeath_InfoWin& win() { return *im().victoryOrDeath_InfoWin; }
  int items(int id) { return im().knapsack->KnapsackPropDict.at(id)->Count_Int; }
  // A fresh stage on each call. 2901 is paid as gold, multiplied by the player's level, and 2001
  // goes into the knapsack as an item.
  std::shared_ptr<StageClass> rewarded() { return stage_of({}, {reward(2901, 10), reward(2001, 2)}); }
  std::string cell_count(int i) { return text("VictoryOrDeath_InfoWin/RewardTrans/" + std::to_string(i) + "/CountText"); }
  int difficulty = 0, floor = 0, killMarks = 0, layers = 0, zoneKills = 0, zoneReturns = 0;
};

TEST_F(ResultTest, AWorldMapVictoryPaysCellByCellWithGoldByLevel) {
  gp().Player_Level(7);
  int gold = gp().Glod();
  auto st = rewarded();
  win().Show(bt::Victory, text::WorldMap, st);
  EXPECT_EQ(text("VictoryOrDeath_InfoWin/ResultText"), "胜利");
  EXPECT_TRUE(shown("VictoryOrDeath_InfoWin/VictoryTrans"));
  EXPECT_EQ(pf().ui.find("VictoryOrDeath_InfoWin/RewardTrans")->cell_count(), 0u);
  // Rewards are paid one at a time, about 0.2 seconds apart: after 0.21 the gold is in and the
  // item is not.
  advance(0.21);
  EXPECT_EQ(gp().Glod(), gold + 70);
  // The cell shows the stage's count of 10, while the player got 10 × 7 = 70.
  EXPECT_EQ(cell_count(0), "10");
  EXPECT_EQ(items(2001), 0);
  advance(0.2);
  EXPECT_EQ(items(2001), 2);
  EXPECT_EQ(cell_count(1), "2");
  EXPECT_EQ(st->StageReward[0].RewardCount, 10);  // the stage's count stays
  // The same stage pays the same again.
  win().Show(bt::Victory, text::WorldMap, st);
  advance(0.5);
  EXPECT_EQ(gp().Glod(), gold + 140);
  EXPECT_EQ(items(2001), 4);
}

TEST_F(ResultTest, TheMineCaveRaisesItemsOnEveryTenthFloorOnly) {
  gp().Player_Level(3);
  struct Case {
    int floor, items, gold;
  } cases[] = {{30, 60, 30}, {35, 2, 30}, {100, 200, 30}, {5, 2, 30}};
  for (auto& c : cases) {
    floor = c.floor;
    int before = items(2001), gold = gp().Glod();
    win().Show(bt::Victory, text::MiningCave, rewarded());
    advance(0.5);
    EXPECT_EQ(items(2001) - before, c.items) << c.floor;
    EXPECT_EQ(gp().Glod() - gold, c.gold) << c.floor;  // gold by level, not by floor
    EXPECT_EQ(cell_count(1), "2");
  }
}

TEST_F(ResultTest, TheWantedListRaisesItemsByDifficultyAndMayGiveTreasureMaps) {
  gp().Player_Level(1);
  struct Case {
    // Items are 2 × difficulty. At difficulty 4 a roll of 69 gives a map and 70 does not, at 2 the
    // border lies between 29 and 30, and at 5 even 100 gives one. Two reward entries roll
    // separately, hence two maps or none.
    int difficulty, roll, items, maps;
  } cases[] = {{5, 100, 10, 2}, {4, 69, 8, 2}, {4, 70, 8, 0}, {2, 29, 4, 2}, {2, 30, 4, 0}};
  for (auto& c : cases) {
    difficulty = c.difficulty;
    int before = items(2001);
    auto maps = im().knapsack->TreasureMapList.size();
    int marks = killMarks;
    // Each entry draws its roll, and a map given draws its hidden spot.
    if (c.maps) pf().random.script({c.roll, 0, 0, c.roll, 0, 0});
    else pf().random.script({c.roll, c.roll});
    win().Show(bt::Victory, bt::Arrest, rewarded());
    advance(0.5);
    // Puts both numbers into one trace value, such as 4069 for difficulty 4 and roll 69.
    SCOPED_TRACE(c.difficulty * 1000 + c.roll);
    EXPECT_EQ(items(2001) - before, c.items);
    EXPECT_EQ(im().knapsack->TreasureMapList.size() - maps, static_cast<std::size_t>(c.maps));
    EXPECT_EQ(killMarks - marks, 2);  // marked (and saved) with every entry
    win().Hide();
  }
}

TEST_F(ResultTest, ADefeatPaysNothing) {
  int gold = gp().Glod();
  win().Show(bt::Defeat, text::WorldMap, rewarded());
  advance(1);
  EXPECT_EQ(gp().Glod(), gold);
  EXPECT_EQ(text("VictoryOrDeath_InfoWin/ResultText"), "失败");
  EXPECT_TRUE(shown("VictoryOrDeath_InfoWin/DeathTrans"));
  EXPECT_FALSE(shown("VictoryOrDeath_InfoWin/VictoryTrans"));
}

TEST_F(ResultTest, LeavingBeforeThePayoutEndsStillPaysEverything) {
  gp().Player_Level(1);
  int gold = gp().Glod();
  win().Show(bt::Victory, text::WorldMap, rewarded());
  // Pressed before any time has passed, so neither reward has been paid by the timer yet.
  press("VictoryOrDeath_InfoWin/ContinueBtn");
  EXPECT_EQ(gp().Glod(), gold + 10);
  EXPECT_EQ(items(2001), 2);
}

TEST_F(ResultTest, ZonesHandTheirVictoryToTheZoneAndNetBattlesPayDiamonds) {
  win().Show(bt::Victory, text::ZoneScene, rewarded());
  advance(1);
  EXPECT_EQ(zoneKills, 1);
  // The window adds no reward cells for a zone, even though the stage has rewards; the zone hook
  // is called once instead.
  EXPECT_EQ(pf().ui.find("VictoryOrDeath_InfoWin/RewardTrans")->cell_count(), 0u);
  int diamonds = gp().Diamond();
  // Needs no stage, and the 50 diamonds are there at once, without time passing.
  win().Show(bt::Victory, text::NetFight, nullptr);
  EXPECT_EQ(gp().Diamond(), diamonds + 50);
  EXPECT_EQ(cell_count(0), "50");
}

TEST_F(ResultTest, ContinueGoesBackWhereTheBattleCameFrom) {
  struct Case {
    const char* scene;
    const char* result;
    // Only the cave rows depend on it: a victory on 99 adds a layer and stays in the cave, one on
    // 100 adds none and goes to the city.
    int floor;
    const char* camera;
    int layers, zoneReturns;
  } cases[] = {
      {text::WorldMap, "胜利", 0, text::WorldMap, 0, 0},      {text::WorldMap, "失败", 0, text::WorldMap, 0, 0},
      {text::ZoneScene, "胜利", 0, text::FightScene, 0, 1},   {text::ZoneScene, "失败", 0, text::KingCity, 0, 0},
      {text::MiningCave, "胜利", 99, text::MiningCave, 1, 0}, {text::MiningCave, "胜利", 100, text::KingCity, 0, 0},
      {text::MiningCave, "失败", 5, text::KingCity, 0, 0},    {bt::Arrest, "胜利", 0, text::KingCity, 0, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.scene) + c.result + std::to_string(c.floor));
    floor = c.floor;
    layers = zoneReturns = 0;
    // Each case starts at the fight camera, so FightScene as the expected value means that the
    // window left the camera alone.
    im().cameraPos->SetFightPos();
    win().Show(c.result, c.scene, stage_of({}));
    press("VictoryOrDeath_InfoWin/ContinueBtn");
    EXPECT_EQ(im().cameraPos->CurrentScene(), c.camera);  // the zone's own camera is the zone's to move
    EXPECT_EQ(layers, c.layers);
    EXPECT_EQ(zoneReturns, c.zoneReturns);
    EXPECT_FALSE(shown("VictoryOrDeath_InfoWin"));
  }
  win().Show(bt::Victory, text::WorldMap, stage_of({}));
  // The second button leads to the city even after a world map victory, where Continue would
  // return to the map.
  press("VictoryOrDeath_InfoWin/BackKingScenceBtn");
  EXPECT_EQ(im().cameraPos->CurrentScene(), text::KingCity);
}

TEST_F(ResultTest, DiamondsEquipmentAndGemsInARewardListArePaidForReal) {
  int diamonds = gp().Diamond();
  auto pieces = im().knapsack->EquipList.size();
  int gems = im().knapsack->KnapsackGemsDict.at(4001)->Count;
  // The ids choose how a reward is paid: 2902 as diamonds, 3002 as a piece of equipment, 4001 as
  // gems. The diamonds are not multiplied by level.
  win().Show(bt::Victory, text::WorldMap, stage_of({}, {reward(2902, 5), reward(3002, 1), reward(4001, 2)}));
  advance(1);
  EXPECT_EQ(gp().Diamond(), diamonds + 5);
  EXPECT_EQ(im().knapsack->EquipList.size(), pieces + 1);
  EXPECT_EQ(im().knapsack->KnapsackGemsDict.at(4001)->Count, gems + 2);
}

// ---- the confirmation entries ----

class ConfirmTest : public BattleTest {
 protected:
  // All three places serve the same two-enemy stage and the same lists, so the tests differ only
  // in the checks and costs of each entry.
  void SetUp() override {
    BattleTest::SetUp();
    st = stage_of({slot("Clear", 1001, 0, 0), slot("Boss", 1005, 1, 1)});
    auto& p = fight().Places();
    p.GetZoneEnemyStaffPropAndClass = [this](const std::shared_ptr<MonsterClass>&) {
      grid().GetEnemyStaffPropAndClass(*st, enemies, units);
    };
    // Hands out pointers to the fixture's own lists, so the window sees what the hook above has
    // filled in.
    p.ZoneEnemies = [this] { return BattlePlaces::EnemyLists{&enemies, &units}; };
    p.ZoneStarNum = [] { return 1; };
    p.ArrestGetStageClass = [this](const std::shared_ptr<ArrestClass>&) { ++picked; };
    p.ArrestGetEnemyStaffPropAndClass = [this] { grid().GetEnemyStaffPropAndClass(*st, enemies, units); };
    p.ArrestEnemies = p.ZoneEnemies;
    p.ArrestDifficultyNumber = [] { return 2; };
    p.HideArrestWindow = [this] { ++arrestHidden; };
    p.MiningCaveGetStageClass = [this] { ++picked; };
    p.MiningCaveStage = [this] { return st; };
    // Copies the function assigned above, so that assignment has to come first; otherwise an empty
    // function would be stored.
    p.MiningCaveGetEnemyStaffPropAndClass = p.ArrestGetEnemyStaffPropAndClass;
    p.MiningCaveEnemies = p.ZoneEnemies;
    p.MiningCaveDifficultyNumber = [] { return 3; };
    p.HideMiningCave = [this] { ++caveHidden; };
    monster = std::make_shared<MonsterClass>();
    monster->MonsterStageClass = st;
    arrest = std::make_shared<ArrestClass>();
    // A stage id from the game's dictionary. The wanted-list test expects the fight's current
    // stage to be that entry, while the enemies still come from st.
    arrest->ArrestStageID = 10001;
  }
  FightConfirm_InfoWin& win() { return *im().fightConfirm_InfoWin; }
  std::shared_ptr<StageClass> st;
  std::shared_ptr<MonsterClass> monster;
  std::shared_ptr<ArrestClass> arrest;
  int picked = 0, arrestHidden = 0, caveHidden = 0;
};

TEST_F(ConfirmTest, TheZoneEntryListsTheLineUpAndFightsWithoutStamina) {
  // With no stamina at all the zone fight must still start, which shows that this entry neither
  // tests nor takes any.
  gp().Stamina(0);
  win().ZoneConfim(monster);
  ASSERT_TRUE(shown("FightConfirm_InfoWin"));
  EXPECT_EQ(text("FightConfirm_InfoWin/ContentTrans/1/NameText"), "食人魔");
  EXPECT_EQ(text("FightConfirm_InfoWin/ContentTrans/1/HpText"), "生命 1200");
  EXPECT_EQ(text("FightConfirm_InfoWin/ContentTrans/0/SpeedText"), "速度 8");
  press("FightConfirm_InfoWin/FightBtn");
  EXPECT_EQ(text("Tip/Content"), "战斗队列中没有发现英雄！");
  EXPECT_FALSE(shown("FightConfirm_InfoWin"));
  EXPECT_FALSE(fight().InBattle());
  press("Tip/CloseBtn");
  place(1, 1);
  win().ZoneConfim(monster);
  press("FightConfirm_InfoWin/FightBtn");
  EXPECT_TRUE(fight().InBattle());
  EXPECT_EQ(fight().CurrentScence, text::ZoneScene);
  EXPECT_EQ(fight().EnemyStaffList.size(), 2u);
  EXPECT_EQ(gp().Stamina(), 0);
}

TEST_F(ConfirmTest, TheWantedListEntryTestsStaminaFirstThenTheFormation) {
  // One below the price of 30. The refusal comes before a stage is picked or the wanted window is
  // hidden.
  gp().Stamina(29);
  win().ArrestConfim(arrest);
  EXPECT_EQ(text("Tip/Content"), "体力不足！");
  EXPECT_EQ(picked, 0);
  EXPECT_EQ(arrestHidden, 0);
  press("Tip/CloseBtn");
  gp().Stamina(30);
  win().ArrestConfim(arrest);
  EXPECT_EQ(text("Tip/Content"), "战斗队列中没有发现英雄！");
  // The missing formation is found before the stamina is taken, but after the wanted window was
  // hidden.
  EXPECT_EQ(gp().Stamina(), 30);
  EXPECT_EQ(arrestHidden, 1);
  press("Tip/CloseBtn");
  place(1, 1);
  win().ArrestConfim(arrest);
  EXPECT_EQ(gp().Stamina(), 0);
  EXPECT_TRUE(fight().InBattle());
  EXPECT_EQ(fight().CurrentScence, bt::Arrest);
  EXPECT_EQ(fight().CurrentStage, im().gameDictionary->StageDict.at(10001));
  EXPECT_EQ(im().cameraPos->CurrentScene(), text::FightScene);
}

TEST_F(ConfirmTest, TheMineCaveEntryHasItsOwnStaminaMessage) {
  // One below the price of 10. The message ends in a half-width exclamation mark, unlike the
  // wanted list's.
  gp().Stamina(9);
  win().MiningCaveConfim();
  EXPECT_EQ(text("Tip/Content"), "体力不足!");
  EXPECT_EQ(picked, 0);
  press("Tip/CloseBtn");
  gp().Stamina(10);
  win().MiningCaveConfim();
  EXPECT_EQ(text("Tip/Content"), "战斗队列中没有发现英雄！");
  EXPECT_EQ(picked, 1);  // the layer's stage is drawn before the formation is looked at
  EXPECT_EQ(gp().Stamina(), 10);
  // Unlike the wanted list, the cave window stays open when the formation is empty and is hidden
  // only once the fight starts.
  EXPECT_EQ(caveHidden, 0);
  press("Tip/CloseBtn");
  place(1, 1);
  win().MiningCaveConfim();
  EXPECT_EQ(gp().Stamina(), 0);
  EXPECT_EQ(caveHidden, 1);
  EXPECT_EQ(fight().CurrentScence, text::MiningCave);
  // Layer 3 at level 2: level × value + 100 × floor × rank for the boss's attack.
  EXPECT_EQ(enemy(1, 1).attack, 2 * 120 + 100 * 3 * 3);
}

}  // namespace
}  // namespace sky::test
