#pragma once
// The practice hall's save section: the five disciplines by name ("人物修炼").
#include "core/instance_manager.h"
#include "core/save_sections.h"

namespace sky {
SaveSection practice_section(InstanceManager& im);
}  // namespace sky
