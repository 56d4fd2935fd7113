/*
 * Finds a hero's equipment slot by type name and moves suit bonuses in and out of the hero's Z_
 * stats. The slot has to be changed before suit_after_put_on or suit_after_take_off is called,
 * since both count what is worn at that moment. The third piece copies the suit's table row into
 * SaveStaffSuit, and the fifth works on that same copy, so three must open before five. The
 * amounts kept in the copy are what closing subtracts, and falling to two pieces drops it.
 */
#include "heroes/suits.h"

#include <spdlog/spdlog.h>

#include "core/data/records.h"

namespace sky {

// Returns the address of the hero's own pointer, so a caller can read or replace the piece in
// place; the result is good only while `sc` lives.
std::shared_ptr<EquipClass>* slot_of(StaffClass& sc, const std::string& type) {
  if (type == "武器") return &sc.Weapon;
  if (type == "衣服") return &sc.Clothes;
  if (type == "鞋子") return &sc.Shoes;
  if (type == "头盔") return &sc.Helmet;
  if (type == "裤子") return &sc.Pants;
  if (type == "手套") return &sc.Glove;
  return nullptr;
}

int suit_pieces(const StaffClass& sc, const std::string& name) {
  if (name == "无") return 0;
  int n = 0;
  // An empty slot is skipped before its SuitName is read. The weapon is left out, so the count
  // runs from 0 to 5.
  for (auto* piece : {&sc.Clothes, &sc.Shoes, &sc.Helmet, &sc.Pants, &sc.Glove})
    if (*piece && (*piece)->SuitName == name) ++n;
  return n;
}

namespace {
// A share of a total at the moment a bonus opens, in single precision, truncated.
int share(int total, float part) { return static_cast<int>(static_cast<float>(total) * part); }

// The three-piece bonus: sign +1 opens it (and stores the shares it adds), -1 takes it back.
void three_pieces(StaffClass& sc, SuitClass& s, int sign) {
  const auto& n = s.Suit_Name;
  const bool open = sign > 0;
  if (n == "幽暗") {
    sc.Z_Speed += sign * 50;
    sc.Z_Hit += sign * 50;
  } else if (n == "死灵" || n == "贤者") {
    sc.Z_MagicAttack += sign * 50;
  } else if (n == "远征军") {
    // The share is stored only on opening. A defence of 255 gives 25 (25.5 cut off), and the same
    // 25 is subtracted later; a share worked out on closing would be of a total that already holds
    // the bonus.
    if (open) s.Suit3_AddMagicDefense = share(sc.Z_MagicDefense, 0.1f);
    sc.Z_MagicDefense += sign * s.Suit3_AddMagicDefense;
    sc.Z_Attack += sign * 30;
  } else if (n == "烈焰") {
    sc.Z_MagicAttack += sign * 100;
  } else if (n == "无畏") {
    sc.Z_Attack += sign * 80;
  } else if (n == "暗黑") {
    sc.Z_Attack += sign * 50;
  } else if (n == "神圣") {
    if (open) s.Suit3_AddHP = share(sc.Z_Hp, 0.1f);
    sc.Z_Hp += sign * s.Suit3_AddHP;
    sc.Z_Attack += sign * 30;
  } else if (n == "众神") {
    sc.Z_Defense += sign * 50;
  } else if (n == "教主") {
    sc.Z_MagicAttack += sign * 30;
  }
}

void five_pieces(StaffClass& sc, SuitClass& s, int sign) {
  const auto& n = s.Suit_Name;
  const bool open = sign > 0;
  if (n == "幽暗") {
    // The three-piece +50 is already in this total: a hit of 204 has become 254, a fifth of that
    // is 50.8, and 50 is stored.
    if (open) s.Suit5_AddHit = share(sc.Z_Hit, 0.2f);
    sc.Z_Hit += sign * s.Suit5_AddHit;
    sc.Z_Speed += sign * 100;
  } else if (n == "死灵" || n == "贤者") {
    // One field serves both suits at different rates: from 333 magic attack the first gets 66, the
    // second 166.
    if (open) s.Suit5_AddMagicAttack = share(sc.Z_MagicAttack, n == "死灵" ? 0.2f : 0.5f);
    sc.Z_MagicAttack += sign * s.Suit5_AddMagicAttack;
  } else if (n == "烈焰") {
    sc.Z_MagicAttack += sign * 300;
  } else if (n == "暗黑" || n == "神圣") {
    if (open) s.Suit5_AddAttack = share(sc.Z_Attack, n == "暗黑" ? 0.2f : 0.1f);
    sc.Z_Attack += sign * s.Suit5_AddAttack;
  } else if (n == "众神") {
    if (open) {
      s.Suit5_AddDefense = share(sc.Z_Defense, 0.2f);
      s.Suit5_AddMagicDefense = share(sc.Z_MagicDefense, 0.2f);
    }
    sc.Z_Defense += sign * s.Suit5_AddDefense;
    sc.Z_MagicDefense += sign * s.Suit5_AddMagicDefense;
  } else if (n == "教主") {
    sc.Z_MagicAttack += sign * 50;
  }
  // "远征军" and "无畏" open only their flag: their five-piece effect is the battle's.
}

// A weapon has no part in the armour count: running the update for one would open a bonus again.
bool counts_for_suits(const EquipClass& ec) { return ec.Type_ != "武器" && ec.SuitName != "无"; }
}  // namespace

void suit_after_put_on(StaffClass& sc, const EquipClass& ec, const GameDictionary::NameDict<SuitClass>& suits) {
  if (!counts_for_suits(ec)) return;
  const int n = suit_pieces(sc, ec.SuitName);
  if (n == 5) {
    auto it = sc.SaveStaffSuit.find(ec.SuitName);
    if (it == sc.SaveStaffSuit.end()) return;
    it->second.Suit5_Open = true;
    five_pieces(sc, it->second, +1);
  } else if (n == 3) {
    auto row = suits.find(ec.SuitName);
    if (row == suits.end()) {
      spdlog::error("suits: no suit row {}", ec.SuitName);
      return;
    }
    // The row is copied, so the open flags and shares written through `s` belong to this hero and
    // leave the dictionary's row alone.
    auto& s = sc.SaveStaffSuit[ec.SuitName] = *row->second;
    s.Suit3_Open = true;
    three_pieces(sc, s, +1);
  }
}

void suit_after_take_off(StaffClass& sc, const EquipClass& ec) {
  if (!counts_for_suits(ec)) return;
  const int n = suit_pieces(sc, ec.SuitName);
  auto it = sc.SaveStaffSuit.find(ec.SuitName);
  if (it == sc.SaveStaffSuit.end()) return;
  auto& s = it->second;
  // The flag keeps a bonus that never opened from being subtracted.
  if (n == 4 && s.Suit5_Open) {
    s.Suit5_Open = false;
    five_pieces(sc, s, -1);
  } else if (n == 2 && s.Suit3_Open) {
    s.Suit3_Open = false;
    three_pieces(sc, s, -1);
    // Erasing comes last because `s` refers into this entry and three_pieces still reads its
    // stored shares.
    sc.SaveStaffSuit.erase(it);
  }
}

}  // namespace sky
