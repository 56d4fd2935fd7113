#pragma once
// The kernel's own save sections: the clock, the lord (level, experience, name), the purse and
// the tutorial's switch.
#include "core/instance_manager.h"
#include "core/save_sections.h"

namespace sky {
SaveSection clock_section(InstanceManager& im);
SaveSection lord_section(InstanceManager& im);
SaveSection purse_section(InstanceManager& im);
SaveSection guide_section(InstanceManager& im);
}  // namespace sky
