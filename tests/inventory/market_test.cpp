// The market: stall draws, restock countdowns, the stall window's buying and selling with every
// refusal, and the stalls kept by name across a restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/click_control.h"
#include "core/data/records.h"
#include "fixtures/economy_fixture.h"
#include "inventory/marke_win.h"

namespace sky::test {
namespace {

class MarketTest : public EconomyTest {
 protected:
  Marke_InfoWin& win() { return *im().marke_InfoWin; }
  MarkePropers& grain() { return *win().Stall("粮油商人"); }
  MarkePropers& gems_stall() { return *win().Stall("宝石商人"); }
  void go_to_market() {
    tap("ship");
    press("Transfer_InfoWin/MarkeScenceBtn");
    commit();
  }
  // A good of the market table's row `key` with the stall's own price and count.
  static std::shared_ptr<MarkeClass> good(InstanceManager& im, int key, int price, int count) {
    auto mc = std::make_shared<MarkeClass>(*im.marke_InfoWin->SaveMarkeClassDict.at(key));
    mc->Buy_Price = mc->Sale_Price = price;
    mc->M_Goods_Count = count;
    return mc;
  }
  void minute() { advance(60); }
  // Goods put on a stall by hand, as a restock would: the stall's kept save text is made again.
  static void stock(MarkePropers& s, MarkePropers::GoodsList buy, MarkePropers::GoodsList sale = {}) {
    if (!buy.empty()) s.SaveBuyList = std::move(buy);
    if (!sale.empty()) s.SaveSaleList = std::move(sale);
    s.GoodsChanged();
  }
  // The stall's goods as the save's market row holds them now.
  nlohmann::json saved_stall(const std::string& name) {
    return nlohmann::json::parse(rows->rows().at("市场属性").json).at(name);
  }
  // The stock of the stall's buy list entry `i` in the save (a count of 0 is stored as absent).
  int saved_count(const std::string& name, int i) {
    return saved_stall(name).at("SaveBuyList").at(i).value("M_Goods_Count", 0);
  }
};

TEST_F(MarketTest, ScriptedDrawsGivePricesAndCountsAndAPriceOfFiveHundredSellsOne) {
  auto& s = grain();
  // n = 3; then per good: position, buy factor, sale factor, count.
  pf().stock_random.script({3, 0, 8, 1, 1, /**/ 0, 19, 14, 9, /**/ 1, 10, 5, 4});
  s.GetRandomKey(s.SaveKeyList, s.SaveBuyList);
  ASSERT_EQ(s.SaveBuyList.size(), 3u);
  struct Want {
    int key, buy, sale, count;
  };
  // Keys 1 (price 6), 2 (8), then the second of the two left: 4 (5).
  const Want want[] = {{1, 48, 6, 1}, {2, 152, 112, 9}, {4, 50, 25, 4}};
  for (int i = 0; i < 3; ++i) {
    auto& g = *s.SaveBuyList[i];
    EXPECT_EQ(g.M_Goods_Key, want[i].key);
    EXPECT_EQ(g.Buy_Price, want[i].buy);
    EXPECT_EQ(g.Sale_Price, want[i].sale);
    EXPECT_EQ(g.M_Goods_Count, want[i].count);
  }

  win().SaveMarkeClassDict.at(1)->M_Goods_Price = 500;
  win().SaveMarkeClassDict.at(2)->M_Goods_Price = 499;
  pf().stock_random.script({2, 0, 8, 1, /**/ 0, 8, 1, 7});
  s.GetRandomKey(s.SaveKeyList, s.SaveSaleList);
  ASSERT_EQ(s.SaveSaleList.size(), 2u);
  EXPECT_EQ(s.SaveSaleList[0]->M_Goods_Count, 1);  // 500: one, and no count drawn
  EXPECT_EQ(s.SaveSaleList[0]->Buy_Price, 4000);
  EXPECT_EQ(s.SaveSaleList[1]->M_Goods_Count, 7);
  EXPECT_EQ(s.SaveSaleList[1]->Sale_Price, 499);
  EXPECT_EQ(pf().stock_random.scripted_left(), 0u);
}

TEST_F(MarketTest, DrawsNeverRepeatAGoodAndStayInTheStallsRange) {
  auto& s = gems_stall();
  for (int round = 0; round < 200; ++round) {
    s.GetRandomKey(s.SaveKeyList, s.SaveBuyList);
    std::set<int> keys;
    for (auto& g : s.SaveBuyList) {
      EXPECT_TRUE(keys.insert(g->M_Goods_Key).second) << "repeated " << g->M_Goods_Key;
      EXPECT_GE(g->M_Goods_Key, 4);
      EXPECT_LE(g->M_Goods_Key, 6);
      EXPECT_GE(g->Buy_Price, g->M_Goods_Price * 8);
      EXPECT_LE(g->Buy_Price, g->M_Goods_Price * 19);
      EXPECT_GE(g->Sale_Price, g->M_Goods_Price * 1);
      EXPECT_LE(g->Sale_Price, g->M_Goods_Price * 14);
    }
    EXPECT_GE(keys.size(), 2u);
    EXPECT_LE(keys.size(), 3u);
  }
}

TEST_F(MarketTest, TheTimeTextCountsDownAndTheShownStallRestocksWithANotice) {
  go_to_market();
  tap("marke_npc_1");
  EXPECT_EQ(im().click_ControlCenter->CurrentClickMarke, "粮油商人");
  auto& s = grain();
  s.time_Num = 121;
  minute();
  EXPECT_EQ(text("Marke_InfoWin/TimeText"), "2h");
  s.time_Num = 61;
  minute();
  EXPECT_EQ(text("Marke_InfoWin/TimeText"), "1h");
  minute();
  EXPECT_EQ(text("Marke_InfoWin/TimeText"), "59m");

  // The other stall restocks: no notice, the detail stays.
  press("Marke_InfoWin/GoodsContent/0/SelectBtn");
  gems_stall().time_Num = 1;
  minute();
  EXPECT_EQ(gems_stall().time_Num, 30);
  EXPECT_TRUE(shown("Marke_InfoWin/DetailTrans"));
  EXPECT_EQ(tip(), "");

  // The shown one: new goods, the notice, the detail hidden, the clock back at 2h.
  auto before = s.SaveBuyList;
  s.time_Num = 1;
  minute();
  EXPECT_NE(s.SaveBuyList, before);
  EXPECT_EQ(tip(), "商品已刷新，请选择新产品!");
  EXPECT_FALSE(shown("Marke_InfoWin/DetailTrans"));
  EXPECT_EQ(text("Marke_InfoWin/TimeText"), "2h");
  EXPECT_EQ(pf().ui.find("Marke_InfoWin/GoodsContent")->cell_count(), s.SaveBuyList.size());
}

TEST_F(MarketTest, BuyingTakesGoldAndStockAndEveryRefusalChangesNothing) {
  go_to_market();
  stock(grain(), {good(im(), 2, 50, 3), good(im(), 3, 10, 0)});
  stock(gems_stall(), {good(im(), 6, 40, 2)});
  tap("marke_npc_1");
  EXPECT_EQ(text("Marke_InfoWin/LabelText"), "消耗 :");
  press("Marke_InfoWin/GoodsContent/0/SelectBtn");
  for (int i = 0; i < 4; ++i) press("Marke_InfoWin/AddBtn");
  EXPECT_EQ(text("Marke_InfoWin/NumText"), "3");  // up to the stock
  EXPECT_EQ(text("Marke_InfoWin/NeedCoinText"), "150");

  set_gold(149);
  press("Marke_InfoWin/BuyBtn");
  EXPECT_EQ(tip(), "金币不够，去攒一些金币吧");
  EXPECT_EQ(items(2104), 0);
  EXPECT_EQ(std::count(events.begin(), events.end(), std::pair<std::string, int>{"其他", 200008}), 0);

  set_gold(150);
  commit();
  EXPECT_EQ(saved_count("粮油商人", 0), 3);
  press("Marke_InfoWin/BuyBtn");
  EXPECT_EQ(gold(), 0);
  EXPECT_EQ(items(2104), 3);
  EXPECT_EQ(grain().SaveBuyList[0]->M_Goods_Count, 0);
  EXPECT_EQ(text("Marke_InfoWin/GoodsContent/0/CountText"), "0");
  EXPECT_EQ(text("Marke_InfoWin/NumText"), "1");
  EXPECT_EQ(events.back(), (std::pair<std::string, int>{"其他", 200008}));
  // The trade reaches the save with its frame, not only with the next full save.
  commit();
  EXPECT_EQ(saved_count("粮油商人", 0), 0);

  set_gold(1000);
  press("Marke_InfoWin/BuyBtn");
  EXPECT_EQ(tip(), "此商品已售罄!");
  EXPECT_EQ(gold(), 1000);
  press("Marke_InfoWin/CloseBtn");

  // A gem (type 6) goes to the gem bag.
  tap("marke_npc_2");
  press("Marke_InfoWin/GoodsContent/0/SelectBtn");
  press("Marke_InfoWin/AddBtn");
  press("Marke_InfoWin/BuyBtn");
  EXPECT_EQ(gems(4001), 2);
  EXPECT_EQ(gold(), 920);
}

TEST_F(MarketTest, SellingRefusalsAndThePlusLimits) {
  go_to_market();
  stock(grain(), {}, {good(im(), 2, 30, 3), good(im(), 1, 10, 0)});
  stock(gems_stall(), {}, {good(im(), 6, 70, 2)});
  set_gold(0);
  tap("marke_npc_1");
  ASSERT_EQ(game->set("Marke_InfoWin/OnSaleTog", true).status, 200);
  EXPECT_EQ(text("Marke_InfoWin/LabelText"), "获得 :");
  EXPECT_FALSE(shown("Marke_InfoWin/BuyBtn"));

  // Wanted 0: refused even though the bag holds it.
  give(2102, 5);
  press("Marke_InfoWin/GoodsContent/1/SelectBtn");
  press("Marke_InfoWin/SaleBtn");
  EXPECT_EQ(tip(), "商店不再收购此产品!");
  EXPECT_EQ(items(2102), 5);

  press("Marke_InfoWin/GoodsContent/0/SelectBtn");
  press("Marke_InfoWin/SaleBtn");
  EXPECT_EQ(tip(), "背包中没有这个商品!");
  // Held 2 of 3 wanted: the plus stops at 2 without a word.
  give(2104, 2);
  for (int i = 0; i < 3; ++i) press("Marke_InfoWin/AddBtn");
  EXPECT_EQ(text("Marke_InfoWin/NumText"), "2");
  EXPECT_EQ(tip(), "");
  // Held 5 of 3 wanted: stops at 3 and says the stall takes no more.
  give(2104, 3);
  for (int i = 0; i < 2; ++i) press("Marke_InfoWin/AddBtn");
  EXPECT_EQ(text("Marke_InfoWin/NumText"), "3");
  EXPECT_EQ(tip(), "商店目前只收购这么多!");

  // The bag changed under the open window: 3 chosen, 2 held now.
  give(2104, -3);
  press("Marke_InfoWin/SaleBtn");
  EXPECT_EQ(tip(), "背包中没有这个商品!");
  EXPECT_EQ(items(2104), 2);
  EXPECT_EQ(gold(), 0);
  EXPECT_EQ(grain().SaveSaleList[0]->M_Goods_Count, 3);

  press("Marke_InfoWin/SubBtn");
  press("Marke_InfoWin/SaleBtn");
  EXPECT_EQ(items(2104), 0);
  EXPECT_EQ(gold(), 60);
  EXPECT_EQ(grain().SaveSaleList[0]->M_Goods_Count, 1);
  EXPECT_EQ(events.back(), (std::pair<std::string, int>{"其他", 200028}));
  press("Marke_InfoWin/CloseBtn");

  tap("marke_npc_2");
  ASSERT_EQ(game->set("Marke_InfoWin/OnSaleTog", true).status, 200);
  press("Marke_InfoWin/GoodsContent/0/SelectBtn");
  press("Marke_InfoWin/SaleBtn");
  EXPECT_EQ(tip(), "宝石背包中没有这个商品!");
  im().knapsack->AddGems(4001, 1);
  press("Marke_InfoWin/SaleBtn");
  EXPECT_EQ(gems(4001), 0);
  EXPECT_EQ(gold(), 130);
}

TEST_F(MarketTest, StallsComeBackByNameAfterARestart) {
  grain().time_Num = 17;
  stock(grain(), {good(im(), 3, 77, 4)}, {good(im(), 1, 9, 2), good(im(), 4, 11, 6)});
  tap("save_npc");
  press("Tip/CloseBtn");
  commit();
  // A stall the scene no longer has is ignored.
  auto& row = rows->rows().at("市场属性");
  auto j = nlohmann::json::parse(row.json);
  j["旧商人"] = j["粮油商人"];
  row.json = j.dump();

  restart();
  press("GameMain_InfoWin/ContinueGame_Btn");
  advance(1.1);
  auto& s = grain();
  EXPECT_GE(s.time_Num, 16);  // the clock may have ticked once since
  EXPECT_LE(s.time_Num, 17);
  ASSERT_EQ(s.SaveBuyList.size(), 1u);
  EXPECT_EQ(s.SaveBuyList[0]->M_Goods_Key, 3);
  EXPECT_EQ(s.SaveBuyList[0]->Buy_Price, 77);
  EXPECT_EQ(s.SaveBuyList[0]->M_Goods_Count, 4);
  ASSERT_EQ(s.SaveSaleList.size(), 2u);
  EXPECT_EQ(s.SaveSaleList[1]->M_Goods_Count, 6);
  EXPECT_EQ(win().Stall("旧商人"), nullptr);
}

// The kept goods text stands in for serialising the stalls at every write: a change to the goods
// that does not renew it is caught where skipped sections are checked.
TEST_F(MarketTest, AGoodsChangeThatKeepsTheOldTextIsCaught) {
  set_gold(5);
  commit();
  grain().SaveBuyList.front()->M_Goods_Count += 1;
  set_gold(6);
  commit();
  auto& missed = game->save_sections().missed_marks;
  EXPECT_EQ(missed, std::vector<std::string>{"市场属性"});
  missed.clear();
  // What the save got is the goods as they are.
  EXPECT_EQ(saved_count("粮油商人", 0), grain().SaveBuyList.front()->M_Goods_Count);
}

TEST_F(MarketTest, ASaveWithoutTheMarketContinuesWithFreshStalls) {
  set_gold(5);
  tap("save_npc");
  commit();
  rows->rows().erase("市场属性");
  restart();
  press("GameMain_InfoWin/ContinueGame_Btn");
  advance(1.1);
  EXPECT_EQ(gold(), 5);
  EXPECT_GE(grain().SaveBuyList.size(), 2u);
}

}  // namespace
}  // namespace sky::test
