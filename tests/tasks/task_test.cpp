// The task list: counting events, the task window, rewards, the main line, random tasks and the
// quest chain at the task NPC.
#include <gtest/gtest.h>

#include "core/data/game_dictionary.h"
#include "core/game_player.h"
#include "core/shrink_menu.h"
#include "fixtures/game_fixture.h"
#include "inventory/knapsack.h"
#include "kingdom/ground_propers.h"
#include "kingdom/land_control.h"
#include "tasks/get_task.h"
#include "tasks/task_manager.h"

namespace sky::test {
namespace {

// Starts at level 2 with the tutorial out of the way. The helpers build on each other: finish()
// fills a task's targets, reopens the window, finds the task's cell by its title and presses
// through to the reward, so a test can walk a line of tasks by their ids alone.
class TaskTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    new_game_without_tutorial();
    level(2);
  }
  void level(int l) {
    // The level is written straight to the field, so the menu unlocks are loaded again by hand to
    // match it.
    gp().player_Level = l;
    gp().LoadGameUnLockMenu();
  }
  GamePlayer_ControlCenter& gp() { return *im().gamePlayer_ControlCenter; }
  TaskManager& tm() { return *im().taskManager; }
  // Returns shared ownership, so a test can go on reading a task after it leaves the list. A null
  // result means the task is not held, which the tests use to check that it was handed in or given
  // up.
  std::shared_ptr<TaskClass> task(int id) {
    for (auto& t : tm().SaveTaskList)
      if (t->TaskID == id) return t;
    return nullptr;
  }
  void open_tasks() {
    // Either window may still be up from an earlier step. Closing the task window and opening it
    // again also makes its cells show the current counts.
    if (shown("TaskManager/CloseBtn")) press("TaskManager/CloseBtn");
    if (shown("GetTask_InfoWin/CloseBtn")) press("GetTask_InfoWin/CloseBtn");
    if (!im().shrinkMenu_InfoWin->Is_Open) {
      press("ShrinkMenu_InfoWin/ShrinkBtn");
      // Gives the menu time to unfold before its task button is pressed.
      advance(0.35);
    }
    press("ShrinkMenu_InfoWin/TaskBtn");
  }
  // The cell of task `id` in the open window.
  std::string cell(int id) {
    // A cell shows a title and not an id, so the match goes through the title in the task table,
    // and of two tasks with one title the first cell wins. The returned path holds a position, so
    // it must be asked for again once the list has changed.
    auto* list = pf().ui.find("TaskManager/TaskGridTrans");
    for (std::size_t i = 0; i < list->cell_count(); ++i)
      if (list->cell(i).find_field("TitleText")->text() == im().gameDictionary->TaskDict.at(id)->TaskTitle)
        return "TaskManager/TaskGridTrans/" + std::to_string(i);
    ADD_FAILURE() << "task " << id << " is not listed";
    return "";
  }
  void reach_all(int id) {
    // Sets both the count and the finished flag, as MonitorTask is bypassed here. The task must be
    // in the list, because the result of task() is used without a null check.
    for (auto& t : task(id)->TaskTarget) t->CurrentCount = t->TagetCount, t->Is_TagetFinish = true;
  }
  // Opens the window, selects task `id` and hands it in.
  void finish(int id) {
    // The targets are filled before the window opens, so the cell and the finish button are built
    // from a finished task. The button appears after the cell is clicked.
    reach_all(id);
    open_tasks();
    press(cell(id) + "/ClickBtn");
    press("TaskManager/FinishedBtn");
  }
  int items(int id) { return im().knapsack->KnapsackPropDict.at(id)->Count_Int; }
};

TEST_F(TaskTest, KillsCountUpToTheNeedAndTheWindowFollows) {
  tm().AddTask(21002);  // kill 1002 x3
  auto t = task(21002);
  ASSERT_TRUE(t);
  auto& target = *t->TaskTarget.at(0);
  tm().MonitorTask("通关", 1002);  // another type
  tm().MonitorTask("打怪", 1001);  // another id
  EXPECT_EQ(target.CurrentCount, 0);
  open_tasks();
  EXPECT_EQ(text(cell(21002) + "/TaskFinishState"), "进行中");
  EXPECT_EQ(text(cell(21002) + "/TaskTagText"), "随");
  // Four kills against a need of three: the count stops at 3 and does not reach 4.
  for (int i = 0; i < 4; ++i) tm().MonitorTask("打怪", 1002);
  EXPECT_EQ(target.CurrentCount, 3);
  EXPECT_TRUE(target.Is_TagetFinish);
  open_tasks();
  EXPECT_EQ(text(cell(21002) + "/TaskFinishState"), "已完成");
  // Reopening the window clears the selection, so the details and the finish button stay hidden
  // until a cell is clicked, even though the task is done.
  EXPECT_FALSE(shown("TaskManager/InformationTrans"));
  EXPECT_FALSE(shown("TaskManager/FinishedBtn"));
  press(cell(21002) + "/ClickBtn");
  EXPECT_TRUE(shown("TaskManager/FinishedBtn"));
  EXPECT_TRUE(shown("TaskManager/GiveUpBtn"));
  EXPECT_EQ(text("TaskManager/InformationTrans/TaskTagetTrans/0/CurrenCount"), "3");
  EXPECT_EQ(text("TaskManager/InformationTrans/TaskTagetTrans/0/TagetCount"), "3");
}

TEST_F(TaskTest, ACollectionTaskReadsTheBagAndFallsBackWhenItemsAreSpent) {
  tm().AddTask(20003);  // hold 2102 x10
  // The bag holds 12 and the task needs 10, so the window shows the count capped at 10.
  im().knapsack->AddKnapsackList(2102, 12);
  open_tasks();
  EXPECT_EQ(text(cell(20003) + "/TaskFinishState"), "已完成");
  press(cell(20003) + "/ClickBtn");
  EXPECT_EQ(text("TaskManager/InformationTrans/TaskTagetTrans/0/CurrenCount"), "10");
  EXPECT_FALSE(shown("TaskManager/GiveUpBtn"));  // the main line cannot be given up
  // A negative count takes items away: 12 - 5 = 7, which is below 10, so a task that was already
  // finished goes back to being in progress.
  im().knapsack->AddKnapsackList(2102, -5);
  open_tasks();
  EXPECT_EQ(text(cell(20003) + "/TaskFinishState"), "进行中");
  press(cell(20003) + "/ClickBtn");
  EXPECT_EQ(text("TaskManager/InformationTrans/TaskTagetTrans/0/CurrenCount"), "7");
  EXPECT_FALSE(shown("TaskManager/FinishedBtn"));
}

TEST_F(TaskTest, TheMainLineLeadsOnAndEndsAt20091) {
  tm().AddTask(20090);
  int gold = gp().Glod();
  finish(20090);
  EXPECT_FALSE(task(20090));
  ASSERT_TRUE(task(20091));
  // The player is at level 2 here, so a reward scaled by level would have paid 1600 instead of
  // 800.
  EXPECT_EQ(gp().Glod(), gold + 800);  // main tasks pay their table counts
  EXPECT_EQ(items(2001), 2);
  finish(20091);
  // 20091 has no follower, so handing it in leaves the list empty, and the store then holds an
  // empty array.
  EXPECT_TRUE(tm().SaveTaskList.empty());
  commit();
  EXPECT_EQ(rows->rows().at("任务列表").json, "[]");
}

TEST_F(TaskTest, AFollowingMainTaskCountsWhatThePlayerAlreadyHas) {
  auto& land = *im().land_ConctrlCenter;
  // The plot count is set before 20005 is handed in, because 20006 takes its starting count at the
  // moment it is added.
  gp().GroundCount = 1;
  tm().AddTask(20005);
  finish(20005);
  ASSERT_TRUE(task(20006));
  EXPECT_EQ(task(20006)->TaskTarget.at(0)->CurrentCount, 1);  // a plot is already bought
  // A pasture is not the farm the next task asks for.
  auto& plot = *land.Grounds.at(0);
  plot.Ground_State(2);
  plot.CurrentBc(im().gameDictionary->BuildDict.at(10002));
  finish(20006);
  ASSERT_TRUE(task(20007));
  EXPECT_EQ(task(20007)->TaskTarget.at(0)->CurrentCount, 0);
  // Starts again from 20006, so that 20007 is added a second time, now with building 10001 on the
  // plot. Its count then begins at 1 instead of 0.
  tm().SaveTaskList.clear();
  tm().AddTask(20006);
  plot.CurrentBc(im().gameDictionary->BuildDict.at(10001));
  finish(20006);
  EXPECT_EQ(task(20007)->TaskTarget.at(0)->CurrentCount, 1);
}

TEST_F(TaskTest, RandomTasksPayByTheLevelTheyWereTakenAt) {
  level(9);
  game->tap_object("task_npc");
  ASSERT_TRUE(shown("GetTask_InfoWin/RandomTaskBtn"));
  EXPECT_EQ(text("GetTask_InfoWin/RandomTaskState"), "可接取");
  press("GetTask_InfoWin/RandomTaskBtn");
  EXPECT_EQ(text("Tip/Content"), "需要玩家级别 >= 10");
  press("Tip/CloseBtn");
  EXPECT_TRUE(tm().SaveTaskList.empty());
  level(12);
  // Fixes the next random draw, which picks the task id.
  pf().random.script({21001});
  press("GetTask_InfoWin/RandomTaskBtn");
  ASSERT_TRUE(task(21001));
  EXPECT_EQ(task(21001)->GetTaskLevel, 12);
  EXPECT_EQ(text("GetTask_InfoWin/RandomTaskState"), "不可接取");
  press("GetTask_InfoWin/RandomTaskBtn");
  EXPECT_EQ(text("Tip/Content"), "任务已领取！");
  press("Tip/CloseBtn");
  EXPECT_EQ(tm().SaveTaskList.size(), 1u);
  commit();
  EXPECT_NE(rows->rows().at("任务列表").json.find("21001"), std::string::npos);  // stored when taken

  // The level rises from 12 to 20 between taking the task and handing it in. The reward stays at
  // 300 x 12 = 3600, where the new level would give 6000.
  level(20);
  reach_all(21001);
  open_tasks();
  EXPECT_FALSE(shown("GetTask_InfoWin/RandomTaskBtn"));  // the task window replaces the NPC's
  press(cell(21001) + "/ClickBtn");
  EXPECT_EQ(text("TaskManager/InformationTrans/RewardTrans/0/Count"), "3600");  // 300 x 12
  // Both values are read just before the hand-in, so the checks below measure the reward alone.
  int gold = gp().Glod(), exp = gp().Current_Exp;
  press("TaskManager/FinishedBtn");
  EXPECT_EQ(gp().Glod(), gold + 3600);
  EXPECT_EQ(gp().Current_Exp, exp + 80 * 12);
  EXPECT_TRUE(tm().SaveTaskList.empty());  // nothing follows a random task
  press("TaskManager/CloseBtn");
  game->tap_object("task_npc");
  EXPECT_EQ(text("GetTask_InfoWin/RandomTaskState"), "可接取");
}

TEST_F(TaskTest, TheChainRefillsItselfAndPaysItsBonusEveryFifty) {
  level(19);
  game->tap_object("task_npc");
  press("GetTask_InfoWin/ChainTaskBtn");
  EXPECT_EQ(text("Tip/Content"), "需要玩家级别 >= 20");
  press("Tip/CloseBtn");
  level(20);
  pf().random.script({22002});
  press("GetTask_InfoWin/ChainTaskBtn");
  ASSERT_TRUE(task(22002));
  EXPECT_EQ(tm().TaskChainNum, 1);
  open_tasks();
  EXPECT_EQ(text(cell(22002) + "/TaskFinishState"), "1环");
  EXPECT_EQ(text(cell(22002) + "/TaskTagText"), "链");

  // Queued before the hand-in, because finishing a chain task draws the next one within the same
  // press.
  pf().random.script({22004});
  finish(22002);
  EXPECT_EQ(tm().TaskChainNum, 2);
  ASSERT_TRUE(task(22004));

  // The fiftieth pays the bonus, and the chain goes on at 2.
  tm().TaskChainNum = 50;
  // The chain number was written directly to the field, so the window is opened again to show it.
  open_tasks();
  EXPECT_EQ(text(cell(22004) + "/TaskFinishState"), "50环");
  int gold = gp().Glod(), diamonds = gp().Diamond();
  int ore = items(2004), scale = items(2057);
  // The values are used up in the order of the draws: the bonus items come first, with 4 matching
  // the gain of item 2004 and 10 that of item 2057, and the id of the next chain task comes last.
  // A change in the order or number of draws shifts what follows.
  pf().random.script({4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 22006});
  finish(22004);
  // The task pays 200 x level 20 = 4000 and the bonus pays level 20 x 200 = 4000, so the purse
  // grows by 8000.
  EXPECT_EQ(gp().Glod(), gold + 200 * 20 + 20 * 200);
  EXPECT_EQ(gp().Diamond(), diamonds + 20 * 10);
  EXPECT_EQ(items(2004), ore + 4);
  EXPECT_EQ(items(2057), scale + 10);
  ASSERT_TRUE(task(22006));
  EXPECT_EQ(tm().TaskChainNum, 2);
  // Read without reopening the window: the hand-in itself has refreshed the list.
  EXPECT_EQ(text(cell(22006) + "/TaskFinishState"), "2环");

  // Giving up ends the chain.
  press(cell(22006) + "/ClickBtn");
  press("TaskManager/GiveUpBtn");
  EXPECT_FALSE(task(22006));
  EXPECT_EQ(tm().TaskChainNum, 1);
}

TEST_F(TaskTest, TheListIsSortedAndTaggedAndRewardsShowTheirCounts) {
  level(20);
  // Added in the order chain, main, random, which differs from the order expected below, so the
  // cells cannot simply follow the order of adding.
  tm().AddTask(22001);
  tm().AddTask(20003);
  tm().AddTask(21001);
  open_tasks();
  auto* list = pf().ui.find("TaskManager/TaskGridTrans");
  ASSERT_EQ(list->cell_count(), 3u);
  EXPECT_EQ(text("TaskManager/TaskGridTrans/0/TaskTagText"), "主");
  EXPECT_EQ(text("TaskManager/TaskGridTrans/1/TaskTagText"), "随");
  EXPECT_EQ(text("TaskManager/TaskGridTrans/2/TaskTagText"), "链");
  press("TaskManager/TaskGridTrans/0/ClickBtn");
  // Main tasks show their table counts; an item reward is never scaled.
  EXPECT_EQ(text("TaskManager/InformationTrans/RewardTrans/0/Count"), "800");
  EXPECT_EQ(text("TaskManager/InformationTrans/RewardTrans/2/Count"), "2");
  EXPECT_EQ(pf().ui.find("TaskManager/InformationTrans/RewardTrans/2/Icon")->image(), "Icon/Knapsack_Icon/Reward_2001");
  EXPECT_EQ(text("TaskManager/InformationTrans/InformationText"), "按照指引完成目标。");
  press("TaskManager/TaskGridTrans/2/ClickBtn");
  EXPECT_EQ(text("TaskManager/InformationTrans/RewardTrans/0/Count"), "4000");  // 200 x 20
}

}  // namespace
}  // namespace sky::test
