#pragma once
// The market's save section: every stall by name, its goods and its restock countdown.
#include "core/instance_manager.h"
#include "core/save_sections.h"

namespace sky {
SaveSection market_section(InstanceManager& im, SaveSections& sections);
}  // namespace sky
