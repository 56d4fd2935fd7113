#pragma once
// Calls the scene switcher makes into parts of the game that may not be assembled in this build
// of the registry (each checks its reference first).
#include <string>

#include "core/instance_manager.h"

namespace sky {
class Widget;
}

namespace sky::hooks {
void open_land_click(InstanceManager& im);
void monitor_task(InstanceManager& im, const std::string& type, int id);
// The tutorial's target when the world map is entered: the confirmation of entry 65001.
sky::Widget* world_map_guide_target(InstanceManager& im);
}  // namespace sky::hooks
