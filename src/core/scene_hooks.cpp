/*
 * Passes each call on to the matching function slot in im.sceneHooks, testing the slot first
 * because calling an empty std::function throws. The guide target is the one call with a result:
 * it gives nullptr when its slot is empty, so its caller must accept null.
 */
#include "core/scene_hooks.h"

#include "core/instance_manager.h"

namespace sky::hooks {

sky::Widget* world_map_guide_target(InstanceManager& im) {
  auto& f = im.sceneHooks.world_map_guide_target;
  return f ? f() : nullptr;
}

void world_map_opened(InstanceManager& im) {
  if (im.sceneHooks.world_map_opened) im.sceneHooks.world_map_opened();
}

void open_land_click(InstanceManager& im) {
  if (im.sceneHooks.open_land_click) im.sceneHooks.open_land_click();
}

void monitor_task(InstanceManager& im, const std::string& type, int id) {
  if (im.sceneHooks.monitor_task) im.sceneHooks.monitor_task(type, id);
}

void close_zone_time(InstanceManager& im) {
  if (im.sceneHooks.close_zone_time) im.sceneHooks.close_zone_time();
}

void show_mining_cave(InstanceManager& im) {
  if (im.sceneHooks.show_mining_cave) im.sceneHooks.show_mining_cave();
}

}  // namespace sky::hooks
