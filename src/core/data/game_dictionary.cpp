#include "core/data/game_dictionary.h"

#include <fmt/format.h>

#include "core/data/dictionary_reading.h"
#include "platform/files.h"

using sky::read_table;
using sky::TableRow;
using sky::reading::add;
using sky::reading::Names;
using sky::reading::str;

namespace {

// The table texts in their declared order.
struct TextRef {
  const char* reference;
  std::string GameDictionary::*text;
};
constexpr TextRef kTexts[] = {
    {"BuildData", &GameDictionary::BuildData},
    {"BuildPrefabData", &GameDictionary::BuildPrefabData},
    {"KnapsackData", &GameDictionary::KnapsackData},
    {"GemsData", &GameDictionary::GemsData},
    {"EnemyStaffData", &GameDictionary::EnemyStaffData},
    {"StaffData", &GameDictionary::StaffData},
    {"StaffChipData", &GameDictionary::StaffChipData},
    {"EquipData", &GameDictionary::EquipData},
    {"EntryData", &GameDictionary::EntryData},
    {"LevelData", &GameDictionary::LevelData},
    {"SuitData", &GameDictionary::SuitData},
    {"SkillData", &GameDictionary::SkillData},
    {"BuffData", &GameDictionary::BuffData},
    {"PracticeData", &GameDictionary::PracticeData},
    {"ForgingData", &GameDictionary::ForgingData},
    {"StageData", &GameDictionary::StageData},
    {"ZoneData", &GameDictionary::ZoneData},
    {"ArrestData", &GameDictionary::ArrestData},
    {"MonsterData", &GameDictionary::MonsterData},
    {"WorldMapData", &GameDictionary::WorldMapData},
    {"TaskData", &GameDictionary::TaskData},
    {"TaskTagetData", &GameDictionary::TaskTagetData},
    {"RewardData", &GameDictionary::RewardData},
    {"ShopData", &GameDictionary::ShopData},
    {"MarkeData", &GameDictionary::MarkeData},
    {"FactoryData", &GameDictionary::FactoryData},
    {"FishData", &GameDictionary::FishData},
    {"TreasureMapData", &GameDictionary::TreasureMapData},
    {"TranslateData", &GameDictionary::TranslateData},
    {"StrengthenData", &GameDictionary::StrengthenData},
};

// The enemy unit table and the hero table share one layout.
const Names kUnitNames{"Id",     "Icon",         "Name",        "MaxHp",    "Attack",     "MagicAttack",
                       "Defense", "MagicDefense", "Speed",       "Hit",      "HitDamage",  "NormalAttack",
                       "SkillList", "Color_Prop", "Camp",        "StaffChipsID"};

constexpr std::string_view kNoSkills = "无";

}  // namespace

// ---- binding ----

void GameDictionary::bind_from_directory(const std::string& dir) {
  for (auto& t : kTexts) {
    std::string path = dir + "/" + t.reference + ".txt";
    auto text = sky::read_whole_file(path);
    if (!text) throw sky::DataError(path + ": cannot open the table file");
    this->*t.text = std::move(*text);
    files_[t.reference] = path;
  }
}

std::string GameDictionary::table_file(std::string_view reference) const {
  auto it = files_.find(reference);
  return it != files_.end() ? it->second : std::string(reference) + ".txt";
}

std::vector<GameDictionary::TableText> GameDictionary::table_texts() const {
  std::vector<TableText> out;
  for (auto& t : kTexts) out.push_back({t.reference, &(this->*t.text), table_file(t.reference)});
  return out;
}

void GameDictionary::ReadAll() {
  ReadBuildData();
  ReadBuildPrefabData();
  ReadKnapsackData();
  ReadGemsData();
  ReadSkillData();
  ReadEnemyStaffData();
  ReadStaffData();
  ReadStaffChipData();
  ReadEquipData();
  ReadEntryData();
  ReadLevelData();
  ReadSuitData();
  ReadBuffData();
  ReadPracticeData();
  ReadForgingData();
  ReadRewardData();
  ReadStageData();
  ReadMonsterData();
  ReadWorldMapData();
  ReadZoneData();
  ReadArrestData();
  ReadTaskTagetData();
  ReadTaskData();
  ReadShopData();
  ReadMarkeData();
  ReadFactoryData();
  ReadFishData();
  ReadTreasureMapData();
  ReadTranslateData();
  ReadStrengthenData();
}

// ---- buildings ----

void GameDictionary::ReadBuildData() {
  static const Names names{"Id", "Bulid_Type", "Bulid_UIType", "Resname", "Name", "Price"};
  read_table(table_file("BuildData"), BuildData, names, [&](const TableRow& row) {
    auto r = std::make_shared<BuildClass>();
    r->Id = row.number(0);
    r->Bulid_Type = row.number(1);
    r->Bulid_UIType = row.number(2);
    r->Resname = str(row.text(3));
    r->Name = str(row.text(4));
    r->Price = row.number(5);
    add(BuildDict, r->Id, r, row, 0);
  });
}

void GameDictionary::ReadBuildPrefabData() {
  static const Names names{"BuildPrefab_ld",     "BuildPrefab_Type",       "BuildPrefab_Name", "BuildPrefab_Icon",
                           "BuildPrefabFoodDic", "BuildPrefabProductDict", "ProduceTime",      "DefendPrice"};
  read_table(table_file("BuildPrefabData"), BuildPrefabData, names, [&](const TableRow& row) {
    auto r = std::make_shared<BuildPrefabClass>();
    r->BuildPrefab_ld = row.number(0);
    r->BuildPrefab_Type = row.number(1);
    r->BuildPrefab_Name = str(row.text(2));
    r->BuildPrefab_Icon = str(row.text(3));
    auto [food, stock] = row.id_pair(4);
    r->BuildPrefabFoodDic.emplace(food, stock);
    r->BuildPrefabProductDict = row.id_map(5);
    r->ProduceTime = row.number(6);
    r->DefendPrice = row.number(7);
    add(BuildPrefabDict, r->BuildPrefab_ld, r, row, 0);
  });
}

// ---- items, gems, skills ----

void GameDictionary::ReadKnapsackData() {
  static const Names names{"Id", "Icon", "Name", "Price", "AnimType", "UseState", "Grounp", "Color", "Description"};
  read_table(table_file("KnapsackData"), KnapsackData, names, [&](const TableRow& row) {
    auto r = std::make_shared<KnapsackClass>();
    r->Id = row.number(0);
    r->Icon = str(row.text(1));
    r->Name = str(row.text(2));
    r->Price = row.number(3);
    r->AnimType = str(row.text(4));
    r->UseState = row.number(5);
    r->Grounp = str(row.text(6));
    r->Color = row.number(7);
    r->Description = str(row.text(8));
    add(KnapsackDict, r->Id, r, row, 0);
  });
}

void GameDictionary::ReadGemsData() {
  static const Names names{"B_Id",      "B_Icon",         "B_Name",  "B_Level", "B_Hp",        "B_Attack", "B_MagicAttack",
                           "B_Defense", "B_MagicDefense", "B_Speed", "B_Hit",   "B_HitDamage", "Description", "B_Type"};
  read_table(table_file("GemsData"), GemsData, names, [&](const TableRow& row) {
    auto r = std::make_shared<GemsClass>();
    r->B_Id = row.number(0);
    r->B_Icon = str(row.text(1));
    r->B_Name = str(row.text(2));
    r->B_Level = row.number(3);
    r->B_Hp = row.number(4);
    r->B_Attack = row.number(5);
    r->B_MagicAttack = row.number(6);
    r->B_Defense = row.number(7);
    r->B_MagicDefense = row.number(8);
    r->B_Speed = row.number(9);
    r->B_Hit = row.number(10);
    r->B_HitDamage = row.number(11);
    r->Description = str(row.text(12));
    r->B_Type = str(row.text(13));
    add(GemsDict, r->B_Id, r, row, 0);
  });
}

void GameDictionary::ReadSkillData() {
  static const Names names{"Skill_ID", "Skill_Icon", "Skill_Name", "Skill_AnimType", "Skill_AttackType",
                           "Skill_Mp", "Skill_CD",   "Grounp",     "Introduce"};
  read_table(table_file("SkillData"), SkillData, names, [&](const TableRow& row) {
    auto r = std::make_shared<SkillClass>();
    r->Skill_ID = row.number(0);
    r->Skill_Icon = str(row.text(1));
    r->Skill_Name = str(row.name(2));
    r->Skill_AnimType = str(row.text(3));
    r->Skill_AttackType = str(row.text(4));
    r->Skill_Mp = row.number(5);
    r->Skill_CD = row.number(6);
    r->Grounp = str(row.text(7));
    r->Introduce = str(row.text(8));
    r->CD_Active = true;
    r->CD_Num = r->Skill_CD;
    add(SkillDict, r->Skill_Name, r, row, 2);
  });
}

// ---- units ----

namespace {
// One row of either unit table. The normal attack is the skill table's own record; every listed
// skill is a fresh copy, so each unit keeps its own skill state.
std::shared_ptr<StaffClass> read_unit(const TableRow& row, const GameDictionary::NameDict<SkillClass>& skills,
                                      bool enemy) {
  auto r = std::make_shared<StaffClass>();
  r->Id = row.number(0);
  r->Icon = enemy ? "Monster_Prefeb/" + str(row.text(1)) : str(row.text(1));
  r->Name = str(row.text(2));
  r->MaxHp = row.number(3);
  r->Attack = row.number(4);
  r->MagicAttack = row.number(5);
  r->Defense = row.number(6);
  r->MagicDefense = row.number(7);
  r->Speed = row.number(8);
  r->Hit = row.number(9);
  r->HitDamage = row.number(10);

  auto normal = row.name(11);
  auto it = skills.find(str(normal));
  if (it == skills.end()) row.fail(11, fmt::format("no skill named {} in the skill table", sky::quote(normal)));
  r->NormalAttack = it->second;

  auto list = row.text(12);
  if (list == kNoSkills) {
    if (!enemy) row.fail(12, "\"无\" (no skills) is only allowed for enemy units; every hero has a skill");
  } else {
    for (auto name : row.list(12)) {
      row.entry_name(12, name, name);
      auto s = skills.find(str(name));
      if (s == skills.end()) row.fail_entry(12, name, "no skill of that name in the skill table");
      r->SkillList.push_back(sky::new_skill_copy(*s->second));
    }
  }
  r->Color_Prop = enemy ? 0 : row.number(13);
  r->Camp = str(row.text(14));
  r->StaffChipsID = row.number(15);

  r->Z_Hp = r->MaxHp;
  r->Z_Attack = r->Attack;
  r->Z_MagicAttack = r->MagicAttack;
  r->Z_Defense = r->Defense;
  r->Z_MagicDefense = r->MagicDefense;
  r->Z_Speed = r->Speed;
  r->Z_Hit = r->Hit;
  r->Z_HitDamage = r->HitDamage;
  return r;
}
}  // namespace

void GameDictionary::ReadEnemyStaffData() {
  read_table(table_file("EnemyStaffData"), EnemyStaffData, kUnitNames, [&](const TableRow& row) {
    auto r = read_unit(row, SkillDict, true);
    add(EnemyStaffDict, r->Id, r, row, 0);
  });
}

void GameDictionary::ReadStaffData() {
  read_table(table_file("StaffData"), StaffData, kUnitNames, [&](const TableRow& row) {
    auto r = read_unit(row, SkillDict, false);
    add(StaffDict, r->Id, r, row, 0);
  });
}

void GameDictionary::ReadStaffChipData() {
  static const Names names{"Id", "Icon", "Name", "YuanGodID", "StaffColor", "Concontent"};
  read_table(table_file("StaffChipData"), StaffChipData, names, [&](const TableRow& row) {
    auto r = std::make_shared<StaffChipClass>();
    r->Id = row.number(0);
    r->Icon = str(row.text(1));
    r->Name = str(row.text(2));
    r->YuanGodID = row.number(3);
    r->StaffColor = row.number(4);
    r->Concontent = str(row.text(5));
    add(StaffChipDict, r->Id, r, row, 0);
  });
}

// ---- equipment ----

void GameDictionary::ReadEquipData() {
  static const Names names{"Id",    "Icon", "Name", "Type",      "Hp",    "Attack",  "MagicAttack",
                           "Defense", "MagicDefense", "Speed", "Hit", "HitDamage", "Grade", "SuitName"};
  read_table(table_file("EquipData"), EquipData, names, [&](const TableRow& row) {
    auto r = std::make_shared<EquipClass>();
    r->Id = row.number(0);
    r->Icon = str(row.text(1));
    r->Name = str(row.text(2));
    r->Type_ = str(row.text(3));
    r->Hp = row.number(4);
    r->Attack = row.number(5);
    r->MagicAttack = row.number(6);
    r->Defense = row.number(7);
    r->MagicDefense = row.number(8);
    r->Speed = row.number(9);
    r->Hit = row.number(10);
    r->HitDamage = row.number(11);
    r->Grade = row.number(12);
    // The suit table is read later; the data check makes sure the name is a suit or "无".
    r->SuitName = str(row.name(13));
    add(EquipDict, r->Id, r, row, 0);
  });
}

void GameDictionary::ReadEntryData() {
  static const Names names{"Id", "Name", "MinValue", "MaxValue", "Color", "Other"};
  read_table(table_file("EntryData"), EntryData, names, [&](const TableRow& row) {
    auto r = std::make_shared<EntryClass>();
    r->Id = row.number(0);
    r->Name = str(row.text(1));
    r->MinValue = row.number(2);
    r->MaxValue = row.number(3);
    r->Color_ = row.number(4);
    r->Other = row.number(5);
    add(EntryDict, r->Id, r, row, 0);
  });
}

void GameDictionary::ReadLevelData() {
  static const Names names{"Level_Num", "Max_Exp"};
  read_table(table_file("LevelData"), LevelData, names, [&](const TableRow& row) {
    auto r = std::make_shared<LevelClass>();
    r->Level_Num = row.number(0);
    r->Max_Exp = row.number(1);
    add(LevelDict, r->Level_Num, r, row, 0);
  });
}

void GameDictionary::ReadSuitData() {
  static const Names names{"Suit_ID", "Suit_Name", "Content_One", "Content_Two"};
  read_table(table_file("SuitData"), SuitData, names, [&](const TableRow& row) {
    auto r = std::make_shared<SuitClass>();
    r->Suit_ID = row.number(0);
    r->Suit_Name = str(row.name(1));
    r->Content_One = str(row.text(2));
    r->Content_Two = str(row.text(3));
    add(SuitDict, r->Suit_Name, r, row, 1);
  });
}

void GameDictionary::ReadBuffData() {
  static const Names names{"Buff_ID", "Buff_Icon", "Buff_Name", "Buff_Type", "Buff_Time"};
  read_table(table_file("BuffData"), BuffData, names, [&](const TableRow& row) {
    auto r = std::make_shared<BuffClass>();
    r->Buff_ID = row.number(0);
    r->Buff_Icon = str(row.text(1));
    r->Buff_Name = str(row.text(2));
    r->Buff_Type = row.number(3);
    r->Buff_Time = row.number(4);
    add(BuffDict, r->Buff_ID, r, row, 0);
  });
}

void GameDictionary::ReadPracticeData() {
  static const Names names{"ID", "Typ", "Name", "ValueInt", "MaxExp", "Consume", "Title", "Information"};
  read_table(table_file("PracticeData"), PracticeData, names, [&](const TableRow& row) {
    auto r = std::make_shared<PracticeClass>();
    r->ID = row.number(0);
    r->Typ = row.number(1);
    r->Name = str(row.text(2));
    r->ValueInt = row.number(3);
    r->MaxExp = row.number(4);
    r->Consume = row.number(5);
    r->Title = str(row.text(6));
    r->Information = str(row.text(7));
    add(PracticeDict, r->ID, r, row, 0);
  });
}

void GameDictionary::ReadForgingData() {
  static const Names names{"ID", "Min_EquipID", "Max_EquipID", "ConsumeDic"};
  read_table(table_file("ForgingData"), ForgingData, names, [&](const TableRow& row) {
    auto r = std::make_shared<ForgingClass>();
    r->ID = row.number(0);
    r->Min_EquipID = row.number(1);
    r->Max_EquipID = row.number(2);
    r->ConsumeDic = row.id_map(3);
    add(ForgingDict, r->ID, r, row, 0);
  });
}

void GameDictionary::ReadStrengthenData() {
  static const Names names{"StrengthenID", "StrengthenLevel", "MaterialDic"};
  read_table(table_file("StrengthenData"), StrengthenData, names, [&](const TableRow& row) {
    auto r = std::make_shared<StrengthenClass>();
    r->StrengthenID = row.number(0);
    r->StrengthenLevel = row.number(1);
    r->MaterialDic = row.id_map(2);
    add(StrengthenDict, r->StrengthenID, r, row, 0);
  });
}
