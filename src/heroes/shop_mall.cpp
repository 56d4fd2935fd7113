/*
 * Lists the goods sold for diamonds, lets the player choose a quantity and delivers what was
 * bought. Picking a row makes it CurrentSc and resets the quantity to 1; every later change of
 * quantity goes through price_changed, which renews NeedCoin and the texts. BuyGoods checks and
 * charges that stored NeedCoin, then AddGoods routes the goods to the knapsack, the gems or the
 * hero shards. The goods type is a text compared in both shop_goods_look and AddGoods, so a new
 * type needs a branch in each.
 */
#include "heroes/shop_mall.h"

#include <climits>

#include "core/data/game_dictionary.h"
#include "core/game_player.h"
#include "core/messages.h"
#include "core/scene_hooks.h"
#include "heroes/card_info_win.h"
#include "inventory/knapsack.h"
#include "inventory/trade.h"
#include "platform/media.h"

namespace sky {
// Returns whether the goods type is known, not whether its table row was found. Either output may
// be null when the caller does not need it, and a missing row leaves the description as it was, so
// callers pass in an empty string.
bool shop_goods_look(InstanceManager& im, const ShopClass& sc, Widget* icon, std::string* description) {
  auto& d = *im.gameDictionary;
  if (sc.Goods_Typ == "药水" || sc.Goods_Typ == "材料") {
    if (icon) show_item_icon(im, *icon, sc.Goods_Id);
    auto it = d.KnapsackDict.find(sc.Goods_Id);
    if (description && it != d.KnapsackDict.end()) *description = it->second->Description;
    return true;
  }
  if (sc.Goods_Typ == "宝石") {
    if (icon) show_gem_icon(im, *icon, sc.Goods_Id);
    auto it = d.GemsDict.find(sc.Goods_Id);
    if (description && it != d.GemsDict.end()) *description = it->second->Description;
    return true;
  }
  if (sc.Goods_Typ == "英雄碎片") {
    auto it = d.StaffChipDict.find(sc.Goods_Id);
    // The icon and text both come from the shard row, so without one there is nothing to fill in,
    // yet the type still counts as known.
    if (it == d.StaffChipDict.end()) return true;
    auto& c = *it->second;
    if (icon) im.publicFontColor->SetIcon(*icon, resource_path("AllTextrue/StaffChip_T", c.Icon), c.Name, c.StaffColor);
    if (description) *description = c.Concontent;
    return true;
  }
  return false;
}
}  // namespace sky

ShopGoods_InfoGrid::ShopGoods_InfoGrid(sky::Widget& cell, std::function<void()> select)
    : SelectBtn(cell.add_button("SelectBtn", "", std::move(select))),
      Icon(SelectBtn.add_image("Icon")),
      NameText(SelectBtn.add_text("NameText")),
      PriceText(SelectBtn.add_text("PriceText")) {}

void ShopGoods_InfoGrid::UpdateGoodsGrid(InstanceManager& im, const ShopClass& sc) {
  // An unknown goods type hides the icon, while the name and price still appear.
  Icon.set_active(sky::shop_goods_look(im, sc, &Icon, nullptr));
  NameText.set_text(sc.Goods_Name);
  PriceText.set_text(std::to_string(sc.Goods_Price) + "钻石");
}

ShopMall_InfoWin::ShopMall_InfoWin(InstanceManager& im)
    : WindowBase(im, "ShopMall_InfoWin", sky::Layer::Window),
      TitleText(root.add_text("TitleText", "商城")),
      GoodsContent(root.add_list("GoodsContent")),
      DetailTrans(root.add_panel("DetailTrans")),
      Icon(DetailTrans.add_image("Icon")),
      NameText(DetailTrans.add_text("NameText")),
      DesText(DetailTrans.add_text("DesText")),
      SubBtn(DetailTrans.add_button("SubBtn", "-1", [this] { SubNumber(1); })),
      NumText(DetailTrans.add_text("NumText", "1")),
      AddBtn(DetailTrans.add_button("AddBtn", "+1", [this] { AddNumber(1); })),
      MaxNumBtn(DetailTrans.add_button("MaxNumBtn", "+10", [this] { AddNumber(10); })),
      NeedCoinText(sky::labelled(DetailTrans, "NeedCoinLabel", "花费钻石").add_text("NeedCoinText")),
      DiamondText(sky::labelled(DetailTrans, "DiamondLabel", "拥有钻石").add_text("DiamondText")),
      BuyBtn(DetailTrans.add_button("BuyBtn", "购买", [this] { BuyGoods(); })),
      CloseBtn(root.add_button("CloseBtn", "关闭", [this] { Hide(); })) {
  TitleText.set_style("title");
  GoodsContent.set_layout(sky::Widget::Layout::Rows);  // a row each: the names of shards are long
  BuyBtn.set_spends(true);
  // The window works on its own copies of the table rows, made once and listed in the order of the
  // table's keys.
  for (auto& [key, row] : im.gameDictionary->ShopDict) SaveShopClassDict.push_back(std::make_shared<ShopClass>(*row));
  root.set_active(false);
}

ShopMall_InfoWin::~ShopMall_InfoWin() = default;

void ShopMall_InfoWin::Show() {
  show_window();
  // The details stay hidden until a row is picked, so the quantity and buy buttons appear only
  // with goods selected.
  DetailTrans.set_active(false);
  UpdateShow();
}

void ShopMall_InfoWin::UpdateShow() {
  GoodsContent.clear_cells();
  // The grids refer to widgets inside the cells just cleared, so both lists are emptied together.
  grids_.clear();
  for (auto& sc : SaveShopClassDict) {
    // The callback holds its own shared pointer to the row, which keeps the goods alive for as
    // long as the button can be pressed.
    auto grid = std::make_unique<ShopGoods_InfoGrid>(GoodsContent.add_cell(), [this, sc] { UpdateShopGoodsContent(sc); });
    grid->UpdateGoodsGrid(im, *sc);
    grids_.push_back(std::move(grid));
  }
}

void ShopMall_InfoWin::UpdateShopGoodsContent(const std::shared_ptr<ShopClass>& sc) {
  CurrentSc = sc;
  DetailTrans.set_active(true);
  std::string description;
  Icon.set_active(sky::shop_goods_look(im, *sc, &Icon, &description));
  DesText.set_text(description);
  NameText.set_text(sc->Goods_Name);
  NumInt = 1;
  price_changed();
}

// Must run after every change of CurrentSc or NumInt, because BuyGoods charges NeedCoin without
// working it out again. It reads CurrentSc unchecked, so goods have to be selected.
void ShopMall_InfoWin::price_changed() {
  NeedCoin = static_cast<std::int64_t>(NumInt) * CurrentSc->Goods_Price;
  NumText.set_text(std::to_string(NumInt));
  NeedCoinText.set_text(std::to_string(NeedCoin));
  DiamondText.set_text(std::to_string(im.gamePlayer_ControlCenter->Diamond()));
}

void ShopMall_InfoWin::AddNumber(int value) {
  if (!CurrentSc) return;
  // Stops where the cost would pass the largest count.
  std::int64_t largest = CurrentSc->Goods_Price > 0 ? INT_MAX / CurrentSc->Goods_Price : INT_MAX;
  // At a price of 300 the limit is 7158278 pieces, so +10 from 7158275 stops there. The sum is
  // made in 64 bits and cannot overflow before it is cut, and goods priced at 0 are limited by
  // INT_MAX alone.
  std::int64_t next = std::min<std::int64_t>(static_cast<std::int64_t>(NumInt) + value, largest);
  if (next <= NumInt) return;
  NumInt = static_cast<int>(next);
  price_changed();
}

void ShopMall_InfoWin::SubNumber(int value) {
  if (!CurrentSc || NumInt <= 1) return;
  // The quantity never drops below one piece, however large the step.
  NumInt = std::max(1, NumInt - value);
  price_changed();
}

void ShopMall_InfoWin::BuyGoods() {
  if (!CurrentSc) return;
  auto& gp = *im.gamePlayer_ControlCenter;
  if (gp.Diamond() < NeedCoin) {
    im.tip->ShowContent("钻石不足！");
    return;
  }
  sky::hooks::monitor_task(im, sky::trade_text::Other, 200029);
  gp.AddDiamond(-NeedCoin);
  DiamondText.set_text(std::to_string(gp.Diamond()));
  // The quantity goes back to 1 only after delivery; resetting it sooner would hand over a single
  // piece for the full price.
  AddGoods(*CurrentSc, NumInt);
  NumInt = 1;
  price_changed();
}

void ShopMall_InfoWin::AddGoods(const ShopClass& sc, int selectNum) {
  if (sc.Goods_Typ == "药水" || sc.Goods_Typ == "材料") im.knapsack->AddKnapsackList(sc.Goods_Id, selectNum);
  else if (sc.Goods_Typ == "宝石") im.knapsack->AddGems(sc.Goods_Id, selectNum);
  else if (sc.Goods_Typ == "英雄碎片" && im.card_InfoWin) im.card_InfoWin->AddStaffChips(sc.Goods_Id, selectNum);
}

void ShopMall_InfoWin::Hide() { hide_window(); }
