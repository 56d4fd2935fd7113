#pragma once
// The wanted board's save section.
#include "core/instance_manager.h"
#include "core/save_sections.h"

namespace sky {
SaveSection arrest_section(InstanceManager& im);
}  // namespace sky
