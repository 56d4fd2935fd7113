#pragma once
// The formation's save section: cell number → the hero standing there (occupied cells only).
#include "core/instance_manager.h"
#include "core/save_sections.h"

namespace sky {
SaveSection formation_section(InstanceManager& im);
}  // namespace sky
