#include "game/game_save.h"

#include <spdlog/spdlog.h>

#include <charconv>
#include <cstdint>
#include <utility>

#include "battle/fight_group.h"
#include "core/data/game_dictionary.h"
#include "core/data/records_json.h"
#include "core/game_player.h"
#include "core/guide_controller.h"
#include "core/messages.h"
#include "core/save_keys.h"
#include "core/texts.h"
#include "core/time_and_weather.h"
#include "heroes/card_info_win.h"
#include "heroes/practice.h"
#include "inventory/knapsack.h"
#include "kingdom/land_save.h"
#include "tasks/task_manager.h"

namespace {
using nlohmann::json;
namespace save_key = sky::save_key;

// Layout names of the stored collections.
constexpr const char* kEquipList = "EquipList";
constexpr const char* kGemsMap = "GemsMap";
constexpr const char* kItemMap = "KnapsackMap";
constexpr const char* kTreasureList = "TreasureMapList";
constexpr const char* kClock = "Clock";
constexpr const char* kTaskList = "TaskList";
constexpr const char* kStaffMap = "StaffMap";
constexpr const char* kStaffChipMap = "StaffChipMap";
constexpr const char* kFightGroupMap = "FightGroupMap";
constexpr const char* kPracticeMap = "PracticeMap";

// A map by id is stored as a JSON object keyed by the decimal id. The big collections are written
// straight to text: a full save of a large game would spend most of its time building documents.
template <class T>
std::string map_to_text(const std::map<int, std::shared_ptr<T>>& m) {
  std::string out = "{";
  for (auto& [id, rec] : m) {
    if (out.size() > 1) out += ',';
    out += '"';
    out += std::to_string(id);
    out += "\":";
    write_json(out, *rec);
  }
  out += '}';
  return out;
}

// The same text the store's typed writes produce.
std::string json_text(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

// A map by name: a JSON object keyed by the name.
template <class T>
std::string named_map_to_text(const std::map<std::string, std::shared_ptr<T>>& m) {
  std::string out = "{";
  for (auto& [name, rec] : m) {
    if (out.size() > 1) out += ',';
    out += json_text(name);
    out += ':';
    write_json(out, *rec);
  }
  out += '}';
  return out;
}

// The rows of the save as the load looks at them: each fetched once, however often it is asked for.
class SaveRows {
 public:
  explicit SaveRows(sky::SaveStore& s) : s_(s) {}
  const std::optional<sky::StoredValue>& operator()(const char* key) {
    auto it = rows_.find(key);
    if (it == rows_.end()) it = rows_.emplace(key, s_.get_raw(key)).first;
    return it->second;
  }
  // The text of `key`, which must hold `layout`; none when the save has no such key.
  const std::string* text(const char* key, const char* layout) {
    auto& v = (*this)(key);
    if (!v) return nullptr;
    if (v->type != layout)
      throw sky::SaveStoreError(std::string("save key \"") + key + "\" holds " + v->type + ", not " + layout);
    return &v->json;
  }

 private:
  sky::SaveStore& s_;
  std::map<std::string, std::optional<sky::StoredValue>, std::less<>> rows_;
};

// The collections are read straight from their text into the records.
template <class T>
std::map<int, std::shared_ptr<T>> map_from_text(const std::string& text, const char* key) {
  std::map<int, std::shared_ptr<T>> out;
  sky::JsonIn in(text);
  try {
    if (!in.open('{')) throw sky::SaveFormatError(std::string("save key \"") + key + "\" is not a map");
    bool first = true;
    while (in.more('}', first)) {
      auto k = in.key();
      int id = 0;
      auto [end, ec] = std::from_chars(k.data(), k.data() + k.size(), id);
      if (ec != std::errc() || end != k.data() + k.size() || k.empty())
        throw sky::SaveFormatError(std::string("save key \"") + key + "\" has a bad id " + std::string(k));
      auto rec = std::make_shared<T>();
      read_json(in, *rec);
      out[id] = std::move(rec);
    }
    in.end();
  } catch (const sky::JsonSyntaxError& e) {
    throw sky::SaveStoreError(std::string("save key \"") + key + "\" is damaged (" + e.what() + ")");
  }
  return out;
}

template <class T>
std::map<std::string, std::shared_ptr<T>> named_map_from_text(const std::string& text, const char* key) {
  std::map<std::string, std::shared_ptr<T>> out;
  sky::JsonIn in(text);
  try {
    if (!in.open('{')) throw sky::SaveFormatError(std::string("save key \"") + key + "\" is not a map");
    bool first = true;
    while (in.more('}', first)) {
      std::string name(in.key());
      auto rec = std::make_shared<T>();
      read_json(in, *rec);
      out[name] = std::move(rec);
    }
    in.end();
  } catch (const sky::JsonSyntaxError& e) {
    throw sky::SaveStoreError(std::string("save key \"") + key + "\" is damaged (" + e.what() + ")");
  }
  return out;
}

template <class T>
std::string list_to_text(const std::vector<std::shared_ptr<T>>& v) {
  std::string out = "[";
  for (auto& rec : v) {
    if (out.size() > 1) out += ',';
    write_json(out, *rec);
  }
  out += ']';
  return out;
}

template <class T>
std::vector<std::shared_ptr<T>> list_from_text(const std::string& text, const char* key) {
  std::vector<std::shared_ptr<T>> out;
  sky::JsonIn in(text);
  try {
    if (!in.open('[')) throw sky::SaveFormatError(std::string("save key \"") + key + "\" is not a list");
    bool first = true;
    while (in.more(']', first)) {
      auto rec = std::make_shared<T>();
      read_json(in, *rec);
      out.push_back(std::move(rec));
    }
    in.end();
  } catch (const sky::JsonSyntaxError& e) {
    throw sky::SaveStoreError(std::string("save key \"") + key + "\" is damaged (" + e.what() + ")");
  }
  return out;
}

// The keys every completed full save of this build holds. Once "保存游戏" is there, one of them
// missing means the file was damaged (a save is written in one transaction), so the continue is
// refused rather than starting with that part empty.
std::vector<const char*> required_keys(InstanceManager& im) {
  std::vector<const char*> keys = {
      save_key::Equips,     save_key::EquipsKey, save_key::Gems,        save_key::Items,      save_key::TreasureMaps,
      save_key::Clock,      save_key::Tasks,     save_key::PlayerLevel, save_key::CurrentExp, save_key::MaxExp,
      save_key::PlayerName, save_key::Glod,      save_key::Diamond,     save_key::Stamina,    save_key::Guide};
  if (im.card_InfoWin) keys.insert(keys.end(), {save_key::Heroes, save_key::HeroChips});
  if (im.land_ConctrlCenter) keys.insert(keys.end(), {save_key::GroundCount, save_key::Grounds, save_key::Buildings});
  if (im.fightGroup_InfoWin) keys.push_back(save_key::Formation);
  return keys;
}

// Table rows added after a game was saved join the loaded map with nothing held, so every id the
// tables know can still be given and taken.
template <class T, class Reset>
void add_missing_rows(std::map<int, std::shared_ptr<T>>& loaded, const std::map<int, std::shared_ptr<T>>& table,
                      Reset reset) {
  for (auto& [id, row] : table) {
    if (loaded.count(id)) continue;
    auto copy = std::make_shared<T>(*row);
    reset(*copy);
    loaded.emplace(id, std::move(copy));
  }
}
}  // namespace

// ---- save ----

void Game_Save::SaveGame() {
  ExitGameSaveGame();
  // The player asked for the file: write it now and say what really happened.
  im.platform.save.flush();
  im.tip->ShowContent(im.platform.save.writing_ok() ? "保存成功" : sky::text::SaveFailed);
}

void Game_Save::ExitGameSaveGame() {
  // The steps only queue their writes; the store commits them all at the end of this frame in
  // one transaction, so a save is never half-written.
  full_ = true;
  write_sections();
  full_ = false;
  changed_ = false;  // every part is written: nothing is left for the end of the frame
  JudgeSaveGame();
}

// Every stored part, in the order of the full save. A new stored part is added here and is then
// both in the full save and in the writes that follow an immediate one.
void Game_Save::write_sections() {
  SaveCardStaffClass();
  SaveStaffChipClass();
  SaveEquipClass();
  SaveGemClass();
  SaveKnapsackClass();
  SaveTreasureMap();
  SaveGrounds();
  SaveFightGroup();
  SaveGameTime();
  SaveTaskList();
  SaveGamePlayerInfo();
  SaveGlodAndDiamond();
  SaveHelpConctrlCenter();
  SavePracticeClass();
}

void Game_Save::WatchChanges() {
  watching_ = true;
  written_.clear();  // a new game has just emptied the store; a continue rewrites what it loaded
}

void Game_Save::WriteChanged() {
  // Only frames that commit something or were asked to: the clock and the land's minutes run
  // on without writing, and go with the next frame that does (or the next full save).
  bool asked = std::exchange(changed_, false);
  if (!watching_ || !(asked || im.platform.save.dirty())) return;
  write_sections();
}

void Game_Save::put(const char* key, const char* type, std::string json) {
  auto it = written_.find(key);
  if (it == written_.end()) {
    it = written_.emplace(key, std::string()).first;
  } else if (!full_ && it->second == json) {
    return;
  }
  it->second = json;
  im.platform.save.set_raw(key, type, std::move(json));
}

void Game_Save::JudgeSaveGame() {
  Is_Save = true;
  im.platform.save.set_bool(save_key::Saved, true);
}

// The formation: cell number → the hero standing there (occupied cells only).
void Game_Save::SaveFightGroup() {
  if (!im.fightGroup_InfoWin) return;
  put(save_key::Formation, kFightGroupMap, map_to_text(im.fightGroup_InfoWin->StandingHeroes()));
}

void Game_Save::SaveCardStaffClass() {
  if (!im.card_InfoWin) return;
  put(save_key::Heroes, kStaffMap, map_to_text(im.card_InfoWin->StaffClassDict));
}

void Game_Save::SaveStaffChipClass() {
  if (!im.card_InfoWin) return;
  put(save_key::HeroChips, kStaffChipMap, map_to_text(im.card_InfoWin->StaffChip_Save));
}

void Game_Save::SaveGrounds() {
  sky::write_land(im, [this](const char* key, const char* type, std::string json) { put(key, type, std::move(json)); });
}

void Game_Save::SaveEquipClass() {
  put(save_key::Equips, kEquipList, list_to_text(im.knapsack->EquipList));
  put(save_key::EquipsKey, "long", std::to_string(im.knapsack->EquipsKey()));
}

void Game_Save::SaveGemClass() { put(save_key::Gems, kGemsMap, map_to_text(im.knapsack->KnapsackGemsDict)); }

void Game_Save::SaveKnapsackClass() { put(save_key::Items, kItemMap, map_to_text(im.knapsack->KnapsackPropDict)); }

void Game_Save::SaveTreasureMap() {
  put(save_key::TreasureMaps, kTreasureList, list_to_text(im.knapsack->TreasureMapList));
}

void Game_Save::SaveGameTime() {
  auto& t = *im.timeAndWeather;
  put(save_key::Clock, kClock,
      json_text({{"Second", t.Second}, {"Minute", t.Minute}, {"Hour", t.Hour}, {"Day", t.Day}, {"Is_OpenTime", t.Is_OpenTime}}));
}

void Game_Save::SaveTaskList() { put(save_key::Tasks, kTaskList, list_to_text(im.taskManager->SaveTaskList)); }

void Game_Save::SaveGamePlayerInfo() {
  auto& gp = *im.gamePlayer_ControlCenter;
  put(save_key::PlayerLevel, "int", std::to_string(gp.player_Level));
  put(save_key::CurrentExp, "int", std::to_string(gp.Current_Exp));
  put(save_key::MaxExp, "int", std::to_string(gp.Max_exp));
  put(save_key::PlayerName, "text", json_text(im.gamePlayer_InfoWin->NameText.text()));
}

// The purse keys are written by the purse itself on every change; here only the full save
// (and a frame that commits anyway) writes them again.
void Game_Save::SaveGlodAndDiamond() {
  auto& s = im.platform.save;
  auto& gp = *im.gamePlayer_ControlCenter;
  s.set_int(save_key::Glod, gp.glod);
  s.set_int(save_key::Diamond, gp.diamond);
  s.set_int(save_key::Stamina, gp.stamina);
}

void Game_Save::SaveHelpConctrlCenter() {
  put(save_key::Guide, "bool", im.guideController->OpenGuide ? "true" : "false");
}

void Game_Save::SavePracticeClass() {
  if (!im.practiceInfoWin) return;
  put(save_key::Practice, kPracticeMap, named_map_to_text(im.practiceInfoWin->SavePracticeClassDict));
}

// ---- load ----

// Everything a save holds, read and checked before any of it is put in place. The keys of
// required_keys must all be there; a part whose key is not required and absent stays as a new
// game has it.
struct Game_Load::Read {
  std::optional<std::map<int, std::shared_ptr<StaffClass>>> heroes;
  std::optional<std::map<int, std::shared_ptr<StaffChipClass>>> chips;
  std::optional<std::vector<std::shared_ptr<EquipClass>>> equips;
  std::optional<std::int64_t> equipKey;
  std::optional<std::map<int, std::shared_ptr<GemsClass>>> gems;
  std::optional<std::map<int, std::shared_ptr<KnapsackClass>>> items;
  std::optional<std::vector<std::shared_ptr<TreasureMapClass>>> maps;
  std::optional<json> clock;
  std::optional<std::vector<std::shared_ptr<TaskClass>>> tasks;
  std::optional<int> level, currentExp, maxExp, glod, diamond, stamina;
  std::optional<std::string> name;
  std::optional<bool> guide;
  std::optional<sky::LandRead> land;
  std::optional<std::map<int, int>> formation;  // cell number → hero id
  std::optional<std::map<std::string, std::shared_ptr<PracticeClass>>> practice;
};

Game_Load::Game_Load(InstanceManager& im) : im(im) {}
Game_Load::~Game_Load() = default;

bool Game_Load::ReadSave(std::string& problem) {
  auto& s = im.platform.save;
  auto r = std::make_unique<Read>();
  SaveRows rows(s);
  try {
    for (auto* key : required_keys(im))
      if (!rows(key)) throw sky::SaveFormatError(std::string("save key \"") + key + "\" is missing");
    auto opt_int = [&](const char* key, std::optional<int>& out) {
      if (s.has(key)) out = s.get_int(key);
    };
    if (auto* t = rows.text(save_key::Heroes, kStaffMap)) r->heroes = map_from_text<StaffClass>(*t, save_key::Heroes);
    if (auto* t = rows.text(save_key::HeroChips, kStaffChipMap))
      r->chips = map_from_text<StaffChipClass>(*t, save_key::HeroChips);
    if (auto* t = rows.text(save_key::Equips, kEquipList))
      r->equips = list_from_text<EquipClass>(*t, save_key::Equips);
    if (s.has(save_key::EquipsKey)) r->equipKey = s.get_long(save_key::EquipsKey);
    if (auto* t = rows.text(save_key::Gems, kGemsMap)) r->gems = map_from_text<GemsClass>(*t, save_key::Gems);
    if (auto* t = rows.text(save_key::Items, kItemMap)) r->items = map_from_text<KnapsackClass>(*t, save_key::Items);
    if (auto* t = rows.text(save_key::TreasureMaps, kTreasureList))
      r->maps = list_from_text<TreasureMapClass>(*t, save_key::TreasureMaps);
    if (s.has(save_key::Clock)) {
      auto c = s.get_json(save_key::Clock, kClock);
      // A reading the clock could never show is damage, not a time to go on from.
      for (auto [f, max] : {std::pair{"Second", 59}, {"Minute", 59}, {"Hour", 23}, {"Day", INT32_MAX - 1}}) {
        if (!c.contains(f) || !c[f].is_number_integer())
          throw sky::SaveFormatError(std::string("save key \"") + save_key::Clock + "\" has no " + f);
        if (c[f].get<std::int64_t>() < 0 || c[f].get<std::int64_t>() > max)
          throw sky::SaveFormatError(std::string("save key \"") + save_key::Clock + "\" has " + f + " out of range");
      }
      if (!c.contains("Is_OpenTime") || !c["Is_OpenTime"].is_boolean())
        throw sky::SaveFormatError(std::string("save key \"") + save_key::Clock + "\" has no Is_OpenTime");
      r->clock = c;
    }
    if (auto* t = rows.text(save_key::Tasks, kTaskList)) r->tasks = list_from_text<TaskClass>(*t, save_key::Tasks);
    opt_int(save_key::PlayerLevel, r->level);
    opt_int(save_key::CurrentExp, r->currentExp);
    opt_int(save_key::MaxExp, r->maxExp);
    if (s.has(save_key::PlayerName)) r->name = s.get_text(save_key::PlayerName);
    opt_int(save_key::Glod, r->glod);
    opt_int(save_key::Diamond, r->diamond);
    opt_int(save_key::Stamina, r->stamina);
    if (s.has(save_key::Guide)) r->guide = s.get_bool(save_key::Guide);
    if (im.land_ConctrlCenter) r->land = sky::read_land(s);
    if (auto* t = rows.text(save_key::Formation, kFightGroupMap)) {
      std::map<int, int> cells;
      for (auto& [cell, hero] : map_from_text<StaffClass>(*t, save_key::Formation))
        cells[cell] = hero->Id;
      r->formation = std::move(cells);
    }
    if (auto* t = rows.text(save_key::Practice, kPracticeMap))
      r->practice = named_map_from_text<PracticeClass>(*t, save_key::Practice);
  } catch (const std::exception& e) {
    problem = e.what();
    return false;
  }
  read_ = std::move(r);
  return true;
}

void Game_Load::LoadGame() {
  if (!read_) {
    std::string problem;
    if (!ReadSave(problem)) {
      spdlog::error("cannot load the save: {}", problem);
      im.tip->ShowContent("存档文件已损坏，无法继续游戏!");
      return;
    }
  }
  LoadCardStaffClass();
  LoadStaffChipClass();
  LoadEquipClass();
  LoadGemClass();
  LoadKnapsackClass();
  LoadTreasureMapClass();
  LoadGrounds();
  LoadFightGroup();
  LoadGameTime();
  LoadTaskListClass();
  LoadGamePlayerInfo();
  LoadHelpConctrlCenter();
  LoadPracticeClass();
  // The land and the roster may have been stored at different moments.
  sky::settle_workers(im);
  read_.reset();
}

// The formation is put back with the roster's own heroes (loaded just before), matched by id.
void Game_Load::LoadFightGroup() {
  if (!read_->formation || !im.fightGroup_InfoWin || !im.card_InfoWin) return;
  im.fightGroup_InfoWin->LoadGroup(*read_->formation);
}

void Game_Load::LoadCardStaffClass() {
  if (!read_->heroes || !im.card_InfoWin) return;
  auto& roster = im.card_InfoWin->StaffClassDict;
  roster = std::move(*read_->heroes);
  // Heroes the table gained after the save join as not owned, so every pool id can be drawn.
  for (auto& [id, row] : im.gameDictionary->StaffDict)
    if (!roster.count(id)) roster.emplace(id, std::make_shared<StaffClass>(new_staff_from_row(*row)));
}

void Game_Load::LoadStaffChipClass() {
  if (!read_->chips || !im.card_InfoWin) return;
  auto& chips = im.card_InfoWin->StaffChip_Save;
  chips = std::move(*read_->chips);
  add_missing_rows(chips, im.gameDictionary->StaffChipDict, [](StaffChipClass& c) { c.Chips_Count = 0; });
}

void Game_Load::LoadGrounds() {
  if (read_->land) sky::put_land(im, *read_->land);
}

void Game_Load::LoadEquipClass() {
  if (read_->equips) im.knapsack->EquipList = std::move(*read_->equips);
  if (read_->equipKey) im.knapsack->EquipsKey(*read_->equipKey);
}

void Game_Load::LoadGemClass() {
  if (!read_->gems) return;
  auto& kn = *im.knapsack;
  kn.KnapsackGemsDict = std::move(*read_->gems);
  add_missing_rows(kn.KnapsackGemsDict, im.gameDictionary->GemsDict, [](GemsClass& g) { g.Count = 0; });
}

void Game_Load::LoadKnapsackClass() {
  if (!read_->items) return;
  auto& kn = *im.knapsack;
  kn.KnapsackPropDict = std::move(*read_->items);
  add_missing_rows(kn.KnapsackPropDict, im.gameDictionary->KnapsackDict, [](KnapsackClass& k) { k.Count_Int = 0; });
}

void Game_Load::LoadTreasureMapClass() {
  if (read_->maps) im.knapsack->TreasureMapList = std::move(*read_->maps);
}

void Game_Load::LoadGameTime() {
  if (!read_->clock) return;
  auto& c = *read_->clock;
  auto& t = *im.timeAndWeather;
  t.Second = c["Second"].get<int>();
  t.Minute = c["Minute"].get<int>();
  t.Hour = c["Hour"].get<int>();
  t.Day = c["Day"].get<int>();
  t.Is_OpenTime = c["Is_OpenTime"].get<bool>();
}

void Game_Load::LoadTaskListClass() {
  if (read_->tasks) im.taskManager->SaveTaskList = std::move(*read_->tasks);
}

void Game_Load::LoadGamePlayerInfo() {
  auto& gp = *im.gamePlayer_ControlCenter;
  auto& r = *read_;
  if (r.level) gp.player_Level = *r.level;
  if (r.currentExp) gp.Current_Exp = *r.currentExp;
  if (r.maxExp) gp.Max_exp = *r.maxExp;
  if (r.name) im.gamePlayer_InfoWin->NameText.set_text(*r.name);
  if (r.glod) gp.Glod(*r.glod);
  if (r.diamond) gp.Diamond(*r.diamond);
  if (r.stamina) gp.Stamina(*r.stamina);
  gp.RefreshLevelLine();
}

void Game_Load::LoadHelpConctrlCenter() {
  if (read_->guide) im.guideController->OpenGuide = *read_->guide;
}

// Absent in saves of older builds: the disciplines stay as a new game has them. Rows the table
// gained after the save join at level 0.
void Game_Load::LoadPracticeClass() {
  if (!read_->practice || !im.practiceInfoWin) return;
  auto& dict = im.practiceInfoWin->SavePracticeClassDict;
  dict = std::move(*read_->practice);
  for (auto& [id, row] : im.gameDictionary->PracticeDict)
    if (!dict.count(row->Name)) dict.emplace(row->Name, std::make_shared<PracticeClass>(*row));
  im.practiceInfoWin->CurrentPc.reset();
}
