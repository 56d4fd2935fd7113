/*
 * Produces the BattleLayout the battle is built from: built-in values first, then whatever
 * battle.json and clips.json replace. The small readers check each field as they take it and throw
 * a DataError whose text carries the path to the bad spot, so callers pass a growing `where`
 * string down. Counts are checked before they are used as sizes or indexes, which lets later code
 * index cells by column and row without looking again. Strike clips are looked up by figure first
 * and then in the default set.
 */
#include "battle/battle_layout.h"

#include <fmt/format.h>

#include <filesystem>

#include "core/data/table_reader.h"
#include "core/scene_data.h"

namespace sky {

namespace {
using nlohmann::json;

// Takes one required field. A missing key, a parent that is no object and a value of the wrong
// type all end as DataError, so no json exception from the conversion leaves with a text that
// lacks the place.
template <class T>
T need(const json& j, const char* key, const std::string& where) {
  if (!j.is_object() || !j.contains(key)) throw DataError(fmt::format("{}: \"{}\" is missing", where, key));
  try {
    return j.at(key).get<T>();
  } catch (const json::exception&) {
    throw DataError(fmt::format("{}: \"{}\" has the wrong type", where, key));
  }
}

BattlePoint point(const json& j, const std::string& where) {
  return {need<double>(j, "x", where), need<double>(j, "y", where)};
}

// Reads the columns of one side. The cells of a column may be listed in any order, since each is
// stored at its own "row"; `seen` makes sure every row is given exactly once.
BattleSideLayout side(const json& doc, const char* key, int columns, int rows, const std::string& file) {
  std::string where = fmt::format("{}: {}", file, key);
  if (!doc.contains(key) || !doc[key].is_array()) throw DataError(where + " must be a list of columns");
  const auto& cols = doc[key];
  // Must come before the loop, which indexes cols by the count from "columns".
  if (static_cast<int>(cols.size()) != columns)
    throw DataError(fmt::format("{} has {} columns, \"columns\" says {}", where, cols.size(), columns));
  BattleSideLayout s;
  for (int c = 0; c < columns; ++c) {
    std::string cw = fmt::format("{}[{}]", where, c);
    s.columnNames.push_back(need<std::string>(cols[c], "columnName", cw));
    if (!cols[c].contains("cells") || !cols[c]["cells"].is_array()) throw DataError(cw + ": \"cells\" must be a list");
    std::vector<BattleCellPlace> cells(static_cast<std::size_t>(rows));
    std::vector<bool> seen(static_cast<std::size_t>(rows), false);
    int i = 0;
    for (auto& cell : cols[c]["cells"]) {
      std::string w = fmt::format("{}.cells[{}]", cw, i++);
      int row = need<int>(cell, "row", w);
      if (row < 0 || row >= rows) throw DataError(fmt::format("{}: row {} is outside 0..{}", w, row, rows - 1));
      // With three rows, cells for rows 2, 0 and 2 stop here at the third one; rows 2 and 0 alone
      // pass this loop and fail below because row 1 has no cell.
      if (seen[row]) throw DataError(fmt::format("{}: row {} is given twice", w, row));
      seen[row] = true;
      cells[row] = {point(cell, w), need<int>(cell, "StaffStance", w)};
    }
    for (int r = 0; r < rows; ++r)
      if (!seen[r]) throw DataError(fmt::format("{}: row {} has no cell", cw, r));
    s.cells.push_back(std::move(cells));
  }
  return s;
}

// "hits" and "sound" may be left out: the clip then has no hit moments, or keeps sound -1. Each
// hit must lie within 0 and the length, both ends allowed, so a clip of length 0.8 takes a hit at
// 0.8 but not at 0.9.
StrikeClip strike_clip(const json& j, const std::string& where) {
  StrikeClip c;
  c.length = need<double>(j, "length", where);
  if (j.contains("hits")) c.hits = need<std::vector<double>>(j, "hits", where);
  if (j.contains("sound")) c.sound = need<double>(j, "sound", where);
  if (c.length < 0) throw DataError(where + ": \"length\" must not be negative");
  for (double h : c.hits)
    if (h < 0 || h > c.length) throw DataError(where + ": a hit moment lies outside the clip");
  return c;
}

std::map<std::string, StrikeClip, std::less<>> clip_set(const json& j, const std::string& where) {
  if (!j.is_object()) throw DataError(where + " must be a map of clips");
  std::map<std::string, StrikeClip, std::less<>> out;
  for (auto& [name, c] : j.items()) out[name] = strike_clip(c, where + "." + name);
  return out;
}

void read_battle(BattleLayout& l, const std::string& file) {
  auto doc = read_json_file(file);
  l.columns = need<int>(doc, "columns", file);
  l.rows = need<int>(doc, "rows", file);
  // Checked before side() casts rows to an unsigned size, where a negative count would become a
  // huge one.
  if (l.columns < 2 || l.rows < 1) throw DataError(file + ": a grid needs two columns and at least one row");
  l.friends = side(doc, "friend", l.columns, l.rows, file);
  l.enemies = side(doc, "enemy", l.columns, l.rows, file);
  // A missing "aim" becomes an empty object, so the reads below report the absent point by name.
  auto aim = doc.contains("aim") ? doc["aim"] : json::object();
  l.GroupAttackTrans = point(need<json>(aim, "GroupAttackTrans", file + ": aim"), file + ": aim.GroupAttackTrans");
  l.FriendShortGroupAttackTrans =
      point(need<json>(aim, "FriendShortGroupAttackTrans", file + ": aim"), file + ": aim.FriendShortGroupAttackTrans");
  l.EnemyShortGroupAttackTrans =
      point(need<json>(aim, "EnemyShortGroupAttackTrans", file + ": aim"), file + ": aim.EnemyShortGroupAttackTrans");
  // The layout arrives with the six built-in cells, which would otherwise mix with the file's own
  // and collide with their numbers.
  l.formation.clear();
  if (!doc.contains("formation") || !doc["formation"].is_array()) throw DataError(file + ": \"formation\" must be a list");
  int i = 0;
  for (auto& f : doc["formation"]) {
    std::string w = fmt::format("{}: formation[{}]", file, i++);
    FormationCellLayout cell;
    cell.GridNumber = need<int>(f, "GridNumber", w);
    auto loc = need<json>(f, "Staff_Location", w);
    cell.Staff_Location = {need<int>(loc, "x", w + ".Staff_Location"), need<int>(loc, "y", w + ".Staff_Location")};
    if (cell.Staff_Location.x < 0 || cell.Staff_Location.x >= l.columns || cell.Staff_Location.y < 0 ||
        cell.Staff_Location.y >= l.rows)
      throw DataError(w + ": Staff_Location lies outside the friend grid");
    // Compared with every cell read so far: both the number and the location must be unique, so
    // each formation number leads to one grid cell and back.
    for (auto& other : l.formation) {
      if (other.GridNumber == cell.GridNumber) throw DataError(fmt::format("{}: GridNumber {} is used twice", w, cell.GridNumber));
      if (other.Staff_Location == cell.Staff_Location) throw DataError(w + ": two cells stand on one grid location");
    }
    l.formation.push_back(cell);
  }
}

void read_clips(BattleLayout& l, const std::string& file) {
  auto doc = read_json_file(file);
  // A given "default" replaces the whole built-in set: if it lists "Attack" alone, the built-in
  // "Skill1" and "Skill2" are gone. Without the key the built-in set stays.
  if (doc.contains("default")) l.defaultClips = clip_set(doc["default"], file + ": default");
  l.figureClips.clear();
  if (doc.contains("figures")) {
    if (!doc["figures"].is_object()) throw DataError(file + ": \"figures\" must be a map");
    for (auto& [figure, set] : doc["figures"].items()) l.figureClips[figure] = clip_set(set, file + ": figures." + figure);
  }
}
}  // namespace

const StrikeClip* BattleLayout::clip(const std::string& icon, const std::string& name) const {
  // Looked up at every strike: no copy of the figure's name.
  std::string_view figure = icon;
  // An icon "a/b/c" is looked up as "c", and one without a slash as it is. A figure that lacks
  // this clip name falls through to the default set, so figures need to list just what differs.
  // The returned pointer lives inside the map and is good while the layout stays unchanged.
  if (auto slash = figure.rfind('/'); slash != std::string_view::npos) figure.remove_prefix(slash + 1);
  auto f = figureClips.find(figure);
  if (f != figureClips.end()) {
    auto c = f->second.find(name);
    if (c != f->second.end()) return &c->second;
  }
  auto d = defaultClips.find(name);
  return d == defaultClips.end() ? nullptr : &d->second;
}

// Two columns of three cells a side, mirrored about y = 0: heroes at -2 and -4.6, enemies at 2 and
// 4.6.
BattleLayout default_battle_layout() {
  BattleLayout l;
  const double xs[3] = {-3.0, 0.0, 3.0};
  for (int side = 0; side < 2; ++side) {
    auto& s = side == 0 ? l.friends : l.enemies;
    s.columnNames = {"前排", "后排"};
    s.cells.assign(2, std::vector<BattleCellPlace>(3));
    for (int c = 0; c < 2; ++c)
      for (int r = 0; r < 3; ++r) {
        double y = c == 0 ? 2.0 : 4.6;
        // Enemies stand at the top of the screen, heroes at the bottom; the back row is drawn first.
        int stance = side == 0 ? 7 + c * 3 + r : 4 - c * 3 + r;
        s.cells[c][r] = {{xs[r], side == 0 ? -y : y}, stance};
      }
  }
  l.GroupAttackTrans = {0, 0};
  l.FriendShortGroupAttackTrans = {0, -0.6};
  l.EnemyShortGroupAttackTrans = {0, 0.6};
  // Numbers run along the rows of column 0 and then column 1: i = 4 gives GridNumber 5 at column
  // 1, row 1.
  for (int i = 0; i < 6; ++i) l.formation.push_back({i + 1, {i / 3, i % 3}});
  l.defaultClips["Attack"] = {0.8, {0.45}, 0.3};
  l.defaultClips["Skill1"] = {1.0, {0.6}, 0.35};
  l.defaultClips["Skill2"] = {1.2, {0.7}, 0.4};
  return l;
}

// Each file is optional by itself, and an empty directory name gives the built-in layout without
// touching the disk. A file that exists but is malformed throws instead of falling back.
BattleLayout load_battle_layout(const std::string& scenes_dir) {
  BattleLayout l = default_battle_layout();
  namespace fs = std::filesystem;
  if (scenes_dir.empty()) return l;
  auto battle = scenes_dir + "/battle.json";
  auto clips = scenes_dir + "/clips.json";
  if (fs::exists(battle)) read_battle(l, battle);
  if (fs::exists(clips)) read_clips(l, clips);
  return l;
}

}  // namespace sky
