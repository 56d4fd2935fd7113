#pragma once
// The shop mall: the shop table's goods for diamonds, in any quantity.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/window_base.h"

struct ShopClass;

// One good of the list: the whole tile is its button.
class ShopGoods_InfoGrid {
 public:
  ShopGoods_InfoGrid(sky::Widget& cell, std::function<void()> select);
  void UpdateGoodsGrid(InstanceManager& im, const ShopClass& sc);
  sky::Widget& SelectBtn;
  sky::Widget& Icon;
  sky::Widget& NameText;
  sky::Widget& PriceText;
};

class ShopMall_InfoWin : public sky::WindowBase {
 public:
  explicit ShopMall_InfoWin(InstanceManager& im);
  ~ShopMall_InfoWin() override;

  void Show();
  void UpdateShow();
  void UpdateShopGoodsContent(const std::shared_ptr<ShopClass>& sc);
  void AddNumber(int value);
  void SubNumber(int value);
  void BuyGoods();
  void AddGoods(const ShopClass& sc, int selectNum);
  void Hide();

  std::vector<std::shared_ptr<ShopClass>> SaveShopClassDict;  // the table, in its order
  std::shared_ptr<ShopClass> CurrentSc;
  int NumInt = 1;
  std::int64_t NeedCoin = 0;

  sky::Widget& TitleText;
  sky::Widget& GoodsContent;
  sky::Widget& DetailTrans;
  sky::Widget& Icon;
  sky::Widget& NameText;
  sky::Widget& DesText;
  sky::Widget& SubBtn;
  sky::Widget& NumText;
  sky::Widget& AddBtn;
  sky::Widget& MaxNumBtn;
  sky::Widget& NeedCoinText;
  sky::Widget& DiamondText;
  sky::Widget& BuyBtn;
  sky::Widget& CloseBtn;

 private:
  void price_changed();
  std::vector<std::unique_ptr<ShopGoods_InfoGrid>> grids_;
};

namespace sky {
// The picture and the description of a shop good by its type; false for a type with neither.
bool shop_goods_look(InstanceManager& im, const ShopClass& sc, Widget* icon, std::string* description);
}  // namespace sky
