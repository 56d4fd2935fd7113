/*
 * Turns the keys of pictures.json into a set, then runs the picture names of the loaded tables and
 * the scene files past it and returns one message per name not found. check_pictures drives the
 * work. A single Pictures object holds the set and the growing message list, fed by need for table
 * rows and by need_scene for scene values. walk_scene recurses through a parsed scene and hands on
 * the values it finds under the picture keys. The list has to be loaded first, since every lookup
 * depends on it.
 */
#include "core/data/picture_check.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "core/data/game_dictionary.h"

namespace sky {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class Pictures {
 public:
  // The parameter hides the member of the same name, so the move takes from the argument into the
  // member.
  Pictures(const GameDictionary& d, std::set<std::string> names) : d(d), names(std::move(names)) {}

  // The folder is the one the game puts before the table's name (the same join the windows use).
  void need(std::string_view table, int id, std::string_view field, const std::string& folder, const std::string& name) {
    // An empty name means the row gives no picture, so it is not looked up.
    if (name.empty()) return;
    // Folder "Icon/Gem_Icon" and name "a" look up "Icon/Gem_Icon/a", which must equal a listed key
    // exactly, letter case included.
    std::string path = folder + "/" + name;
    if (!names.count(path))
      out.push_back(fmt::format("{}: {}: {}: no picture \"{}\" in data/pictures.json", d.table_file(table), id, field, path));
  }
  void need_scene(const std::string& file, const std::string& key, const std::string& path) {
    if (!path.empty() && !names.count(path))
      out.push_back(fmt::format("{}: {}: no picture \"{}\" in data/pictures.json", file, key, path));
  }

  // Held by reference, so the dictionary must outlive this object.
  const GameDictionary& d;
  std::set<std::string> names;
  std::vector<std::string> out;
};

// Scene files name their pictures under these keys, at any depth.
void walk_scene(Pictures& p, const std::string& file, const json& j, const std::string& where) {
  static const std::set<std::string> keys{"image", "background", "picture", "mark", "select"};
  if (j.is_object()) {
    for (auto& [k, v] : j.items()) {
      // Builds the place shown in the message: {"layers":[{"image":"a"}]} gives "layers", then
      // "layers[0]", then "layers[0].image".
      std::string at = where.empty() ? k : where + "." + k;
      // A picture key holding an object is walked like any other, so a name nested inside it is
      // still found.
      if (keys.count(k) && v.is_string()) p.need_scene(file, at, v.get<std::string>());
      else walk_scene(p, file, v, at);
    }
  } else if (j.is_array()) {
    for (std::size_t i = 0; i < j.size(); ++i) walk_scene(p, file, j[i], fmt::format("{}[{}]", where, i));
  }
}

}  // namespace

std::vector<std::string> check_pictures(const GameDictionary& d, const std::string& data_dir) {
  fs::path list = fs::path(data_dir) / "pictures.json";
  std::set<std::string> names;
  {
    std::ifstream in(list);
    if (!in) return {fmt::format("{}: cannot be read", list.string())};
    // With exceptions turned off, bad syntax yields a discarded value, which is not an object
    // either, so the next test catches both cases.
    json j = json::parse(in, nullptr, false);
    if (!j.is_object()) return {fmt::format("{}: is not a JSON object of picture names", list.string())};
    // Only the keys count; the values are not looked at.
    for (auto& [k, v] : j.items()) names.insert(k);
  }
  Pictures p(d, std::move(names));
  for (auto& [id, r] : d.KnapsackDict) p.need("KnapsackData", id, "Icon", "Icon/Knapsack_Icon", r->Icon);
  for (auto& [id, r] : d.RewardDict) p.need("RewardData", id, "RewardIcon", "Icon/Knapsack_Icon", r->RewardIcon);
  for (auto& [id, r] : d.EquipDict) p.need("EquipData", id, "Icon", "Icon/Equip_Icon", r->Icon);
  for (auto& [id, r] : d.GemsDict) p.need("GemsData", id, "B_Icon", "Icon/Gem_Icon", r->B_Icon);
  for (auto& [id, r] : d.TreasureMapDict) p.need("TreasureMapData", id, "Treasure_Icon", "Icon/TreasureMap_Icon", r->Treasure_Icon);
  // This map is keyed by name, so the id for the message comes from the row.
  for (auto& [name, r] : d.SkillDict) {
    p.need("SkillData", r->Skill_ID, "Skill_Icon", "Icon/Skill_Icon", r->Skill_Icon);
    p.need("SkillData", r->Skill_ID, "Skill_Name", "All_Prefeb/Effect_Prefeb", r->Skill_Name);
  }
  for (auto& [id, r] : d.BuffDict) p.need("BuffData", id, "Buff_Icon", "Icon/Buff_Icon", r->Buff_Icon);
  // One icon name is needed in three folders, so a single wrong name can give three messages.
  for (auto& [id, r] : d.StaffDict)
    for (const char* folder : {"Icon/Staff_Icon", "AllTextrue/Staff_T", "All_Prefeb/Staff_Prefeb"})
      p.need("StaffData", id, "Icon", folder, r->Icon);
  // Enemy figures already carry their own folder (Monster_Prefeb/...).
  for (auto& [id, r] : d.EnemyStaffDict) p.need("EnemyStaffData", id, "Icon", "All_Prefeb/Staff_Prefeb", r->Icon);
  for (auto& [id, r] : d.StaffChipDict) p.need("StaffChipData", id, "Icon", "AllTextrue/StaffChip_T", r->Icon);
  for (auto& [id, r] : d.BuildDict) p.need("BuildData", id, "Resname", "Build", r->Resname);
  for (auto& [id, r] : d.BuildPrefabDict) p.need("BuildPrefabData", id, "BuildPrefab_Icon", "Build", r->BuildPrefab_Icon);
  for (auto& [id, r] : d.StageDict) p.need("StageData", id, "StageScence", "All_Prefeb/Scence_Prefeb", r->StageScence);
  for (auto& [id, r] : d.ZoneDict) {
    p.need("ZoneData", id, "ZoneIcon", "Icon/Zone_Icon", r->ZoneIcon);
    p.need("ZoneData", id, "ZoneScence", "All_Prefeb/Scence_Prefeb", r->ZoneScence);
  }
  for (auto& [id, r] : d.MonsterDict) p.need("MonsterData", id, "MonsterIcon", "Icon/Monster_Icon", r->MonsterIcon);
  for (auto& [id, r] : d.ArrestDict) p.need("ArrestData", id, "ArrestIcon", "Icon/Arrest_Icon", r->ArrestIcon);

  std::error_code ec;
  fs::path scenes = fs::path(data_dir) / "scenes";
  std::vector<fs::path> files;
  // With the error code passed in, a scenes folder that cannot be opened gives an empty loop
  // instead of an exception.
  for (auto& e : fs::directory_iterator(scenes, ec))
    if (e.path().extension() == ".json") files.push_back(e.path());
  // Directory order is unspecified; sorting keeps the messages in the same order from run to run.
  std::sort(files.begin(), files.end());
  for (auto& f : files) {
    std::ifstream in(f);
    json j = json::parse(in, nullptr, false);
    // A scene file that does not parse is reported by the scene reader with its line.
    if (!j.is_discarded()) walk_scene(p, "data/scenes/" + f.filename().string(), j, "");
  }
  // A member of a local is not moved on return by itself, so without the move the list would be
  // copied.
  return std::move(p.out);
}

}  // namespace sky
