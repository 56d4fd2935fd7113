/*
 * Keeps the tasks the player has taken and carries them from taking through counting to reward.
 * Game events enter at MonitorTask, which picks tasks by type, then targets by id, and advances
 * their counts. A task's overall state is worked out when UpdateShow redraws the list, and that is
 * also when collect tasks are measured against the bag. Tapping a row stores the task in ClickTc,
 * which finishing, rewarding, following up and giving up all work on.
 */
#include "tasks/task_manager.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "battle/battle_texts.h"
#include "core/data/game_dictionary.h"
#include "core/game_player.h"
#include "core/save_steps.h"
#include "core/save_keys.h"
#include "core/texts.h"
#include "inventory/knapsack.h"
#include "kingdom/land_control.h"
#include "tasks/get_task.h"
#include "tasks/task_texts.h"

using namespace sky::text;
namespace bt = sky::battle;

namespace {
// Random and chain tasks pay their gold and experience by the level they were taken at.
bool scales_with_level(const TaskClass& tc) { return tc.TaskTag == TaskRandom || tc.TaskTag == TaskChain; }

// Each of these ids gets its own random count when AddTaskReward pays the chain bonus.
constexpr int kChainBonusItems[] = {2004, 2007, 2016, 2017, 2018, 2031, 2035, 2043, 2053, 2055, 2056, 2057};
}  // namespace

// ---- cells ----

TaskGrid::TaskGrid(InstanceManager&, sky::Widget& cell)
    : ClickBtn(cell.add_button("ClickBtn", "", {})),
      TitleText(ClickBtn.add_text("TitleText")),
      TaskTagText(ClickBtn.add_text("TaskTagText")),
      TaskFinishState(ClickBtn.add_text("TaskFinishState")) {
  TaskTagText.set_style("badge");
}

void TaskGrid::UpdateShow(const std::shared_ptr<TaskClass>& tc, int chainNum) {
  CurrentTc = tc;
  TitleText.set_text(tc->TaskTitle);
  if (tc->TaskTag == TaskMain) TaskTagText.set_text("主");
  else if (tc->TaskTag == TaskRandom) TaskTagText.set_text("随");
  else if (tc->TaskTag == TaskChain) TaskTagText.set_text("链");
  else TaskTagText.set_text("");
  // A running chain task shows its ring, such as 7环, in place of the state; once done it shows the
  // state like the others.
  if (tc->TaskState == StateRunning)
    TaskFinishState.set_text(tc->TaskTag == TaskChain ? std::to_string(chainNum) + "环" : StateRunning);
  else if (tc->TaskState == StateDone)
    TaskFinishState.set_text(StateDone);
}

TaskTagetGrid::TaskTagetGrid(sky::Widget& cell)
    : Content(cell.add_text("Content")), CurrenCount(cell.add_text("CurrenCount")), TagetCount(cell.add_text("TagetCount")) {}

void TaskTagetGrid::UpdateShow(const TaskTagetClass& target) {
  Content.set_text(target.TagetContent);
  CurrenCount.set_text(std::to_string(target.CurrentCount));
  TagetCount.set_text(std::to_string(target.TagetCount));
}

TaskRewardGrid::TaskRewardGrid(InstanceManager& im, sky::Widget& cell)
    : reward_(im, cell), Icon(reward_.Icon), Count(cell.add_text("Count")) {}

void TaskRewardGrid::UpdatePropShow(const TaskClass& tc, int id, int count) {
  reward_.UpdateGrid(id, count);
  // Has to agree with what AddTaskReward pays: 100 of id 2901 from a random task taken at level 12
  // shows 1200, from a main task 100.
  RewardCount = id > 2900 && scales_with_level(tc) ? count * tc.GetTaskLevel : count;
  Count.set_text(std::to_string(RewardCount));
}

// ---- the list and its window ----

TaskManager::TaskManager(InstanceManager& im)
    : WindowBase(im, "TaskManager", sky::Layer::Window),
      TaskGridTrans(root.add_list("TaskGridTrans")),
      InformationTrans(root.add_panel("InformationTrans")),
      InformationText(InformationTrans.add_text("InformationText")),
      TaskTagetTrans(InformationTrans.add_list("TaskTagetTrans")),
      RewardTrans(InformationTrans.add_list("RewardTrans")),
      GiveUpBtn(root.add_button("GiveUpBtn", "放弃任务", [this] { GiveUpTask(); })),
      FinishedBtn(root.add_button("FinishedBtn", "完成任务", [this] { FinishedTask(); })),
      CloseBtn(root.add_button("CloseBtn", "关闭", [this] { Hide(); })),
      TaskFinishAnim(root.add_image("TaskFinishAnim", "AllTextrue/Other_T/TaskFinish_UI")) {
  root.add_text("TitleText", "任务").set_style("title");
  TaskGridTrans.set_layout(sky::Widget::Layout::Rows);
  TaskTagetTrans.set_layout(sky::Widget::Layout::Rows);
  RewardTrans.set_layout(sky::Widget::Layout::Grid);
  TaskFinishAnim.set_text("任务完成");
  TaskFinishAnim.set_style("effect");
  TaskFinishAnim.set_active(false);
  // Nothing is selected yet, so the details and both action buttons stay hidden until
  // UpdateContent runs for a tapped row.
  InformationTrans.set_active(false);
  GiveUpBtn.set_active(false);
  FinishedBtn.set_active(false);
  root.set_active(false);
  // The first main task comes with level 2.
  im.events.subscribe<sky::LevelUp>(this, [this](const sky::LevelUp& e) {
    // Tests for exactly 2, so later level-ups do not add the task again; AutoAddTask brings the
    // rest of the main line.
    if (e.level == 2) AddTask(20001);
  });
  // What the tasks count.
  im.events.subscribe<sky::UnitFell>(this, [this](const sky::UnitFell& e) { MonitorTask(bt::TaskKill, e.staffId); });
  im.events.subscribe<sky::StageCleared>(this, [this](const sky::StageCleared& e) {
    // A world map clear counts by its stage's id and needs a stage to be given; an arrest win
    // reports one fixed id whatever the stage.
    if (e.scene == sky::text::WorldMap && e.stage) MonitorTask(bt::TaskClear, e.stage->StageID);
    else if (e.scene == bt::Arrest) MonitorTask(bt::TaskOther, bt::ArrestWonTaskId);
  });
  im.events.subscribe<sky::BuildingBuilt>(this, [this](const sky::BuildingBuilt& e) {
    if (e.buildingId <= 10099) MonitorTask(bt::TaskOther, 200005);  // the first farm or pasture
  });
}

// The handlers capture this, so they must be gone before the object is.
TaskManager::~TaskManager() { im.events.unsubscribe(this); }

void TaskManager::AddTask(int taskID) {
  auto& dict = im.gameDictionary->TaskDict;
  auto it = dict.find(taskID);
  // An unknown id is logged and leaves the list as it was.
  if (it == dict.end()) {
    spdlog::error("no task {}", taskID);
    return;
  }
  auto task = std::make_shared<TaskClass>(copy_task(*it->second));
  // Fixed at taking: a random task taken at level 12 still pays by 12 when it is finished at 20.
  task->GetTaskLevel = im.gamePlayer_ControlCenter->Player_Level();
  SaveTaskList.push_back(std::move(task));
  // Written with the rest of this frame's changes, once however many tasks the frame adds: the
  // first main task comes only with a level-up, which is stored in the same frame.
  im.game_Save->MarkChanged();
}

// One event advances every taken task that asks for it, not just the first match. The window is
// not redrawn here; the new counts show at the next UpdateShow or tap on the row.
void TaskManager::MonitorTask(const std::string& type, int id) {
  for (auto& task : SaveTaskList)
    if (task->TaskType == type) CheckTaskTagetID(*task, id);
}

void TaskManager::CheckTaskTagetID(TaskClass& tc, int id) {
  for (auto& target : tc.TaskTarget)
    if (target && target->TagetID == id) CheckTaskState(tc, *target);
}

// Collect targets are measured anew each time, while the others go up by one per event and stop at
// the need.
void TaskManager::CheckTaskState(TaskClass& tc, TaskTagetClass& t) {
  if (tc.TaskType == TypeCollect) {
    // The bag's count, shown no higher than the need (12 held for 10 reads 10/10); it falls
    // again when the items are spent.
    auto& items = im.knapsack->KnapsackPropDict;
    // An item missing from the bag counts as 0.
    auto it = items.find(t.TagetID);
    t.CurrentCount = std::min(it == items.end() ? 0 : it->second->Count_Int, t.TagetCount);
  } else if (t.CurrentCount < t.TagetCount) {
    ++t.CurrentCount;
  }
  // Worked out both ways, so a collect target turns unfinished again when its items are spent.
  t.Is_TagetFinish = t.CurrentCount >= t.TagetCount;
}

void TaskManager::SetTaskState(TaskClass& tc) {
  for (auto& target : tc.TaskTarget) {
    if (target && target->Is_TagetFinish) {
      tc.Is_TaskFnish = true;
    } else {
      tc.Is_TaskFnish = false;
      // One unfinished target decides it. Without the break a later finished target would set the
      // flag back to true: 3/10 followed by 5/5 must stay running.
      break;
    }
  }
  tc.TaskState = tc.Is_TaskFnish ? StateDone : StateRunning;
}

void TaskManager::UpdateShow() {
  InformationTrans.set_active(false);
  FinishedBtn.set_active(false);
  GiveUpBtn.set_active(false);
  // The grids hold references to widgets in these cells, so both are emptied together.
  TaskGridTrans.clear_cells();
  taskGrids_.clear();
  // Sorts the stored list itself, so the save follows this order too; tasks with equal ids keep
  // the order they were taken in.
  std::stable_sort(SaveTaskList.begin(), SaveTaskList.end(),
                   [](const auto& a, const auto& b) { return a->TaskID < b->TaskID; });
  for (auto& task : SaveTaskList) {
    // The bag is read before SetTaskState so that the state matches what is held now.
    if (task->TaskType == TypeCollect) {
      auto targets = task->TaskTarget;
      for (auto& target : targets)
        if (target) CheckTaskTagetID(*task, target->TagetID);
    }
    SetTaskState(*task);
    auto grid = std::make_unique<TaskGrid>(im, TaskGridTrans.add_cell());
    grid->UpdateShow(task, TaskChainNum);
    // The handler shares ownership, so the task outlives its place in SaveTaskList; a reference to
    // the loop variable would follow the list's slot instead.
    std::shared_ptr<TaskClass> tc = task;
    grid->ClickBtn.set_on_click([this, tc] {
      auto picked = tc;  // the cells may be rebuilt by what the tap does
      UpdateContent(picked);
    });
    taskGrids_.push_back(std::move(grid));
  }
}

void TaskManager::UpdateContent(const std::shared_ptr<TaskClass>& tc) {
  ClickTc = tc;
  InformationTrans.set_active(true);
  // Main tasks cannot be given up.
  GiveUpBtn.set_active(tc->TaskTag != TaskMain);
  InformationText.set_text(tc->TaskInformation);
  UpdateTagetGrid(*tc);
  UpdateRewardGrid(*tc);
  SetFinishedBtn(*tc);
}

void TaskManager::UpdateTagetGrid(const TaskClass& tc) {
  TaskTagetTrans.clear_cells();
  tagetGrids_.clear();
  for (auto& target : tc.TaskTarget) {
    if (!target) continue;
    auto grid = std::make_unique<TaskTagetGrid>(TaskTagetTrans.add_cell());
    grid->UpdateShow(*target);
    tagetGrids_.push_back(std::move(grid));
  }
}

void TaskManager::UpdateRewardGrid(const TaskClass& tc) {
  RewardTrans.clear_cells();
  rewardGrids_.clear();
  for (auto& [id, count] : tc.Task_Prop) {
    auto grid = std::make_unique<TaskRewardGrid>(im, RewardTrans.add_cell());
    grid->UpdatePropShow(tc, id, count);
    rewardGrids_.push_back(std::move(grid));
  }
}

void TaskManager::SetFinishedBtn(const TaskClass& tc) {
  // FinishedTask relies on the button showing for done tasks only; it does not test TaskState
  // itself.
  if (tc.TaskState == StateDone) FinishedBtn.set_active(true);
  else if (tc.TaskState == StateRunning) FinishedBtn.set_active(false);
}

void TaskManager::FinishedTask() {
  if (!ClickTc) return;
  TaskFinishAnim.set_active(true);
  scheduler().after(this, 1.0, [this] { TaskFinishAnim.set_active(false); });
  // Compares pointers, so only this copy goes, even if another task has the same id. ClickTc keeps
  // it alive for the two calls below.
  std::erase(SaveTaskList, ClickTc);
  AddTaskReward();
  AutoAddTask();
  UpdateShow();
  // Comes last, so the list to be stored lacks the finished task and holds its successor.
  im.game_Save->Save(sky::save_key::Tasks);
}

void TaskManager::AddTaskReward() {
  auto& tc = *ClickTc;
  auto& gp = *im.gamePlayer_ControlCenter;
  for (auto& [id, count] : tc.Task_Prop) {
    // Widened before multiplying, so a large count times the level does not overflow an int. Only
    // gold and experience use this amount; items go to the bag by their plain count.
    std::int64_t amount = scales_with_level(tc) ? std::int64_t{count} * tc.GetTaskLevel : count;
    if (id == 2903) gp.AddExp(amount);
    else if (id == 2901) gp.AddGlod(amount);
    else im.knapsack->AddKnapsackList(id, count);
  }
  // Runs before AutoAddTask moves the count on, so TaskChainNum is still the ring just finished. A
  // ring 50 taken at level 20 adds 4000 gold and 200 diamonds.
  if (tc.TaskTag == TaskChain && TaskChainNum >= ChainBonusEvery) {
    gp.AddGlod(std::int64_t{tc.GetTaskLevel} * 200);
    gp.AddDiamond(std::int64_t{tc.GetTaskLevel} * 10);
    auto& rnd = im.platform.random;
    for (int item : kChainBonusItems) im.knapsack->AddKnapsackList(item, rnd.range(0, 11));
    TaskChainNum = 1;
  }
}

void TaskManager::AutoAddTask() {
  auto& tc = *ClickTc;
  if (tc.TaskTag == TaskMain) {
    if (tc.TaskID > 20090) return;  // 20091 ends the main line
    // Must precede the reports below, which reach only tasks already in SaveTaskList: finishing
    // 20005 takes 20006, and owning ground then counts for it at once.
    AddTask(tc.TaskID + 1);
    // Progress the player already has counts for the task that asks for it.
    auto& gp = *im.gamePlayer_ControlCenter;
    if (tc.TaskID == 20005 && gp.GroundCount > 0) MonitorTask(TypeOther, 200004);
    if (tc.TaskID == 20006 && im.land_ConctrlCenter->AnyBuildingOfType(BuildClass::Farm))
      MonitorTask(TypeOther, 200005);
  } else if (tc.TaskTag == TaskChain) {
    if (TaskChainNum < ChainBonusEvery) {
      // Each ring is a fresh draw, taken at the player's level of that moment rather than the
      // level the chain began at.
      ++TaskChainNum;
      AddTask(im.platform.random.range(22001, 22119));
    }
  }
}

void TaskManager::GiveUpTask() {
  if (!ClickTc) return;
  std::erase(SaveTaskList, ClickTc);
  // Still reads the task after it has left the list, so ClickTc is reset only afterwards.
  if (ClickTc->TaskTag == TaskChain) TaskChainNum = 1;
  ClickTc.reset();
  UpdateShow();
}

void TaskManager::Show() {
  show_window();
  TaskFinishAnim.set_active(false);
  // Also makes the task giver's window rebuild its state texts when it is next shown, after
  // whatever is finished or given up here.
  im.getTask_InfoWin->Hide();
  UpdateShow();
}

void TaskManager::Hide() {
  hide_window();
  // Closing before the timer fires would otherwise leave the effect switched on inside the hidden
  // window.
  TaskFinishAnim.set_active(false);
}
