#include "equipment/equip_hooks.h"

namespace sky::hooks {
// The generator arrives with the equipment window; until then a piece keeps its table values.
void roll_new_equipment(InstanceManager&, EquipClass&) {}
}  // namespace sky::hooks
