// The factory: recipes by tab, quantities, the material and gold tests, making, and its events.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "core/data/game_dictionary.h"
#include "fixtures/economy_fixture.h"
#include "inventory/factory_win.h"

namespace sky::test {
namespace {

// Works the factory window from the NPC's tap to the finished goods. A test opens the window on a
// tab, picks a recipe by its position there, sets the quantity with the buttons and presses make,
// then reads gold, item counts, texts and events. Selecting a recipe after reopening starts again
// at a quantity of one, and tests that change a recipe's cost rely on this. Gold and stocks are
// set directly, so each refusal can be brought about by a single missing unit.
class FactoryTest : public EconomyTest {
 protected:
  FactoryInfoWin& win() { return *im().factoryInfoWin; }
  // Opens the factory on `tab` and selects its `n`th recipe.
  void open(const char* tab, int n) {
    tap("factory_npc");
    // A failed ASSERT ends this helper and not the calling test, which goes on to its next line.
    ASSERT_TRUE(win().is_shown());
    // The window opens on the food tab, so that tab needs no switch.
    if (std::string(tab) != "FoodTog") {
      ASSERT_EQ(game->set(std::string("FactoryInfoWin/") + tab, true).status, 200);
    }
    press("FactoryInfoWin/FactoryContent/" + std::to_string(n) + "/SelectBtn");
  }
};

TEST_F(FactoryTest, ShowOpensOnTheFoodTabWithTheRecipesInTableOrder) {
  set_gold(777);
  tap("factory_npc");
  EXPECT_EQ(events, (std::vector<std::pair<std::string, int>>{{"其他", 200016}}));
  EXPECT_FALSE(shown("FactoryInfoWin/DetailTrans"));
  EXPECT_EQ(text("FactoryInfoWin/GlodText"), "777");
  struct Tab {
    const char* toggle;
    std::vector<std::string> names;
  };
  // Food comes last, so its list is the result of a switch and not what opening left there.
  for (auto& t : {Tab{"PotionTog", {"精制药剂"}}, Tab{"MaterialTog", {"精铁"}}, Tab{"FoodTog", {"面包", "蛋糕", "烤鸡"}}}) {
    ASSERT_EQ(game->set(std::string("FactoryInfoWin/") + t.toggle, true).status, 200);
    auto& list = *pf().ui.find("FactoryInfoWin/FactoryContent");
    ASSERT_EQ(list.cell_count(), t.names.size()) << t.toggle;
    for (std::size_t i = 0; i < t.names.size(); ++i)
      EXPECT_EQ(list.cell(i).find_field("NameText")->text(), t.names[i]) << t.toggle;
  }
  // Shown again while a later tab is on: back on food.
  ASSERT_EQ(game->set("FactoryInfoWin/MaterialTog", true).status, 200);
  press("FactoryInfoWin/CloseBtn");
  tap("factory_npc");
  EXPECT_TRUE(pf().ui.find("FactoryInfoWin/FoodTog")->is_on());
  EXPECT_EQ(pf().ui.find("FactoryInfoWin/FactoryContent")->cell_count(), 3u);
}

TEST_F(FactoryTest, TenBreadNeedThirtyWheatAndAThousandGold) {
  // 面包: 3 wheat (2102) and 100 gold a loaf.
  open("FoodTog", 0);
  EXPECT_EQ(text("FactoryInfoWin/NameText"), "面包");
  EXPECT_EQ(text("FactoryInfoWin/NeedCoinText"), "100");
  press("FactoryInfoWin/SubCount");
  EXPECT_EQ(text("FactoryInfoWin/NumText"), "1");  // never below one
  // MaxCount adds ten, so 1 becomes 11 and SubCount makes it 10: 30 wheat and 1000 gold.
  press("FactoryInfoWin/MaxCount");
  press("FactoryInfoWin/SubCount");
  EXPECT_EQ(text("FactoryInfoWin/NumText"), "10");
  EXPECT_EQ(text("FactoryInfoWin/NeedCoinText"), "1000");
  EXPECT_EQ(text("FactoryInfoWin/MaterialContent/0/NeedText"), "x30");

  // One wheat short with gold enough, so the material test alone has to refuse.
  set_items(2102, 29);
  set_gold(1000);
  press("FactoryInfoWin/MakeBtn");
  EXPECT_EQ(tip(), "材料不足!");
  EXPECT_EQ(items(2102), 29);
  EXPECT_EQ(gold(), 1000);

  // Enough wheat, one gold short: refused, nothing taken (no goods on credit).
  set_items(2102, 30);
  set_gold(999);
  press("FactoryInfoWin/MakeBtn");
  EXPECT_EQ(tip(), "金币不够，去攒一些金币吧");
  EXPECT_EQ(items(2102), 30);
  EXPECT_EQ(items(2202), 0);
  EXPECT_EQ(gold(), 999);

  // Exactly enough of both: the stocks end at zero, and the quantity and its cost return to one
  // loaf.
  set_gold(1000);
  press("FactoryInfoWin/MakeBtn");
  EXPECT_EQ(items(2102), 0);
  EXPECT_EQ(items(2202), 10);
  EXPECT_EQ(gold(), 0);
  EXPECT_EQ(text("FactoryInfoWin/NumText"), "1");
  EXPECT_EQ(text("FactoryInfoWin/NeedCoinText"), "100");
  EXPECT_EQ(text("FactoryInfoWin/GlodText"), "0");
  // Opening the window has already reported an event, so just the last one is compared.
  EXPECT_EQ(events.back(), (std::pair<std::string, int>{"其他", 2202}));
}

TEST_F(FactoryTest, PlusTenThreeTimesGivesThirtyOneAndTheQuantityStopsBeforeOverflow) {
  open("FoodTog", 0);
  for (int i = 0; i < 3; ++i) press("FactoryInfoWin/MaxCount");
  EXPECT_EQ(text("FactoryInfoWin/NumText"), "31");
  EXPECT_EQ(text("FactoryInfoWin/NeedCoinText"), "3100");

  // A cost of 2^30 a unit: one unit fits, a second would pass the 32-bit range.
  im().gameDictionary->FactoryDict.at(1)->CostMoney = 1 << 30;
  press("FactoryInfoWin/CloseBtn");
  open("FoodTog", 0);
  // Two units would cost 2147483648, one more than INT_MAX, so neither button may move the
  // quantity off 1.
  press("FactoryInfoWin/AddCount");
  press("FactoryInfoWin/MaxCount");
  EXPECT_EQ(text("FactoryInfoWin/NumText"), "1");
  EXPECT_EQ(text("FactoryInfoWin/NeedCoinText"), std::to_string(1 << 30));
  // A material need: 3 wheat a unit stops at INT_MAX / 3 units.
  im().gameDictionary->FactoryDict.at(1)->CostMoney = 1;
  press("FactoryInfoWin/CloseBtn");
  open("FoodTog", 0);
  // With a cost of 1 the wheat sets the limit: 715827882 units need 2147483646. Five below it,
  // plus ten has to stop at the limit.
  win().NumInt = INT_MAX / 3 - 5;
  press("FactoryInfoWin/MaxCount");
  EXPECT_EQ(win().NumInt, INT_MAX / 3);
  press("FactoryInfoWin/AddCount");
  EXPECT_EQ(win().NumInt, INT_MAX / 3);
  EXPECT_EQ(text("FactoryInfoWin/MaterialContent/0/NeedText"), "x" + std::to_string(INT_MAX / 3 * 3));
}

TEST_F(FactoryTest, EachProductReportsItsOwnEvent) {
  set_gold(100000);
  for (int id : {2102, 2104, 2105, 2043, 2019, 2004}) set_items(id, 100);
  struct Case {
    const char* tab;
    // recipe is a position on the tab, while product is the item id that is counted.
    int recipe, product;
    std::vector<std::pair<std::string, int>> reported;
  };
  // Food reports its own product id, the potion reports 200003 instead, and the material reports
  // nothing.
  const Case cases[] = {{"FoodTog", 0, 2202, {{"其他", 2202}}},
                        {"FoodTog", 1, 2205, {{"其他", 2205}}},
                        {"FoodTog", 2, 2209, {{"其他", 2209}}},
                        {"PotionTog", 0, 2301, {{"其他", 200003}}},
                        {"MaterialTog", 0, 2045, {}}};
  for (auto& c : cases) {
    open(c.tab, c.recipe);
    // Opening reports an event of its own, which would otherwise precede the one being compared.
    events.clear();
    int before = items(c.product);
    press("FactoryInfoWin/MakeBtn");
    EXPECT_EQ(items(c.product), before + 1) << c.product;
    EXPECT_EQ(events, c.reported) << c.product;
    press("FactoryInfoWin/CloseBtn");
  }
}

}  // namespace
}  // namespace sky::test
