#include "core/scene_hooks.h"

#include "kingdom/land_control.h"
#include "tasks/task_manager.h"
#include "world/world_map.h"

namespace sky::hooks {

sky::Widget* world_map_guide_target(InstanceManager& im) {
  return im.worldMapConfirm_InfoWin ? &im.worldMapConfirm_InfoWin->root_widget() : nullptr;
}

void open_land_click(InstanceManager& im) {
  if (im.land_ConctrlCenter) im.land_ConctrlCenter->OpenLandClick();
}

void monitor_task(InstanceManager& im, const std::string& type, int id) {
  if (im.taskManager) im.taskManager->MonitorTask(type, id);
}

}  // namespace sky::hooks
