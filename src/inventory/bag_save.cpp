/*
 * Describes four parts of the bag to the save system, each with its keys, a writer, a reader and a
 * change count. A writer turns the live collection into text. A reader parses its rows first and
 * hands back a step that puts the result into the knapsack, so parsing alone leaves the bag
 * untouched. The sections hold `im` by reference and must not outlive it.
 */
#include "inventory/bag_save.h"

#include <spdlog/spdlog.h>

#include "core/data/game_dictionary.h"
#include "core/save_keys.h"
#include "inventory/knapsack.h"
#include "platform/platform.h"

namespace sky {
namespace {
// Layout names of the stored collections.
constexpr const char* kEquipList = "EquipList";
// The same layout name is given when writing and when asking for the text back, so both sides must
// use one constant.
constexpr const char* kGemsMap = "GemsMap";
constexpr const char* kItemMap = "KnapsackMap";
constexpr const char* kTreasureList = "TreasureMapList";
}  // namespace

SaveSection equips_section(InstanceManager& im) {
  SaveSection s;
  s.keys = {save_key::Equips, save_key::EquipsKey};
  s.write = [&im](const SavePut& put) {
    put(save_key::Equips, kEquipList, list_to_text(im.knapsack->EquipList));
    put(save_key::EquipsKey, "long", std::to_string(im.knapsack->EquipsKey()));
  };
  s.read = [&im](SaveRows& rows) -> LoadStep {
    // The list and the key are optional separately: a missing row leaves its current value in
    // place, while a saved empty list still empties the bag.
    std::optional<std::vector<std::shared_ptr<EquipClass>>> equips;
    std::optional<std::int64_t> key;
    if (auto* t = rows.text(save_key::Equips, kEquipList)) equips = list_from_text<EquipClass>(*t, save_key::Equips);
    if (rows(save_key::EquipsKey)) key = rows.store().get_long(save_key::EquipsKey);
    // The step is mutable because it moves the parsed list out of itself, so it is good for one
    // run.
    return [&im, equips = std::move(equips), key]() mutable {
      if (equips) im.knapsack->EquipList = std::move(*equips);
      if (key) im.knapsack->EquipsKey(*key);
    };
  };
  // The number follows the marks on equipsChanged, so code that edits EquipList itself has to mark
  // it too.
  s.changes = [&im] { return im.knapsack->equipsChanged.count(); };
  return s;
}

SaveSection gems_section(InstanceManager& im) {
  SaveSection s;
  s.keys = {save_key::Gems};
  s.write = [&im](const SavePut& put) { put(save_key::Gems, kGemsMap, map_to_text(im.knapsack->KnapsackGemsDict)); };
  s.read = [&im](SaveRows& rows) -> LoadStep {
    auto* t = rows.text(save_key::Gems, kGemsMap);
    if (!t) return {};
    return [&im, gems = map_from_text<GemsClass>(*t, save_key::Gems)]() mutable {
      auto& kn = *im.knapsack;
      kn.KnapsackGemsDict = std::move(gems);
      // Runs on the map just loaded: gems the dictionary has and the save lacks get a row with a
      // count of 0, so a new kind of gem gives the player nothing.
      add_missing_rows(kn.KnapsackGemsDict, im.gameDictionary->GemsDict, [](GemsClass& g) { g.Count = 0; });
    };
  };
  s.changes = [&im] { return im.knapsack->gemsChanged.count(); };
  return s;
}

SaveSection items_section(InstanceManager& im, SaveSections& sections) {
  SaveSection s;
  s.keys = {save_key::Items};
  // A potion used in battle changes one item of hundreds: only the items noted as changed are
  // made again (all of them when none is noted, as after a load).
  s.write = [&im, &sections, text = std::make_shared<MapText<KnapsackClass>>()](const SavePut& put) {
    auto& kn = *im.knapsack;
    // `text` is held by a shared pointer inside the lambda, so it lives on from one write to the
    // next and copies of the lambda share it. That is what lets the call with ids redo just those
    // items.
    auto out = kn.itemsChangedIds.empty() ? (*text)(kn.KnapsackPropDict) : (*text)(kn.KnapsackPropDict, kn.itemsChangedIds);
    // Cleared only after the text is made: an empty set would send the line above into the full
    // rebuild.
    kn.itemsChangedIds.clear();
    // Where skipped sections are checked, an item changed without ItemChanged counts as a
    // missed mark too.
    if (sections.check) {
      // Makes every item again and compares. On a difference the full text is the one saved, and
      // the key is noted as missed.
      auto fresh = (*text)(kn.KnapsackPropDict);
      if (fresh != out) {
        spdlog::error("save key \"{}\": an item changed without ItemChanged", save_key::Items);
        sections.missed_marks.emplace_back(save_key::Items);
        out = std::move(fresh);
      }
    }
    put(save_key::Items, kItemMap, std::move(out));
  };
  s.read = [&im](SaveRows& rows) -> LoadStep {
    auto* t = rows.text(save_key::Items, kItemMap);
    if (!t) return {};
    return [&im, items = map_from_text<KnapsackClass>(*t, save_key::Items)]() mutable {
      auto& kn = *im.knapsack;
      kn.KnapsackPropDict = std::move(items);
      // As with the gems, items unknown to the save come in with a count of 0.
      add_missing_rows(kn.KnapsackPropDict, im.gameDictionary->KnapsackDict, [](KnapsackClass& k) { k.Count_Int = 0; });
    };
  };
  s.changes = [&im] { return im.knapsack->itemsChanged.count(); };
  return s;
}

SaveSection treasure_maps_section(InstanceManager& im) {
  SaveSection s;
  s.keys = {save_key::TreasureMaps};
  s.write = [&im](const SavePut& put) {
    put(save_key::TreasureMaps, kTreasureList, list_to_text(im.knapsack->TreasureMapList));
  };
  s.read = [&im](SaveRows& rows) -> LoadStep {
    auto* t = rows.text(save_key::TreasureMaps, kTreasureList);
    if (!t) return {};
    // The list is taken as saved; unlike gems and items, no rows are filled in from a dictionary.
    return [&im, maps = list_from_text<TreasureMapClass>(*t, save_key::TreasureMaps)]() mutable {
      im.knapsack->TreasureMapList = std::move(maps);
    };
  };
  s.changes = [&im] { return im.knapsack->mapsChanged.count(); };
  return s;
}

}  // namespace sky
