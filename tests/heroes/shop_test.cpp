// The shop mall: the goods in table order, quantities, the diamond test, and each kind of good
// landing where it belongs.
#include <gtest/gtest.h>

#include "core/data/records.h"
#include "fixtures/economy_fixture.h"
#include "heroes/card_info_win.h"
#include "heroes/shop_mall.h"

namespace sky::test {
namespace {

// Drives the shop through its widgets on top of the economy fixture. SetUp opens the mall, select
// picks a good by its position in the list and not by its id, and a test then presses the quantity
// and buy buttons and reads back the diamonds, the stores and the texts. The positions follow the
// goods table, so reordering that table changes what the tests buy.
class ShopTest : public EconomyTest {
 protected:
  void SetUp() override {
    EconomyTest::SetUp();
    open_menu("ShopMallBtn", 5);
  }
  int chips(int id) { return im().card_InfoWin->StaffChip_Save.at(id)->Chips_Count; }
  void select(int n) { press("ShopMall_InfoWin/GoodsContent/" + std::to_string(n) + "/SelectBtn"); }
};

TEST_F(ShopTest, ElevenShardsAtThirtyCostExactlyThreeHundredThirty) {
  auto& list = *pf().ui.find("ShopMall_InfoWin/GoodsContent");
  ASSERT_EQ(list.cell_count(), 5u);
  EXPECT_EQ(list.cell(0).find_field("NameText")->text(), "药草泥");
  EXPECT_EQ(list.cell(4).find_field("NameText")->text(), "农夫碎片");
  EXPECT_FALSE(shown("ShopMall_InfoWin/DetailTrans"));

  select(4);  // 农夫碎片, 30 diamonds
  EXPECT_EQ(text("ShopMall_InfoWin/DesText"), "集齐碎片可以为农夫升星。");
  press("ShopMall_InfoWin/SubBtn");
  EXPECT_EQ(text("ShopMall_InfoWin/NumText"), "1");
  // MaxNumBtn adds ten to the quantity: 1 becomes 11, AddBtn makes 12, SubBtn returns to 11, and
  // 11 x 30 is 330.
  press("ShopMall_InfoWin/MaxNumBtn");
  press("ShopMall_InfoWin/AddBtn");
  press("ShopMall_InfoWin/SubBtn");
  EXPECT_EQ(text("ShopMall_InfoWin/NumText"), "11");
  EXPECT_EQ(text("ShopMall_InfoWin/NeedCoinText"), "330");

  // One diamond short, so the balance, the shards and the events must stay as they were.
  gp().Diamond(329);
  press("ShopMall_InfoWin/BuyBtn");
  EXPECT_EQ(tip(), "钻石不足！");
  EXPECT_EQ(gp().Diamond(), 329);
  EXPECT_EQ(chips(8028), 0);
  EXPECT_TRUE(events.empty());

  gp().Diamond(330);
  press("ShopMall_InfoWin/BuyBtn");
  EXPECT_EQ(gp().Diamond(), 0);
  EXPECT_EQ(chips(8028), 11);
  EXPECT_EQ(text("ShopMall_InfoWin/NumText"), "1");
  EXPECT_EQ(text("ShopMall_InfoWin/NeedCoinText"), "30");
  EXPECT_EQ(events, (std::vector<std::pair<std::string, int>>{{"其他", 200029}}));
}

TEST_F(ShopTest, EachKindLandsInItsStore) {
  gp().Diamond(1000);
  select(1);
  press("ShopMall_InfoWin/BuyBtn");
  EXPECT_EQ(items(2428), 1);
  select(2);
  press("ShopMall_InfoWin/BuyBtn");
  EXPECT_EQ(items(2029), 1);
  select(3);
  press("ShopMall_InfoWin/BuyBtn");
  EXPECT_EQ(gems(4001), 1);
  EXPECT_EQ(gp().Diamond(), 1000 - 20 - 20 - 50);
  EXPECT_EQ(items(4001), 0);
}

TEST_F(ShopTest, TheQuantityStopsWhereTheCostWouldOverflow) {
  select(3);  // 50 diamonds a gem
  auto& win = *im().shopMall_InfoWin;
  // Three below the limit of 42949672, the largest count whose cost at 50 each fits an int
  // (2147483600). Plus ten must stop there.
  win.NumInt = INT_MAX / 50 - 3;
  press("ShopMall_InfoWin/MaxNumBtn");
  EXPECT_EQ(win.NumInt, INT_MAX / 50);
  press("ShopMall_InfoWin/AddBtn");
  EXPECT_EQ(win.NumInt, INT_MAX / 50);
  EXPECT_EQ(text("ShopMall_InfoWin/NeedCoinText"), std::to_string(INT_MAX / 50 * 50));
  gp().Diamond(INT_MAX);
  press("ShopMall_InfoWin/BuyBtn");
  // The purchase leaves 47 diamonds.
  EXPECT_EQ(gp().Diamond(), INT_MAX - INT_MAX / 50 * 50);
}

}  // namespace
}  // namespace sky::test
