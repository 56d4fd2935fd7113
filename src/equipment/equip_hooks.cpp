/*
 * Hands a new piece to the registry's equipment generator, which changes it in place.
 */
#include "equipment/equip_hooks.h"

#include "equipment/set_equip_info.h"

namespace sky::hooks {
void roll_new_equipment(InstanceManager& im, EquipClass& piece) {
  im.setEquipInfo->UpdateShow(piece);
}
}  // namespace sky::hooks
