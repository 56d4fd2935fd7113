// Inns: passengers and rent by kind and level, the rent cycle with its diamond upkeep, and
// upgrading with materials.
#include <gtest/gtest.h>

#include "core/data/records_json.h"

#include "kingdom/house_win.h"
#include "kingdom/land_fixture.h"

namespace sky::test {
namespace {

class HouseTest : public LandTest {
 protected:
  void SetUp() override {
    LandTest::SetUp();
    buy_and_build(1, 10101);  // 迷你帐篷: 5 minutes a cycle, 1 diamond a minute, upgrade 2054 x2 + 2060 x1
    tap("ground_1");
  }
  HouseTest& run_to_rent() {
    auto& b = *plot(1).CurrentBpc();
    for (int i = 0; i < 10 && !b.Is_Product; ++i) minutes(1);
    return *this;
  }
};

TEST_F(HouseTest, PassengersAndRentFollowTheKindAndLevel) {
  struct Case {
    const char* name;
    int level, passengers;
  };
  const Case cases[] = {{"迷你帐篷", 1, 1}, {"风情民宿", 2, 4},  {"休闲旅馆", 3, 9},
                        {"中华院子", 3, 15}, {"中华院子", 4, 20}, {"顶级别墅", 10, 80}};
  auto& win = *im().house_InfoWin;
  auto& b = *plot(1).CurrentBpc();
  for (auto& c : cases) {
    b.BuildPrefab_Name = c.name;
    b.House_Level = c.level;
    win.SetPassengerAndRent();
    EXPECT_EQ(win.PassengerNum, c.passengers) << c.name << c.level;
    EXPECT_EQ(win.RentNum, c.passengers * 100) << c.name << c.level;
  }
  // An inn of no known kind keeps the passengers of the one shown before.
  b.BuildPrefab_Name = "无名客栈";
  b.House_Level = 1;
  win.SetPassengerAndRent();
  EXPECT_EQ(win.PassengerNum, 80);
  EXPECT_EQ(win.RentNum, 8000);
}

TEST_F(HouseTest, TheRentCycleChargesDiamondsUntilTheRentIsReady) {
  EXPECT_EQ(text("House_InfoWin/NameText"), "迷你帐篷");
  EXPECT_EQ(text("House_InfoWin/DefendText"), "房屋维修每分钟消耗 1 钻石");
  EXPECT_EQ(text("House_InfoWin/PassengerText"), "1");
  EXPECT_EQ(text("House_InfoWin/RentText"), "100");
  EXPECT_EQ(text("House_InfoWin/CollectStateText"), "运营中");
  EXPECT_FALSE(shown("House_InfoWin/GetProductBtn"));
  gp().Diamond(2);
  to_minute_start();
  minutes(5);
  EXPECT_EQ(gp().Diamond(), -3);  // repairs run the diamonds below zero
  EXPECT_TRUE(plot(1).CurrentBpc()->Is_Product);
  EXPECT_EQ(text("House_InfoWin/CollectStateText"), "收取租金");
  EXPECT_TRUE(shown("House_InfoWin/GetProductBtn"));
  minutes(3);  // ready rent costs nothing
  EXPECT_EQ(gp().Diamond(), -3);

  int gold = gp().Glod();
  press("House_InfoWin/GetProductBtn");
  EXPECT_EQ(gp().Glod(), gold + 100);
  EXPECT_EQ(text("House_InfoWin/CollectStateText"), "运营中");
  EXPECT_EQ(plot(1).CurrentBpc()->CurrentProductTime, 0);
  minutes(1);
  EXPECT_EQ(gp().Diamond(), -4);
  commit();
  // The minute's repair wrote the diamonds, and the land with them.
  EXPECT_EQ(nlohmann::json::parse(rows->rows().at("建筑属性").json)["1"]["CurrentProductTime"], 1);
}

TEST_F(HouseTest, UpgradingTakesTheMaterialsAndStopsAtLevelTen) {
  give(2054, 1);
  give(2060, 5);
  press("House_InfoWin/UpgradeBtn");
  EXPECT_EQ(text("Tip/Content"), "升级材料不足!");
  EXPECT_EQ(plot(1).CurrentBpc()->House_Level, 1);
  EXPECT_EQ(items(2054), 1);
  EXPECT_EQ(items(2060), 5);
  press("Tip/CloseBtn");
  EXPECT_EQ(text("House_InfoWin/MaterialContent/0/CountText"), "2");

  give(2054, 2);
  give(2060, 1);
  press("House_InfoWin/UpgradeBtn");
  EXPECT_EQ(items(2054), 0);
  EXPECT_EQ(items(2060), 0);
  EXPECT_EQ(text("House_InfoWin/LevelText"), "2");
  EXPECT_EQ(text("House_InfoWin/RentText"), "200");
  commit();
  EXPECT_EQ(nlohmann::json::parse(rows->rows().at("建筑属性").json)["1"]["House_Level"], 2);
  EXPECT_EQ(nlohmann::json::parse(rows->rows().at("物品").json)["2054"].get<KnapsackClass>().Count_Int, 0);

  // The rent paid is the one of the level at collection.
  run_to_rent();
  give(2054, 100);
  give(2060, 100);
  for (int level = 3; level <= 10; ++level) press("House_InfoWin/UpgradeBtn");
  EXPECT_EQ(plot(1).CurrentBpc()->House_Level, 10);
  EXPECT_FALSE(shown("House_InfoWin/UpgradeBtn"));
  EXPECT_TRUE(plot(1).CurrentBpc()->Is_Product);  // upgrading leaves the cycle alone
  int gold = gp().Glod();
  press("House_InfoWin/GetProductBtn");
  EXPECT_EQ(gp().Glod(), gold + 1000);
}

TEST_F(HouseTest, TheWindowRedrawsOnlyWhileOpen) {
  press("House_InfoWin/CloseBtn");
  auto* bar = pf().ui.find("House_InfoWin/ProgressSlider");
  double before = bar->value();
  to_minute_start();
  minutes(2);
  EXPECT_EQ(bar->value(), before);
  tap("ground_1");
  EXPECT_EQ(bar->value(), plot(1).CurrentBpc()->CurrentProductTime);
  press("House_InfoWin/ChaichuBtn");
  EXPECT_EQ(plot(1).Ground_State(), 1);
  EXPECT_FALSE(shown("House_InfoWin/NameText"));
}

}  // namespace
}  // namespace sky::test
