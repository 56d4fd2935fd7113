// The endless mine cave's climb and the wanted list's board, hunts and their save.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "battle/fight.h"
#include "battle/fight_group.h"
#include "battle/victory_or_death.h"
#include "core/camera_pos.h"
#include "core/data/game_dictionary.h"
#include "core/game_player.h"
#include "core/guide_controller.h"
#include "core/save_steps.h"
#include "core/shrink_menu.h"
#include "fixtures/game_fixture.h"
#include "heroes/card_info_win.h"
#include "tasks/task_manager.h"
#include "world/arrest.h"
#include "world/mining_cave.h"

namespace sky::test {
namespace {

using Events = std::vector<std::pair<std::string, int>>;

// Shared base for the cave and the wanted list. Task events go into a list instead of to the task
// manager, so a test can check exactly what a place reports.
class PlacesTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    play();
  }
  // A started game with the tutorial off and every task event recorded.
  void play() {
    im().guideController->EndGuide();
    // The hook belongs to the running game, so play() must be called again after a restart. While
    // it is set, tasks make no progress from these events; a test that needs progress puts in a
    // hook that forwards to MonitorTask.
    im().sceneHooks.monitor_task = [this](const std::string& type, int id) { events.emplace_back(type, id); };
  }
  void begin() {
    new_game();
    press("Dialog_InfoWin/DialogCloseBtn");
    play();
  }
  void run_to_result() {
    press("Fight_InfoWin/AutoBtn");
    // Gives the automatic fight at most 600 x 0.5 = 300 real seconds, so a battle that never ends
    // fails the check below instead of hanging the run.
    for (int i = 0; i < 600 && !shown("VictoryOrDeath_InfoWin/ContinueBtn"); ++i) game->run_real_seconds(0.5);
    ASSERT_TRUE(shown("VictoryOrDeath_InfoWin/ContinueBtn"));
  }
  bool reported(const std::string& type, int id) {
    // Looks through everything recorded since the list was last cleared, and both the type and the
    // id must match.
    return std::find(events.begin(), events.end(), std::pair{type, id}) != events.end();
  }
  GamePlayer_ControlCenter& gp() { return *im().gamePlayer_ControlCenter; }
  MiningCave_InfoWin& cave() { return *im().miningCave_InfoWin; }
  Arrest_InfoWin& board() { return *im().arrest_InfoWin; }
  Events events;
};

class CaveTest : public PlacesTest {
 protected:
  void SetUp() override {
    // Calls GameTest::SetUp and passes over the one in PlacesTest, because begin() starts a new
    // game and then calls play() itself.
    GameTest::SetUp();
    begin();
    gp().Player_Level(20);
  }
};

TEST_F(CaveTest, TheGuardLetsInFromLevelTwentyAtLayerOne) {
  gp().Player_Level(19);
  ASSERT_EQ(game->tap_object("mining_npc").status, 200);
  EXPECT_EQ(text("Tip/Content"), "需要玩家级别 >= 20");
  EXPECT_EQ(im().cameraPos->CurrentScene(), "天空之城");
  press("Tip/CloseBtn");

  gp().Player_Level(20);
  ASSERT_EQ(game->tap_object("mining_npc").status, 200);
  EXPECT_EQ(im().cameraPos->CurrentScene(), "无尽矿洞");
  EXPECT_EQ(text("MiningCave_InfoWin/LayersText"), "1 层");
  EXPECT_TRUE(reported("其他", 200009));

  // Two steps take the visit from layer 1 to layer 3, so the "1 层" seen on return proves that
  // entering starts over.
  cave().AddLayers();
  cave().AddLayers();
  press("MiningCave_InfoWin/CloseBtn");
  EXPECT_EQ(im().cameraPos->CurrentScene(), "天空之城");
  EXPECT_FALSE(shown("MiningCave_InfoWin/LayersText"));
  ASSERT_EQ(game->tap_object("mining_npc").status, 200);
  EXPECT_EQ(text("MiningCave_InfoWin/LayersText"), "1 层");  // nothing kept between visits
}

TEST_F(CaveTest, ALayerCostsTenStaminaAndDrawsOneOfTheHundredStages) {
  ASSERT_EQ(game->tap_object("mining_npc").status, 200);
  // One below the cost of 10: the layer is refused and no fight starts.
  gp().Stamina(9);
  press("MiningCave_InfoWin/NextLayersBtn");
  EXPECT_EQ(text("Tip/Content"), "体力不足!");
  EXPECT_FALSE(im().fight->InBattle());
  press("Tip/CloseBtn");

  place_strong_hero();
  // Exactly the cost, which is enough and leaves 0. The scripted draw then decides the stage.
  gp().Stamina(10);
  pf().random.script({45007});
  press("MiningCave_InfoWin/NextLayersBtn");
  EXPECT_EQ(gp().Stamina(), 0);
  ASSERT_TRUE(im().fight->InBattle());
  EXPECT_EQ(im().fight->CurrentScence, "无尽矿洞");
  EXPECT_EQ(im().fight->CurrentStage->StageID, 45007);
  EXPECT_EQ(cave().MiningCave_DifficultyNumber(), 1);
  EXPECT_FALSE(shown("MiningCave_InfoWin/LayersText"));

  run_to_result();
  press("VictoryOrDeath_InfoWin/ContinueBtn");
  EXPECT_EQ(im().cameraPos->CurrentScene(), "无尽矿洞");
  EXPECT_EQ(text("MiningCave_InfoWin/LayersText"), "2 层");
}

TEST_F(CaveTest, TheCountedLayersReportEachTimeTheyAreDrawn) {
  // An id of 0 marks a layer that must report nothing.
  const std::pair<int, int> cases[] = {{5, 200050}, {6, 0}, {10, 200051}, {15, 200052}, {20, 200053}, {30, 200054}};
  for (auto [layer, id] : cases) {
    // AddLayers steps first and then reports the layer it reached, so each case starts one below:
    // from 4 it goes to 5 and reports 200050, while from 5 it goes to 6 and stays silent.
    cave().CurrentLayers = layer - 1;
    events.clear();
    cave().AddLayers();
    Events want;
    if (id) want.emplace_back("矿洞", id);
    EXPECT_EQ(events, want) << layer;
  }
}

TEST_F(CaveTest, ACaveTaskIsDoneByReachingItsLayer) {
  // Replaces the recorder, so that cave events reach the task manager and can move a task on.
  im().sceneHooks.monitor_task = [this](const std::string& type, int id) { im().taskManager->MonitorTask(type, id); };
  auto task = std::make_shared<TaskClass>();
  task->TaskID = 20060;
  task->TaskType = "矿洞";
  auto target = std::make_shared<TaskTagetClass>();
  target->TagetID = 200050;
  target->TagetCount = 1;
  task->TaskTarget.push_back(target);
  // The task is built by hand and put straight into the list, so the test does not depend on the
  // task table or on how a task is normally taken.
  im().taskManager->SaveTaskList.push_back(task);
  ASSERT_EQ(game->tap_object("mining_npc").status, 200);
  // Entering puts the player on layer 1, so these three steps reach 2, 3 and 4. The next one
  // reaches layer 5, which reports the target's id 200050.
  for (int layer = 2; layer <= 4; ++layer) cave().AddLayers();
  EXPECT_FALSE(target->Is_TagetFinish);
  cave().AddLayers();
  EXPECT_TRUE(target->Is_TagetFinish);
}

TEST_F(CaveTest, TheHundredthLayerWonGoesHome) {
  ASSERT_EQ(game->tap_object("mining_npc").status, 200);
  for (auto [layer, scene] : {std::pair{99, "无尽矿洞"}, {100, "天空之城"}}) {
    cave().CurrentLayers = layer;
    cave().GetStageClass();
    // Opens the result window directly with a win and no stage, so the way back is tested without
    // fighting a battle.
    im().victoryOrDeath_InfoWin->Show("胜利", "无尽矿洞", nullptr);
    press("VictoryOrDeath_InfoWin/ContinueBtn");
    EXPECT_EQ(im().cameraPos->CurrentScene(), scene) << layer;
  }
  // The win on layer 100 did not step the counter on to 101.
  EXPECT_EQ(cave().CurrentLayers, 100);
  // A lost layer goes home too.
  ASSERT_EQ(game->tap_object("mining_npc").status, 200);
  cave().GetStageClass();
  im().victoryOrDeath_InfoWin->Show("失败", "无尽矿洞", nullptr);
  press("VictoryOrDeath_InfoWin/ContinueBtn");
  EXPECT_EQ(im().cameraPos->CurrentScene(), "天空之城");
}

class WantedTest : public PlacesTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    begin();
    gp().Player_Level(15);
    // The board is opened from the shrink menu, so the menu is unlocked for level 15 as well as
    // the level being set.
    gp().UnLockMenu(15);
  }
  void open_board() {
    auto& menu = *im().shrinkMenu_InfoWin;
    // The button toggles the menu, so it is pressed only when the menu is closed.
    if (!menu.Is_Open) press("ShrinkMenu_InfoWin/ShrinkBtn");
    advance(0.4);
    press("ShrinkMenu_InfoWin/Arrest_Btn");
    ASSERT_TRUE(shown("Arrest_InfoWin/RenovateBtn"));
  }
};

TEST_F(WantedTest, ARenewalCostsAHundredDiamondsAndDrawsFourBounties) {
  open_board();
  EXPECT_TRUE(reported("其他", 200012));
  EXPECT_EQ(pf().ui.find("Arrest_InfoWin/ArrestList")->cell_count(), 0u);  // a new game's board is empty
  // One diamond short: the renewal is refused and the 99 diamonds stay.
  gp().Diamond(99);
  press("Arrest_InfoWin/RenovateBtn");
  EXPECT_EQ(text("Tip/Content"), "钻石不足，无法刷新!");
  EXPECT_EQ(gp().Diamond(), 99);
  press("Tip/CloseBtn");

  gp().Diamond(100);
  // NumOdd, RandomId, difficulty for each bounty.
  pf().random.script({90, 55009, 3, 91, 55009, 5, 0, 55001, 1, 91, 55002, 4});
  press("Arrest_InfoWin/RenovateBtn");
  EXPECT_EQ(gp().Diamond(), 0);
  auto& list = board().SaveArrestClassList;
  ASSERT_EQ(list.size(), 4u);
  std::vector<std::pair<int, int>> got;
  for (auto& a : list) got.emplace_back(a->ArrestID, a->DifficultyNum);
  EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{55009, 3}, {55009, 5}, {55001, 1}, {55002, 4}}));
  EXPECT_NE(list[0], list[1]);  // the same row twice is two bounties
  auto& cell = pf().ui.find("Arrest_InfoWin/ArrestList")->cell(1);
  EXPECT_EQ(cell.field("NameText").text(), im().gameDictionary->ArrestDict.at(55009)->ArrestName);
  EXPECT_EQ(cell.field("Frame").style(), "Wupink_Cheng");
  // The stars follow the difficulty: the bounty at index 1 has difficulty 5 and shows its fifth
  // star, while the one at index 2 has difficulty 1 and hides its second.
  EXPECT_TRUE(cell.field("Star5").shown());
  EXPECT_FALSE(pf().ui.find("Arrest_InfoWin/ArrestList")->cell(2).field("Star2").shown());
  EXPECT_TRUE(cell.field("ReceivingBtn").shown());
  EXPECT_FALSE(cell.field("CompleteImage").shown());
  // The board is in the store with the diamonds it cost.
  commit();
  EXPECT_EQ(rows->rows().at("钻石").json, "0");
  EXPECT_NE(rows->rows().at("通缉列表").json.find("55009"), std::string::npos);
}

TEST_F(WantedTest, AWonBountyStaysMarkedAfterARestartAndALostOneStaysOpen) {
  im().game_Save->SaveGame();  // a save to continue; what follows is written as it happens
  press("Tip/CloseBtn");
  gp().Diamond(100);
  open_board();
  pf().random.script({0, 55001, 1, 0, 55002, 1, 0, 55003, 1, 0, 55004, 1});
  press("Arrest_InfoWin/RenovateBtn");
  place_strong_hero();

  // A lost hunt: the bounty stays open.
  gp().Stamina(60);
  press("Arrest_InfoWin/ArrestList/1/ReceivingBtn");
  ASSERT_TRUE(im().fight->InBattle());
  EXPECT_EQ(gp().Stamina(), 30);
  EXPECT_FALSE(shown("Arrest_InfoWin/RenovateBtn"));
  // Ends the fight at once as a loss, so the outcome does not depend on the strong hero.
  im().fight->EndFight("失败");
  EXPECT_FALSE(board().SaveArrestClassList[1]->Is_Kill);
  press("VictoryOrDeath_InfoWin/ContinueBtn");

  open_board();
  press("Arrest_InfoWin/ArrestList/0/ReceivingBtn");
  ASSERT_TRUE(im().fight->InBattle());
  EXPECT_EQ(im().fight->CurrentScence, "通缉令");
  run_to_result();
  advance(2);  // the rewards are paid cell by cell
  EXPECT_TRUE(board().SaveArrestClassList[0]->Is_Kill);
  commit();
  press("VictoryOrDeath_InfoWin/ContinueBtn");
  open_board();
  EXPECT_FALSE(shown("Arrest_InfoWin/ArrestList/0/ReceivingBtn"));
  // A finished bounty cannot be hunted again: its button is hidden, and pressing it anyway is
  // answered with 409.
  EXPECT_EQ(game->press("Arrest_InfoWin/ArrestList/0/ReceivingBtn").status, 409);
  EXPECT_TRUE(shown("Arrest_InfoWin/ArrestList/0/CompleteImage"));

  // The mark was written at once: a process stopped now continues with it.
  restart();
  press("GameMain_InfoWin/ContinueGame_Btn");
  advance(1.1);
  // The restart made a new game, so the tutorial has to be ended and the recorder set again.
  play();
  ASSERT_EQ(board().SaveArrestClassList.size(), 4u);
  EXPECT_TRUE(board().SaveArrestClassList[0]->Is_Kill);
  EXPECT_FALSE(board().SaveArrestClassList[1]->Is_Kill);
  EXPECT_EQ(board().SaveArrestClassList[2]->ArrestID, 55003);
}

TEST_F(WantedTest, ASaveWithoutABoardContinuesWithAnEmptyOne) {
  im().game_Save->SaveGame();
  commit();
  // With no bounties drawn, the save has no key for the board at all, so the continue below has to
  // cope with its absence.
  EXPECT_EQ(rows->rows().count("通缉列表"), 0u);
  restart();
  press("GameMain_InfoWin/ContinueGame_Btn");
  advance(1.1);
  // The title's button is gone, so the continue went through and the empty board is not just that
  // of a game still at the title.
  EXPECT_FALSE(shown("GameMain_InfoWin/ContinueGame_Btn"));
  EXPECT_TRUE(board().SaveArrestClassList.empty());
}

}  // namespace
}  // namespace sky::test
