#pragma once
// One fuzz input, fed as the text of several tables to a dictionary that already holds the test
// data set. Malformed text may only ever end in a DataError: no crash, no hang, no other
// exception. Shared by the libFuzzer entry and the corpus replay test.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "core/data/game_dictionary.h"

namespace sky::fuzz {

// The test data set, read once; every input works on copies of it.
inline const GameDictionary& loaded_test_dictionary() {
  static const GameDictionary loaded = [] {
    GameDictionary d;
    d.bind_from_directory(std::string(SKYCITY_TEST_DATA) + "/tables");
    d.ReadAll();
    return d;
  }();
  return loaded;
}

struct FuzzedTable {
  std::string GameDictionary::*text;
  void (*clear)(GameDictionary&);  // empties the table's map so the input's keys are new
  void (GameDictionary::*read)();
};

inline const FuzzedTable kFuzzedTables[] = {
    {&GameDictionary::StageData, [](GameDictionary& d) { d.StageDict.clear(); }, &GameDictionary::ReadStageData},
    {&GameDictionary::StaffData, [](GameDictionary& d) { d.StaffDict.clear(); }, &GameDictionary::ReadStaffData},
    {&GameDictionary::EnemyStaffData, [](GameDictionary& d) { d.EnemyStaffDict.clear(); },
     &GameDictionary::ReadEnemyStaffData},
    {&GameDictionary::ZoneData, [](GameDictionary& d) { d.ZoneDict.clear(); }, &GameDictionary::ReadZoneData},
    {&GameDictionary::TaskData, [](GameDictionary& d) { d.TaskDict.clear(); }, &GameDictionary::ReadTaskData},
    {&GameDictionary::BuildPrefabData, [](GameDictionary& d) { d.BuildPrefabDict.clear(); },
     &GameDictionary::ReadBuildPrefabData},
    {&GameDictionary::SkillData, [](GameDictionary& d) { d.SkillDict.clear(); }, &GameDictionary::ReadSkillData},
    {&GameDictionary::SuitData, [](GameDictionary& d) { d.SuitDict.clear(); }, &GameDictionary::ReadSuitData},
    {&GameDictionary::ForgingData, [](GameDictionary& d) { d.ForgingDict.clear(); }, &GameDictionary::ReadForgingData},
    {&GameDictionary::KnapsackData, [](GameDictionary& d) { d.KnapsackDict.clear(); },
     &GameDictionary::ReadKnapsackData},
    {&GameDictionary::FishData, [](GameDictionary& d) { d.FishDict.clear(); }, &GameDictionary::ReadFishData},
};

// Returns how many of the tables read the input without a data error.
inline int run_table_reader_input(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  int accepted = 0;
  for (auto& t : kFuzzedTables) {
    GameDictionary d = loaded_test_dictionary();
    t.clear(d);
    d.*t.text = text;
    try {
      (d.*t.read)();
      ++accepted;
    } catch (const sky::DataError&) {
    }
  }
  return accepted;
}

}  // namespace sky::fuzz
