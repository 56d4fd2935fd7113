#pragma once
// The bag's save sections: the equipment and its next key, the gems, the items, the treasure maps.
#include "core/instance_manager.h"
#include "core/save_sections.h"

namespace sky {
SaveSection equips_section(InstanceManager& im);
SaveSection gems_section(InstanceManager& im);
SaveSection items_section(InstanceManager& im, SaveSections& sections);
SaveSection treasure_maps_section(InstanceManager& im);
}  // namespace sky
