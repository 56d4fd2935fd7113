/*
 * Builds the save sections for the roster and the shards. Reading has two stages: the text is
 * parsed into a separate map first, and the returned step later swaps that map in and adds table
 * rows the save lacks. The windows are looked up when a callback runs, so a section can be built
 * before the roster exists, but im must outlive it.
 */
#include "heroes/hero_save.h"

#include "core/data/game_dictionary.h"
#include "core/save_keys.h"
#include "heroes/card_info_win.h"
#include "inventory/knapsack.h"

namespace sky {
namespace {
constexpr const char* kStaffMap = "StaffMap";
constexpr const char* kStaffChipMap = "StaffChipMap";
}  // namespace

SaveSection heroes_section(InstanceManager& im) {
  SaveSection s;
  s.keys = {save_key::Heroes};
  s.write = [&im](const SavePut& put) { put(save_key::Heroes, kStaffMap, map_to_text(im.card_InfoWin->StaffClassDict)); };
  s.read = [&im](SaveRows& rows) -> LoadStep {
    auto* t = rows.text(save_key::Heroes, kStaffMap);
    // Without stored text the step is empty and the current roster stays as it is.
    if (!t) return {};
    // The lambda is mutable because it moves the parsed map out, so the step is good for one run.
    return [&im, heroes = map_from_text<StaffClass>(*t, save_key::Heroes)]() mutable {
      auto& roster = im.card_InfoWin->StaffClassDict;
      roster = std::move(heroes);
      // Heroes the table gained after the save join as not owned, so every pool id can be drawn.
      for (auto& [id, row] : im.gameDictionary->StaffDict)
        if (!roster.count(id)) roster.emplace(id, std::make_shared<StaffClass>(new_staff_from_row(*row)));
    };
  };
  // A hero's record holds the pieces it wears.
  s.changes = [&im] { return im.card_InfoWin->heroesChanged.count() + im.knapsack->equipsChanged.count(); };
  return s;
}

SaveSection hero_chips_section(InstanceManager& im) {
  SaveSection s;
  s.keys = {save_key::HeroChips};
  s.write = [&im](const SavePut& put) {
    put(save_key::HeroChips, kStaffChipMap, map_to_text(im.card_InfoWin->StaffChip_Save));
  };
  s.read = [&im](SaveRows& rows) -> LoadStep {
    auto* t = rows.text(save_key::HeroChips, kStaffChipMap);
    if (!t) return {};
    return [&im, chips = map_from_text<StaffChipClass>(*t, save_key::HeroChips)]() mutable {
      auto& held = im.card_InfoWin->StaffChip_Save;
      held = std::move(chips);
      // Shards the save does not know join with a count of 0.
      add_missing_rows(held, im.gameDictionary->StaffChipDict, [](StaffChipClass& c) { c.Chips_Count = 0; });
    };
  };
  s.changes = [&im] { return im.card_InfoWin->chipsChanged.count(); };
  return s;
}

}  // namespace sky
