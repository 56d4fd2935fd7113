// The full save through the save NPC and continuing in a new run.
#include <gtest/gtest.h>

#include "core/data/records.h"
#include "core/game_player.h"
#include "core/camera_pos.h"
#include "core/guide_controller.h"
#include "core/time_and_weather.h"
#include "fixtures/game_fixture.h"
#include "inventory/knapsack.h"
#include "tasks/task_manager.h"

namespace sky::test {
namespace {

class SaveLoadTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    new_game_without_tutorial();
  }
  GamePlayer_ControlCenter& gp() { return *im().gamePlayer_ControlCenter; }
  // Starts a new run on the same stored rows and loads them. The load comes one second after the
  // press, so the 1.05 s must stay longer than that.
  void continue_game() {
    restart();
    press("GameMain_InfoWin/ContinueGame_Btn");
    advance(1.05);
    commit();
  }
};

TEST_F(SaveLoadTest, ASaveThatCannotBeWrittenSaysSoUntilACommitSucceeds) {
  *commit_fault = "disk full";
  gp().Glod(777);  // written at once: the commit at the end of the frame fails
  commit();
  EXPECT_TRUE(shown("SaveWarning_InfoWin/WarningText"));
  EXPECT_EQ(text("SaveWarning_InfoWin/WarningText"), "存档写入失败，进度尚未保存");
  // The writes already fail at this point, so the save has to report that instead of success, and
  // its marker key must not appear in the rows.
  game->tap_object("save_npc");
  EXPECT_EQ(text("Tip/Content"), "存档写入失败，进度尚未保存");
  EXPECT_FALSE(rows->rows().count("保存游戏"));
  press("Tip/CloseBtn");
  advance(5);
  EXPECT_TRUE(shown("SaveWarning_InfoWin/WarningText"));  // lasting, not a passing notice
  // The disk recovers: the kept writes go in at the next try and the warning goes.
  commit_fault->clear();
  advance(60);
  EXPECT_FALSE(shown("SaveWarning_InfoWin/WarningText"));
  EXPECT_EQ(rows->rows().at("金币").json, "777");
  // The writes of the failed save were kept as well: they go in together with the gold, without a
  // second tap on the NPC.
  EXPECT_TRUE(rows->rows().count("保存游戏"));
  game->tap_object("save_npc");
  EXPECT_EQ(text("Tip/Content"), "保存成功");
}

TEST_F(SaveLoadTest, AClockReadingThatCannotBeIsADamagedSave) {
  // A good save comes first, so the clock is the only damaged part in each case.
  game->tap_object("save_npc");
  commit();
  // Each reading is well-formed JSON with the right types, so only a check of the ranges can
  // refuse it: an hour far too large, a negative second, then a minute of 60 with a negative day.
  for (auto* clock : {R"({"Second":0,"Minute":0,"Hour":2147483647,"Day":0,"Is_OpenTime":true})",
                      R"({"Second":-5,"Minute":0,"Hour":0,"Day":0,"Is_OpenTime":true})",
                      R"({"Second":0,"Minute":60,"Hour":0,"Day":-1,"Is_OpenTime":true})"}) {
    rows->rows().at("游戏时间").json = clock;
    restart();
    press("GameMain_InfoWin/ContinueGame_Btn");
    EXPECT_EQ(text("Tip/Content"), "存档文件已损坏，无法继续游戏!") << clock;
  }
}

TEST_F(SaveLoadTest, TheSaveNpcWritesEveryKeyInOneTransaction) {
  auto before = rows->commits();
  game->tap_object("save_npc");
  EXPECT_EQ(text("Tip/Content"), "保存成功");
  commit();
  // Exactly one more commit although many keys are written, so a failure cannot leave half a save
  // behind.
  EXPECT_EQ(rows->commits(), before + 1);
  for (auto* key : {"保存游戏", "装备", "装备Key", "宝石", "物品", "藏宝图", "游戏时间", "任务列表", "玩家等级",
                    "玩家当前经验值", "玩家最大经验值", "玩家名字", "金币", "钻石", "体力", "新手指引"})
    EXPECT_TRUE(rows->rows().count(key)) << key;
}

TEST_F(SaveLoadTest, ContinuingRestoresTheSaveWithTheLaterImmediateWrites) {
  im().knapsack->AddKnapsackList(2001, 7);
  im().knapsack->AddEquips(im().knapsack->EquipList.empty() ? 3001 : im().knapsack->EquipList[0]->Id);
  gp().Glod(5000);
  gp().Current_Exp = 40;
  gp().player_Level = 3;
  im().gamePlayer_InfoWin->NameText.set_text("云中君");
  im().taskManager->AddTask(20001);
  // Carries the clock past one minute, which is the reading looked for after the load.
  advance(65);
  game->tap_object("save_npc");
  commit();
  // The save and this write share one row, so the later 1200 replaces the saved 5000 and is what
  // the load must find.
  gp().Glod(1200);  // spent after the save: written at once
  advance(3);
  commit();
  // Taken before the restart, to show that the counter goes on from its old value and does not
  // begin again.
  auto key = im().knapsack->EquipsKey();

  continue_game();
  EXPECT_EQ(gp().Glod(), 1200);
  EXPECT_EQ(text("GamePlayer_InfoWin/GlodText"), "1200");
  EXPECT_EQ(gp().player_Level, 3);
  EXPECT_EQ(gp().Current_Exp, 40);
  EXPECT_EQ(text("GamePlayer_InfoWin/NameText"), "云中君");
  EXPECT_EQ(im().knapsack->KnapsackPropDict.at(2001)->Count_Int, 7);
  EXPECT_EQ(im().knapsack->EquipsKey(), key);
  ASSERT_EQ(im().knapsack->EquipList.size(), 1u);
  ASSERT_EQ(im().taskManager->SaveTaskList.size(), 1u);
  EXPECT_EQ(im().timeAndWeather->Minute, 1);  // the clock goes on from the saved reading
  EXPECT_TRUE(im().timeAndWeather->Is_OpenTime);
  EXPECT_TRUE(shown("ShrinkMenu_InfoWin/ShrinkBtn"));
  EXPECT_TRUE(gp().TaskBtn->interactable());  // unlocked for level 3
}

TEST_F(SaveLoadTest, TheCitySitsForOneSecondBeforeTheLoad) {
  gp().Glod(777);
  game->tap_object("save_npc");
  commit();
  restart();
  press("GameMain_InfoWin/ContinueGame_Btn");
  EXPECT_EQ(im().cameraPos->CurrentScene(), "天空之城");
  advance(0.9);
  // The scene has changed already but the purse is still that of a fresh start; the load falls
  // between 0.9 s and 1.05 s.
  EXPECT_EQ(gp().Glod(), 0);
  advance(0.15);
  EXPECT_EQ(gp().Glod(), 777);
}

TEST_F(SaveLoadTest, TheTutorialFlagIsKeptButItsCounterStartsAgain) {
  // Set by hand, since the fixture's game skipped the tutorial.
  im().guideController->OpenGuide = true;  // saved part-way through the tutorial
  // Without a counter above zero here, the zero at the end would prove nothing.
  EXPECT_GT(im().guideController->GuideIndex, 0);
  game->tap_object("save_npc");
  commit();
  continue_game();
  EXPECT_TRUE(im().guideController->OpenGuide);
  EXPECT_EQ(im().guideController->GuideIndex, 0);
}

TEST_F(SaveLoadTest, ADamagedSaveIsReportedAndLeftUntouched) {
  game->tap_object("save_npc");
  commit();
  struct Case {
    const char* key;
    StoredValue value;
  };
  const Case cases[] = {
      {"金币", {"text", "\"lots\""}},          // a key of the wrong type
      {"物品", {"KnapsackMap", "{\"2001\":"}},  // truncated
      {"任务列表", {"TaskList", "{\"a\": 1}"}},  // not a list
  };
  for (auto& c : cases) {
    // Keeps the good rows to put back at the end of the round, so that each case holds a single
    // damaged key.
    auto saved = rows->rows();
    rows->rows()[c.key] = c.value;
    // Copied after the damage is done: the comparison below shows that a refused load neither
    // repairs nor removes anything.
    auto damaged = rows->rows();
    restart();
    press("GameMain_InfoWin/ContinueGame_Btn");
    // Longer than the one-second wait before a load, so a late load or write would have happened
    // by the time of the checks.
    advance(2);
    commit();
    EXPECT_EQ(text("Tip/Content"), "存档文件已损坏，无法继续游戏!") << c.key;
    // The player is still at the main menu and can start a new game instead.
    EXPECT_TRUE(shown("GameMain_InfoWin/StartGame_Btn")) << c.key;
    EXPECT_EQ(rows->rows(), damaged) << c.key;
    rows->rows() = saved;
  }
}

}  // namespace
}  // namespace sky::test
