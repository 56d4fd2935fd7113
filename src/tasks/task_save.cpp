#include "tasks/task_save.h"

#include "core/save_keys.h"
#include "tasks/task_manager.h"

namespace sky {
namespace {
constexpr const char* kTaskList = "TaskList";
}

// Written whenever its frame writes: a task's progress follows the bag, the fights and the land.
SaveSection tasks_section(InstanceManager& im) {
  SaveSection s;
  s.keys = {save_key::Tasks};
  s.write = [&im](const SavePut& put) { put(save_key::Tasks, kTaskList, list_to_text(im.taskManager->SaveTaskList)); };
  s.read = [&im](SaveRows& rows) -> LoadStep {
    auto* t = rows.text(save_key::Tasks, kTaskList);
    if (!t) return {};
    return [&im, tasks = list_from_text<TaskClass>(*t, save_key::Tasks)]() mutable {
      im.taskManager->SaveTaskList = std::move(tasks);
    };
  };
  return s;
}

}  // namespace sky
