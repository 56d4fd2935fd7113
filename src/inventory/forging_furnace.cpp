/*
 * Forges a random piece of equipment from a recipe chosen by level tier and slot. A tier loads the
 * price and six recipe members through GetLevelAndClass; the slot toggle then picks one of them,
 * and UpdateMaterial makes it CurrentFc and lists its materials. ClickMake pays from CurrentFc and
 * CostGlod alone, so a change of tier has to be followed by UpdateMaterial. Gold, materials and
 * bag room are all tested before anything is spent.
 */
#include "inventory/forging_furnace.h"

#include <algorithm>
#include <spdlog/spdlog.h>

#include "core/data/game_dictionary.h"
#include "core/game_player.h"
#include "core/messages.h"
#include "core/scene_hooks.h"
#include "inventory/furnace_common.h"
#include "inventory/knapsack.h"

namespace {
// Indexed by tier: level 30 is tier 3 and costs 6000. A tier added to TierCount without a price
// here would cost 0.
constexpr std::array<int, ForgingFurnace_InfoWin::TierCount> kTierCost = {200, 2000, 4000, 6000, 8000, 10000, 12000};
constexpr const char* kEffectPicture = "All_Prefeb/Effect_Prefeb/锻造";
}  // namespace

// Needs the SlotTrans and LevelTrans panels to exist already, as both are looked up by name.
sky::Widget& ForgingFurnace_InfoWin::slot(const char* name, const char* label, int index) {
  // The toggles are siblings (one group, one tab bar); their level texts lie in a row below.
  auto& toggle = root.field("SlotTrans").add_toggle(name, label, [this, index](bool on) {
    // The recipe is looked up when the toggle changes, not when it is made: the member pointers
    // are set later, in the constructor's body, and each tier puts other recipes behind them.
    auto member = slots_[static_cast<std::size_t>(index)].recipe;
    GetForgingClass(on, this->*member);
  });
  toggle.set_toggle_group("forging_slot");
  toggle.set_style("tab");
  auto& level = root.field("LevelTrans").add_text(std::string(name) + "Level");
  slots_[static_cast<std::size_t>(index)].toggle = &toggle;
  slots_[static_cast<std::size_t>(index)].level = &level;
  return toggle;
}

// Members are initialised in the order of their declaration, so slots_ is ready before slot()
// writes to it. WeaponTog has to be the first toggle, because its initialiser also adds the two
// panels that the others use.
ForgingFurnace_InfoWin::ForgingFurnace_InfoWin(InstanceManager& im)
    : WindowBase(im, "ForgingFurnace_InfoWin", sky::Layer::Window),
      WeaponTog((root.add_panel("SlotTrans"), root.add_panel("LevelTrans"), slot("WeaponTog", "武器", 0))),
      PantsTog(slot("PantsTog", "裤子", 1)),
      GloveTog(slot("GloveTog", "手套", 2)),
      HelmetTog(slot("HelmetTog", "头盔", 3)),
      ShoesTog(slot("ShoesTog", "鞋子", 4)),
      ClothesTog(slot("ClothesTog", "衣服", 5)),
      MakeDropdown(root.add_dropdown("MakeDropdown", {"Lv.0", "Lv.10", "Lv.20", "Lv.30", "Lv.40", "Lv.50", "Lv.60"},
                                     [this](int i) { GetDropdown(i); })),
      CostGlodText(root.add_text("CostGlodText")),
      Consume_infoGrid(root.add_list("Consume_infoGrid")),
      MakeBtn(root.add_button("MakeBtn", "锻造", [this] { ClickMake(); })),
      ForgingEffect(root.add_image("ForgingEffect", kEffectPicture)),
      CloseBtn(root.add_button("CloseBtn", "关闭", [this] { Hide(); })) {
  // Recipe slot numbers follow the toggles: weapon 1, pants 2, glove 3, helmet 4, shoes 5, clothes 6.
  slots_[0].recipe = &ForgingFurnace_InfoWin::WeaponFc;
  slots_[1].recipe = &ForgingFurnace_InfoWin::PantsFc;
  slots_[2].recipe = &ForgingFurnace_InfoWin::GloveFc;
  slots_[3].recipe = &ForgingFurnace_InfoWin::HelmetFc;
  slots_[4].recipe = &ForgingFurnace_InfoWin::ShoesFc;
  slots_[5].recipe = &ForgingFurnace_InfoWin::ClothesFc;
  root.add_text("TitleText", "锻造").set_style("title");
  // Silent, because no recipes are loaded before InitShow runs.
  WeaponTog.set_on_silent(true);
  Consume_infoGrid.set_layout(sky::Widget::Layout::Rows);
  MakeBtn.set_spends(true);
  ForgingEffect.set_text("锻造成功");
  ForgingEffect.set_active(false);
  root.set_active(false);
}

void ForgingFurnace_InfoWin::Show() {
  sky::hooks::monitor_task(im, "其他", 200001);
  show_window();
  InitShow();
}

void ForgingFurnace_InfoWin::Hide() {
  // Without this, a window closed within a second of forging could open again with the success
  // picture still on.
  ForgingEffect.set_active(false);
  hide_window();
}

void ForgingFurnace_InfoWin::InitShow() {
  // Players past the last tier forge at the last one.
  int tier = std::clamp(im.gamePlayer_ControlCenter->Player_Level() / 10, 0, TierCount - 1);
  MakeDropdown.set_value(tier);
  // Level 37 gives tier 3, and level 85 gives 8, cut to 6. The recipes are loaded here directly,
  // so they do not depend on the dropdown calling its handler.
  GetLevelAndClass(tier);
  // The weapon recipe is shown also when the weapon was already chosen.
  if (WeaponTog.is_on()) UpdateMaterial(WeaponFc);
  else WeaponTog.set_on(true);
}

void ForgingFurnace_InfoWin::GetLevelAndClass(int num) {
  // Keeps the index inside the price table, whatever the caller passes.
  num = std::clamp(num, 0, TierCount - 1);
  CurrentMakeLevel = num * 10;
  CostGlod = kTierCost[static_cast<std::size_t>(num)];
  auto& table = im.gameDictionary->ForgingDict;
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    // A recipe's key is the level plus its slot number: gloves, at index 2, for level 20 are 23. A
    // key without a row clears the member, so no recipe of the previous tier stays behind.
    auto it = table.find(CurrentMakeLevel + static_cast<int>(i) + 1);
    this->*(slots_[i].recipe) = it == table.end() ? nullptr : it->second;
  }
}

// A new tier goes back to the weapon slot, whichever slot was chosen before.
void ForgingFurnace_InfoWin::GetDropdown(int index) {
  GetLevelAndClass(index);
  if (WeaponTog.is_on()) UpdateMaterial(WeaponFc);
  else WeaponTog.set_on(true);
}

void ForgingFurnace_InfoWin::GetForgingClass(bool isOn, const std::shared_ptr<ForgingClass>& fc) {
  if (isOn) UpdateMaterial(fc);
}

void ForgingFurnace_InfoWin::UpdateMaterial(const std::shared_ptr<ForgingClass>& fc) {
  // Set even when null, so that the make button cannot go on using the recipe shown before.
  CurrentFc = fc;
  CostGlodText.set_text(std::to_string(CostGlod));
  for (auto& s : slots_) s.level->set_text("Lv." + std::to_string(CurrentMakeLevel));
  Consume_infoGrid.clear_cells();
  if (!fc) return;
  auto& items = im.knapsack->KnapsackPropDict;
  for (auto& [id, count] : fc->ConsumeDic) {
    auto& cell = Consume_infoGrid.add_cell();
    auto& icon = cell.add_image("Icon");
    auto& name = cell.add_text("NameText");
    // Name and icon come from the bag's own rows; a material without a row there shows only its
    // count.
    if (auto it = items.find(id); it != items.end()) {
      im.publicFontColor->SetIcon(icon, sky::resource_path("Icon/Knapsack_Icon", it->second->Icon), it->second->Name, it->second->Color);
      name.set_text(it->second->Name);
    }
    cell.add_text("CountText", std::to_string(count));
  }
}

void ForgingFurnace_InfoWin::ClickMake() {
  if (!CurrentFc) {
    spdlog::error("forging furnace: no recipe for level {}", CurrentMakeLevel);
    return;
  }
  auto& gp = *im.gamePlayer_ControlCenter;
  auto& kn = *im.knapsack;
  if (gp.Glod() < CostGlod) {
    im.tip->ShowContent("金币不足！");
    return;
  }
  if (!sky::furnace::has_materials(im, CurrentFc->ConsumeDic)) {
    im.tip->ShowContent("材料不足！");
    return;
  }
  // A full bag would take the payment and give nothing: refuse before anything is spent.
  auto unworn = std::count_if(kn.EquipList.begin(), kn.EquipList.end(), [](auto& e) { return !e->WearEquip; });
  // EquipList holds worn pieces too, but only the unworn ones take up room.
  if (unworn >= Knapsack_ConctrlCenter::EquipCapacity) {
    im.tip->ShowContent("装备背包已满，无法获取装备！");
    return;
  }
  // A copy of the pointer, so that payment and product come from one recipe even if CurrentFc
  // changes during the calls below.
  auto fc = CurrentFc;
  gp.Glod(gp.Glod() - CostGlod);
  ForgingEffect.set_active(true);
  // One effect at a time: a quick second press starts it again.
  scheduler().cancel(effect_timer_);
  // The number is kept for the cancel above. With presses at 0 and 0.6 seconds, the first timer
  // would hide the picture at 1.0; cancelled, it stays until 1.6.
  effect_timer_ = scheduler().after(this, 1.0, [this] { ForgingEffect.set_active(false); }, sky::WaitKind::Real);
  sky::furnace::take_materials(im, fc->ConsumeDic);
  // The + 1 brings Max_EquipID itself into the draw: a recipe from 3101 to 3105 asks for
  // range(3101, 3106).
  int equipId = im.platform.random.range(fc->Min_EquipID, fc->Max_EquipID + 1);
  if (!kn.AddEquips(equipId)) return;
  // The id decides which task is reported: up to and including 3200 it is 200020, above that
  // 200002.
  sky::hooks::monitor_task(im, "其他", equipId <= 3200 ? 200020 : 200002);
}
