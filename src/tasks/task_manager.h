#pragma once
// The task list and its window. Taking a task makes a fresh copy of its row with fresh targets;
// every countable event of the game is reported here and advances the matching targets.
#include <memory>
#include <string>
#include <vector>

#include "core/window_base.h"
#include "inventory/reward_grid.h"

struct TaskClass;
struct TaskTagetClass;

// One task of the list.
class TaskGrid {
 public:
  TaskGrid(InstanceManager& im, sky::Widget& cell);
  void UpdateShow(const std::shared_ptr<TaskClass>& tc, int chainNum);

  std::shared_ptr<TaskClass> CurrentTc;
  sky::Widget& ClickBtn;
  sky::Widget& TitleText;
  sky::Widget& TaskTagText;
  sky::Widget& TaskFinishState;
};

// One target of the selected task.
class TaskTagetGrid {
 public:
  explicit TaskTagetGrid(sky::Widget& cell);
  void UpdateShow(const TaskTagetClass& target);

  sky::Widget& Content;
  sky::Widget& CurrenCount;
  sky::Widget& TagetCount;
};

// One reward of the selected task.
class TaskRewardGrid {
 public:
  TaskRewardGrid(InstanceManager& im, sky::Widget& cell);
  void UpdatePropShow(const TaskClass& tc, int id, int count);

 private:
  Reward_InfoGrid reward_;

 public:
  sky::Widget& Icon;
  sky::Widget& Count;
  int RewardCount = 0;
};

class TaskManager : public sky::WindowBase {
 public:
  static constexpr int ChainBonusEvery = 50;

  explicit TaskManager(InstanceManager& im);
  ~TaskManager() override;

  // Takes task `taskID` at the player's current level.
  void AddTask(int taskID);
  // Counts one event of a kind ("打怪", "通关", "副本", "矿洞", "其他") for the tasks taken.
  void MonitorTask(const std::string& type, int id);
  void CheckTaskTagetID(TaskClass& tc, int id);
  void CheckTaskState(TaskClass& tc, TaskTagetClass& tagetclass);
  void SetTaskState(TaskClass& tc);

  void UpdateShow();
  void UpdateContent(const std::shared_ptr<TaskClass>& tc);
  void UpdateTagetGrid(const TaskClass& tc);
  void UpdateRewardGrid(const TaskClass& tc);
  void SetFinishedBtn(const TaskClass& tc);
  void FinishedTask();
  void AddTaskReward();
  void AutoAddTask();
  void GiveUpTask();
  void Show();
  void Hide();

  std::vector<std::shared_ptr<TaskClass>> SaveTaskList;
  sky::Widget& TaskGridTrans;
  sky::Widget& InformationTrans;
  sky::Widget& InformationText;
  sky::Widget& TaskTagetTrans;
  sky::Widget& RewardTrans;
  sky::Widget& GiveUpBtn;
  sky::Widget& FinishedBtn;
  sky::Widget& CloseBtn;
  sky::Widget& TaskFinishAnim;
  std::shared_ptr<TaskClass> ClickTc;
  int TaskChainNum = 1;

 private:
  std::vector<std::unique_ptr<TaskGrid>> taskGrids_;
  std::vector<std::unique_ptr<TaskTagetGrid>> tagetGrids_;
  std::vector<std::unique_ptr<TaskRewardGrid>> rewardGrids_;
};
