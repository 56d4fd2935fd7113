/*
 * Builds one StaffProp for every cell of both grids and then only looks units up, shows, hides or
 * re-aims them. units_ owns the objects, while friendGrids and enemyGrids hold plain pointers into
 * it by column and row, so Unit() can answer for any cell and returns null outside the grid. The
 * other lookups go through Unit() or walk these lists. TargetTrans is shared state: it starts at
 * the area's centre and each line attack lookup may move it. The backdrop is changed on the
 * world's fight area, with the area's first background kept for putting it back.
 */
#include "battle/battle_grid.h"

#include <spdlog/spdlog.h>

#include "battle/staff_prop.h"
#include "core/data/game_dictionary.h"
#include "core/texts.h"
#include "platform/platform.h"

namespace {
// The centre is the fight area's camera position, and (0, 0) when the world has no such area, so
// the grid can still be built.
sky::BattlePoint area_centre(sky::World& w) {
  if (auto* a = w.area(sky::text::FightScene)) return {a->camera_x, a->camera_y};
  return {0, 0};
}
}  // namespace

BattleGrid::BattleGrid(InstanceManager& im, const sky::BattleLayout& layout)
    : PanelLayer(im.platform.ui.add_window("FightFollowFloat", sky::Layer::Hud)),
      EnemyFloats(PanelLayer.add_list("EnemyFloats")),
      FriendFloats(PanelLayer.add_list("FriendFloats")),
      im(im),
      layout_(layout),
      centre_(area_centre(im.platform.world)),
      refs_(im.platform.world) {
  if (auto* a = im.platform.world.area(sky::text::FightScene)) areaBackground_ = a->background;
  EnemyFloats.set_style("battle-panels");
  FriendFloats.set_style("battle-panels");
  EnemyFloats.set_layout(sky::Widget::Layout::Rows);
  FriendFloats.set_layout(sky::Widget::Layout::Rows);
  const auto buffIcons = FightFollowFloat::BuffIcons(im);
  // Fills one side: gridRow is sized first and then gets the raw pointer of each unit before
  // ownership moves into units_. The pointers stay good when units_ grows, because the units
  // themselves live on the heap.
  auto build = [&](int side, const sky::BattleSideLayout& sl, std::vector<GridColumn>& grids, sky::Widget& panels) {
    grids.resize(static_cast<std::size_t>(layout.columns));
    for (int c = 0; c < layout.columns; ++c) {
      grids[c].columnName = sl.columnNames[c];
      grids[c].gridRow.assign(static_cast<std::size_t>(layout.rows), nullptr);
    }
    // Panels in screen order: the enemies' back column at the top, the heroes' back column at
    // the bottom.
    units_.reserve(units_.size() + static_cast<std::size_t>(layout.columns * layout.rows));
    for (int k = 0; k < layout.columns; ++k) {
      // k is the panel order and c the grid column. With two columns the enemies (side 2) are
      // built as column 1, then 0, and the heroes as 0, then 1, so panels.add_cell() must be
      // called in this order.
      int c = side == 2 ? layout.columns - 1 - k : k;
      for (int r = 0; r < layout.rows; ++r) {
        auto unit = std::make_unique<StaffProp>(im, refs_, side, c, r, sl.cells[c][r], centre_, panels.add_cell(),
                                                 buffIcons);
        grids[c].gridRow[r] = unit.get();
        units_.push_back(std::move(unit));
      }
    }
  };
  build(2, layout.enemies, enemyGrids, EnemyFloats);
  build(1, layout.friends, friendGrids, FriendFloats);
  PanelLayer.set_active(false);
  TargetTrans = centre_;
}

// Defined here, where staff_prop.h is included, because destroying a unique_ptr needs the full
// StaffProp type.
BattleGrid::~BattleGrid() = default;

void BattleGrid::Init_Default() {
  for (auto* grids : {&friendGrids, &enemyGrids})
    for (std::size_t c = 0; c < grids->size(); ++c)
      for (std::size_t r = 0; r < (*grids)[c].gridRow.size(); ++r) {
        auto* u = (*grids)[c].gridRow[r];
        // A hidden unit keeps the grid_Vec it had, so this has to run after the units of a battle
        // are shown.
        if (u && u->IsShown()) u->grid_Vec = {static_cast<int>(c), static_cast<int>(r)};
      }
}

StaffProp* BattleGrid::Unit(int side, int column, int row) {
  auto& grids = side == 1 ? friendGrids : enemyGrids;
  if (column < 0 || column >= static_cast<int>(grids.size())) return nullptr;
  auto& rows = grids[column].gridRow;
  if (row < 0 || row >= static_cast<int>(rows.size())) return nullptr;
  return rows[row];
}

std::vector<StaffProp*> BattleGrid::GetColumn_H(int, int row, int side) {
  std::vector<StaffProp*> out;
  auto* front = Unit(side, 0, row);
  // The aim moves to the front cell even when its unit is hidden or dead. For a row outside the
  // grid it stays where it was and the list comes back empty.
  if (front) TargetTrans = front->AttackPositon();
  for (int c = 0; c < 2; ++c) {
    auto* u = Unit(side, c, row);
    if (u && u->IsShown() && u->currentHp > 0) out.push_back(u);
  }
  return out;
}

void BattleGrid::GetEnemyStaffPropAndClass(const StageClass& stage, StaffClassList& classes, StaffPropList& props) {
  classes.clear();
  props.clear();
  auto& table = im.gameDictionary->EnemyStaffDict;
  for (auto& m : stage.MonsterIDAndVec2) {
    // Monster_Location.x is the column and y the row, on side 2. Both lists grow together below,
    // so index i of one always belongs to index i of the other, also after a skipped slot.
    auto* u = Unit(2, m.Monster_Location.x, m.Monster_Location.y);
    auto rec = table.find(m.Monster_Id);
    if (!u || rec == table.end()) {
      // The tables must not hold such a slot; it is left out rather than crash the battle.
      spdlog::error("stage {}: slot of enemy {} at ({}, {}) is not on the grid or not in the enemy table", stage.StageID,
                    m.Monster_Id, m.Monster_Location.x, m.Monster_Location.y);
      continue;
    }
    u->StaffType = m.MonsterType;
    props.push_back(u);
    classes.push_back(rec->second);
  }
}

std::vector<StaffProp*> BattleGrid::AllUnits() {
  std::vector<StaffProp*> out;
  for (auto* grids : {&friendGrids, &enemyGrids})
    for (auto& col : *grids)
      for (auto* u : col.gridRow) out.push_back(u);
  return out;
}

StaffProp* BattleGrid::UnitOfSelect(const std::string& id) {
  // Marker ids end in side, column and row: "SelectTrans_E_1_2".
  const auto n = id.size();
  // The length is checked first because the indexes count back from the end. For
  // "SelectTrans_E_1_2" they read 'E' (side 2), '1' (column) and '2' (row), so columns and rows
  // are single digits; the final SelectId() comparison rejects an id with another prefix.
  if (n < 6 || id[n - 2] != '_' || id[n - 4] != '_') return nullptr;
  int side = id[n - 5] == 'F' ? 1 : id[n - 5] == 'E' ? 2 : 0;
  auto* u = side ? Unit(side, id[n - 3] - '0', id[n - 1] - '0') : nullptr;
  return u && u->SelectId() == id ? u : nullptr;
}

void BattleGrid::SyncSelect() {
  for (auto& u : units_) u->SyncSelect();
}

void BattleGrid::HideAllUnits() {
  for (auto& u : units_) u->Show(false);
}

void BattleGrid::ShowPanels(bool on) { PanelLayer.set_active(on); }

void BattleGrid::SetBackdrop(const std::string& name) {
  auto& w = im.platform.world;
  auto* a = w.area(sky::text::FightScene);
  if (!a) return;
  sky::Area copy = *a;
  copy.background = name.empty() ? areaBackground_ : sky::resource_path("All_Prefeb/Scence_Prefeb", name);
  // An unchanged picture leaves the world untouched, so touch() runs only for a real change.
  if (copy.background == a->background) return;
  w.add_area(copy);
  w.touch();
}
