// The travel window, the world-map stage markers and the fight confirmation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "battle/fight.h"
#include "battle/fight_group.h"
#include "core/camera_pos.h"
#include "core/data/game_dictionary.h"
#include "core/game_player.h"
#include "core/guide_controller.h"
#include "fixtures/game_fixture.h"
#include "heroes/card_info_win.h"
#include "inventory/knapsack.h"
#include "world/world_map.h"

namespace sky::test {
namespace {

class WorldMapTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    new_game_without_tutorial();
  }
  void to_world_map() {
    ASSERT_EQ(game->tap_object("ship").status, 200);
    press("Transfer_InfoWin/WorldMapScenceBtn");
    commit();
  }
  void tap_marker(int id) {
    auto r = game->tap_object("world_monster_" + std::to_string(id));
    ASSERT_EQ(r.status, 200) << r.body.dump();
  }
  // A strong hero standing in the first formation cell.
  void place_hero() {
    auto& hero = im().card_InfoWin->StaffClassDict.at(1);
    hero->Is_Have = true;
    for (auto* v : {&hero->Z_Hp, &hero->Z_Attack, &hero->Z_Defense, &hero->Z_MagicDefense}) *v = 100000;
    hero->Z_Speed = 1000;
    auto& group = *im().fightGroup_InfoWin;
    group.AddGroupStaff(hero, group.cells.at(0)->GridNumber);
    group.GetFriendStaffPropAndClass();
  }
  GamePlayer_ControlCenter& gp() { return *im().gamePlayer_ControlCenter; }
  WorldMapManager& mgr() { return *im().worldMapManager; }
  GuideController& guide() { return *im().guideController; }
};

TEST_F(WorldMapTest, TheSpaceShipTakesThePlayerWhereTheyChoose) {
  struct Case {
    const char* button;
    const char* scene;
  };
  const Case cases[] = {{"BuildScenceBtn", "农场"}, {"MarkeScenceBtn", "集贸市场"}, {"WorldMapScenceBtn", "世界地图"}};
  for (auto& c : cases) {
    im().cameraPos->SetKingCityPos();
    ASSERT_EQ(game->tap_object("ship").status, 200);
    ASSERT_TRUE(shown("Transfer_InfoWin/CloseBtn"));
    press(std::string("Transfer_InfoWin/") + c.button);
    EXPECT_EQ(im().cameraPos->CurrentScene(), c.scene);
    EXPECT_FALSE(shown("Transfer_InfoWin/CloseBtn"));
  }
  im().cameraPos->SetKingCityPos();
  game->tap_object("ship");
  press("Transfer_InfoWin/CloseBtn");
  EXPECT_EQ(im().cameraPos->CurrentScene(), "天空之城");
}

TEST_F(WorldMapTest, AMarkerOpensItsStageWithTitleDescriptionAndRewards) {
  to_world_map();
  tap_marker(65001);
  ASSERT_TRUE(shown("WorldMapConfirm_InfoWin/FightBtn"));
  EXPECT_EQ(text("WorldMapConfirm_InfoWin/ScenceName"), "新手村外");
  EXPECT_EQ(text("WorldMapConfirm_InfoWin/DescriptionText"), "村子外面游荡着一些史莱姆。");
  auto* rewards = pf().ui.find("WorldMapConfirm_InfoWin/RewardContent");
  ASSERT_EQ(rewards->cell_count(), 3u);
  EXPECT_EQ(rewards->cell(0).field("Icon").image(), "Icon/Knapsack_Icon/Reward_2901");
  EXPECT_EQ(rewards->cell(2).field("Icon").image(), "Icon/Knapsack_Icon/Reward_2001");
  // Stage 10001: two slimes and a goblin; the slimes share the enemy table's record.
  ASSERT_EQ(mgr().EnemyStaffClass_List.size(), 3u);
  ASSERT_EQ(mgr().EnemyStaffProp_List.size(), 3u);
  EXPECT_EQ(mgr().EnemyStaffClass_List[0], mgr().EnemyStaffClass_List[1]);
  EXPECT_EQ(mgr().EnemyStaffClass_List[0], im().gameDictionary->EnemyStaffDict.at(1001));
  EXPECT_NE(mgr().EnemyStaffProp_List[0], mgr().EnemyStaffProp_List[1]);

  // Selecting again leaves one copy of the line-up.
  press("WorldMapConfirm_InfoWin/CloseBtn");
  tap_marker(65001);
  EXPECT_EQ(mgr().EnemyStaffClass_List.size(), 3u);
  press("WorldMapConfirm_InfoWin/CloseBtn");
  // The map opened on the first stage; the second is a drag away.
  ASSERT_EQ(game->drag(-300).status, 200);
  tap_marker(65002);
  EXPECT_EQ(text("WorldMapConfirm_InfoWin/ScenceName"), "幽暗森林");
  EXPECT_EQ(pf().ui.find("WorldMapConfirm_InfoWin/RewardContent")->cell_count(), 2u);
  EXPECT_EQ(mgr().CurrentWmc->WorldMapID, 65002);
}

TEST_F(WorldMapTest, StaminaIsTestedBeforeTheFormation) {
  to_world_map();
  tap_marker(65001);
  gp().Stamina(29);
  press("WorldMapConfirm_InfoWin/FightBtn");
  EXPECT_EQ(text("Tip/Content"), "体力不足！");
  EXPECT_TRUE(shown("WorldMapConfirm_InfoWin/FightBtn"));  // stays open
  EXPECT_EQ(gp().Stamina(), 29);
  press("Tip/CloseBtn");

  gp().Stamina(30);
  press("WorldMapConfirm_InfoWin/FightBtn");
  EXPECT_EQ(text("Tip/Content"), "战斗队列中没有发现英雄！");
  EXPECT_FALSE(shown("WorldMapConfirm_InfoWin/FightBtn"));  // closes
  EXPECT_EQ(gp().Stamina(), 30);
  EXPECT_FALSE(im().fight->InBattle());
}

TEST_F(WorldMapTest, TheFightCostsThirtyStaminaAndComesBackToTheWorldMap) {
  place_hero();
  to_world_map();
  tap_marker(65001);
  gp().Stamina(30);
  press("WorldMapConfirm_InfoWin/FightBtn");
  EXPECT_EQ(gp().Stamina(), 0);
  EXPECT_FALSE(shown("WorldMapConfirm_InfoWin/FightBtn"));
  auto& fight = *im().fight;
  ASSERT_TRUE(fight.InBattle());
  EXPECT_EQ(fight.CurrentScence, "世界地图");
  EXPECT_EQ(fight.CurrentStage, im().gameDictionary->WorldMapDict.at(65001)->WorldMapStageClass);
  EXPECT_EQ(fight.EnemyFightGroup, &mgr().EnemyStaffClass_List);  // the manager's own list
  EXPECT_EQ(fight.EnemyStaffList.size(), 3u);
  EXPECT_EQ(fight.FriendStaffList.size(), 1u);
  EXPECT_EQ(im().cameraPos->CurrentScene(), "战斗");
  commit();
  EXPECT_EQ(rows->rows().at("体力").json, "0");

  auto& herbs = im().knapsack->KnapsackPropDict.at(2001)->Count_Int;
  for (int round = 1; round <= 2; ++round) {
    int before = herbs;
    press("Fight_InfoWin/AutoBtn");
    for (int i = 0; i < 600 && !shown("VictoryOrDeath_InfoWin/ContinueBtn"); ++i) game->run_real_seconds(0.5);
    ASSERT_TRUE(shown("VictoryOrDeath_InfoWin/ContinueBtn"));
    EXPECT_EQ(text("VictoryOrDeath_InfoWin/ResultText"), "胜利");
    game->run_real_seconds(2);
    EXPECT_EQ(herbs, before + 2) << round;  // every victory pays the whole list again
    press("VictoryOrDeath_InfoWin/ContinueBtn");
    EXPECT_EQ(im().cameraPos->CurrentScene(), "世界地图");
    // No lock and no first-clear: the same stage can be fought again at once.
    tap_marker(65001);
    gp().Stamina(30);
    press("WorldMapConfirm_InfoWin/FightBtn");
    ASSERT_TRUE(im().fight->InBattle());
    EXPECT_EQ(fight.EnemyStaffList.size(), 3u);
  }
}

TEST_F(WorldMapTest, TheTutorialLeadsThroughTheTravelWindowToStage65001) {
  guide().OpenGuide = true;
  guide().GoToStep(23);  // the formation is closed: the travel window is next
  game->tap_object("ship");
  EXPECT_EQ(guide().RectTarget, &pf().ui.find("Transfer_InfoWin/WorldMapScenceBtn")[0]);
  advance(1.05);  // the mask's hole settles on its target
  press("Transfer_InfoWin/WorldMapScenceBtn");
  // Entering the world map during the tutorial opens the confirmation of its first stage.
  EXPECT_TRUE(shown("WorldMapConfirm_InfoWin/FightBtn"));
  EXPECT_EQ(text("WorldMapConfirm_InfoWin/ScenceName"), "新手村外");
  EXPECT_EQ(mgr().CurrentWmc->WorldMapID, 65001);
  EXPECT_EQ(mgr().EnemyStaffClass_List.size(), 3u);
  EXPECT_EQ(guide().RectTarget, &im().worldMapConfirm_InfoWin->FightBtn);
  gp().Stamina(0);
  advance(1.05);
  press("WorldMapConfirm_InfoWin/FightBtn");  // refused, and still the end of the tutorial
  EXPECT_FALSE(guide().OpenGuide);
}


TEST_F(WorldMapTest, MarkersShowTheStagesLevelAndItsStrongestRank) {
  struct Case {
    int id;
    const char* note;
  };
  // Stage 1 has two slimes and an elite goblin, stage 2 a boss among its enemies.
  const Case cases[] = {{65001, "Lv.1 精英"}, {65002, "Lv.2 领主"}};
  for (auto& c : cases) {
    auto* o = pf().world.object("world_monster_" + std::to_string(c.id));
    ASSERT_NE(o, nullptr) << c.id;
    EXPECT_EQ(o->note, c.note) << c.id;
  }
  to_world_map();
  auto objects = game->snapshot()["objects"];
  auto first = std::find_if(objects.begin(), objects.end(), [](auto& o) { return o["id"] == "world_monster_65001"; });
  ASSERT_NE(first, objects.end());
  EXPECT_EQ((*first)["note"], "Lv.1 精英");
}

// The map opens on the furthest stage meant for the player's level, not in its middle.
TEST_F(WorldMapTest, TheMapOpensOnTheNewestStageTheLevelAllows) {
  struct Case {
    int level;
    int stage;
  };
  const Case cases[] = {{0, 65001}, {1, 65001}, {2, 65002}, {99, 65002}};
  auto& w = pf().world;
  for (auto& c : cases) {
    im().cameraPos->SetKingCityPos();
    gp().Player_Level(c.level);
    ASSERT_EQ(mgr().NewestStage()->WorldMapID, c.stage) << "level " << c.level;
    to_world_map();
    auto* marker = w.object("world_monster_" + std::to_string(c.stage));
    ASSERT_NE(marker, nullptr);
    // In view, and as near the middle as the map's drag allows.
    EXPECT_LT(std::abs(marker->x - w.view_x()), w.view_width / 2 - marker->w / 2) << "level " << c.level;
    EXPECT_DOUBLE_EQ(w.view_x(), std::clamp(marker->x, CameraMove::MinX, CameraMove::MaxX)) << "level " << c.level;
    EXPECT_DOUBLE_EQ(w.view_y(), CameraMove::FixedY);
  }
  // Opening where the player fights does not stop the drag: it still runs from end to end.
  im().cameraPos->cameraMove.Drag(100000);
  EXPECT_DOUBLE_EQ(w.view_x(), CameraMove::MinX);
}

}  // namespace
}  // namespace sky::test
