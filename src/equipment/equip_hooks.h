#pragma once
// Where a new piece of equipment gets its random quality, sockets and entries.
#include "core/instance_manager.h"

struct EquipClass;

namespace sky::hooks {
// Rolls a piece fresh from its table row (the equipment generator, once it is assembled).
void roll_new_equipment(InstanceManager& im, EquipClass& piece);
}
