// Treasure maps: the list, a map used up when opened, the twenty-second dig with three pickaxes
// and the prizes of a find.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "core/data/records.h"
#include "core/game_player.h"
#include "core/guide_controller.h"
#include "core/save_steps.h"
#include "fixtures/game_fixture.h"
#include "inventory/knapsack.h"
#include "inventory/treasure_map.h"

namespace sky::test {
namespace {

// Plays the treasure-map windows on a freshly started game, pressing buttons as a player would and
// moving the clock by hand. SetUp saves first and adds two maps afterwards, and the tests open the
// first map in the list through open_first. In the dig window MapBtn is a miss and MapTransBtn the
// find, whose prize comes from random numbers queued just before the press. Tasks reported through
// the monitor hook collect in events, which stays empty until a find.
class TreasureMapTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    new_game();
    press("Dialog_InfoWin/DialogCloseBtn");
    play();
    im().game_Save->SaveGame();
    press("Tip/CloseBtn");
    kn().AddTreasureMap();
    kn().AddTreasureMap();
  }
  void play() {
    im().guideController->EndGuide();
    im().sceneHooks.monitor_task = [this](const std::string& type, int id) { events.emplace_back(type, id); };
  }
  // The assertion is fatal only inside this helper: on failure it returns from here and the
  // calling test still runs on.
  void open_first() {
    im().treasureMap_InfoWin->Show();
    press("TreasureMap_InfoWin/MapList/0/OpenBtn");
    ASSERT_TRUE(shown("LookTreasureMap_InfoWin/MapBtn"));
  }
  Knapsack_ConctrlCenter& kn() { return *im().knapsack; }
  GamePlayer_ControlCenter& gp() { return *im().gamePlayer_ControlCenter; }
  LookTreasureMap_InfoWin& dig() { return *im().lookTreasureMap_InfoWin; }
  std::size_t cells() { return pf().ui.find("TreasureMap_InfoWin/MapList")->cell_count(); }
  std::vector<std::pair<std::string, int>> events;
};

TEST_F(TreasureMapTest, OpeningAMapUsesItUpAlsoInTheStore) {
  // Taken before opening, since opening removes the entry from the list; the same map is handed to
  // OpenMap again below.
  auto map = kn().TreasureMapList.at(0);
  auto [x, y] = map->Treasure_Vector2;
  open_first();
  EXPECT_EQ(kn().TreasureMapList.size(), 1u);
  EXPECT_EQ(cells(), 1u);  // redrawn at once: the opened map's cell is gone
  EXPECT_EQ(text("LookTreasureMap_InfoWin/TimeText"), "20秒");
  EXPECT_EQ(text("LookTreasureMap_InfoWin/ClickNumText"), "3");
  // The page places the hint at the map's point and the spot opposite it.
  EXPECT_EQ(pf().ui.find("LookTreasureMap_InfoWin/PromptBg")->style(), fmt::format("at:{},{},60,760,560", x, y));
  // Both coordinates change sign: a map at (100, -40) has its hint there and this button at (-100,
  // 40).
  EXPECT_EQ(pf().ui.find("LookTreasureMap_InfoWin/MapTransBtn")->style(), fmt::format("at:{},{},80,760,560", -x, -y));

  // The old map cannot be opened again, from a cell kept or otherwise.
  press("LookTreasureMap_InfoWin/CloseBtn");
  // Calls the window directly because the map's cell is gone and no button leads to it any more.
  im().treasureMap_InfoWin->OpenMap(map);
  EXPECT_FALSE(shown("LookTreasureMap_InfoWin/MapBtn"));

  // Two maps were added and one opened, so after the restart 2 would mean the removal was not
  // stored and 0 that the additions were lost.
  commit();
  restart();
  press("GameMain_InfoWin/ContinueGame_Btn");
  advance(1.1);
  EXPECT_EQ(kn().TreasureMapList.size(), 1u);
}

TEST_F(TreasureMapTest, ThreeMissesEndTheDig) {
  open_first();
  press("LookTreasureMap_InfoWin/MapBtn");
  EXPECT_EQ(text("Tip/Content"), "再次仔细找找，似乎位置不正确！");
  EXPECT_EQ(text("LookTreasureMap_InfoWin/ClickNumText"), "2");
  press("Tip/CloseBtn");
  press("LookTreasureMap_InfoWin/MapBtn");
  EXPECT_EQ(text("LookTreasureMap_InfoWin/ClickNumText"), "1");
  press("Tip/CloseBtn");
  press("LookTreasureMap_InfoWin/MapBtn");
  EXPECT_EQ(text("Tip/Content"), "没有铁镐了，无法继续挖宝了");
  EXPECT_FALSE(shown("LookTreasureMap_InfoWin/MapBtn"));
  // The counter ends at -1, not 0, once the third miss has closed the dig.
  EXPECT_EQ(dig().ClickNum, -1);
  EXPECT_TRUE(events.empty());
}

TEST_F(TreasureMapTest, AFindWithTheLastPickaxePaysAndEndsTheDig) {
  open_first();
  // Two misses use two of the three pickaxes, so the find below is made with the last one.
  for (int miss = 0; miss < 2; ++miss) {
    press("LookTreasureMap_InfoWin/MapBtn");
    press("Tip/CloseBtn");
  }
  const int gold = gp().Glod();
  // The first number picks the kind of prize, and 41 is the lowest tested draw that gives gold;
  // the second is the amount paid.
  pf().random.script({41, 12345});
  press("LookTreasureMap_InfoWin/MapTransBtn");
  EXPECT_EQ(gp().Glod(), gold + 12345);
  EXPECT_EQ(events, (std::vector<std::pair<std::string, int>>{{"其他", 200030}}));
  EXPECT_TRUE(shown("LookTreasureMap_InfoWin/Pickaxe"));
  EXPECT_TRUE(shown("LookTreasureMap_InfoWin/CloseBtn"));  // the window stays
  EXPECT_FALSE(shown("LookTreasureMap_InfoWin/MapTransBtn"));
  // Pressed through game->press to read the status: after the find the spot for a miss refuses the
  // press although the window is open.
  EXPECT_EQ(game->press("LookTreasureMap_InfoWin/MapBtn").status, 409);
  advance(1);
  EXPECT_FALSE(shown("LookTreasureMap_InfoWin/Pickaxe"));
  // Longer than the whole twenty-second dig, so a clock still running would have run out here.
  advance(30);  // the clock stopped with the find
  EXPECT_TRUE(shown("LookTreasureMap_InfoWin/CloseBtn"));
}

TEST_F(TreasureMapTest, TheDigEndsAfterTwentySeconds) {
  open_first();
  advance(19);
  EXPECT_EQ(text("LookTreasureMap_InfoWin/TimeText"), "1秒");
  EXPECT_TRUE(shown("LookTreasureMap_InfoWin/MapBtn"));
  advance(1);
  EXPECT_EQ(text("Tip/Content"), "时间到了，继续努力！");
  EXPECT_FALSE(shown("LookTreasureMap_InfoWin/MapBtn"));
  EXPECT_FALSE(dig().Is_OpenTime);
}

TEST_F(TreasureMapTest, ThePrizeFollowsTheDraw) {
  auto item = [this](int id) { return kn().KnapsackPropDict.at(id)->Count_Int; };
  struct Case {
    int odd;
    std::vector<int> counts;  // the amounts drawn after it
    int diamonds, gold;
    std::vector<int> items;  // 2005, 2016, 2017, 2053, 2057
  };
  // The draws sit on the edges between prizes: 10 gives diamonds, 11 and 40 items, 41 and 100
  // gold. An item prize draws one amount for each of the five ids in order, zeros included.
  const Case cases[] = {{10, {57}, 57, 0, {0, 0, 0, 0, 0}},
                        {11, {1, 0, 2, 0, 1}, 0, 0, {1, 0, 2, 0, 1}},
                        {40, {2, 2, 2, 2, 2}, 0, 0, {2, 2, 2, 2, 2}},
                        {41, {100}, 0, 100, {0, 0, 0, 0, 0}},
                        {100, {20000}, 0, 20000, {0, 0, 0, 0, 0}}};
  for (auto& c : cases) {
    // SetUp's two maps cover the first two cases; each later one needs a new map.
    if (kn().TreasureMapList.empty()) kn().AddTreasureMap();
    const int d0 = gp().Diamond(), g0 = gp().Glod();
    std::vector<int> i0;
    // Prizes stay in the bag from case to case, so each case is measured against its own starting
    // counts.
    for (int id : {2005, 2016, 2017, 2053, 2057}) i0.push_back(item(id));
    open_first();
    pf().random.script({c.odd});
    // Queued behind the kind: the second case is drawn as 11, 1, 0, 2, 0, 1.
    for (int n : c.counts) pf().random.script({n});
    press("LookTreasureMap_InfoWin/MapTransBtn");
    EXPECT_EQ(dig().RewardOddNum, c.odd);
    EXPECT_EQ(gp().Diamond() - d0, c.diamonds) << c.odd;
    EXPECT_EQ(gp().Glod() - g0, c.gold) << c.odd;
    std::vector<int> got;
    int k = 0;
    for (int id : {2005, 2016, 2017, 2053, 2057}) got.push_back(item(id) - i0[k++]);
    EXPECT_EQ(got, c.items) << c.odd;
    // A leftover number would mean fewer draws than expected, and it would also feed the next
    // case.
    EXPECT_EQ(pf().random.scripted_left(), 0u);
    press("LookTreasureMap_InfoWin/CloseBtn");
  }
}

}  // namespace
}  // namespace sky::test
