// Farm and pasture windows: food state, the worker through the hero picker, the yield multiplier
// and collecting into the knapsack.
#include <gtest/gtest.h>

#include "kingdom/farm_win.h"
#include "kingdom/land_fixture.h"

namespace sky::test {
namespace {

// Works the farm and pasture windows on built plots: a tap on the ground opens the window, its
// AddStaffBtn opens the hero picker, and pick chooses a hero there by name. The chosen hero's
// quality multiplies the amounts shown and collected, while the building's own record keeps the
// worker and the progress of the cycle. The tests follow a cycle from feeding to harvest and
// compare the windows, the hero's state, the bag and the stored rows.
class FarmTest : public LandTest {
 protected:
  // Picks `hero` in the open hero picker.
  void pick(const std::shared_ptr<StaffClass>& hero) {
    ASSERT_TRUE(shown("Card_InfoWin/StaffContent"));
    auto* list = pf().ui.find("Card_InfoWin/StaffContent");
    // The picker's buttons are addressed by cell index, so the hero's cell is searched first. The
    // name only has to occur within the cell's text, and the first match is taken.
    for (std::size_t i = 0; i < list->cell_count(); ++i)
      if (list->cell(i).find_field("NameText")->text().find(hero->Name) != std::string::npos) {
        press("Card_InfoWin/StaffContent/" + std::to_string(i) + "/Current_ClikBtn");
        return;
      }
    // Reached only when no cell matched, since a match returns from the loop.
    FAIL() << hero->Name << " is not in the picker";
  }
  int cell_count(const std::string& list) { return static_cast<int>(pf().ui.find(list)->cell_count()); }
};

TEST_F(FarmTest, TheFoodStateReadsTheStockAndTheTwoWindowsUseTheirOwnWords) {
  struct Case {
    int plot, building, food, need;
    const char* window;
    const char* enough;
    const char* shortText;
  };
  const Case cases[] = {{1, 10001, 2101, 10, "FarmInfoWin", "肥料充足！", "缺少肥料！"},
                        {2, 10002, 2103, 10, "PastrueInfoWin", "食物充足！", "缺少食物！"}};
  for (auto& c : cases) {
    buy_and_build(c.plot, c.building);
    std::string w = c.window;
    // Tests both sides of the limit: a stock of 10 against a need of 10 is enough, 9 is short.
    for (int stock : {c.need, c.need - 1}) {
      // Sets the count and does not add to it: after 10 and then 9 the bag holds 9.
      give(c.food, stock);
      tap("ground_" + std::to_string(c.plot));
      ASSERT_TRUE(shown(w + "/TitleText")) << w;
      EXPECT_EQ(text(w + "/FoodStateText"), stock >= c.need ? c.enough : c.shortText) << w << " " << stock;
      EXPECT_EQ(items(c.food), stock);  // looking does not eat
      press(w + "/CloseBtn");
    }
  }
  give(2101, 30);
  tap("ground_1");
  EXPECT_EQ(text("FarmInfoWin/TitleText"), "麦田");
  EXPECT_EQ(text("FarmInfoWin/ProduceTimeText"), "3m");
  EXPECT_EQ(text("FarmInfoWin/FoodNameText"), "麦种");
  EXPECT_EQ(text("FarmInfoWin/FoodCountText"), "1");
  EXPECT_EQ(text("FarmInfoWin/StaffAddText"), "无");
  EXPECT_EQ(text("FarmInfoWin/CollectStateText"), "生产中");
  EXPECT_FALSE(shown("FarmInfoWin/GetProductBtn"));
  EXPECT_FALSE(shown("FarmInfoWin/RemoveBtn"));
  EXPECT_TRUE(shown("FarmInfoWin/ProgressSlider"));
  // Starts on a minute boundary so that the one minute below moves the bar by exactly one step of
  // three.
  to_minute_start();
  minutes(1);
  auto* bar = pf().ui.find("FarmInfoWin/ProgressSlider");
  EXPECT_EQ(bar->value(), 1);  // the open window follows the minutes
  EXPECT_EQ(bar->max_value(), 3);
}

// On the land a building shows its name, and "可收获" while its product waits; collecting takes the mark away.
TEST_F(FarmTest, ABuildingSaysItsNameAndWhenItIsReady) {
  give(2103, 100);
  buy_and_build(1, 10002);
  // Finds the object anew at each call, so every check reads the label of that moment; a missing
  // building gives a text that fails the comparison instead of a null access.
  auto label = [&] {
    auto* o = pf().world.object(plot(1).ObjectId() + "/Build");
    return o ? o->label : std::string("(no building)");
  };
  const std::string name = plot(1).CurrentBpc()->BuildPrefab_Name;
  EXPECT_EQ(label(), name);
  finish_cycle(1);
  EXPECT_EQ(label(), name + " · 可收获");
  tap("ground_1");
  press("PastrueInfoWin/GetProductBtn");
  EXPECT_EQ(label(), name);
}

TEST_F(FarmTest, TheWorkersQualityMultipliesTheYield) {
  give(2103, 100);
  buy_and_build(1, 10002);  // products 2104 x3 and 2105 x1
  auto strong = own_hero(101);  // quality 4
  auto other = own_hero(111);   // quality 3
  tap("ground_1");
  EXPECT_EQ(text("PastrueInfoWin/MaterialContent/0/CountText"), "3");
  press("PastrueInfoWin/AddStaffBtn");
  EXPECT_EQ(im().card_InfoWin->CurrentScene, "养殖场景");
  pick(strong);
  EXPECT_FALSE(shown("Card_InfoWin/StaffContent"));
  EXPECT_EQ(strong->State, 2);
  EXPECT_EQ(plot(1).CurrentBpc()->StaffId, 101);
  // The text says "增加", but the yield is multiplied by 4 and not raised by four times itself: 3
  // becomes 12, not 15.
  EXPECT_EQ(text("PastrueInfoWin/StaffAddText"), "增加 400%产量");
  EXPECT_EQ(text("PastrueInfoWin/MaterialContent/0/CountText"), "12");
  EXPECT_EQ(text("PastrueInfoWin/MaterialContent/1/CountText"), "4");
  EXPECT_TRUE(shown("PastrueInfoWin/RemoveBtn"));

  // A hero at work is refused by the picker, which only closes.
  press("PastrueInfoWin/AddStaffBtn");
  pick(strong);
  EXPECT_EQ(plot(1).CurrentBpc()->StaffId, 101);

  finish_cycle(1);
  EXPECT_EQ(text("PastrueInfoWin/CollectStateText"), "完成");
  EXPECT_FALSE(shown("PastrueInfoWin/ProgressSlider"));
  // Counted before collecting, because the harvest is added to what the bag already holds.
  int eggs = items(2104), feathers = items(2105);
  press("PastrueInfoWin/GetProductBtn");
  EXPECT_EQ(items(2104), eggs + 12);
  EXPECT_EQ(items(2105), feathers + 4);
  EXPECT_FALSE(plot(1).CurrentBpc()->Is_Product);
  EXPECT_EQ(plot(1).CurrentBpc()->CurrentProductTime, 0);
  EXPECT_TRUE(plot(1).Build()->IsListening());
  EXPECT_FALSE(shown("PastrueInfoWin/GetProductBtn"));
  // The rows are read only after the commit, so they show what the harvest really stored.
  commit();
  // The land and the bag are stored together after a harvest.
  auto stored = nlohmann::json::parse(rows->rows().at("建筑属性").json);
  EXPECT_EQ(stored["1"]["CurrentProductTime"], 0);
  // The worker stays assigned through a harvest; only the progress goes back to 0.
  EXPECT_EQ(stored["1"]["StaffId"], 101);
  auto bag = nlohmann::json::parse(rows->rows().at("物品").json);
  EXPECT_EQ(bag["2104"]["Count_Int"], eggs + 12);

  // Changing the worker frees the old one.
  press("PastrueInfoWin/AddStaffBtn");
  // The change is accepted here because the product has been collected. Quality 3 on the bare 3
  // gives 9.
  pick(other);
  EXPECT_EQ(strong->State, 0);
  EXPECT_EQ(other->State, 2);
  EXPECT_EQ(text("PastrueInfoWin/MaterialContent/0/CountText"), "9");
}

TEST_F(FarmTest, RemovingTheWorkerBeforeCollectingGivesTheBareYield) {
  give(2101, 100);
  buy_and_build(1, 10001);  // 2102 x5
  auto hero = own_hero(1);
  tap("ground_1");
  press("FarmInfoWin/AddStaffBtn");
  EXPECT_EQ(im().card_InfoWin->CurrentScene, "种植场景");
  pick(hero);
  // The bare yield of 5 times the hero's quality of 5.
  EXPECT_EQ(text("FarmInfoWin/MaterialContent/0/CountText"), "25");
  finish_cycle(1);
  // A ready product keeps its worker.
  press("FarmInfoWin/AddStaffBtn");
  EXPECT_EQ(text("Tip/Content"), "生产中，不可以替换英雄！");
  EXPECT_FALSE(shown("Card_InfoWin/StaffContent"));
  press("Tip/CloseBtn");
  // Replacing the worker is refused while a product waits, but removing him is allowed.
  press("FarmInfoWin/RemoveBtn");
  EXPECT_EQ(hero->State, 0);
  EXPECT_EQ(plot(1).CurrentBpc()->StaffId, -1);
  EXPECT_FALSE(shown("FarmInfoWin/RemoveBtn"));
  int wheat = items(2102);
  press("FarmInfoWin/GetProductBtn");
  // The multiplier counts at the moment of collecting, not when the cycle ends: the product became
  // ready with a worker worth 25, yet 5 arrive.
  EXPECT_EQ(items(2102), wheat + 5);
}

TEST_F(FarmTest, QualitiesOneToFiveMultiplyByThemselves) {
  buy_and_build(1, 10001);
  tap("ground_1");
  auto& win = *im().farmInfoWin;
  auto hero = own_hero(1);
  // The order matters: 7 and 0 come after 5 and must leave the multiplier at 5, so moving them
  // would change the expected values.
  for (int quality : {1, 2, 3, 4, 5, 7, 0}) {
    hero->Color_Prop = quality;
    // Hands the hero straight to the window without the picker, which lets one hero pass through
    // all the qualities.
    win.UpdateChangeStaff(hero);
    int expected = quality >= 1 && quality <= 5 ? quality : 5;  // outside 1-5 the last one stays
    EXPECT_EQ(win.AdditionNum, expected) << quality;
    // The bare yield is 5, so quality 3 shows 15, and 7 still shows 25.
    EXPECT_EQ(text("FarmInfoWin/MaterialContent/0/CountText"), std::to_string(5 * expected)) << quality;
  }
}

}  // namespace
}  // namespace sky::test
