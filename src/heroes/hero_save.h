#pragma once
// The roster's save sections: every hero of the hero table, and the shards.
#include "core/instance_manager.h"
#include "core/save_sections.h"

namespace sky {
SaveSection heroes_section(InstanceManager& im);
SaveSection hero_chips_section(InstanceManager& im);
}  // namespace sky
