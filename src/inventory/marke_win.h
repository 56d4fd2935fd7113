#pragma once
// The market: trader stalls that each sell and buy a few goods of their own range at drawn prices
// and restock on their own timer in game minutes, and the window that trades with one stall.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/change_mark.h"
#include "core/window_base.h"

struct MarkeClass;
class Marke_InfoWin;

// A stall as the market scene authors it.
struct MarkeStallData {
  std::string MarkeNpcName;
  int RenewTime = 60;  // game minutes between restocks
  int MinKey = 0;      // the market table keys it deals in, both ends included
  int MaxKey = 0;
};

// One trader stall.
class MarkePropers {
 public:
  using GoodsList = std::vector<std::shared_ptr<MarkeClass>>;
  MarkePropers(InstanceManager& im, Marke_InfoWin& win, const MarkeStallData& data);
  ~MarkePropers();
  MarkePropers(const MarkePropers&) = delete;
  MarkePropers& operator=(const MarkePropers&) = delete;

  // Draws two or three different goods of the stall's range into `markeList`.
  void GetRandomKey(std::vector<int>& keyList, GoodsList& markeList);
  void SpallKeyList(int min, int max);
  // Once a game minute: the countdown, and the restock when it runs out.
  void RenewMarkeTime();
  int Time_Num() const { return time_Num; }
  // Whatever changes the goods in place (a trade, a load, a restock) says so here: the stored
  // text of the goods is made again, and the market's save section marked.
  void GoodsChanged();
  // The stall as the save stores it, the goods' part kept between changes (`fresh`: made anew).
  void WriteSaved(std::string& out, bool fresh);

  std::string MarkeNpcName;
  int RenewTime;
  int MinKey;
  int MaxKey;
  int time_Num;
  GoodsList SaveBuyList;
  GoodsList SaveSaleList;
  std::vector<int> SaveKeyList;

 private:
  InstanceManager& im;
  Marke_InfoWin& win;
  std::uint64_t minute_handle_ = 0;
  // Everything the save holds of the stall before its countdown; empty: to be made again.
  std::string goods_text_;
  void goods_text(std::string& out) const;
};

// One good of the list: the whole tile is its button.
class MarkeGoodsGrid {
 public:
  MarkeGoodsGrid(sky::Widget& cell, std::function<void()> select);
  void UpdateBuyGoodsGrid(InstanceManager& im, const MarkeClass& mc);
  void UpdateSaleGoodsGrid(InstanceManager& im, const MarkeClass& mc);
  sky::Widget& SelectBtn;
  sky::Widget& Icon;
  sky::Widget& CountText;
  sky::Widget& PriceText;

 private:
  void show(InstanceManager& im, const MarkeClass& mc, int price);
};

// What a save holds of one stall.
struct MarkeSaved {
  int time_Num = 0;
  MarkePropers::GoodsList SaveBuyList;
  MarkePropers::GoodsList SaveSaleList;
};

class Marke_InfoWin : public sky::WindowBase {
 public:
  static constexpr const char* Buying = "购买";
  static constexpr const char* Selling = "收购";

  explicit Marke_InfoWin(InstanceManager& im);
  ~Marke_InfoWin() override;

  // The stalls of the market scene, each drawing its first goods as it is made.
  void CreateStalls(const std::vector<MarkeStallData>& stalls);
  MarkePropers* Stall(const std::string& name);

  void Show(MarkePropers& marke);
  void MarkeBuyShow(bool isOn);
  void MarkeSaleShow(bool isOn);
  void UpdateBuyGoods();
  void UpdateSaleGoods();
  void UpdateContent(const std::shared_ptr<MarkeClass>& mc);
  void SetPrice(int num);
  void AddNumber(int value);
  void SubNumber(int value);
  void BuyMarkeGoods();
  void SaleMarkeGoods();
  // The list of the stall on show drawn again after a restock.
  void RealTimeGoods();
  void InitRightContent();
  void UpdateMarkeTime();
  void Hide();
  bool IsOpen() const { return Is_Open; }

  // The save's form of every stall, by name; and putting a save's stalls back (names the
  // scene no longer has are ignored).
  // `fresh` makes every stall's goods text anew instead of taking the kept one.
  std::string SaveMarket(bool fresh = false);
  void LoadMarket(const std::map<std::string, MarkeSaved>& saved);
  // Reads what SaveMarket wrote; throws sky::SaveFormatError on anything else.
  static std::map<std::string, MarkeSaved> ReadMarket(const nlohmann::json& j);

  std::map<int, std::shared_ptr<MarkeClass>> SaveMarkeClassDict;
  std::vector<std::unique_ptr<MarkePropers>> Stalls;
  MarkePropers* CurrentMarke = nullptr;
  std::shared_ptr<MarkeClass> CurrentMc;
  std::string MarkeState = Buying;
  int NumInt = 1;
  std::int64_t NeedCoin = 0;
  bool Is_Open = false;
  // Moves with every change of what SaveMarket writes (the countdowns included).
  sky::ChangeMark marketChanged;

  sky::Widget& TitleText;
  sky::Widget& OnBuyTog;
  sky::Widget& OnSaleTog;
  sky::Widget& TimeText;
  sky::Widget& GoodsContent;
  sky::Widget& DetailTrans;
  sky::Widget& Icon;
  sky::Widget& NameText;
  sky::Widget& DesText;
  sky::Widget& LabelText;
  sky::Widget& SubBtn;
  sky::Widget& NumText;
  sky::Widget& AddBtn;
  sky::Widget& NeedCoinText;
  sky::Widget& GlodText;
  sky::Widget& BuyBtn;
  sky::Widget& SaleBtn;
  sky::Widget& CloseBtn;

 private:
  void rebuild(const MarkePropers::GoodsList& list, bool buying);
  std::vector<std::unique_ptr<MarkeGoodsGrid>> grids_;
};
