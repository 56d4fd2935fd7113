// Land plots: buying, building, the per-minute production step, demolishing, and the tap loop.
#include <gtest/gtest.h>

#include "core/data/game_dictionary.h"
#include "kingdom/build_win.h"
#include "kingdom/buy_ground.h"
#include "kingdom/farm_win.h"
#include "kingdom/land_fixture.h"
#include "tasks/task_manager.h"

namespace sky::test {
namespace {

TEST_F(LandTest, EachPlotCostsMoreThanTheLastAndExactGoldIsEnough) {
  const int prices[] = {1000, 2000, 4000, 6000};
  for (int i = 0; i < 4; ++i) {
    std::string id = "ground_" + std::to_string(i + 1);
    tap(id);
    ASSERT_TRUE(shown("BuyGround_InfoWin/PriceText"));
    EXPECT_EQ(text("BuyGround_InfoWin/PriceText"), std::to_string(prices[i]));
    EXPECT_TRUE(land().SelectShown());
    gp().Glod(prices[i] - 1);
    press("BuyGround_InfoWin/BuyBtn");
    EXPECT_EQ(text("Tip/Content"), "金币不够，去攒一些金币吧");
    EXPECT_FALSE(shown("BuyGround_InfoWin/PriceText"));
    EXPECT_EQ(plot(i + 1).Ground_State(), 0);
    press("Tip/CloseBtn");
    tap(id);
    gp().Glod(prices[i]);
    press("BuyGround_InfoWin/BuyBtn");
    EXPECT_EQ(gp().Glod(), 0);
    EXPECT_EQ(gp().GroundCount, i + 1);
    EXPECT_EQ(plot(i + 1).Ground_State(), 1);
    EXPECT_TRUE(plot(i + 1).HasLandMark());
    EXPECT_NE(pf().world.object(id + "/LandMark"), nullptr);
  }
  commit();
  // Gold is stored at once, and so is the plot it bought.
  EXPECT_EQ(rows->rows().at("土地数量").json, "4");
}

TEST_F(LandTest, TheBuildWindowListsEachTabAndBuildingCostsGold) {
  gp().Glod(1000);
  tap("ground_1");
  press("BuyGround_InfoWin/BuyBtn");
  tap("ground_1");
  ASSERT_TRUE(shown("Build_InfoWin/BuildContent"));
  auto names = [&] {
    std::vector<std::string> out;
    auto* list = pf().ui.find("Build_InfoWin/BuildContent");
    for (std::size_t i = 0; i < list->cell_count(); ++i) out.push_back(list->cell(i).field("NameText").text());
    return out;
  };
  EXPECT_EQ(names(), (std::vector<std::string>{"麦田", "玉米田"}));
  EXPECT_EQ(text("Build_InfoWin/BuildContent/0/PriceText"), "1000");
  ASSERT_EQ(game->set("Build_InfoWin/PastrueToggle", true).status, 200);
  EXPECT_EQ(names(), (std::vector<std::string>{"养鸡场", "奶牛场"}));
  ASSERT_EQ(game->set("Build_InfoWin/OtherToggle", true).status, 200);
  EXPECT_EQ(names(), (std::vector<std::string>{"迷你帐篷", "风情民宿"}));
  press("Build_InfoWin/BuildContent/0/BuildBtn");  // 3000 gold, none held
  EXPECT_EQ(text("Tip/Content"), "金币不够，去攒一些金币吧");
  EXPECT_FALSE(shown("Build_InfoWin/BuildContent"));
  EXPECT_EQ(plot(1).Ground_State(), 1);
  press("Tip/CloseBtn");

  // Opening again comes back to the farm tab.
  tap("ground_1");
  EXPECT_TRUE(pf().ui.find("Build_InfoWin/FarmToggle")->is_on());
  EXPECT_EQ(names(), (std::vector<std::string>{"麦田", "玉米田"}));
  gp().Glod(1000);
  press("Build_InfoWin/BuildContent/0/BuildBtn");
  EXPECT_EQ(gp().Glod(), 0);
  auto& p = plot(1);
  EXPECT_EQ(p.Ground_State(), 2);
  EXPECT_EQ(p.CurrentBc()->Id, 10001);
  ASSERT_NE(p.Build(), nullptr);
  EXPECT_EQ(p.Build()->name, "Build");
  EXPECT_EQ(p.Build()->CurrentBpc, p.CurrentBpc());
  EXPECT_EQ(p.CurrentBpc()->StaffId, -1);
  EXPECT_EQ(p.CurrentBpc()->House_Level, 1);
  EXPECT_TRUE(p.Build()->IsListening());
  auto* drawn = pf().world.object("ground_1/Build");
  ASSERT_NE(drawn, nullptr);
  EXPECT_EQ(drawn->z, 10);
  EXPECT_EQ(drawn->image, "Build/Farm_Wheat");
  EXPECT_NE(im().gameDictionary->BuildPrefabDict.at(10001), p.CurrentBpc());  // the plot's own copy
}

TEST_F(LandTest, BuildingsUpToId10099CountForTheBuildTask) {
  // Main task 20007 asks for one building.
  im().taskManager->AddTask(20007);
  auto& target = *im().taskManager->SaveTaskList.back()->TaskTarget.at(0);
  ASSERT_EQ(target.TagetID, 200005);
  buy_and_build(1, 10100);
  EXPECT_EQ(target.CurrentCount, 0);
  buy_and_build(2, 10099);
  EXPECT_EQ(target.CurrentCount, 1);
}

TEST_F(LandTest, AFarmCountsOnlyTheMinutesItHasFoodFor) {
  struct Case {
    const char* name;
    int food;            // seeds in the bag when the farm is built (10 must stay held, 1 eaten a minute)
    int shortAtMinute;   // a minute at whose start the stock is cut below 10, 0 for never
    int readyAfter;      // minutes until the product is ready
  };
  const Case cases[] = {{"enough food", 20, 0, 3}, {"short on the second minute", 20, 2, 4}};
  for (auto& c : cases) {
    restart();
    new_game_without_tutorial();
    go_to_land();
    give(2101, c.food);
    buy_and_build(1, 10001);  // wheat: 10 seeds held, 1 a minute, 3 minutes a cycle
    auto& b = *plot(1).CurrentBpc();
    to_minute_start();
    int eaten = 0;
    for (int m = 1; m <= c.readyAfter; ++m) {
      int before = items(2101);
      if (m == c.shortAtMinute) give(2101, 9), before = 9;
      EXPECT_FALSE(b.Is_Product) << c.name << " minute " << m;
      minutes(1);
      if (m == c.shortAtMinute) {
        EXPECT_FALSE(b.Is_FoodEnough) << c.name;
        EXPECT_EQ(items(2101), 9) << c.name;  // nothing eaten while short
        give(2101, 20);
      } else {
        EXPECT_EQ(items(2101), before - 1) << c.name << " minute " << m;
        ++eaten;
      }
    }
    EXPECT_TRUE(b.Is_Product) << c.name;
    EXPECT_EQ(b.CurrentProductTime, 3) << c.name;
    EXPECT_EQ(eaten, 3) << c.name;
    EXPECT_FALSE(plot(1).Build()->IsListening()) << c.name;
    int held = items(2101);
    minutes(2);  // a finished farm waits and eats nothing
    EXPECT_EQ(items(2101), held) << c.name;
    EXPECT_EQ(b.CurrentProductTime, 3) << c.name;
  }
}

TEST_F(LandTest, TwoBuildingsOfOneKindKeepTheirOwnRecords) {
  give(2101, 100);
  buy_and_build(1, 10001);
  minutes(1);
  buy_and_build(2, 10001);
  ASSERT_NE(plot(1).CurrentBpc(), plot(2).CurrentBpc());
  to_minute_start();
  minutes(1);
  EXPECT_EQ(plot(1).CurrentBpc()->CurrentProductTime, plot(2).CurrentBpc()->CurrentProductTime + 1);
}

TEST_F(LandTest, DemolishingLeavesBoughtLandAndANewBuildingStartsAfresh) {
  give(2101, 100);
  buy_and_build(1, 10001);
  auto hero = own_hero(101);
  tap("ground_1");
  im().farmInfoWin->UpdateChangeStaff(hero);
  ASSERT_EQ(hero->State, 2);
  auto first = plot(1).CurrentBpc();
  to_minute_start();
  minutes(1);
  ASSERT_EQ(first->CurrentProductTime, 1);
  auto listeners = im().timeAndWeather->PerminuteCount();
  int gold = gp().Glod();

  press("FarmInfoWin/ChaichuBtn");
  EXPECT_FALSE(shown("FarmInfoWin/TitleText"));
  EXPECT_EQ(plot(1).Ground_State(), 1);
  EXPECT_EQ(plot(1).Build(), nullptr);
  EXPECT_EQ(pf().world.object("ground_1/Build"), nullptr);
  EXPECT_EQ(im().timeAndWeather->PerminuteCount(), listeners - 1);
  EXPECT_EQ(plot(1).CurrentBc()->Id, 10001);  // kept until the next building replaces it
  EXPECT_EQ(hero->State, 0);                  // the worker goes home with the building
  EXPECT_EQ(gp().Glod(), gold);  // no refund

  tap("ground_1");
  ASSERT_TRUE(shown("Build_InfoWin/BuildContent"));
  press_build(10099);
  auto second = plot(1).CurrentBpc();
  EXPECT_NE(second, first);
  EXPECT_EQ(second->CurrentProductTime, 0);
  EXPECT_EQ(second->StaffId, -1);
  EXPECT_EQ(plot(1).CurrentBc()->Id, 10099);
}

TEST_F(LandTest, TapsCountOnlyOnTheLandAndNotThroughAWindow) {
  tap("ground_1");
  ASSERT_TRUE(shown("BuyGround_InfoWin/PriceText"));
  // The open window takes the tap meant for the next plot.
  auto* other = pf().world.object("ground_2");
  EXPECT_TRUE(game->tap_point(other->x, other->y).body["hit"].is_null());
  commit();
  EXPECT_EQ(im().buyGround_InfoWin->CurrentGp, &plot(1));
  press("BuyGround_InfoWin/CloseBtn");
  EXPECT_FALSE(land().SelectShown());

  // Back in the city the land loop ends, and a tap at a plot's place opens nothing.
  press("CameraPos/ReturnBtn");
  commit();
  EXPECT_FALSE(land().IsLandClickRunning());
  game->tap_point(other->x, other->y);
  commit();
  EXPECT_FALSE(shown("BuyGround_InfoWin/PriceText"));
  go_to_land();
  EXPECT_TRUE(land().IsLandClickRunning());
  tap("ground_2");
  EXPECT_TRUE(shown("BuyGround_InfoWin/PriceText"));
}

TEST_F(LandTest, TappingAPlotClosesTheOpenBuildingWindow) {
  give(2101, 100);
  buy_and_build(1, 10001);
  buy_and_build(2, 10101);
  tap("ground_1");
  EXPECT_TRUE(shown("FarmInfoWin/TitleText"));
  tap("ground_2");  // the building windows leave the land tappable
  EXPECT_FALSE(shown("FarmInfoWin/TitleText"));
  EXPECT_TRUE(shown("House_InfoWin/NameText"));
  tap("ground_3");
  EXPECT_FALSE(shown("House_InfoWin/NameText"));
  EXPECT_TRUE(shown("BuyGround_InfoWin/PriceText"));
}

}  // namespace
}  // namespace sky::test
