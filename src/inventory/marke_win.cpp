/*
 * Runs the market's stalls and the window that trades with one of them. Each stall draws its goods
 * as copies of market table rows, counts down once a game minute and draws again at zero. The
 * window lists the current stall's goods for the chosen tab; picking one sets CurrentMc, SetPrice
 * works out NeedCoin, and a trade changes the good's count in place. Stalls and window share those
 * goods through shared pointers, so each change of them must be followed by GoodsChanged, or the
 * save would write old text. The window must exist before its stalls, which read its table.
 */
#include "inventory/marke_win.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <algorithm>

#include "core/data/game_dictionary.h"
#include "core/data/records_json.h"
#include "core/game_player.h"
#include "core/messages.h"
#include "core/scene_hooks.h"
#include "core/time_and_weather.h"
#include "inventory/knapsack.h"
#include "inventory/trade.h"

// ---- stall ----

MarkePropers::MarkePropers(InstanceManager& im, Marke_InfoWin& win, const MarkeStallData& data)
    : MarkeNpcName(data.MarkeNpcName),
      RenewTime(data.RenewTime),
      MinKey(data.MinKey),
      MaxKey(data.MaxKey),
      time_Num(data.RenewTime),
      im(im),
      win(win) {
  // Both draws start from the full key range, so the same good can be bought and sold at one
  // stall, as two separate copies with their own prices and counts.
  GetRandomKey(SaveKeyList, SaveBuyList);
  GetRandomKey(SaveKeyList, SaveSaleList);
  if (im.timeAndWeather) minute_handle_ = im.timeAndWeather->AddPerminute([this] { RenewMarkeTime(); });
}

MarkePropers::~MarkePropers() {
  // The minute callback holds a bare pointer to this stall, so it must be removed before the stall
  // goes.
  if (minute_handle_ && im.timeAndWeather) im.timeAndWeather->RemovePerminute(minute_handle_);
}

void MarkePropers::SpallKeyList(int min, int max) {
  SaveKeyList.clear();
  for (int k = min; k <= max; ++k) SaveKeyList.push_back(k);
}

// Picks keys without repeats by erasing each one drawn from the pool. The pool is refilled through
// SpallKeyList, which writes SaveKeyList, so `keyList` has to be that same member, as it is in the
// calls here. A range with fewer keys than n gives a shorter list.
void MarkePropers::GetRandomKey(std::vector<int>& keyList, GoodsList& markeList) {
  auto& rnd = im.platform.stock_random;
  int n = rnd.range(2, 4);
  SpallKeyList(MinKey, MaxKey);
  markeList.clear();
  auto& dict = win.SaveMarkeClassDict;
  for (int i = 0; i < n && !keyList.empty(); ++i) {
    int at = rnd.range(0, static_cast<int>(keyList.size()));
    int key = keyList[at];
    keyList.erase(keyList.begin() + at);
    auto it = dict.find(key);
    if (it == dict.end()) continue;  // the data check makes every key of a range a row
    // A copy, so that the drawn prices and the falling count leave the table row as it was for the
    // next draw.
    auto mc = std::make_shared<MarkeClass>(*it->second);
    int price = mc->M_Goods_Price;
    // The upper bound of range is left out: a base price of 100 gives a buying price of 800 to
    // 1900 and, below, a selling price of 100 to 1400.
    mc->Buy_Price = price * rnd.range(8, 20);
    mc->Sale_Price = price * rnd.range(1, 15);
    // Goods with a base price of 500 or more come singly, cheaper ones in lots of 1 to 9.
    mc->M_Goods_Count = price >= 500 ? 1 : rnd.range(1, 10);
    markeList.push_back(std::move(mc));
  }
  GoodsChanged();
}

void MarkePropers::GoodsChanged() {
  goods_text_.clear();
  win.marketChanged.mark();
}

void MarkePropers::RenewMarkeTime() {
  --time_Num;
  // Marks the save without GoodsChanged: a tick alters just the countdown, so the kept goods text
  // still holds.
  win.marketChanged.mark();
  if (time_Num <= 0) {
    GetRandomKey(SaveKeyList, SaveBuyList);
    GetRandomKey(SaveKeyList, SaveSaleList);
    win.RealTimeGoods();
    // A countdown at zero or below tells that the stall on show is the one restocking, which is
    // why time_Num is reset after this test. Reset earlier, the detail panel would go on offering
    // a good that has left the list.
    if (win.Is_Open && win.CurrentMarke && win.CurrentMarke->time_Num <= 0) {
      im.tip->ShowContent("商品已刷新，请选择新产品!");
      win.InitRightContent();
    }
    time_Num = RenewTime;
    im.events.emit(sky::StallRestocked{MarkeNpcName});
  }
  win.UpdateMarkeTime();
}

// ---- cell ----

MarkeGoodsGrid::MarkeGoodsGrid(sky::Widget& cell, std::function<void()> select)
    : SelectBtn(cell.add_button("SelectBtn", "", std::move(select))),
      Icon(SelectBtn.add_image("Icon")),
      CountText(SelectBtn.add_text("CountText")),
      PriceText(SelectBtn.add_text("PriceText")) {}

void MarkeGoodsGrid::show(InstanceManager& im, const MarkeClass& mc, int price) {
  // Type 6 goods are gems and take their icon from another source than bag items.
  if (mc.M_Goods_Typ == 6) sky::show_gem_icon(im, Icon, mc.M_Goods_Id);
  else sky::show_item_icon(im, Icon, mc.M_Goods_Id);
  CountText.set_text(std::to_string(mc.M_Goods_Count));
  PriceText.set_text(fmt::format("{}金币", price));
}

void MarkeGoodsGrid::UpdateBuyGoodsGrid(InstanceManager& im, const MarkeClass& mc) { show(im, mc, mc.Buy_Price); }
void MarkeGoodsGrid::UpdateSaleGoodsGrid(InstanceManager& im, const MarkeClass& mc) { show(im, mc, mc.Sale_Price); }

// ---- window ----

Marke_InfoWin::Marke_InfoWin(InstanceManager& im)
    : WindowBase(im, "Marke_InfoWin", sky::Layer::Window),
      TitleText(root.add_text("TitleText")),
      OnBuyTog(root.add_toggle("OnBuyTog", Buying, [this](bool on) { MarkeBuyShow(on); })),
      OnSaleTog(root.add_toggle("OnSaleTog", Selling, [this](bool on) { MarkeSaleShow(on); })),
      TimeText(root.add_text("TimeText")),
      GoodsContent(root.add_list("GoodsContent")),
      DetailTrans(root.add_panel("DetailTrans")),
      Icon(DetailTrans.add_image("Icon")),
      NameText(DetailTrans.add_text("NameText")),
      DesText(DetailTrans.add_text("DesText")),
      LabelText(DetailTrans.add_text("LabelText")),
      SubBtn(DetailTrans.add_button("SubBtn", "-1", [this] { SubNumber(1); })),
      NumText(DetailTrans.add_text("NumText", "1")),
      AddBtn(DetailTrans.add_button("AddBtn", "+1", [this] { AddNumber(1); })),
      NeedCoinText(DetailTrans.add_text("NeedCoinText")),
      GlodText(sky::labelled(DetailTrans, "GlodLabel", "金币").add_text("GlodText")),
      BuyBtn(DetailTrans.add_button("BuyBtn", "购买", [this] { BuyMarkeGoods(); })),
      SaleBtn(DetailTrans.add_button("SaleBtn", "出售", [this] { SaleMarkeGoods(); })),
      CloseBtn(root.add_button("CloseBtn", "关闭", [this] { Hide(); })) {
  TitleText.set_style("title");
  for (auto* t : {&OnBuyTog, &OnSaleTog}) {
    t->set_toggle_group("MarkeTabs");
    t->set_style("tab");
  }
  OnBuyTog.set_on_silent(true);
  LabelText.set_style("label");
  GoodsContent.set_layout(sky::Widget::Layout::Grid);
  BuyBtn.set_spends(true);
  SaleBtn.set_spends(true);
  // Filled here because each stall draws its first goods from this table in its own constructor.
  for (auto& [key, row] : im.gameDictionary->MarkeDict) SaveMarkeClassDict.emplace(key, std::make_shared<MarkeClass>(*row));
  root.set_active(false);
}

Marke_InfoWin::~Marke_InfoWin() = default;

void Marke_InfoWin::CreateStalls(const std::vector<MarkeStallData>& stalls) {
  // Stalls are held by pointer so that their addresses stay put as the vector grows; CurrentMarke
  // and the minute callbacks rely on that.
  for (auto& s : stalls) Stalls.push_back(std::make_unique<MarkePropers>(im, *this, s));
}

// Gives the first stall of that name, or null. Saves are matched to stalls by name, so names need
// to be unique.
MarkePropers* Marke_InfoWin::Stall(const std::string& name) {
  for (auto& s : Stalls)
    if (s->MarkeNpcName == name) return s.get();
  return nullptr;
}

void Marke_InfoWin::Show(MarkePropers& marke) {
  show_window();
  Is_Open = true;
  CurrentMarke = &marke;
  TitleText.set_text(marke.MarkeNpcName);
  // Each opening starts on the buying tab. If that tab is already on, its handler is called
  // directly to list the new stall's goods; otherwise switching it on is left to do so.
  // CurrentMarke must be set by then.
  if (OnBuyTog.is_on()) MarkeBuyShow(true);
  else OnBuyTog.set_on(true);
  UpdateMarkeTime();
  im.events.emit(sky::StallOpened{marke.MarkeNpcName});
}

void Marke_InfoWin::MarkeBuyShow(bool isOn) {
  // The tab being switched off needs no work, as the one switched on sets up the whole view.
  if (!isOn) return;
  MarkeState = Buying;
  LabelText.set_text("消耗 :");
  DetailTrans.set_active(false);
  BuyBtn.set_active(true);
  SaleBtn.set_active(false);
  UpdateBuyGoods();
}

void Marke_InfoWin::MarkeSaleShow(bool isOn) {
  if (!isOn) return;
  MarkeState = Selling;
  LabelText.set_text("获得 :");
  DetailTrans.set_active(false);
  SaleBtn.set_active(true);
  BuyBtn.set_active(false);
  UpdateSaleGoods();
}

void Marke_InfoWin::rebuild(const MarkePropers::GoodsList& list, bool buying) {
  GoodsContent.clear_cells();
  grids_.clear();
  for (auto& mc : list) {
    // The click handler keeps its own shared pointer to the good, so the tile does not depend on
    // the stall's list staying as it is.
    auto grid = std::make_unique<MarkeGoodsGrid>(GoodsContent.add_cell(), [this, mc] { UpdateContent(mc); });
    if (buying) grid->UpdateBuyGoodsGrid(im, *mc);
    else grid->UpdateSaleGoodsGrid(im, *mc);
    grids_.push_back(std::move(grid));
  }
}

void Marke_InfoWin::UpdateBuyGoods() {
  if (CurrentMarke) rebuild(CurrentMarke->SaveBuyList, true);
}

void Marke_InfoWin::UpdateSaleGoods() {
  if (CurrentMarke) rebuild(CurrentMarke->SaveSaleList, false);
}

// Makes a good the current one and starts its quantity at 1. CurrentMc is set first because
// SetPrice reads it. A good without a dictionary row shows an empty description.
void Marke_InfoWin::UpdateContent(const std::shared_ptr<MarkeClass>& mc) {
  CurrentMc = mc;
  DetailTrans.set_active(true);
  NameText.set_text(mc->M_Goods_Name);
  std::string description;
  if (mc->M_Goods_Typ == 6) {
    sky::show_gem_icon(im, Icon, mc->M_Goods_Id);
    auto& gems = im.gameDictionary->GemsDict;
    if (auto it = gems.find(mc->M_Goods_Id); it != gems.end()) description = it->second->Description;
  } else {
    sky::show_item_icon(im, Icon, mc->M_Goods_Id);
    auto& items = im.gameDictionary->KnapsackDict;
    if (auto it = items.find(mc->M_Goods_Id); it != items.end()) description = it->second->Description;
  }
  DesText.set_text(description);
  GlodText.set_text(std::to_string(im.gamePlayer_ControlCenter->Glod()));
  SetPrice(1);
}

// Every change of quantity ends here, since the trades use the stored NeedCoin and do not work it
// out again. At a buying price of 950, 3 pieces make 2850. The cast comes before the product so
// that it is computed in 64 bits.
void Marke_InfoWin::SetPrice(int num) {
  if (!CurrentMc) return;
  NumInt = num;
  NeedCoin = static_cast<std::int64_t>(num) * (MarkeState == Buying ? CurrentMc->Buy_Price : CurrentMc->Sale_Price);
  NumText.set_text(std::to_string(NumInt));
  NeedCoinText.set_text(std::to_string(NeedCoin));
}

void Marke_InfoWin::AddNumber(int value) {
  if (!CurrentMc) return;
  auto& mc = *CurrentMc;
  if (MarkeState == Buying) {
    // The limit is tested before adding, so it is exact for steps of 1, which is what the button
    // passes.
    if (NumInt < mc.M_Goods_Count) NumInt += value;
  } else {
    // Selling tells gems by an id of 3000 or more, while icons and buying go by type 6, so a gem's
    // row has to satisfy both.
    int owned = mc.M_Goods_Id >= 3000 ? sky::gems_held(im, mc.M_Goods_Id) : sky::items_held(im, mc.M_Goods_Id);
    // The quantity is capped by what the player holds and by what the stall still takes. Holding 5
    // with a count of 3 stops at 3 with a message; holding 2 stops at 2 without one.
    if (NumInt < owned) {
      if (NumInt < mc.M_Goods_Count) NumInt += value;
      else im.tip->ShowContent("商店目前只收购这么多!");
    }
  }
  SetPrice(NumInt);
}

void Marke_InfoWin::SubNumber(int value) {
  if (!CurrentMc) return;
  if (NumInt > 1) NumInt -= value;
  SetPrice(NumInt);
}

void Marke_InfoWin::BuyMarkeGoods() {
  if (!CurrentMc) return;
  auto& mc = *CurrentMc;
  auto& gp = *im.gamePlayer_ControlCenter;
  // A good that is sold out stays in the list with a count of 0 until the next restock, so it can
  // still be picked.
  if (mc.M_Goods_Count <= 0) {
    im.tip->ShowContent("此商品已售罄!");
    return;
  }
  if (gp.Glod() < NeedCoin) {
    im.tip->ShowContent(sky::trade_text::NotEnoughGold);
    return;
  }
  sky::hooks::monitor_task(im, sky::trade_text::Other, 200008);
  if (mc.M_Goods_Typ == 6) im.knapsack->AddGems(mc.M_Goods_Id, NumInt);
  else im.knapsack->AddKnapsackList(mc.M_Goods_Id, NumInt);
  gp.AddGlod(-NeedCoin);
  GlodText.set_text(std::to_string(gp.Glod()));
  // CurrentMc is the same object as the one in the stall's list, so the stall's stock falls with
  // it. GoodsChanged has to come after this line, then the list is redrawn and the quantity goes
  // back to 1, since the old one may exceed what is left.
  mc.M_Goods_Count -= NumInt;
  if (CurrentMarke) CurrentMarke->GoodsChanged();
  UpdateBuyGoods();
  SetPrice(1);
}

void Marke_InfoWin::SaleMarkeGoods() {
  if (!CurrentMc) return;
  auto& mc = *CurrentMc;
  auto& gp = *im.gamePlayer_ControlCenter;
  if (mc.M_Goods_Count <= 0) {
    im.tip->ShowContent("商店不再收购此产品!");
    return;
  }
  // The bag may have changed under the open window (the menu's bag sells too): what is sold
  // must be held in full.
  bool gem = mc.M_Goods_Id >= 3000;
  int held = gem ? sky::gems_held(im, mc.M_Goods_Id) : sky::items_held(im, mc.M_Goods_Id);
  if (held <= 0 || held < NumInt) {
    im.tip->ShowContent(gem ? "宝石背包中没有这个商品!" : "背包中没有这个商品!");
    return;
  }
  sky::hooks::monitor_task(im, sky::trade_text::Other, 200028);
  // A negative count takes the goods out of the bag.
  if (gem) im.knapsack->AddGems(mc.M_Goods_Id, -NumInt);
  else im.knapsack->AddKnapsackList(mc.M_Goods_Id, -NumInt);
  gp.AddGlod(NeedCoin);
  GlodText.set_text(std::to_string(gp.Glod()));
  // For selling, the count is what the stall will still take: from 5, a sale of 3 leaves 2.
  mc.M_Goods_Count -= NumInt;
  if (CurrentMarke) CurrentMarke->GoodsChanged();
  UpdateSaleGoods();
  SetPrice(1);
}

void Marke_InfoWin::RealTimeGoods() {
  if (!Is_Open || !CurrentMarke) return;
  if (MarkeState == Buying) UpdateBuyGoods();
  else UpdateSaleGoods();
}

void Marke_InfoWin::InitRightContent() {
  DetailTrans.set_active(false);
  // With no current good, the quantity steps and both trades return at once.
  CurrentMc.reset();
}

void Marke_InfoWin::UpdateMarkeTime() {
  if (!Is_Open || !CurrentMarke) return;
  int n = CurrentMarke->time_Num;
  // From 60 minutes up only whole hours show: 125 gives 2h, 59 gives 59m.
  TimeText.set_text(n >= 60 ? fmt::format("{}h", n / 60) : fmt::format("{}m", n));
}

void Marke_InfoWin::Hide() {
  Is_Open = false;
  hide_window();
}

// ---- save ----

// Written straight to text (as the full save writes its big collections). The countdowns change
// every minute, the goods only on a restock, a trade or a load: each stall keeps the text of its
// goods and writes just its countdown anew.
void MarkePropers::goods_text(std::string& out) const {
  auto list = [&out](const GoodsList& l) {
    out += '[';
    for (std::size_t i = 0; i < l.size(); ++i) {
      if (i) out += ',';
      write_json(out, *l[i]);
    }
    out += ']';
  };
  // Writes the stall's key and opens its object without closing it; WriteSaved adds the countdown
  // and the brace. Members go in byte order of their names, where the lowercase time_Num sorts
  // last, so all before it can be kept as one piece.
  sky::write_json_string(out, MarkeNpcName);
  out += ":{\"MarkeNpcName\":";
  sky::write_json_string(out, MarkeNpcName);
  out += fmt::format(",\"MaxKey\":{},\"MinKey\":{},\"RenewTime\":{},\"SaveBuyList\":", MaxKey, MinKey, RenewTime);
  list(SaveBuyList);
  out += ",\"SaveKeyList\":[";
  // These are the keys left over from the latest draw; ReadMarket does not read them back.
  for (std::size_t i = 0; i < SaveKeyList.size(); ++i) {
    if (i) out += ',';
    out += std::to_string(SaveKeyList[i]);
  }
  out += "],\"SaveSaleList\":";
  list(SaveSaleList);
}

void MarkePropers::WriteSaved(std::string& out, bool fresh) {
  // A fresh write goes straight to the output and leaves the kept text untouched.
  if (fresh) {
    goods_text(out);
  } else {
    if (goods_text_.empty()) goods_text(goods_text_);
    out += goods_text_;
  }
  out += ",\"time_Num\":";
  out += std::to_string(time_Num);
  out += '}';
}

std::string Marke_InfoWin::SaveMarket(bool fresh) {
  // Keyed by name in name order, as a JSON object's members are.
  std::vector<MarkePropers*> stalls;
  // Pointers are sorted, so Stalls itself keeps its order.
  for (auto& s : Stalls) stalls.push_back(s.get());
  std::sort(stalls.begin(), stalls.end(), [](auto* a, auto* b) { return a->MarkeNpcName < b->MarkeNpcName; });
  std::string out = "{";
  for (auto* s : stalls) {
    // More than the opening brace means that a stall has been written already. With no stalls the
    // result is {}.
    if (out.size() > 1) out += ',';
    s->WriteSaved(out, fresh);
  }
  out += '}';
  return out;
}

// Builds the whole result before any stall is touched, so a save refused here changes nothing in
// the market. Only the countdown and the two goods lists are taken; the key range and restock time
// stay as the scene gives them.
std::map<std::string, MarkeSaved> Marke_InfoWin::ReadMarket(const nlohmann::json& j) {
  auto bad = [](const std::string& what) { return sky::SaveFormatError("market stall " + what); };
  if (!j.is_object()) throw bad("map is not an object");
  std::map<std::string, MarkeSaved> out;
  for (auto& [name, stall] : j.items()) {
    if (!stall.is_object()) throw bad("\"" + name + "\" is not an object");
    MarkeSaved s;
    auto t = stall.find("time_Num");
    if (t == stall.end() || !t->is_number_integer()) throw bad("\"" + name + "\" has no time_Num");
    s.time_Num = t->get<int>();
    // The pointers lead into s, so both lists must be filled before s is moved into the map.
    for (auto [field, list] : {std::pair{"SaveBuyList", &s.SaveBuyList}, {"SaveSaleList", &s.SaveSaleList}}) {
      auto l = stall.find(field);
      if (l == stall.end() || !l->is_array()) throw bad("\"" + name + "\" has no " + field);
      for (auto& g : *l) list->push_back(std::make_shared<MarkeClass>(g.get<MarkeClass>()));
    }
    out.emplace(name, std::move(s));
  }
  return out;
}

// A stall that the save does not name keeps its present goods and countdown. A loaded countdown of
// 0 or less restocks at the next minute.
void Marke_InfoWin::LoadMarket(const std::map<std::string, MarkeSaved>& saved) {
  for (auto& [name, s] : saved) {
    auto* stall = Stall(name);
    if (!stall) {
      spdlog::info("market: the save's stall \"{}\" is not in the market scene; ignored", name);
      continue;
    }
    stall->time_Num = s.time_Num;
    // Copies the pointers, not the goods: later trades also change the counts seen through
    // `saved`.
    stall->SaveSaleList = s.SaveSaleList;
    stall->SaveBuyList = s.SaveBuyList;
    stall->GoodsChanged();
  }
  // The good picked before the load may no longer be in a list, so it is dropped before the window
  // is redrawn.
  InitRightContent();
  RealTimeGoods();
  UpdateMarkeTime();
}
