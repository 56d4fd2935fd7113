/*
 * Keeps what the player owns: items and gems as one counted record per id, equipment pieces and
 * treasure maps as lists with a capacity. CreateNewDictionary has to fill the counted maps first,
 * because a count for an id without a record is refused with a log line. A change marks its kind
 * and asks for a save, and a gain also shows a message.
 */
#include "inventory/knapsack.h"

#include <algorithm>
#include <limits>
#include <spdlog/spdlog.h>

#include "core/data/game_dictionary.h"
#include "core/game_player.h"
#include "core/messages.h"
#include "core/save_steps.h"
#include "equipment/equip_hooks.h"

Knapsack_ConctrlCenter::Knapsack_ConctrlCenter(InstanceManager& im) : im(im) {}

// What the bag gains or loses is written at the end of the frame with all else that changed.
void Knapsack_ConctrlCenter::bag_changed(sky::ChangeMark& what) {
  what.mark();
  im.game_Save->MarkChanged();
}

void Knapsack_ConctrlCenter::ItemChanged(int id) {
  itemsChanged.mark();
  if (std::find(itemsChangedIds.begin(), itemsChangedIds.end(), id) == itemsChangedIds.end()) itemsChangedIds.push_back(id);
}

// Copies the table rows, so that counts never touch the shared tables. It replaces the counted
// records, so a pointer kept from before no longer shows what the bag holds.
void Knapsack_ConctrlCenter::CreateNewDictionary() {
  KnapsackPropDict.clear();
  KnapsackGemsDict.clear();
  for (auto& [id, row] : im.gameDictionary->KnapsackDict) {
    auto copy = std::make_shared<KnapsackClass>(*row);
    copy->Count_Int = 0;
    KnapsackPropDict.emplace(id, std::move(copy));
  }
  for (auto& [id, row] : im.gameDictionary->GemsDict) {
    auto copy = std::make_shared<GemsClass>(*row);
    copy->Count = 0;
    KnapsackGemsDict.emplace(id, std::move(copy));
  }
}

void Knapsack_ConctrlCenter::AddKnapsackList(int id, int count) {
  // Ids from 2900 up have no counted record here; for them the call only shows the gain message.
  if (id < 2900) {
    auto it = KnapsackPropDict.find(id);
    if (it == KnapsackPropDict.end()) {
      spdlog::error("knapsack: no item {}", id);
      return;
    }
    // Never below nothing held, never past the largest count.
    it->second->Count_Int = std::max(0, sky::add_capped(it->second->Count_Int, count));
    ItemChanged(id);
    im.game_Save->MarkChanged();
  }
  if (count > 0) im.promptMessage_InFoWin->ShowMessages(id, count);
}

void Knapsack_ConctrlCenter::AddGems(int id, int count) {
  auto it = KnapsackGemsDict.find(id);
  if (it == KnapsackGemsDict.end()) {
    spdlog::error("knapsack: no gem {}", id);
    return;
  }
  // Taking 5 when 3 are held leaves 0, and the caller is not told, so whoever needs the full
  // number checks the count first.
  it->second->Count = std::max(0, sky::add_capped(it->second->Count, count));
  bag_changed(gemsChanged);
  if (count > 0) im.promptMessage_InFoWin->ShowMessages(id, count);
}

void Knapsack_ConctrlCenter::SetEquipsKey() {
  // Starts again at 0 at the largest value, since overflow of a signed number is undefined.
  equipsKey = equipsKey == std::numeric_limits<std::int64_t>::max() ? 0 : equipsKey + 1;
}

std::shared_ptr<EquipClass> Knapsack_ConctrlCenter::AddEquips(int equipId) {
  // Counted afresh on each call, and worn pieces take no room: with 205 pieces of which 6 are worn
  // the count is 199, so one more fits.
  Capacity = 0;
  for (auto& e : EquipList)
    if (!e->WearEquip) ++Capacity;
  if (Capacity >= EquipCapacity) {
    im.tip->ShowContent("装备背包已满，无法获取装备！");
    return nullptr;
  }
  auto& table = im.gameDictionary->EquipDict;
  auto row = table.find(equipId);
  if (row == table.end()) {
    spdlog::error("knapsack: no equipment {}", equipId);
    return nullptr;
  }
  // The key is drawn only after the room and the row were checked, so a refused piece uses none
  // up.
  SetEquipsKey();
  auto piece = std::make_shared<EquipClass>(new_equip_from_row(*row->second));
  piece->EquipsKey = equipsKey;
  // Rolled before it joins the list, so the list does not show a half-made piece.
  sky::hooks::roll_new_equipment(im, *piece);
  EquipList.push_back(piece);
  bag_changed(equipsChanged);
  im.promptMessage_InFoWin->ShowMessages(piece->Id, 1);
  return piece;
}

std::shared_ptr<TreasureMapClass> Knapsack_ConctrlCenter::AddTreasureMap() {
  if (TreasureMapList.size() >= static_cast<std::size_t>(TreasureMapCapacity)) {
    im.tip->ShowContent("藏宝图背包已满，无法获取藏宝图！");
    return nullptr;
  }
  auto& table = im.gameDictionary->TreasureMapDict;
  auto row = table.find(7001);
  if (row == table.end()) {
    spdlog::error("knapsack: no treasure map 7001");
    return nullptr;
  }
  auto map = std::make_shared<TreasureMapClass>();
  map->Treasure_ID = row->second->Treasure_ID;
  map->Treasure_Icon = row->second->Treasure_Icon;
  map->Treasure_Name = row->second->Treasure_Name;
  auto& rnd = im.platform.random;
  int x = rnd.range(-360, 360);
  int y = rnd.range(-260, 260);
  map->Treasure_Vector2 = {x, y};
  TreasureMapList.push_back(map);
  bag_changed(mapsChanged);
  im.promptMessage_InFoWin->ShowMessages(map->Treasure_ID, 1);
  return map;
}
