/*
 * Makes products from gold and bag materials, following the recipes of the chosen tab. A tab fills
 * the recipe tiles, a tile sets CurrentFc and opens the details, and the quantity buttons work out
 * cost and needs again. MakeFactoryProp tests materials and then gold before it takes either, so a
 * refused order costs nothing. NeedCoin must keep step with NumInt: gold is charged by the first,
 * materials and products by the second.
 */
#include "inventory/factory_win.h"

#include <fmt/format.h>

#include "core/data/game_dictionary.h"
#include "core/game_player.h"
#include "core/messages.h"
#include "core/scene_hooks.h"
#include "inventory/knapsack.h"
#include "inventory/trade.h"

namespace {
// These labels are also the keys compared with Factory_Type, so a label changed here alone leaves
// its tab empty.
constexpr const char* kTabs[] = {"食品", "药水", "材料"};
}  // namespace

// SelectBtn must stay declared before Icon and NameText, because both are added to it while the
// members are initialised in that order.
Factory_InfoGrid::Factory_InfoGrid(sky::Widget& cell, std::function<void()> select)
    : SelectBtn(cell.add_button("SelectBtn", "", std::move(select))),
      Icon(SelectBtn.add_image("Icon")),
      NameText(SelectBtn.add_text("NameText")) {}

void Factory_InfoGrid::UpdateFactoryGrid(InstanceManager& im, const FactoryClass& fc) {
  sky::show_item_icon(im, Icon, fc.FactoryProduct_ID);
  NameText.set_text(fc.Factory_Name);
}

FactoryMaterial_InfoGrid::FactoryMaterial_InfoGrid(sky::Widget& cell)
    : Icon(cell.add_image("Icon")), NeedText(cell.add_text("NeedText")), HaveText(cell.add_text("HaveText")) {}

void FactoryMaterial_InfoGrid::UpdateGrid(InstanceManager& im, int id, std::int64_t need, int held) {
  sky::show_item_icon(im, Icon, id);
  NeedText.set_text(fmt::format("x{}", need));
  HaveText.set_text(fmt::format("拥有 {}", held));
  // Holding exactly the need is enough: 6 of 6 is drawn normally, 5 of 6 as short.
  HaveText.set_style(held >= need ? "" : "short");
}

FactoryInfoWin::FactoryInfoWin(InstanceManager& im)
    : WindowBase(im, "FactoryInfoWin", sky::Layer::Window),
      TitleText(root.add_text("TitleText", "工厂")),
      FoodTog(root.add_toggle("FoodTog", kTabs[0], [this](bool on) { CreatFactoryGrid(on, kTabs[0]); })),
      PotionTog(root.add_toggle("PotionTog", kTabs[1], [this](bool on) { CreatFactoryGrid(on, kTabs[1]); })),
      MaterialTog(root.add_toggle("MaterialTog", kTabs[2], [this](bool on) { CreatFactoryGrid(on, kTabs[2]); })),
      FactoryContent(root.add_list("FactoryContent")),
      DetailTrans(root.add_panel("DetailTrans")),
      NameText(DetailTrans.add_text("NameText")),
      Icon(DetailTrans.add_image("Icon")),
      DesText(DetailTrans.add_text("DesText")),
      MaterialContent(DetailTrans.add_list("MaterialContent")),
      SubCount(DetailTrans.add_button("SubCount", "-1", [this] { SubNumber(1); })),
      NumText(DetailTrans.add_text("NumText", "1")),
      AddCount(DetailTrans.add_button("AddCount", "+1", [this] { AddNumber(1); })),
      MaxCount(DetailTrans.add_button("MaxCount", "+10", [this] { AddNumber(10); })),
      NeedCoinText(sky::labelled(DetailTrans, "NeedCoinLabel", "花费").add_text("NeedCoinText")),
      GlodText(sky::labelled(DetailTrans, "GlodLabel", "金币").add_text("GlodText")),
      MakeBtn(DetailTrans.add_button("MakeBtn", "制作", [this] { MakeFactoryProp(); })),
      CloseBtn(root.add_button("CloseBtn", "关闭", [this] { Hide(); })) {
  TitleText.set_style("title");
  for (auto* t : {&FoodTog, &PotionTog, &MaterialTog}) {
    t->set_toggle_group("FactoryTabs");
    t->set_style("tab");
  }
  // Set silently, so that no recipe list is built yet; Show does that.
  FoodTog.set_on_silent(true);
  FactoryContent.set_layout(sky::Widget::Layout::Grid);
  MaterialContent.set_layout(sky::Widget::Layout::Grid);
  MakeBtn.set_spends(true);
  root.set_active(false);
}

FactoryInfoWin::~FactoryInfoWin() = default;

void FactoryInfoWin::Show() {
  sky::hooks::monitor_task(im, sky::trade_text::Other, 200016);
  show_window();
  // Switching on a tab that is already on would not build its list, so the list is then built
  // directly; otherwise the toggle's handler does it.
  if (FoodTog.is_on()) CreatFactoryGrid(true, kTabs[0]);
  else FoodTog.set_on(true);
  // The quantity and make buttons lie in this panel, so they stay out of reach until a recipe is
  // picked.
  DetailTrans.set_active(false);
  GlodText.set_text(std::to_string(im.gamePlayer_ControlCenter->Glod()));
}

void FactoryInfoWin::CreatFactoryGrid(bool isOn, const std::string& type) {
  // The handler also runs for a tab being switched off, which must not fill the list.
  if (!isOn) return;
  FactoryContent.clear_cells();
  // The grids hold references to widgets in the cells just cleared, so they have to go with them.
  grids_.clear();
  for (auto& [id, fc] : im.gameDictionary->FactoryDict) {
    if (fc->Factory_Type != type) continue;
    // `fc = fc` copies the shared pointer into the click handler, which outlives the loop
    // variable.
    auto grid = std::make_unique<Factory_InfoGrid>(FactoryContent.add_cell(), [this, fc = fc] { UpdateFactoryShow(fc); });
    grid->UpdateFactoryGrid(im, *fc);
    grids_.push_back(std::move(grid));
  }
}

void FactoryInfoWin::UpdateFactoryShow(const std::shared_ptr<FactoryClass>& fc) {
  CurrentFc = fc;
  DetailTrans.set_active(true);
  NameText.set_text(fc->Factory_Name);
  sky::show_item_icon(im, Icon, fc->FactoryProduct_ID);
  auto& items = im.gameDictionary->KnapsackDict;
  auto it = items.find(fc->FactoryProduct_ID);
  // A product without a dictionary row gets an empty description.
  DesText.set_text(it == items.end() ? "" : it->second->Description);
  // The quantity goes back to 1 before the materials are drawn, or their needs would be multiplied
  // by the previous recipe's quantity.
  InitNumContent();
  UpdateMaterial();
}

void FactoryInfoWin::InitNumContent() {
  NumInt = 1;
  quantity_changed();
}

void FactoryInfoWin::quantity_changed() {
  if (!CurrentFc) return;
  // Widened before multiplying, so the product is worked out in 64 bits: 3 units at 250 make 750.
  NeedCoin = static_cast<std::int64_t>(NumInt) * CurrentFc->CostMoney;
  NumText.set_text(std::to_string(NumInt));
  NeedCoinText.set_text(std::to_string(NeedCoin));
  GlodText.set_text(std::to_string(im.gamePlayer_ControlCenter->Glod()));
}

void FactoryInfoWin::UpdateMaterial() {
  MaterialContent.clear_cells();
  materials_.clear();
  if (!CurrentFc) return;
  for (auto& [id, count] : CurrentFc->SaveProductDict) {
    auto grid = std::make_unique<FactoryMaterial_InfoGrid>(MaterialContent.add_cell());
    // A recipe taking 4 of a material shows a need of 20 at quantity 5.
    grid->UpdateGrid(im, id, static_cast<std::int64_t>(count) * NumInt, sky::items_held(im, id));
    materials_.push_back(std::move(grid));
  }
}

void FactoryInfoWin::AddNumber(int value) {
  if (!CurrentFc) return;
  // Stops where the gold or a material need would pass the largest count.
  std::int64_t largest = INT_MAX;
  auto cap = [&](std::int64_t per_unit) {
    // The smallest limit wins: a price of 1000 allows 2147483 units. A price or count of 0 sets no
    // limit and is kept out of the division.
    if (per_unit > 0) largest = std::min(largest, INT_MAX / per_unit);
  };
  cap(CurrentFc->CostMoney);
  for (auto& [id, count] : CurrentFc->SaveProductDict) cap(count);
  std::int64_t next = std::min<std::int64_t>(static_cast<std::int64_t>(NumInt) + value, largest);
  // At the limit nothing is redrawn. Just below it a +10 goes only part of the way, from 2147480
  // to 2147483 in the example above.
  if (next <= NumInt) return;
  NumInt = static_cast<int>(next);
  quantity_changed();
  UpdateMaterial();
}

void FactoryInfoWin::SubNumber(int value) {
  if (!CurrentFc || NumInt <= 1) return;
  // A step larger than what is left ends at 1: 3 less 10 gives 1.
  NumInt = std::max(1, NumInt - value);
  quantity_changed();
  UpdateMaterial();
}

// Needs a chosen recipe, which MakeFactoryProp tests first. The answer is also left in
// IsMaterialEnough on the recipe itself, which the dictionary shares.
bool FactoryInfoWin::MaterialEough() {
  bool enough = true;
  for (auto& [id, count] : CurrentFc->SaveProductDict)
    if (sky::items_held(im, id) < static_cast<std::int64_t>(count) * NumInt) {
      enough = false;
      break;
    }
  CurrentFc->IsMaterialEnough = enough;
  return enough;
}

void FactoryInfoWin::MakeFactoryProp() {
  if (!CurrentFc) return;
  if (!MaterialEough()) {
    im.tip->ShowContent("材料不足!");
    return;
  }
  auto& gp = *im.gamePlayer_ControlCenter;
  // Every spender tests the purse first: no goods on credit.
  if (gp.Glod() < NeedCoin) {
    im.tip->ShowContent(sky::trade_text::NotEnoughGold);
    return;
  }
  gp.AddGlod(-NeedCoin);
  GlodText.set_text(std::to_string(gp.Glod()));
  // A count of 3 at quantity 4 adds -12. AddNumber's limit keeps this product within an int.
  for (auto& [id, count] : CurrentFc->SaveProductDict) im.knapsack->AddKnapsackList(id, -count * NumInt);
  int product = CurrentFc->FactoryProduct_ID;
  im.knapsack->AddKnapsackList(product, NumInt);
  // Back to one unit for the next order; the material rows are then drawn from what the bag holds
  // after the payment.
  InitNumContent();
  UpdateMaterial();
  // Products above 2300 report one common task number, the three ids named below report
  // themselves, and other products report nothing.
  if (product > 2300) sky::hooks::monitor_task(im, sky::trade_text::Other, 200003);
  else if (product == 2209 || product == 2205 || product == 2202) sky::hooks::monitor_task(im, sky::trade_text::Other, product);
}

void FactoryInfoWin::Hide() { hide_window(); }
