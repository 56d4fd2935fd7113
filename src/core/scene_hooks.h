#pragma once
// What the scene switcher and the windows ask of parts of the game they cannot see. Each part
// fills its slot when the game is assembled; a slot left empty does nothing.
#include <functional>
#include <string>

class InstanceManager;

namespace sky {
class Widget;

struct SceneHooks {
  std::function<void()> open_land_click;                         // the land takes taps while shown
  std::function<void(const std::string&, int)> monitor_task;     // a task event: type and id
  std::function<sky::Widget*()> world_map_guide_target;          // the tutorial's mark on the map
  std::function<void()> world_map_opened;                        // the map chooses where its view opens
  std::function<void()> close_zone_time;                         // a zone run's clock stops on the way home
  std::function<void()> show_mining_cave;                        // the cave's window comes up in the cave
};
}  // namespace sky

namespace sky::hooks {
void open_land_click(InstanceManager& im);
void monitor_task(InstanceManager& im, const std::string& type, int id);
// The tutorial's target when the world map is entered: the confirmation of entry 65001.
sky::Widget* world_map_guide_target(InstanceManager& im);
void world_map_opened(InstanceManager& im);
void close_zone_time(InstanceManager& im);
void show_mining_cave(InstanceManager& im);
}  // namespace sky::hooks
