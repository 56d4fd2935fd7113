#pragma once
// The task list. Taking a task makes a fresh copy of its row with fresh targets.
#include <memory>
#include <string>
#include <vector>

#include "core/instance_manager.h"

struct TaskClass;

class TaskManager {
 public:
  explicit TaskManager(InstanceManager& im) : im(im) {}
  // Takes task `id` at the player's current level.
  void AddTask(int id);
  // Counts one event of a kind ("打怪", "通关", "副本", "矿洞", "其他") for the tasks taken.
  void MonitorTask(const std::string& type, int id);

  std::vector<std::shared_ptr<TaskClass>> SaveTaskList;

 private:
  InstanceManager& im;
};
