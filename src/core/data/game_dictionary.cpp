/*
 * Loads the text files of the data tables and turns their rows into shared records, held in maps
 * by id or name. Binding comes first and fills one string per table; a reader then parses its
 * string into its map. ReadAll does this in one thread in the order of kSteps, while Reading
 * splits the same steps over lanes that start together. Lanes take no locks: each one writes just
 * the texts, maps and error slots of its own steps. Errors met in a lane are stored and thrown
 * later by finish(), in the order a single-threaded run would have met them.
 */
#include "core/data/game_dictionary.h"

#include <fmt/format.h>

#include "core/data/dictionary_reading.h"
#include "platform/files.h"

using sky::read_table;
using sky::TableRow;
using sky::reading::add;
using sky::reading::read_columns;
using sky::reading::read_table_of;
using sky::reading::str;

namespace {

// The table texts in their declared order.
struct TextRef {
  // Serves as the file name without ".txt", as the key into files_ and as the name text_index()
  // compares.
  const char* reference;
  std::string GameDictionary::*text;
};
// A position here is also the slot in bind_errors_. Both bind_from_directory() and finish() go
// through the texts in this order, so they report the same missing file.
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

// The tables in reading order, each with its text (an index into kTexts) and the lane that reads
// it when they are read on a few threads. A table that reads another is in that one's lane,
// after it: skills before the unit tables, rewards before stages, stages before monsters and the
// world map, monsters before zones, targets before tasks. The lanes are about even in time.
struct Step {
  const char* reference;
  std::size_t text;
  void (GameDictionary::*read)();
  int lane;
};
// Runs at compile time to fill kSteps. "SkillData" gives 11, its place in kTexts, though it is
// step 4 in kSteps.
constexpr std::size_t text_index(std::string_view reference) {
  for (std::size_t i = 0; i < std::size(kTexts); ++i)
    if (kTexts[i].reference == reference) return i;
  // Reaching a throw ends constant evaluation, so a name in kSteps that kTexts lacks stops the
  // build.
  throw "no such table";
}
// Builds the reference, the text index and the reader from one name, so the three cannot drift
// apart.
#define SKY_STEP(name, lane) {#name, text_index(#name), &GameDictionary::Read##name, lane}
// A position here is the slot in read_errors_ and so decides which faulty table finish() reports.
// Lane numbers must stay below Reading::kLanes, as no thread picks up a step with a higher one.
constexpr Step kSteps[] = {
    SKY_STEP(BuildData, 2),      SKY_STEP(BuildPrefabData, 2), SKY_STEP(KnapsackData, 3),
    SKY_STEP(GemsData, 3),       SKY_STEP(SkillData, 2),       SKY_STEP(EnemyStaffData, 2),
    SKY_STEP(StaffData, 2),      SKY_STEP(StaffChipData, 2),   SKY_STEP(EquipData, 3),
    SKY_STEP(EntryData, 3),      SKY_STEP(LevelData, 2),       SKY_STEP(SuitData, 2),
    SKY_STEP(BuffData, 3),       SKY_STEP(PracticeData, 3),    SKY_STEP(ForgingData, 3),
    SKY_STEP(RewardData, 0),     SKY_STEP(StageData, 0),       SKY_STEP(MonsterData, 0),
    SKY_STEP(WorldMapData, 0),   SKY_STEP(ZoneData, 0),        SKY_STEP(ArrestData, 0),
    SKY_STEP(TaskTagetData, 1),  SKY_STEP(TaskData, 1),        SKY_STEP(ShopData, 1),
    SKY_STEP(MarkeData, 1),      SKY_STEP(FactoryData, 3),     SKY_STEP(FishData, 0),
    SKY_STEP(TreasureMapData, 0), SKY_STEP(TranslateData, 0),  SKY_STEP(StrengthenData, 3),
};
#undef SKY_STEP
// The two error arrays of Reading have kTables slots and are indexed by positions in these lists,
// so the sizes have to agree.
static_assert(std::size(kSteps) == GameDictionary::kTables && std::size(kTexts) == GameDictionary::kTables);

// Compared with the whole skill cell, so it has this meaning only when it stands there alone.
constexpr std::string_view kNoSkills = "无";

std::string table_path(const std::string& dir, const char* reference) { return dir + "/" + reference + ".txt"; }

// One table's file into its text; a missing file is a DataError naming it.
void bind_table(const std::string& path, std::string& text) {
  auto read = sky::read_whole_file(path);
  if (!read) throw sky::DataError(path + ": cannot open the table file");
  text = std::move(*read);
}

}  // namespace

// ---- binding ----

void GameDictionary::bind_from_directory(const std::string& dir) {
  for (auto& t : kTexts) {
    std::string path = table_path(dir, t.reference);
    bind_table(path, this->*t.text);
    // Stored only once the text is bound, so after a missing file the tables from that one on have
    // no entry here.
    files_[t.reference] = std::move(path);
  }
}

// Looks the name up without building a string, which the transparent comparator of files_ allows.
// With no path stored, "EquipData" gives "EquipData.txt". Lanes call this at the same time, so
// files_ must not change while they run.
std::string GameDictionary::table_file(std::string_view reference) const {
  auto it = files_.find(reference);
  return it != files_.end() ? it->second : std::string(reference) + ".txt";
}

// The text pointers lead into this dictionary and are valid only as long as it lives.
std::vector<GameDictionary::TableText> GameDictionary::table_texts() const {
  std::vector<TableText> out;
  for (auto& t : kTexts) out.push_back({t.reference, &(this->*t.text), table_file(t.reference)});
  return out;
}

// The first exception ends the run and leaves the maps read so far filled. Nothing clears the
// maps, so a second call on the same dictionary runs into keys already present.
void GameDictionary::ReadAll() {
  for (auto& step : kSteps) (this->*step.read)();
}

// ---- reading on a few threads ----

GameDictionary::Reading::Reading(const std::string& dir) : d_(std::make_unique<GameDictionary>()) {
  // The names first: the readers look them up while they run.
  for (auto& t : kTexts) d_->files_[t.reference] = table_path(dir, t.reference);
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  // No threads in the browser's build: all of it here, in order.
  try {
    d_->bind_from_directory(dir);
    d_->ReadAll();
  } catch (...) {
    // One slot is enough, since the two calls above stop at their first error. finish() finds
    // bind_errors_ empty and rethrows this one.
    read_errors_[0] = std::current_exception();
  }
#else
  // Made first and let go together: a thread made while the others already run took several
  // times as long to make.
  try {
    // The lane number is captured by value because the loop goes on changing its variable.
    for (int lane = 0; lane < kLanes; ++lane) lanes_.emplace_back([this, lane] {
      // Blocks while go_ is false and returns at once if it is already true, so a thread that gets
      // here after the notify does not hang.
      go_.wait(false);
      read_lane(lane);
    });
  } catch (...) {
    // The destructor does not run for a constructor that throws. The threads already made must be
    // released and joined here, since destroying a joinable std::thread ends the program.
    wait();
    throw;
  }
  go_ = true;
  go_.notify_all();
#endif
}

GameDictionary::Reading::~Reading() {
  // Set before the wait, so the lanes see it at their next table. After finish() no lanes are left
  // and this has no effect.
  stop_ = true;
  wait();
}

// Opens the gate again for the constructor's failure path, where joining threads still held at it
// would never return. Clearing the list lets the destructor call this after finish() without
// joining twice.
void GameDictionary::Reading::wait() {
  go_ = true;
  go_.notify_all();
  for (auto& t : lanes_) t.join();
  lanes_.clear();
}

// Binds all the texts of the lane, then parses them in the order of kSteps.
void GameDictionary::Reading::read_lane(int lane) {
  auto& d = *d_;
  bool bound = true;
  for (auto& step : kSteps) {
    if (step.lane != lane) continue;
    if (stop_) return;
    try {
      // The find cannot miss: the constructor stored a path for every name in kTexts, and
      // text_index() proved that each step's name is among them.
      bind_table(d.files_.find(step.reference)->second, d.*kTexts[step.text].text);
    } catch (...) {
      // Goes on to the other files, because the first one missing in step order need not be the
      // first declared. With SkillData and StaffData both missing, lane 2 meets SkillData first,
      // but finish() must name StaffData.
      bound = false;
      bind_errors_[step.text] = std::current_exception();
    }
  }
  // A missing file outranks any faulty row in finish(), so whatever this lane parsed would be
  // thrown away.
  if (!bound) return;
  for (std::size_t i = 0; i < std::size(kSteps); ++i) {
    if (kSteps[i].lane != lane) continue;
    if (stop_) return;
    try {
      (d.*kSteps[i].read)();
    } catch (...) {
      // An exception leaving a thread's function would end the program, so it is kept for the
      // caller's thread.
      read_errors_[i] = std::current_exception();
      return;  // the lane's later tables may read this one
    }
  }
}

// Reads the error slots only after the join, when no lane can still write them. On success the
// dictionary moves out, so a second call would return null.
std::unique_ptr<GameDictionary> GameDictionary::Reading::finish() {
  wait();
  // What the reading in one go would have stopped at: a missing file before any faulty row.
  for (auto& e : bind_errors_)
    if (e) std::rethrow_exception(e);
  // Other lanes may have failed too; the lowest step wins. With faults in EquipData (step 8, lane
  // 3) and StaffData (step 6, lane 2), StaffData is reported.
  for (auto& e : read_errors_)
    if (e) std::rethrow_exception(e);
  return std::move(d_);
}

// ---- buildings ----

void GameDictionary::ReadBuildData() {
  // The pattern of the plain readers: a new record per row, its fields filled by the layout, then
  // stored under its key. The last argument of add() is the key's column, which the message for a
  // duplicate points at.
  read_table_of<BuildClass>(table_file("BuildData"), BuildData, [&](const TableRow& row) {
    auto r = std::make_shared<BuildClass>();
    read_columns(row, *r);
    add(BuildDict, r->Id, r, row, 0);
  });
}

void GameDictionary::ReadBuildPrefabData() {
  read_table_of<BuildPrefabClass>(table_file("BuildPrefabData"), BuildPrefabData, [&](const TableRow& row) {
    auto r = std::make_shared<BuildPrefabClass>();
    // Treats whatever column it is handed as an id pair, so the layout may hand over no other
    // kind.
    read_columns(row, *r, [&](int col) {
      auto [food, stock] = row.id_pair(col);
      r->BuildPrefabFoodDic.emplace(food, stock);
    });
    add(BuildPrefabDict, r->BuildPrefab_ld, r, row, 0);
  });
}

// ---- items, gems, skills ----

void GameDictionary::ReadKnapsackData() {
  read_table_of<KnapsackClass>(table_file("KnapsackData"), KnapsackData, [&](const TableRow& row) {
    auto r = std::make_shared<KnapsackClass>();
    read_columns(row, *r);
    add(KnapsackDict, r->Id, r, row, 0);
  });
}

void GameDictionary::ReadGemsData() {
  read_table_of<GemsClass>(table_file("GemsData"), GemsData, [&](const TableRow& row) {
    auto r = std::make_shared<GemsClass>();
    read_columns(row, *r);
    add(GemsDict, r->B_Id, r, row, 0);
  });
}

void GameDictionary::ReadSkillData() {
  read_table_of<SkillClass>(table_file("SkillData"), SkillData, [&](const TableRow& row) {
    auto r = std::make_shared<SkillClass>();
    read_columns(row, *r);
    r->CD_Active = true;
    // Needs Skill_CD, so it follows read_columns: a Skill_CD of 3 starts CD_Num at 3.
    r->CD_Num = r->Skill_CD;
    // Keyed by the name in column 2, because the unit tables refer to skills by name.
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
  read_columns(row, *r, [&](int col) {
    if (col == 1) {
      // An enemy cell "Wolf" becomes "Monster_Prefeb/Wolf"; a hero's cell is kept as it is.
      r->Icon = enemy ? "Monster_Prefeb/" + str(row.text(1)) : str(row.text(1));
    } else if (col == 11) {
      auto normal = row.name(11);
      auto it = skills.find(str(normal));
      if (it == skills.end()) row.fail(11, fmt::format("no skill named {} in the skill table", sky::quote(normal)));
      // Units with the same normal attack point at one record, so a change made through one unit
      // shows in the others and in SkillDict.
      r->NormalAttack = it->second;
    } else if (col == 12) {
      // Tested before the cell is split, or the marker would be looked up as a skill name.
      if (row.text(12) == kNoSkills) {
        if (!enemy) row.fail(12, "\"无\" (no skills) is only allowed for enemy units; every hero has a skill");
        return;
      }
      for (auto name : row.list(12)) {
        row.entry_name(12, name, name);
        auto s = skills.find(str(name));
        if (s == skills.end()) row.fail_entry(12, name, "no skill of that name in the skill table");
        r->SkillList.push_back(sky::new_skill_copy(*s->second));
      }
    } else if (col == 13) {
      r->Color_Prop = enemy ? 0 : row.number(13);  // the enemy table's column is not read
    }
  });
  // Works between two groups of stat fields in the same record, so it comes after the columns are
  // read.
  sky::stat::copy(*r, sky::stat::kStaffTotal, *r, sky::stat::kStaffBase);
  return r;
}
}  // namespace

void GameDictionary::ReadEnemyStaffData() {
  read_table_of<StaffClass>(table_file("EnemyStaffData"), EnemyStaffData, [&](const TableRow& row) {
    auto r = read_unit(row, SkillDict, true);
    add(EnemyStaffDict, r->Id, r, row, 0);
  });
}

void GameDictionary::ReadStaffData() {
  read_table_of<StaffClass>(table_file("StaffData"), StaffData, [&](const TableRow& row) {
    auto r = read_unit(row, SkillDict, false);
    add(StaffDict, r->Id, r, row, 0);
  });
}

void GameDictionary::ReadStaffChipData() {
  read_table_of<StaffChipClass>(table_file("StaffChipData"), StaffChipData, [&](const TableRow& row) {
    auto r = std::make_shared<StaffChipClass>();
    read_columns(row, *r);
    add(StaffChipDict, r->Id, r, row, 0);
  });
}

// ---- equipment ----

void GameDictionary::ReadEquipData() {
  read_table_of<EquipClass>(table_file("EquipData"), EquipData, [&](const TableRow& row) {
    auto r = std::make_shared<EquipClass>();
    read_columns(row, *r);
    add(EquipDict, r->Id, r, row, 0);
  });
}

void GameDictionary::ReadEntryData() {
  read_table_of<EntryClass>(table_file("EntryData"), EntryData, [&](const TableRow& row) {
    auto r = std::make_shared<EntryClass>();
    read_columns(row, *r);
    add(EntryDict, r->Id, r, row, 0);
  });
}

void GameDictionary::ReadLevelData() {
  read_table_of<LevelClass>(table_file("LevelData"), LevelData, [&](const TableRow& row) {
    auto r = std::make_shared<LevelClass>();
    read_columns(row, *r);
    add(LevelDict, r->Level_Num, r, row, 0);
  });
}

void GameDictionary::ReadSuitData() {
  read_table_of<SuitClass>(table_file("SuitData"), SuitData, [&](const TableRow& row) {
    auto r = std::make_shared<SuitClass>();
    read_columns(row, *r);
    // The key is the name in column 1, so two suits of the same name clash whatever their column 0
    // says.
    add(SuitDict, r->Suit_Name, r, row, 1);
  });
}

void GameDictionary::ReadBuffData() {
  read_table_of<BuffClass>(table_file("BuffData"), BuffData, [&](const TableRow& row) {
    auto r = std::make_shared<BuffClass>();
    read_columns(row, *r);
    add(BuffDict, r->Buff_ID, r, row, 0);
  });
}

void GameDictionary::ReadPracticeData() {
  read_table_of<PracticeClass>(table_file("PracticeData"), PracticeData, [&](const TableRow& row) {
    auto r = std::make_shared<PracticeClass>();
    read_columns(row, *r);
    add(PracticeDict, r->ID, r, row, 0);
  });
}

void GameDictionary::ReadForgingData() {
  read_table_of<ForgingClass>(table_file("ForgingData"), ForgingData, [&](const TableRow& row) {
    auto r = std::make_shared<ForgingClass>();
    read_columns(row, *r);
    add(ForgingDict, r->ID, r, row, 0);
  });
}

// The last step in kSteps, so a fault here is reported only when all the other tables were read.
void GameDictionary::ReadStrengthenData() {
  read_table_of<StrengthenClass>(table_file("StrengthenData"), StrengthenData, [&](const TableRow& row) {
    auto r = std::make_shared<StrengthenClass>();
    read_columns(row, *r);
    add(StrengthenDict, r->StrengthenID, r, row, 0);
  });
}
