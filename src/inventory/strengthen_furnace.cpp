/*
 * Runs a window that improves one piece of equipment in two ways, on two tabs. PutEquip takes the
 * piece into CurrentEc; one button then spends gold and materials on a level that may rise, fall
 * or cost the piece, the other spends gold on a new roll of entries. Those entries wait in
 * EntryList_LS and reach the piece only through ClickSave_Btn. The buttons that act on the piece
 * ask UsablePiece first, and SetStrenthen must have filled the Add_ fields for that piece before
 * ChangeStrengthen uses them.
 */
#include "inventory/strengthen_furnace.h"

#include <spdlog/spdlog.h>

#include "core/data/game_dictionary.h"
#include "core/game_player.h"
#include "core/messages.h"
#include "core/save_keys.h"
#include "core/save_steps.h"
#include "core/scene_hooks.h"
#include "equipment/equip_class.h"
#include "inventory/knapsack.h"

namespace {
constexpr const char* kPutPiece = "请放入装备！";
constexpr const char* kShort = "材料不足！";
constexpr const char* kFailed = "强化失败了！";
constexpr const char* kBroken = "很遗憾，损坏严重，装备消失了！";
constexpr const char* kTopLevel = "已经达到了强化的最高级别，无法再加强了！";
constexpr const char* kRerollGold = "金币不够，去攒一些金币吧！";
// The caption of Xl_Btn spells out this number, so the two have to change together.
constexpr int kRerollCost = 10000;
constexpr const char* kEmptyPicture = "Icon/Other_Icon/Alpha0_Image";
constexpr const char* kAddPicture = "Icon/Other_Icon/Add_Equip";
constexpr const char* kEffectPicture = "All_Prefeb/Effect_Prefeb/强化";

// Rows are keyed by level from 100001: level 0 pays by row 100001, level 7 by row 100008. A null
// result means the table has no row for the level, which ClickStrengthenBtn takes as the top
// level.
const StrengthenClass* strengthen_row(InstanceManager& im, int level) {
  auto& table = im.gameDictionary->StrengthenDict;
  auto it = table.find(100001 + level);
  return it == table.end() ? nullptr : it->second.get();
}
constexpr const char* kOldRow = "OldEntry";
constexpr const char* kNewRow = "NewEntry";
}  // namespace

// The chance is full up to level 2, then falls in two slopes to a floor: 76 at level 3, 28 at
// level 9, 15 at level 10, 3 at level 14 and 2 from level 15 on.
int GetOdds(int level) {
  if (level < 3) return 100;
  if (level <= 9) return 100 - 8 * level;
  if (level <= 14) return 45 - 3 * level;
  return 2;
}

int GetCoinCost(int level) { return 10000 * level + 10000; }

StrengthenProperty_InfoGrid::StrengthenProperty_InfoGrid(sky::Widget& cell) : PropertyText(cell.add_text("PropertyText")) {}

void StrengthenProperty_InfoGrid::UpdateShow(const std::string& label, int value) {
  PropertyText.set_text(label + "：" + std::to_string(value));
}

// Members are initialised in the order the header declares them, and later ones lean on earlier
// ones: EquipXLTog looks up the TabTrans panel that EquipStrengthenTog's initialiser adds. The
// comma expressions put each caption in the panel before its value. Reordering the fields in the
// header can break this.
StrengthenFurnace_InfoWin::StrengthenFurnace_InfoWin(InstanceManager& im)
    : WindowBase(im, "StrengthenFurnace_InfoWin", sky::Layer::Window),
      EquipStrengthenTog(root.add_panel("TabTrans").add_toggle("EquipStrengthenTog", "强化", [this](bool on) { if (on) ShowTab(true); })),
      EquipXLTog(root.field("TabTrans").add_toggle("EquipXLTog", "洗炼", [this](bool on) { if (on) ShowTab(false); })),
      EquipIcon(root.add_panel("EquipTrans").add_image("EquipIcon")),
      AddEquipImage(root.field("EquipTrans").add_image("AddEquipImage", kAddPicture)),
      EquipName(root.field("EquipTrans").add_text("EquipName")),
      PutEquipBtn(root.field("EquipTrans").add_button("PutEquipBtn", "放入装备", [this] { if (OpenEquipList) OpenEquipList(); })),
      StrengthenTrans(root.add_panel("StrengthenTrans")),
      PropertyTrans(StrengthenTrans.add_list("PropertyTrans")),
      CostTrans(StrengthenTrans.add_panel("CostTrans")),
      CostText((CostTrans.add_text("CostLabel", "消耗金币"), CostTrans.add_text("CostText"))),
      OddsText((CostTrans.add_text("OddsLabel", "成功率"), CostTrans.add_text("OddsText"))),
      MaterialTrans(StrengthenTrans.add_list("MaterialTrans")),
      StrengthenBtn(StrengthenTrans.add_button("StrengthenBtn", "强化", [this] { ClickStrengthenBtn(); })),
      SuccessEffect(StrengthenTrans.add_image("SuccessEffect", kEffectPicture)),
      XLTrans(root.add_panel("XLTrans")),
      OldEntrys(XLTrans.add_panel("OldEntrys")),
      NewEntrys(XLTrans.add_panel("NewEntrys")),
      Xl_Btn(XLTrans.add_button("Xl_Btn", "洗炼（10000金币）", [this] { UpdateNewShow(); })),
      Save_Btn(XLTrans.add_button("Save_Btn", "保留", [this] { ClickSave_Btn(); })),
      CloseBtn(root.add_button("CloseBtn", "关闭", [this] { Hide(); })) {
  root.add_text("TitleText", "强化").set_style("title");
  for (auto* t : {&EquipStrengthenTog, &EquipXLTog}) {
    t->set_toggle_group("strengthen_tab");
    t->set_style("tab");
  }
  EquipStrengthenTog.set_on_silent(true);
  PropertyTrans.set_layout(sky::Widget::Layout::Rows);
  MaterialTrans.set_layout(sky::Widget::Layout::Grid);
  StrengthenBtn.set_spends(true);
  Xl_Btn.set_spends(true);
  SuccessEffect.set_text("强化成功");
  SuccessEffect.set_active(false);
  sky::furnace::add_entry_rows(OldEntrys, kOldRow);
  sky::furnace::add_entry_rows(NewEntrys, kNewRow);
  // Without the equipment list there is no way to choose a piece.
  PutEquipBtn.set_active(false);
  root.set_active(false);
}

// Each opening starts empty and on the strengthening tab. The constructor already marks that
// toggle on, and a toggle that does not change may not run its handler, so ShowTab is then called
// directly.
void StrengthenFurnace_InfoWin::Show() {
  show_window();
  Clear();
  if (EquipStrengthenTog.is_on()) ShowTab(true);
  else EquipStrengthenTog.set_on(true);
}

// Each grid holds a reference to a widget inside its cell, so cells and grids_ are dropped
// together.
void StrengthenFurnace_InfoWin::Hide() {
  hide_window();
  PropertyTrans.clear_cells();
  grids_.clear();
}

void StrengthenFurnace_InfoWin::Clear() {
  CurrentEc.reset();
  EquipIcon.set_image(kEmptyPicture);
  EquipIcon.set_text("");
  EquipIcon.set_style("");
  EquipName.set_text("");
  AddEquipImage.set_active(true);
  PutEquipBtn.set_active(static_cast<bool>(OpenEquipList));
  CostTrans.set_active(false);
  PropertyTrans.clear_cells();
  grids_.clear();
  MaterialTrans.clear_cells();
  SuccessEffect.set_active(false);
  // A pending re-roll belongs to the piece that left: its keep button would act on nothing.
  EntryList_LS.clear();
  Save_Btn.set_active(false);
  sky::furnace::hide_entry_rows(OldEntrys, kOldRow);
  sky::furnace::hide_entry_rows(NewEntrys, kNewRow);
}

void StrengthenFurnace_InfoWin::ShowTab(bool strengthen) {
  StrengthenTrans.set_active(strengthen);
  XLTrans.set_active(!strengthen);
}

// Asked again at each action, since a piece accepted earlier may no longer qualify. A refusal also
// empties the window and drops a pending re-roll. Callers dereference CurrentEc after a true
// result, so the check has to refuse an empty pointer.
bool StrengthenFurnace_InfoWin::UsablePiece() {
  if (sky::furnace::in_bag_unworn(im, CurrentEc)) return true;
  Clear();
  im.tip->ShowContent(kPutPiece);
  return false;
}

// Clear comes first so that nothing of the previous piece, its pending entries included, carries
// over; a refused piece leaves the furnace empty.
void StrengthenFurnace_InfoWin::PutEquip(std::shared_ptr<EquipClass> ec) {
  Clear();
  CurrentEc = std::move(ec);
  if (!UsablePiece()) return;
  AddEquipImage.set_active(false);
  CostTrans.set_active(true);
  auto& e = *CurrentEc;
  im.publicFontColor->SetIcon(EquipIcon, sky::resource_path("Icon/Equip_Icon", e.Icon), e.Name, e.Color_);
  // Zero leaves the level alone and only works out the Add_ fields for this piece.
  SetStrenthen(0);
  UpdateShow(e);
  UpdateEquipXLShow(e);
}

void StrengthenFurnace_InfoWin::UpdateShow(EquipClass& ec) {
  EquipName.set_text(sky::furnace::piece_title(im, ec));
  UpdateEquipProperty(ec);
  CostText.set_text(std::to_string(GetCoinCost(ec.StrengLevel)));
  OddsText.set_text(std::to_string(GetOdds(ec.StrengLevel)) + "%");
  UpdateMaterialShow(ec);
}

void StrengthenFurnace_InfoWin::UpdateEquipProperty(EquipClass& ec) {
  SaveEquipPropertyDict.clear();
  // A property with no base value gets no cell. One with base 50 and 20 gained by strengthening
  // shows 70.
  auto add = [this](const char* label, int base, int strengthened) {
    if (base > 0) SaveEquipPropertyDict.emplace_back(label, base + strengthened);
  };
  add("物理攻击", ec.Attack, ec.StrengthenAttack);
  add("魔法攻击", ec.MagicAttack, ec.StrengthenMagicAttack);
  add("人物生命", ec.Hp, ec.StrengthenHp);
  add("人物速度", ec.Speed, ec.StrengthenSpeed);
  add("物理防御", ec.Defense, ec.StrengthenDefense);
  add("魔法防御", ec.MagicDefense, ec.StrengthenMagicDefense);
  add("物理暴击", ec.Hit, ec.StrengthenHit);
  add("暴击伤害", ec.HitDamage, ec.StrengthenHitDamage);
  PropertyTrans.clear_cells();
  grids_.clear();
  for (auto& [label, value] : SaveEquipPropertyDict) {
    auto grid = std::make_unique<StrengthenProperty_InfoGrid>(PropertyTrans.add_cell());
    grid->UpdateShow(label, value);
    grids_.push_back(std::move(grid));
  }
}

void StrengthenFurnace_InfoWin::UpdateMaterialShow(EquipClass& ec) {
  MaterialTrans.clear_cells();
  auto* row = strengthen_row(im, ec.StrengLevel);
  if (!row) return;  // past the last row: nothing more to pay for
  auto& items = im.knapsack->KnapsackPropDict;
  for (auto& [id, count] : row->MaterialDic) {
    auto& cell = MaterialTrans.add_cell();
    auto& icon = cell.add_image("Icon");
    icon.set_picture_role(sky::Widget::PictureRole::Named);
    if (auto it = items.find(id); it != items.end())
      im.publicFontColor->SetIcon(icon, sky::resource_path("Icon/Knapsack_Icon", it->second->Icon), it->second->Name, it->second->Color);
    cell.add_text("Count", std::to_string(count));
  }
}

void StrengthenFurnace_InfoWin::UpdateEquipXLShow(EquipClass& ec) {
  Save_Btn.set_active(false);
  sky::furnace::hide_entry_rows(NewEntrys, kNewRow);
  sky::furnace::list_entries(OldEntrys, kOldRow, oldColours_, ec, ec.EntryList);
}

// Moves the level by value, then recomputes the Add_ fields from the base values, cutting off
// fractions. The level does not enter into them, so every step of a piece is worth the same:
// Attack 57 gives 11 a level, and a base below 5 gives 0.
void StrengthenFurnace_InfoWin::SetStrenthen(int value) {
  if (!CurrentEc) return;
  auto& e = *CurrentEc;
  e.StrengLevel += value;
  // A fifth of each base value, the product in single precision as the piece's other rolls.
  auto fifth = [](int base) { return static_cast<int>(static_cast<float>(base) * 0.2f); };
  Add_Attack = fifth(e.Attack);
  Add_MagicAttack = fifth(e.MagicAttack);
  Add_Hp = fifth(e.Hp);
  Add_Speed = fifth(e.Speed);
  Add_Defense = fifth(e.Defense);
  Add_MagicDefense = fifth(e.MagicDefense);
  Add_Hit = fifth(e.Hit);
  Add_HitDamage = fifth(e.HitDamage);
}

// Moves the Z_Equip_ value and the strengthened share by the same amount, so that they stay in
// step. The base values are not touched, so a step with sign -1 takes back just what a step up
// added: 11 up, 11 down.
void StrengthenFurnace_InfoWin::ChangeStrengthen(EquipClass& e, int sign) {
  auto step = [sign](int& current, int& strengthened, int add) {
    current += sign * add;
    strengthened += sign * add;
  };
  step(e.Z_Equip_Attack, e.StrengthenAttack, Add_Attack);
  step(e.Z_Equip_MagicAttack, e.StrengthenMagicAttack, Add_MagicAttack);
  step(e.Z_Equip_Hp, e.StrengthenHp, Add_Hp);
  step(e.Z_Equip_Speed, e.StrengthenSpeed, Add_Speed);
  step(e.Z_Equip_Defense, e.StrengthenDefense, Add_Defense);
  step(e.Z_Equip_MagicDefense, e.StrengthenMagicDefense, Add_MagicDefense);
  step(e.Z_Equip_Hit, e.StrengthenHit, Add_Hit);
  step(e.Z_Equip_HitDamage, e.StrengthenHitDamage, Add_HitDamage);
}

void StrengthenFurnace_InfoWin::ClickStrengthenBtn() {
  if (!UsablePiece()) return;
  // A pointer of its own keeps the piece alive: in the breaking branch Clear resets CurrentEc
  // while e still refers to the piece.
  auto piece = CurrentEc;
  auto& e = *piece;
  int level = e.StrengLevel;
  auto* row = strengthen_row(im, level);
  if (!row) {
    im.tip->ShowContent(kTopLevel);
    return;
  }
  int cost = GetCoinCost(level);
  auto& gp = *im.gamePlayer_ControlCenter;
  // Both needs are checked before anything is taken, so a refused attempt is free; a failed roll
  // gives nothing back.
  if (!sky::furnace::has_materials(im, row->MaterialDic) || gp.Glod() < cost) {
    im.tip->ShowContent(kShort);
    return;
  }
  sky::hooks::monitor_task(im, "其他", 200010);
  gp.Glod(gp.Glod() - cost);
  sky::furnace::take_materials(im, row->MaterialDic);
  im.knapsack->equipsChanged.mark();  // the piece rises, falls or breaks
  SetStrenthen(0);  // the increments of this piece, whatever was in the furnace before
  // The odds are those of the level before the attempt. At level 5 a roll of 59 succeeds and one
  // of 60 fails, as GetOdds(5) is 60.
  if (im.platform.random.range(0, 100) < GetOdds(level)) {
    SetStrenthen(+1);
    ChangeStrengthen(e, +1);
    SuccessEffect.set_active(true);
    // One effect at a time: a quick second press starts it again.
    scheduler().cancel(effect_timer_);
    effect_timer_ = scheduler().after(this, 1.0, [this] { SuccessEffect.set_active(false); }, sky::WaitKind::Real);
  } else {
    im.tip->ShowContent(kFailed);
    // From level 8 a failure destroys the piece; below that it costs one level and that level's
    // gains.
    if (level > 7) {
      sky::furnace::remove_from_bag(im, piece);
      Clear();
      // The piece is gone for good: the bag is written at once.
      im.game_Save->Save(sky::save_key::Equips);
      im.tip->ShowContent(kBroken);
      return;
    }
    ChangeStrengthen(e, -1);
    SetStrenthen(-1);
  }
  UpdateShow(e);
}

void StrengthenFurnace_InfoWin::UpdateNewShow() {
  if (!UsablePiece()) return;
  auto& gp = *im.gamePlayer_ControlCenter;
  if (gp.Glod() < kRerollCost) {
    im.tip->ShowContent(kRerollGold);
    return;
  }
  gp.Glod(gp.Glod() - kRerollCost);
  sky::hooks::monitor_task(im, "其他", 200011);
  Save_Btn.set_active(true);
  ChangeRandomEntry(*CurrentEc);
  sky::furnace::list_entries(NewEntrys, kNewRow, newColours_, *CurrentEc, EntryList_LS);
}

void StrengthenFurnace_InfoWin::ChangeRandomEntry(EquipClass& ec) {
  EntryList_LS.clear();
  auto& rnd = im.platform.random;
  auto& table = im.gameDictionary->EntryDict;
  // A count of 0 is possible and leaves the list empty; the same id may come up more than once.
  Random_Num = rnd.range(0, 6);
  for (int i = 0; i < Random_Num; ++i) {
    Random_Id = rnd.range(6501, 6505);
    auto it = table.find(Random_Id);
    if (it == table.end()) {
      spdlog::error("strengthening furnace: no entry {}", Random_Id);
      continue;
    }
    // Pushed as a copy, so the values rolled below do not alter the shared table row.
    EntryList_LS.push_back(*it->second);
  }
  // Unlike a new piece's entries, none is tripled.
  for (auto& e : EntryList_LS) e.EntryValue = rnd.range(1, ec.Grade);
}

void StrengthenFurnace_InfoWin::ClickSave_Btn() {
  if (!CurrentEc) return;  // nothing in the furnace: nothing to keep
  if (!UsablePiece()) return;
  auto& e = *CurrentEc;
  e.EntryList = EntryList_LS;
  UpdateEntrys(e);
  im.knapsack->equipsChanged.mark();
  EntryList_LS.clear();
  sky::furnace::hide_entry_rows(NewEntrys, kNewRow);
  sky::furnace::list_entries(OldEntrys, kOldRow, oldColours_, e, e.EntryList);
  Save_Btn.set_active(false);
  im.game_Save->MarkChanged();
}
