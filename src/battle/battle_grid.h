#pragma once
// The two battle grids. Every cell owns one unit object for the whole run; a battle shows the
// units it places. Also the panel layer the units' floating panels live in.
#include <memory>
#include <string>
#include <vector>

#include "battle/battle_layout.h"
#include "battle/battle_types.h"
#include "battle/world_refs.h"
#include "core/instance_manager.h"

namespace sky {
class Widget;
}
struct StageClass;

struct GridColumn {
  std::string columnName;
  std::vector<StaffProp*> gridRow;  // one unit per row
};

class BattleGrid {
 public:
  BattleGrid(InstanceManager& im, const sky::BattleLayout& layout);
  ~BattleGrid();
  BattleGrid(const BattleGrid&) = delete;
  BattleGrid& operator=(const BattleGrid&) = delete;

  // Every shown unit learns its cell (column, row).
  void Init_Default();
  // The living shown units of `row` in column 0 and then column 1 of a side (1 heroes, anything
  // else enemies); the aim point becomes the column-0 cell of that row. `column` is not used.
  std::vector<StaffProp*> GetColumn_H(int column, int row, int side);
  // The line-up builder every enemy place uses: both lists emptied, then for every slot of the
  // stage in order its unit (with the slot's rank) and the enemy table's own record.
  void GetEnemyStaffPropAndClass(const StageClass& stage, StaffClassList& classes, StaffPropList& props);
  // The unit of a side's cell, or null outside the grid.
  StaffProp* Unit(int side, int column, int row);
  // Every unit of both grids, heroes first.
  std::vector<StaffProp*> AllUnits();
  // The unit whose target marker is the world object `id`, or null.
  StaffProp* UnitOfSelect(const std::string& id);
  void HideAllUnits();
  // Brings every target marker object in line with its unit, in one pass over the world.
  void SyncSelect();

  void ShowPanels(bool on);
  // The battle backdrop "All_Prefeb/Scence_Prefeb/" + name; an empty name puts back the area's own.
  void SetBackdrop(const std::string& name);
  // A point of the battle area, from a point relative to its centre.
  sky::BattlePoint AreaPoint(sky::BattlePoint rel) const { return {centre_.x + rel.x, centre_.y + rel.y}; }

  std::vector<GridColumn> friendGrids;
  std::vector<GridColumn> enemyGrids;
  sky::BattlePoint TargetTrans;  // aim of the last line attack
  sky::Widget& PanelLayer;
  sky::Widget& EnemyFloats;
  sky::Widget& FriendFloats;

 private:
  InstanceManager& im;
  const sky::BattleLayout& layout_;
  sky::BattlePoint centre_;
  std::string areaBackground_;
  sky::WorldRefs refs_;
  std::vector<std::unique_ptr<StaffProp>> units_;
};
