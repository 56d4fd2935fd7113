#pragma once
// What the battle screen is laid out with: the rows of each grid column and where each cell
// stands, the aim points, the formation cells and their grid locations (scenes/battle.json),
// and the strike clips with their hit and sound moments (scenes/clips.json).
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/data/records.h"

namespace sky {

struct BattlePoint {
  double x = 0, y = 0;  // relative to the battle area's camera
};

struct BattleCellPlace {
  BattlePoint at;
  int StaffStance = 0;  // drawing order of the cell
};

struct BattleSideLayout {
  std::vector<std::string> columnNames;              // one per column
  std::vector<std::vector<BattleCellPlace>> cells;  // [column][row]
};

struct FormationCellLayout {
  int GridNumber = 0;
  Point2i Staff_Location;  // friend column x, row y
};

// A strike clip: its length, the moments it calls the hit event (one or more) and its sound moment.
struct StrikeClip {
  double length = 0;
  std::vector<double> hits;
  double sound = -1;  // below 0: no sound moment
};

struct BattleLayout {
  int columns = 2;
  int rows = 3;
  BattleSideLayout friends;
  BattleSideLayout enemies;
  BattlePoint GroupAttackTrans;
  BattlePoint FriendShortGroupAttackTrans;
  BattlePoint EnemyShortGroupAttackTrans;
  std::vector<FormationCellLayout> formation;

  // Clips by name ("Attack", "Skill1", "Skill2") for every figure, and per figure where it differs.
  std::map<std::string, StrikeClip, std::less<>> defaultClips;
  std::map<std::string, std::map<std::string, StrikeClip, std::less<>>, std::less<>> figureClips;
  // The clip `name` of the figure `icon` (the part after the last '/'), or null when none exists.
  const StrikeClip* clip(const std::string& icon, const std::string& name) const;
};

// The layout the game ships with, used for a file that is not there.
BattleLayout default_battle_layout();
// Reads <scenes>/battle.json and <scenes>/clips.json where they exist; a malformed file is a
// DataError naming the file and the field.
BattleLayout load_battle_layout(const std::string& scenes_dir);

}  // namespace sky
