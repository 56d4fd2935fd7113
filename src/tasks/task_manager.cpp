#include "tasks/task_manager.h"

#include <spdlog/spdlog.h>

#include "core/data/game_dictionary.h"
#include "core/game_player.h"

void TaskManager::AddTask(int id) {
  auto& dict = im.gameDictionary->TaskDict;
  auto it = dict.find(id);
  if (it == dict.end()) {
    spdlog::error("no task {}", id);
    return;
  }
  auto task = std::make_shared<TaskClass>(copy_task(*it->second));
  task->GetTaskLevel = im.gamePlayer_ControlCenter->Player_Level();
  SaveTaskList.push_back(std::move(task));
}

// Event counting arrives with the task window; until then events pass unnoticed.
void TaskManager::MonitorTask(const std::string&, int) {}
