// The readers of the world tables: rewards, stages, monsters, zones, the wanted list, tasks,
// trade, crafting, fishing, treasure maps and dialog texts.
#include <fmt/format.h>

#include "core/data/dictionary_reading.h"
#include "core/data/game_dictionary.h"

using sky::read_table;
using sky::TableRow;
using sky::reading::add;
using sky::reading::read_columns;
using sky::reading::read_table_of;
using sky::reading::str;

// ---- rewards, stages, monsters, zones ----

void GameDictionary::ReadRewardData() {
  read_table_of<RewardClass>(table_file("RewardData"), RewardData, [&](const TableRow& row) {
    auto r = std::make_shared<RewardClass>();
    // Count and odds matter per stage: ReadStageData copies these records and sets both anew in
    // the copy.
    read_columns(row, *r);
    add(RewardDict, r->RewardID, r, row, 0);
  });
}

void GameDictionary::ReadStageData() {
  read_table_of<StageClass>(table_file("StageData"), StageData, [&](const TableRow& row) {
    auto r = std::make_shared<StageClass>();
    // Takes column 3 as the monsters and any other column as the rewards, so a further column
    // handed over by the layout needs a branch of its own.
    read_columns(row, *r, [&](int col) {
      if (col == 3) {
        auto entries = row.list(3);
        r->MonsterIDAndVec2.reserve(entries.size());
        for (auto entry : entries) {
          // "A*1001*1*2" gives type "A", id 1001 and location 1, 2. The four parts asked for are
          // what the indexes up to p[3] rely on.
          auto p = row.parts(3, entry, 4);  // type*id*x*y
          MonsterInt m;
          m.MonsterType = str(p[0]);
          // The id is stored as read and not looked up in any table here.
          m.Monster_Id = row.entry_number(3, entry, p[1]);
          m.Monster_Location = {row.entry_number(3, entry, p[2]), row.entry_number(3, entry, p[3])};
          r->MonsterIDAndVec2.push_back(std::move(m));
        }
        return;
      }
      // Each entry is the stage's own copy of the reward row, with its own count and odds.
      auto entries = row.list(4);
      r->StageReward.reserve(entries.size());
      for (auto entry : entries) {
        auto p = row.parts(4, entry, 3);  // id*count*odds
        int id = row.entry_number(4, entry, p[0]);
        // Needs RewardDict filled; before ReadRewardData has run, the first entry would fail.
        auto it = RewardDict.find(id);
        if (it == RewardDict.end()) row.fail_entry(4, entry, fmt::format("no reward {} in the reward table", id));
        // A copy by value, so the two lines below leave the record in RewardDict alone. "7*20*50"
        // gives this stage reward 7 with count 20 and odds 50, while another stage can list reward
        // 7 with other numbers.
        RewardClass reward = *it->second;
        reward.RewardCount = row.entry_number(4, entry, p[1]);
        reward.Reward_Odds = row.entry_number(4, entry, p[2]);
        r->StageReward.push_back(std::move(reward));
      }
    });
    add(StageDict, r->StageID, r, row, 0);
  });
}

void GameDictionary::ReadMonsterData() {
  read_table_of<MonsterClass>(table_file("MonsterData"), MonsterData, [&](const TableRow& row) {
    auto r = std::make_shared<MonsterClass>();
    read_columns(row, *r, [&](int col) {
      // The cell holds a stage id, and the record gets a pointer to that stage instead of the
      // number.
      int stage = row.number(col);
      auto it = StageDict.find(stage);
      if (it == StageDict.end()) row.fail(col, fmt::format("no stage {} in the stage table", stage));
      // Shared, not copied: monsters and world map entries naming the same stage all hold the one
      // record in StageDict.
      r->MonsterStageClass = it->second;
    });
    add(MonsterDict, r->MonsterID, r, row, 0);
  });
}

void GameDictionary::ReadWorldMapData() {
  read_table_of<WorldMapClass>(table_file("WorldMapData"), WorldMapData, [&](const TableRow& row) {
    auto r = std::make_shared<WorldMapClass>();
    read_columns(row, *r, [&](int col) {
      int stage = row.number(col);
      // Same lookup as for monsters, so this table too must come after the stages in the same
      // lane.
      auto it = StageDict.find(stage);
      if (it == StageDict.end()) row.fail(col, fmt::format("no stage {} in the stage table", stage));
      r->WorldMapStageClass = it->second;
    });
    add(WorldMapDict, r->WorldMapID, r, row, 0);
  });
}

void GameDictionary::ReadZoneData() {
  read_table_of<ZoneClass>(table_file("ZoneData"), ZoneData, [&](const TableRow& row) {
    auto r = std::make_shared<ZoneClass>();
    read_columns(row, *r, [&](int col) {
      for (auto entry : row.list(col)) {
        // "12*3*4" puts monster 12 at x 3, y 4.
        auto p = row.parts(col, entry, 3);  // id*x*y
        int id = row.entry_number(col, entry, p[0]);
        auto it = MonsterDict.find(id);
        if (it == MonsterDict.end()) row.fail_entry(col, entry, fmt::format("no monster {} in the monster table", id));
        // MonsterDic is a sequence of pairs and would accept a repeat, so the entries already
        // taken from this row are searched. The check covers one zone only; another zone may list
        // the same monster.
        for (auto& [m, pos] : r->MonsterDic)
          if (m->MonsterID == id) row.fail_entry(col, entry, fmt::format("monster {} is listed twice", id));
        Vector2Wrapper pos;
        // Positions are written as whole numbers in the table and turned into floats here.
        pos.x = static_cast<float>(row.entry_number(col, entry, p[1]));
        pos.y = static_cast<float>(row.entry_number(col, entry, p[2]));
        // Points at the record in MonsterDict, so zones that list the same monster share it.
        r->MonsterDic.emplace_back(it->second, pos);
      }
    });
    add(ZoneDict, r->ZoneID, r, row, 0);
  });
}

void GameDictionary::ReadArrestData() {
  read_table_of<ArrestClass>(table_file("ArrestData"), ArrestData, [&](const TableRow& row) {
    auto r = std::make_shared<ArrestClass>();
    read_columns(row, *r);
    add(ArrestDict, r->ArrestID, r, row, 0);
  });
}

// ---- tasks ----

void GameDictionary::ReadTaskTagetData() {
  read_table_of<TaskTagetClass>(table_file("TaskTagetData"), TaskTagetData, [&](const TableRow& row) {
    auto r = std::make_shared<TaskTagetClass>();
    read_columns(row, *r);
    add(TaskTagetDict, r->ID, r, row, 0);
  });
}

void GameDictionary::ReadTaskData() {
  read_table_of<TaskClass>(table_file("TaskData"), TaskData, [&](const TableRow& row) {
    auto r = std::make_shared<TaskClass>();
    // The target table's own records; a target named twice is held twice.
    read_columns(row, *r, [&](int col) {
      for (auto entry : row.list(col)) {
        // The entry is passed twice, once to be named in a message and once as the number itself,
        // since it has no parts to split.
        int id = row.entry_number(col, entry, entry);
        auto it = TaskTagetDict.find(id);
        if (it == TaskTagetDict.end()) row.fail_entry(col, entry, fmt::format("no target {} in the task target table", id));
        // Tasks naming the same target share one record, so a change made through one task shows
        // in the others.
        r->TaskTarget.push_back(it->second);
      }
    });
    add(TaskDict, r->TaskID, r, row, 0);
  });
}

// ---- trade, crafting, fishing, treasure, dialogs ----

void GameDictionary::ReadShopData() {
  // Looks up no other table, but lane 1 reads it after the tasks, so a fault in those leaves
  // ShopDict empty in a threaded reading.
  read_table_of<ShopClass>(table_file("ShopData"), ShopData, [&](const TableRow& row) {
    auto r = std::make_shared<ShopClass>();
    read_columns(row, *r);
    add(ShopDict, r->Goods_Key, r, row, 0);
  });
}

void GameDictionary::ReadMarkeData() {
  read_table_of<MarkeClass>(table_file("MarkeData"), MarkeData, [&](const TableRow& row) {
    auto r = std::make_shared<MarkeClass>();
    read_columns(row, *r);
    add(MarkeDict, r->M_Goods_Key, r, row, 0);
  });
}

// Independent of the other tables; in a threaded reading it follows ForgingData in lane 3.
void GameDictionary::ReadFactoryData() {
  read_table_of<FactoryClass>(table_file("FactoryData"), FactoryData, [&](const TableRow& row) {
    auto r = std::make_shared<FactoryClass>();
    read_columns(row, *r);
    add(FactoryDict, r->Factory_ld, r, row, 0);
  });
}

// Stands in lane 0 behind the chain from rewards to zones, though it uses none of those maps.
void GameDictionary::ReadFishData() {
  read_table_of<FishClass>(table_file("FishData"), FishData, [&](const TableRow& row) {
    auto r = std::make_shared<FishClass>();
    read_columns(row, *r);
    add(FishDict, r->Fish_ld, r, row, 0);
  });
}

void GameDictionary::ReadTreasureMapData() {
  read_table_of<TreasureMapClass>(table_file("TreasureMapData"), TreasureMapData, [&](const TableRow& row) {
    auto r = std::make_shared<TreasureMapClass>();
    read_columns(row, *r);
    add(TreasureMapDict, r->Treasure_ID, r, row, 0);
  });
}

// The last step of lane 0, so no later table is skipped when a row here is faulty.
void GameDictionary::ReadTranslateData() {
  read_table_of<TranslateClass>(table_file("TranslateData"), TranslateData, [&](const TableRow& row) {
    auto r = std::make_shared<TranslateClass>();
    read_columns(row, *r);
    add(translateDict, r->Translate_ID, r, row, 0);
  });
}
