#pragma once
// The knapsack: counted items and gems, individual equipment pieces and treasure maps.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/change_mark.h"
#include "core/instance_manager.h"

struct KnapsackClass;
struct GemsClass;
struct EquipClass;
struct TreasureMapClass;

class Knapsack_ConctrlCenter {
 public:
  static constexpr int EquipCapacity = 200;
  static constexpr int TreasureMapCapacity = 100;

  explicit Knapsack_ConctrlCenter(InstanceManager& im);
  void CreateNewDictionary();
  void AddKnapsackList(int id, int count);
  void AddGems(int id, int count);
  // Creates one new piece of equipment row `equipId`; null when the bag is full.
  std::shared_ptr<EquipClass> AddEquips(int equipId);
  std::shared_ptr<TreasureMapClass> AddTreasureMap();
  void SetEquipsKey();

  std::int64_t EquipsKey() const { return equipsKey; }
  void EquipsKey(std::int64_t v) { equipsKey = v; }

  std::int64_t equipsKey = 0;
  std::map<int, std::shared_ptr<KnapsackClass>> KnapsackPropDict;
  std::map<int, std::shared_ptr<GemsClass>> KnapsackGemsDict;
  std::vector<std::shared_ptr<EquipClass>> EquipList;
  std::vector<std::shared_ptr<TreasureMapClass>> TreasureMapList;
  int Capacity = 0;
  // Marked wherever what the four stored lists hold changes without being written at once (see
  // core/change_mark.h); a piece worn by a hero is the hero's record too.
  sky::ChangeMark itemsChanged, gemsChanged, equipsChanged, mapsChanged;
  // An item's count changed: marks the items and notes which one, so that the bag's stored text
  // is made again for that item alone.
  void ItemChanged(int id);
  // The items changed since the bag's text was last made, each once.
  std::vector<int> itemsChangedIds;

 private:
  void bag_changed(sky::ChangeMark& what);
  InstanceManager& im;
};
