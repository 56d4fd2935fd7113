/*
 * Hands out random and chain tasks by drawing an id and passing it to the task manager. The two
 * state texts are more than display: the take handlers read them to refuse a second task of the
 * same kind. Show rebuilds them from the manager's list, so they are current each time the window
 * opens.
 */
#include "tasks/get_task.h"

#include "core/data/records.h"
#include "core/game_player.h"
#include "core/messages.h"
#include "tasks/task_manager.h"
#include "tasks/task_texts.h"

using namespace sky::text;

// Members are built in the order the class declares them, so ExplainBg has to stay declared before
// CloseExplainBtn, which is added inside it.
GetTask_InfoWin::GetTask_InfoWin(InstanceManager& im)
    : WindowBase(im, "GetTask_InfoWin", sky::Layer::Window),
      ExplainBg(root.add_panel("ExplainBg")),
      ExplainBtn(root.add_button("ExplainBtn", "说明", [this] { Explain(); })),
      CloseExplainBtn(ExplainBg.add_button("CloseExplainBtn", "关闭", [this] { ExplainHide(); })),
      RandomTaskBtn(root.add_button("RandomTaskBtn", "随机任务", [this] { RandomTask(); })),
      ChainTaskBtn(root.add_button("ChainTaskBtn", "任务链", [this] { ChainTask(); })),
      CloseBtn(root.add_button("CloseBtn", "关闭", [this] { Hide(); })),
      RandomTaskState(root.add_text("RandomTaskState", CanTake)),
      ChainTaskState(root.add_text("ChainTaskState", CanTake)) {
  root.add_text("TitleText", "任务使者").set_style("title");
  ExplainBg.add_text("ExplainText",
                     "随机任务：玩家级别达到10级后可以领取，每次只能领取一个，奖励随领取时的等级提高。\n"
                     "任务链：玩家级别达到20级后可以领取，完成一环会自动接到下一环，每完成50环可获得额外奖励。");
  ExplainBg.set_active(false);
  root.set_active(false);
}

void GetTask_InfoWin::Show() {
  show_window();
  JudgeTaskBtnState();
}

void GetTask_InfoWin::Hide() {
  // Closes the explanation as well, so the next Show starts without it.
  ExplainBg.set_active(false);
  hide_window();
}

void GetTask_InfoWin::JudgeTaskBtnState() {
  // Both texts go back to CanTake first because the loop can only turn them off; a finished or
  // abandoned task is simply no longer in the list.
  RandomTaskState.set_text(CanTake);
  ChainTaskState.set_text(CanTake);
  for (auto& task : im.taskManager->SaveTaskList) {
    if (task->TaskTag == TaskRandom) RandomTaskState.set_text(CannotTake);
    if (task->TaskTag == TaskChain) ChainTaskState.set_text(CannotTake);
  }
}

void GetTask_InfoWin::RandomTask() {
  if (im.gamePlayer_ControlCenter->Player_Level() <= 9) {
    im.tip->ShowContent("需要玩家级别 >= 10");
  } else if (RandomTaskState.text() != CanTake) {
    im.tip->ShowContent("任务已领取！");
  } else {
    Random_TaskID = im.platform.random.range(21001, 21096);
    im.taskManager->AddTask(Random_TaskID);
    // Set at once, since the window stays open and a second tap would otherwise take another task.
    RandomTaskState.set_text(CannotTake);
  }
}

void GetTask_InfoWin::ChainTask() {
  if (im.gamePlayer_ControlCenter->Player_Level() < 20) {
    im.tip->ShowContent("需要玩家级别 >= 20");
  } else if (ChainTaskState.text() != CanTake) {
    im.tip->ShowContent("任务已领取！");
  } else {
    // The ring count is left alone here: it starts at 1, and GiveUpTask puts it back to 1.
    im.taskManager->AddTask(im.platform.random.range(22001, 22119));
    ChainTaskState.set_text(CannotTake);
  }
}

void GetTask_InfoWin::Explain() { ExplainBg.set_active(true); }
void GetTask_InfoWin::ExplainHide() { ExplainBg.set_active(false); }
