#include "battle/formation_save.h"

#include "battle/fight_group.h"
#include "core/save_keys.h"
#include "heroes/card_info_win.h"
#include "inventory/knapsack.h"

namespace sky {
namespace {
constexpr const char* kFightGroupMap = "FightGroupMap";
}

SaveSection formation_section(InstanceManager& im) {
  SaveSection s;
  s.keys = {save_key::Formation};
  s.write = [&im](const SavePut& put) {
    put(save_key::Formation, kFightGroupMap, map_to_text(im.fightGroup_InfoWin->StandingHeroes()));
  };
  s.read = [&im](SaveRows& rows) -> LoadStep {
    auto* t = rows.text(save_key::Formation, kFightGroupMap);
    if (!t) return {};
    std::map<int, int> cells;
    for (auto& [cell, hero] : map_from_text<StaffClass>(*t, save_key::Formation)) cells[cell] = hero->Id;
    // Put back with the roster's own heroes (loaded before it), matched by id.
    return [&im, cells] { im.fightGroup_InfoWin->LoadGroup(cells); };
  };
  // The cells hold the heroes' whole records.
  s.changes = [&im] {
    return im.fightGroup_InfoWin->formationChanged.count() + im.card_InfoWin->heroesChanged.count() +
           im.knapsack->equipsChanged.count();
  };
  return s;
}

}  // namespace sky
