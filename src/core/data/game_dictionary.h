#pragma once
// GameDictionary: the thirty data tables read into maps of records, once, at start. The maps are
// reference data; parts of the game that need state of their own copy from them.
#include <array>
#include <atomic>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/data/ordered_map.h"
#include "core/data/records.h"
#include "core/data/table_reader.h"

class GameDictionary {
 public:
  template <class R>
  using IdDict = std::map<int, std::shared_ptr<R>>;
  // Keyed by name, in table order.
  template <class R>
  using NameDict = sky::OrderedMap<std::string, std::shared_ptr<R>>;

  GameDictionary() = default;
  static constexpr std::size_t kTables = 30;

  // ---- the maps, in declared order ----
  IdDict<BuildClass> BuildDict;
  IdDict<BuildPrefabClass> BuildPrefabDict;
  IdDict<KnapsackClass> KnapsackDict;
  IdDict<GemsClass> GemsDict;
  IdDict<StaffClass> EnemyStaffDict;
  IdDict<StaffClass> StaffDict;
  IdDict<StaffChipClass> StaffChipDict;
  IdDict<EquipClass> EquipDict;
  IdDict<EntryClass> EntryDict;
  IdDict<LevelClass> LevelDict;
  NameDict<SuitClass> SuitDict;
  NameDict<SkillClass> SkillDict;
  IdDict<BuffClass> BuffDict;
  IdDict<PracticeClass> PracticeDict;
  IdDict<ForgingClass> ForgingDict;
  IdDict<StageClass> StageDict;
  IdDict<MonsterClass> MonsterDict;
  IdDict<WorldMapClass> WorldMapDict;
  IdDict<ZoneClass> ZoneDict;
  IdDict<ArrestClass> ArrestDict;
  IdDict<TaskClass> TaskDict;
  IdDict<TaskTagetClass> TaskTagetDict;
  IdDict<RewardClass> RewardDict;
  IdDict<ShopClass> ShopDict;
  IdDict<MarkeClass> MarkeDict;
  IdDict<FactoryClass> FactoryDict;
  IdDict<FishClass> FishDict;
  IdDict<TreasureMapClass> TreasureMapDict;
  IdDict<TranslateClass> translateDict;
  IdDict<StrengthenClass> StrengthenDict;

  // ---- the table texts, bound before reading ----
  std::string BuildData;
  std::string BuildPrefabData;
  std::string KnapsackData;
  std::string GemsData;
  std::string EnemyStaffData;
  std::string StaffData;
  std::string StaffChipData;
  std::string EquipData;
  std::string EntryData;
  std::string LevelData;
  std::string SuitData;
  std::string SkillData;
  std::string BuffData;
  std::string PracticeData;
  std::string ForgingData;
  std::string StageData;
  std::string ZoneData;
  std::string ArrestData;
  std::string MonsterData;
  std::string WorldMapData;
  std::string TaskData;
  std::string TaskTagetData;
  std::string RewardData;
  std::string ShopData;
  std::string MarkeData;
  std::string FactoryData;
  std::string FishData;
  std::string TreasureMapData;
  std::string TranslateData;
  std::string StrengthenData;

  // Binds every text from <dir>/<Reference>.txt (e.g. data/tables/BuildData.txt) and remembers
  // the file names for messages. A missing file is a DataError naming it.
  void bind_from_directory(const std::string& dir);

  // Reads the thirty tables in their fixed order: skills before the unit tables, rewards before
  // stages, stages before monsters and the world map, monsters before zones, targets before tasks.
  void ReadAll();

  // A dictionary read from <dir> as bind_from_directory and ReadAll read it, on a few threads
  // from the moment this is made, so the caller can do other work meanwhile. finish() waits,
  // throws what those two would have thrown first (a missing file before a faulty row, the first
  // faulty table in reading order) and hands the dictionary over.
  class Reading {
   public:
    static constexpr int kLanes = 4;
    explicit Reading(const std::string& dir);
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;
    ~Reading();  // waits; a reading never finished stops after the table at hand
    std::unique_ptr<GameDictionary> finish();

   private:
    void read_lane(int lane);
    void wait();
    std::unique_ptr<GameDictionary> d_;
    std::array<std::exception_ptr, kTables> bind_errors_;  // by declared order
    std::array<std::exception_ptr, kTables> read_errors_;  // by reading order
    std::atomic<bool> go_{false};
    std::atomic<bool> stop_{false};
    std::vector<std::thread> lanes_;
  };

  void ReadBuildData();
  void ReadBuildPrefabData();
  void ReadKnapsackData();
  void ReadGemsData();
  void ReadSkillData();
  void ReadEnemyStaffData();
  void ReadStaffData();
  void ReadStaffChipData();
  void ReadEquipData();
  void ReadEntryData();
  void ReadLevelData();
  void ReadSuitData();
  void ReadBuffData();
  void ReadPracticeData();
  void ReadForgingData();
  void ReadRewardData();
  void ReadStageData();
  void ReadMonsterData();
  void ReadWorldMapData();
  void ReadZoneData();
  void ReadArrestData();
  void ReadTaskTagetData();
  void ReadTaskData();
  void ReadShopData();
  void ReadMarkeData();
  void ReadFactoryData();
  void ReadFishData();
  void ReadTreasureMapData();
  void ReadTranslateData();
  void ReadStrengthenData();

  // One table text with its reference name and the file name messages use.
  struct TableText {
    std::string_view reference;  // e.g. "BuildData"
    const std::string* text;
    std::string file;  // the bound file, or "<Reference>.txt" for a text bound directly
  };
  // The thirty texts in their declared order.
  std::vector<TableText> table_texts() const;
  // The file name messages use for a table, by reference name.
  std::string table_file(std::string_view reference) const;

 private:
  std::map<std::string, std::string, std::less<>> files_;
};
