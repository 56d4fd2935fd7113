// The readers of the world tables: rewards, stages, monsters, zones, the wanted list, tasks,
// trade, crafting, fishing, treasure maps and dialog texts.
#include <fmt/format.h>

#include "core/data/dictionary_reading.h"
#include "core/data/game_dictionary.h"

using sky::read_table;
using sky::TableRow;
using sky::reading::add;
using sky::reading::Names;
using sky::reading::str;

// ---- rewards, stages, monsters, zones ----

void GameDictionary::ReadRewardData() {
  static const Names names{"RewardID", "RewardIcon", "RewardName", "RewardType"};
  read_table(table_file("RewardData"), RewardData, names, [&](const TableRow& row) {
    auto r = std::make_shared<RewardClass>();
    r->RewardID = row.number(0);
    r->RewardIcon = str(row.text(1));
    r->RewardName = str(row.text(2));
    r->RewardType = row.number(3);
    add(RewardDict, r->RewardID, r, row, 0);
  });
}

void GameDictionary::ReadStageData() {
  static const Names names{"StageID", "StageName", "StageScence", "MonsterIDAndVec2", "StageReward"};
  read_table(table_file("StageData"), StageData, names, [&](const TableRow& row) {
    auto r = std::make_shared<StageClass>();
    r->StageID = row.number(0);
    r->StageName = str(row.text(1));
    r->StageScence = str(row.text(2));
    for (auto entry : row.list(3)) {
      auto p = row.parts(3, entry, 4);  // type*id*x*y
      MonsterInt m;
      m.MonsterType = str(p[0]);
      m.Monster_Id = row.entry_number(3, entry, p[1]);
      m.Monster_Location = {row.entry_number(3, entry, p[2]), row.entry_number(3, entry, p[3])};
      r->MonsterIDAndVec2.push_back(std::move(m));
    }
    // Each entry is the stage's own copy of the reward row, with its own count and odds.
    for (auto entry : row.list(4)) {
      auto p = row.parts(4, entry, 3);  // id*count*odds
      int id = row.entry_number(4, entry, p[0]);
      auto it = RewardDict.find(id);
      if (it == RewardDict.end()) row.fail_entry(4, entry, fmt::format("no reward {} in the reward table", id));
      RewardClass reward = *it->second;
      reward.RewardCount = row.entry_number(4, entry, p[1]);
      reward.Reward_Odds = row.entry_number(4, entry, p[2]);
      r->StageReward.push_back(std::move(reward));
    }
    add(StageDict, r->StageID, r, row, 0);
  });
}

void GameDictionary::ReadMonsterData() {
  static const Names names{"MonsterID", "MonsterIcon", "MonsterNum", "MonsterStageClass"};
  read_table(table_file("MonsterData"), MonsterData, names, [&](const TableRow& row) {
    auto r = std::make_shared<MonsterClass>();
    r->MonsterID = row.number(0);
    r->MonsterIcon = str(row.text(1));
    r->MonsterNum = row.number(2);
    int stage = row.number(3);
    auto it = StageDict.find(stage);
    if (it == StageDict.end()) row.fail(3, fmt::format("no stage {} in the stage table", stage));
    r->MonsterStageClass = it->second;
    add(MonsterDict, r->MonsterID, r, row, 0);
  });
}

void GameDictionary::ReadWorldMapData() {
  static const Names names{"WorldMapID", "WorldMapName", "StageNum", "WorldMapStageClass", "Description"};
  read_table(table_file("WorldMapData"), WorldMapData, names, [&](const TableRow& row) {
    auto r = std::make_shared<WorldMapClass>();
    r->WorldMapID = row.number(0);
    r->WorldMapName = str(row.text(1));
    r->StageNum = row.number(2);
    int stage = row.number(3);
    auto it = StageDict.find(stage);
    if (it == StageDict.end()) row.fail(3, fmt::format("no stage {} in the stage table", stage));
    r->WorldMapStageClass = it->second;
    r->Description = str(row.text(4));
    add(WorldMapDict, r->WorldMapID, r, row, 0);
  });
}

void GameDictionary::ReadZoneData() {
  static const Names names{"ZoneID",    "ZoneIcon", "ZoneScence", "ZoneName",   "ZoneMonsterNum",
                           "MonsterDic", "StarNum",  "ZoneLevel",  "RewardList", "ZoneStrategy"};
  read_table(table_file("ZoneData"), ZoneData, names, [&](const TableRow& row) {
    auto r = std::make_shared<ZoneClass>();
    r->ZoneID = row.number(0);
    r->ZoneIcon = str(row.text(1));
    r->ZoneScence = str(row.text(2));
    r->ZoneName = str(row.text(3));
    r->ZoneMonsterNum = row.number(4);
    for (auto entry : row.list(5)) {
      auto p = row.parts(5, entry, 3);  // id*x*y
      int id = row.entry_number(5, entry, p[0]);
      auto it = MonsterDict.find(id);
      if (it == MonsterDict.end()) row.fail_entry(5, entry, fmt::format("no monster {} in the monster table", id));
      for (auto& [m, pos] : r->MonsterDic)
        if (m->MonsterID == id) row.fail_entry(5, entry, fmt::format("monster {} is listed twice", id));
      Vector2Wrapper pos;
      pos.x = static_cast<float>(row.entry_number(5, entry, p[1]));
      pos.y = static_cast<float>(row.entry_number(5, entry, p[2]));
      r->MonsterDic.emplace_back(it->second, pos);
    }
    r->StarNum = row.number(6);
    r->ZoneLevel = row.number(7);
    r->RewardList = row.id_list(8);
    r->ZoneStrategy = str(row.text(9));
    add(ZoneDict, r->ZoneID, r, row, 0);
  });
}

void GameDictionary::ReadArrestData() {
  static const Names names{"ArrestID", "ArrestIcon", "ArrestName", "ArrestStageID"};
  read_table(table_file("ArrestData"), ArrestData, names, [&](const TableRow& row) {
    auto r = std::make_shared<ArrestClass>();
    r->ArrestID = row.number(0);
    r->ArrestIcon = str(row.text(1));
    r->ArrestName = str(row.text(2));
    r->ArrestStageID = row.number(3);
    add(ArrestDict, r->ArrestID, r, row, 0);
  });
}

// ---- tasks ----

void GameDictionary::ReadTaskTagetData() {
  static const Names names{"ID", "TagetID", "TagetContent", "TagetCount"};
  read_table(table_file("TaskTagetData"), TaskTagetData, names, [&](const TableRow& row) {
    auto r = std::make_shared<TaskTagetClass>();
    r->ID = row.number(0);
    r->TagetID = row.number(1);
    r->TagetContent = str(row.text(2));
    r->TagetCount = row.number(3);
    add(TaskTagetDict, r->ID, r, row, 0);
  });
}

void GameDictionary::ReadTaskData() {
  static const Names names{"TaskID",    "TaskTag",    "TaskType",       "TaskTitle",
                           "Task_Prop", "TaskTarget", "TaskInformation"};
  read_table(table_file("TaskData"), TaskData, names, [&](const TableRow& row) {
    auto r = std::make_shared<TaskClass>();
    r->TaskID = row.number(0);
    r->TaskTag = str(row.text(1));
    r->TaskType = str(row.text(2));
    r->TaskTitle = str(row.text(3));
    r->Task_Prop = row.id_map(4);
    // The target table's own records; a target named twice is held twice.
    for (auto entry : row.list(5)) {
      int id = row.entry_number(5, entry, entry);
      auto it = TaskTagetDict.find(id);
      if (it == TaskTagetDict.end()) row.fail_entry(5, entry, fmt::format("no target {} in the task target table", id));
      r->TaskTarget.push_back(it->second);
    }
    r->TaskInformation = str(row.text(6));
    add(TaskDict, r->TaskID, r, row, 0);
  });
}

// ---- trade, crafting, fishing, treasure, dialogs ----

void GameDictionary::ReadShopData() {
  static const Names names{"Goods_Key", "Goods_Id", "Goods_Typ", "Goods_Icon", "Goods_Name", "Goods_Price", "Goods_Other"};
  read_table(table_file("ShopData"), ShopData, names, [&](const TableRow& row) {
    auto r = std::make_shared<ShopClass>();
    r->Goods_Key = row.number(0);
    r->Goods_Id = row.number(1);
    r->Goods_Typ = str(row.text(2));
    r->Goods_Icon = str(row.text(3));
    r->Goods_Name = str(row.text(4));
    r->Goods_Price = row.number(5);
    r->Goods_Other = row.number(6);
    add(ShopDict, r->Goods_Key, r, row, 0);
  });
}

void GameDictionary::ReadMarkeData() {
  static const Names names{"M_Goods_Key",   "M_Goods_Id",  "M_Goods_Icon",  "M_Goods_Name",
                           "M_Goods_Money", "M_Goods_Typ", "M_Goods_Count", "M_Goods_Price"};
  read_table(table_file("MarkeData"), MarkeData, names, [&](const TableRow& row) {
    auto r = std::make_shared<MarkeClass>();
    r->M_Goods_Key = row.number(0);
    r->M_Goods_Id = row.number(1);
    r->M_Goods_Icon = str(row.text(2));
    r->M_Goods_Name = str(row.text(3));
    r->M_Goods_Money = str(row.text(4));
    r->M_Goods_Typ = row.number(5);
    r->M_Goods_Count = row.number(6);
    r->M_Goods_Price = row.number(7);
    add(MarkeDict, r->M_Goods_Key, r, row, 0);
  });
}

void GameDictionary::ReadFactoryData() {
  static const Names names{"Factory_ld",   "FactoryProduct_ID", "Factory_Name", "Factory_Icon",
                           "Factory_Type", "SaveProductDict",   "CostMoney"};
  read_table(table_file("FactoryData"), FactoryData, names, [&](const TableRow& row) {
    auto r = std::make_shared<FactoryClass>();
    r->Factory_ld = row.number(0);
    r->FactoryProduct_ID = row.number(1);
    r->Factory_Name = str(row.text(2));
    r->Factory_Icon = str(row.text(3));
    r->Factory_Type = str(row.text(4));
    r->SaveProductDict = row.id_map(5);
    r->CostMoney = row.number(6);
    add(FactoryDict, r->Factory_ld, r, row, 0);
  });
}

void GameDictionary::ReadFishData() {
  static const Names names{"Fish_ld", "Fish_Icon", "Fish_Name", "Fish_KnapsackID", "Fish_Color"};
  read_table(table_file("FishData"), FishData, names, [&](const TableRow& row) {
    auto r = std::make_shared<FishClass>();
    r->Fish_ld = row.number(0);
    r->Fish_Icon = str(row.text(1));
    r->Fish_Name = str(row.text(2));
    r->Fish_KnapsackID = row.number(3);
    r->Fish_Color = row.number(4);
    add(FishDict, r->Fish_ld, r, row, 0);
    if (SaveFishDicSink) (*SaveFishDicSink)[r->Fish_ld] = r;
  });
}

void GameDictionary::ReadTreasureMapData() {
  static const Names names{"Treasure_ID", "Treasure_Icon", "Treasure_Name"};
  read_table(table_file("TreasureMapData"), TreasureMapData, names, [&](const TableRow& row) {
    auto r = std::make_shared<TreasureMapClass>();
    r->Treasure_ID = row.number(0);
    r->Treasure_Icon = str(row.text(1));
    r->Treasure_Name = str(row.text(2));
    add(TreasureMapDict, r->Treasure_ID, r, row, 0);
  });
}

void GameDictionary::ReadTranslateData() {
  static const Names names{"Translate_ID", "Treasure_Content"};
  read_table(table_file("TranslateData"), TranslateData, names, [&](const TableRow& row) {
    auto r = std::make_shared<TranslateClass>();
    r->Translate_ID = row.number(0);
    r->Treasure_Content = str(row.text(1));
    add(translateDict, r->Translate_ID, r, row, 0);
  });
}
