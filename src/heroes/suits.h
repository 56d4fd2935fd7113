#pragma once
// The six slots of a hero by their type name, and the suit bonuses that follow from the armour a
// hero wears. Each bonus is added when it opens and exactly that is taken back when it closes.
#include <array>
#include <memory>
#include <string>

#include "core/data/game_dictionary.h"

struct StaffClass;
struct EquipClass;

namespace sky {

// The slot types in the order of the hero view: weapon, clothes, shoes, helmet, pants, glove.
inline constexpr std::array<const char*, 6> kSlotTypes = {"武器", "衣服", "鞋子", "头盔", "裤子", "手套"};
// The armour slots counted for suits (no weapon).
inline constexpr std::array<const char*, 5> kArmourTypes = {"衣服", "鞋子", "头盔", "裤子", "手套"};

// The hero's slot for a type name; null for a name that is no slot.
std::shared_ptr<EquipClass>* slot_of(StaffClass& sc, const std::string& type);

// Pieces of suit `name` among the hero's five armour slots ("无" counts for nothing).
int suit_pieces(const StaffClass& sc, const std::string& name);

// After `ec` was put on / taken off `sc`. A weapon or a piece of suit "无" changes nothing; so
// does a count of 5 or 4 without the suit's entry.
void suit_after_put_on(StaffClass& sc, const EquipClass& ec, const GameDictionary::NameDict<SuitClass>& suits);
void suit_after_take_off(StaffClass& sc, const EquipClass& ec);

}  // namespace sky
