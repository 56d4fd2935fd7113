#pragma once
// What the furnaces and the inlay share: the piece they work on must still be the player's and
// unworn, and the bag's materials are counted and taken the same way everywhere.
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "core/data/ordered_map.h"
#include "core/data/records.h"
#include "core/instance_manager.h"
#include "platform/ui.h"

namespace sky::furnace {

// Windows are not modal: after a piece was put in, the equipment list can dismantle it and the
// hero view can put it on. A piece is usable only while the bag still holds this very record
// unworn.
bool in_bag_unworn(InstanceManager& im, const std::shared_ptr<EquipClass>& ec);
// Every material of `need` is held at least `count` times.
bool has_materials(InstanceManager& im, const IdMap& need);
void take_materials(InstanceManager& im, const IdMap& need);
// Removes the piece's record from the bag (with whatever is socketed in it).
void remove_from_bag(InstanceManager& im, const std::shared_ptr<EquipClass>& ec);
// "Name + L" in the piece's grade colour.
std::string piece_title(InstanceManager& im, const EquipClass& ec);
// Five entry rows `prefix`0..4 in `rows`.
inline constexpr int kEntryRows = 5;
void add_entry_rows(Widget& rows, const std::string& prefix);
void hide_entry_rows(Widget& rows, const std::string& prefix);
// Lists entries in the rows as "+Name value", coloured by the entry grade colour; a value above
// the grade keeps the colour its row had. Rows beyond the entries are hidden.
void list_entries(Widget& rows, const std::string& prefix, std::array<std::string, kEntryRows>& row_colours,
                  const EquipClass& ec, const std::vector<EntryClass>& entries);

}  // namespace sky::furnace
