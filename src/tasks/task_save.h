#pragma once
// The task list's save section.
#include "core/instance_manager.h"
#include "core/save_sections.h"

namespace sky {
SaveSection tasks_section(InstanceManager& im);
}  // namespace sky
