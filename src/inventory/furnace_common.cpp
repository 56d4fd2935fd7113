/*
 * Tests and takes materials, finds and removes bag equipment, and fills the text rows of a piece's
 * entries. Call has_materials before take_materials, which subtracts without looking. The rows
 * must be made by add_entry_rows before the other two row functions, which find them by the same
 * prefix and index.
 */
#include "inventory/furnace_common.h"

#include <algorithm>

#include "core/messages.h"
#include "equipment/equip_class.h"
#include "inventory/knapsack.h"

namespace sky::furnace {

// Looks for this very object, not for an equal one; a null or worn piece is refused.
bool in_bag_unworn(InstanceManager& im, const std::shared_ptr<EquipClass>& ec) {
  if (!ec || ec->WearEquip) return false;
  auto& list = im.knapsack->EquipList;
  return std::find(list.begin(), list.end(), ec) != list.end();
}

bool has_materials(InstanceManager& im, const IdMap& need) {
  auto& bag = im.knapsack->KnapsackPropDict;
  for (auto& [id, count] : need) {
    auto it = bag.find(id);
    // A material without a row counts as lacking, while holding exactly the need is enough.
    if (it == bag.end() || it->second->Count_Int < count) return false;
  }
  return true;
}

void take_materials(InstanceManager& im, const IdMap& need) {
  for (auto& [id, count] : need) im.knapsack->AddKnapsackList(id, -count);
}

void remove_from_bag(InstanceManager& im, const std::shared_ptr<EquipClass>& ec) {
  auto& list = im.knapsack->EquipList;
  list.erase(std::remove(list.begin(), list.end(), ec), list.end());
  // The equipment's save section follows this mark, so a removal without it could be left out of a
  // save.
  im.knapsack->equipsChanged.mark();
}

std::string piece_title(InstanceManager& im, const EquipClass& ec) {
  return im.publicFontColor->SetEquipColor(ec.Color_, ec.Name + " + " + std::to_string(ec.StrengLevel));
}

void add_entry_rows(Widget& rows, const std::string& prefix) {
  for (int i = 0; i < kEntryRows; ++i) rows.add_text(prefix + std::to_string(i)).set_active(false);
}

void hide_entry_rows(Widget& rows, const std::string& prefix) {
  for (int i = 0; i < kEntryRows; ++i) rows.field(prefix + std::to_string(i)).set_active(false);
}

void list_entries(Widget& rows, const std::string& prefix, std::array<std::string, kEntryRows>& row_colours,
                  const EquipClass& ec, const std::vector<EntryClass>& entries) {
  for (int i = 0; i < kEntryRows; ++i) {
    auto& row = rows.field(prefix + std::to_string(i));
    // Rows past the last entry are hidden, so none left from a longer list stays visible; entries
    // beyond kEntryRows are not shown.
    if (i >= static_cast<int>(entries.size())) {
      row.set_active(false);
      continue;
    }
    auto& e = entries[static_cast<std::size_t>(i)];
    // A value without a grade colour keeps the colour already held for this row in the caller's
    // array; an empty one gives plain text.
    if (auto c = entry_grade_color(e.EntryValue, ec.Grade)) row_colours[static_cast<std::size_t>(i)] = c->hex();
    auto line = "+" + e.Name + " " + std::to_string(e.EntryValue);
    row.set_text(row_colours[static_cast<std::size_t>(i)].empty() ? line : "<color=" + row_colours[static_cast<std::size_t>(i)] + ">" + line + "</color>");
    row.set_active(true);
  }
}

}  // namespace sky::furnace
