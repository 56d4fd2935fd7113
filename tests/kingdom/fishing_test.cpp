// Fishing: the bite's odds and timing, the pull countdown, the force bar's zone edges, one fish a
// catch, and closing that stops everything.
#include <gtest/gtest.h>

#include "core/data/records.h"
#include "fixtures/economy_fixture.h"
#include "kingdom/get_fish.h"

namespace sky::test {
namespace {

// Plays the fishing window from the cast to the catch with scripted draws and a clock moved by
// hand. A cast draws the wait, then the odds, and then a fish if one bites; the bite shows
// PullBtn, and pulling starts a marker sweeping over a bar with a randomly placed zone. Taking the
// fish while the marker is inside the zone puts it in the bag and reports a task. SetUp leaves the
// window open, and the tests that close it open it again through the menu.
class FishingTest : public EconomyTest {
 protected:
  void SetUp() override {
    EconomyTest::SetUp();
    open_menu("GetFish_Btn", 30);
    ASSERT_TRUE(win().is_shown());
  }
  GetFish_InfoWin& win() { return *im().getFish_InfoWin; }
  ForceBar_Slider& bar() { return *win().forceBar_Slider; }
  // Casts with a bite after `wait` seconds whose odds draw is `a` and fish draw `fish`.
  void cast(int wait, int a, int fish = 4501) {
    pf().random.script({wait, a, fish});
    press("GetFish_InfoWin/ThrowBtn");
  }
};

TEST_F(FishingTest, TheOddsDrawFallsInTheFirstWeightItsRunningSumPasses) {
  // The running sums are 50, 75, 95 and 100, and a draw must be below a sum to fall there: 49
  // gives 0, 50 gives 1. A draw of 100 is below none of them and ends at 0.
  const std::pair<int, int> cases[] = {{1, 0},  {49, 0}, {50, 1}, {74, 1}, {75, 2},
                                       {94, 2}, {95, 3}, {99, 3}, {100, 0}};
  for (auto [a, outcome] : cases) {
    pf().random.script({a});
    EXPECT_EQ(win().Rand_Odds({50, 25, 20, 5}, 100), outcome) << a;
  }
}

TEST_F(FishingTest, TheBiteComesAfterTheDrawnWait) {
  for (int wait : {5, 6, 7}) {
    cast(wait, 1);
    advance(1.05);
    EXPECT_EQ(text("GetFish_InfoWin/TipText"), "钓鱼中.......");
    // Brings the clock to 0.05 seconds before the bite, and the next step to 0.05 after it: 4.95
    // and 5.05 for a wait of 5.
    advance(wait - 1.1);
    EXPECT_FALSE(shown("GetFish_InfoWin/PullBtn")) << wait;
    advance(0.1);
    EXPECT_TRUE(shown("GetFish_InfoWin/PullBtn")) << wait;
    EXPECT_EQ(win().GetFishState, 1);
    EXPECT_EQ(win().CurrentFc->Fish_ld, 4501);
    press("GetFish_InfoWin/CloseBtn");
    open_menu("GetFish_Btn", 30);
  }
}

TEST_F(FishingTest, AnEscapeAndTheFishThatGetsAwayWithoutAPull) {
  // 60 lies between the sums 50 and 75, so only the wait and the odds are queued.
  pf().random.script({5, 60});  // outcome 1: no fish drawn
  press("GetFish_InfoWin/ThrowBtn");
  advance(5.05);
  EXPECT_EQ(tip(), "狡猾的鱼逃走了!");
  EXPECT_TRUE(shown("GetFish_InfoWin/ThrowBtn"));
  EXPECT_FALSE(shown("GetFish_InfoWin/PullBtn"));

  struct Case {
    int a, fish, seconds;
  };
  // The time to pull depends on the odds outcome: a draw of 1 leaves six seconds, 97 only four.
  for (auto c : {Case{1, 4505, 6}, Case{97, 4522, 4}}) {
    cast(5, c.a, c.fish);
    advance(5.05);  // the bite
    advance(1);
    EXPECT_EQ(text("GetFish_InfoWin/TipText"), "没有操作！剩余时间: " + std::to_string(c.seconds - 1) + "s");
    // With six seconds the text goes from 5 to 1 here, with four from 3 to 1; one more tick ends
    // it.
    advance(c.seconds - 2);
    EXPECT_EQ(text("GetFish_InfoWin/TipText"), "没有操作！剩余时间: 1s");
    EXPECT_TRUE(shown("GetFish_InfoWin/PullBtn"));
    advance(1);  // the tick that shows 0 lets it go
    EXPECT_EQ(text("GetFish_InfoWin/TipText"), "没有操作！剩余时间: 0s");
    EXPECT_FALSE(shown("GetFish_InfoWin/PullBtn")) << c.seconds;
    EXPECT_EQ(tip(), "操作时间太长！鱼脱钩了");
    EXPECT_TRUE(shown("GetFish_InfoWin/ThrowBtn"));
  }
}

TEST_F(FishingTest, TheHandleOnAZoneEdgeMissesAndInsideLandsOneFish) {
  // 4 and 8 are the zone's edges and must miss, 6 lies between them and lands the fish.
  for (int value : {4, 8, 6}) {
    cast(5, 1, 4501);
    advance(5.05);
    // Both draws lose their fraction towards zero: -60.5 becomes -60, and adding the width of 40
    // gives -20.
    pf().random.script_real({40.9, -60.5});  // width 40, x -60: the zone is (-60, -20)
    press("GetFish_InfoWin/PullBtn");
    EXPECT_EQ(bar().RangMin, -60);
    EXPECT_EQ(bar().RangMax, -20);
    EXPECT_TRUE(shown("GetFish_InfoWin/ForceSlider"));
    advance(0.1);
    EXPECT_EQ(bar().ForceSlider.value(), 5);  // one step every 0.02 s
    // Places the marker by hand, since the sweep would have moved it elsewhere.
    bar().ForceSlider.set_value(value);
    int before = items(2501);
    events.clear();
    press("GetFish_InfoWin/TakeBtn");
    if (value == 6) {
      EXPECT_EQ(items(2501), before + 1);
      EXPECT_TRUE(shown("GetFish_InfoWin/CatchTrans"));
      EXPECT_EQ(text("GetFish_InfoWin/FishNameText"), "鲫鱼");
      EXPECT_EQ(events, (std::vector<std::pair<std::string, int>>{{"其他", 200031}}));
      press("GetFish_InfoWin/CatchCloseBtn");
    } else {
      EXPECT_EQ(items(2501), before) << value;
      EXPECT_TRUE(events.empty()) << value;
    }
    // Taking stops the sweep after a hit and after a miss alike.
    advance(0.1);
    EXPECT_EQ(bar().ForceSlider.value(), value);  // the marker stopped
  }
}

TEST_F(FishingTest, EachPullDrawsUpToTheAuthoredWidthAndTheSweepTurnsAtTheEnds) {
  cast(5, 1);
  advance(5.05);
  pf().random.script_real({109.99, 0});
  press("GetFish_InfoWin/PullBtn");
  EXPECT_EQ(bar().RangMax - bar().RangMin, 109);
  // 0.41 seconds hold 20 steps of 0.02, just reaching the top at 20; the extra 0.01 keeps the
  // check between two steps. The next 0.1 seconds bring five steps down to 15.
  advance(0.41);
  EXPECT_EQ(bar().ForceSlider.value(), 20);
  advance(0.1);
  EXPECT_EQ(bar().ForceSlider.value(), 15);
}

TEST_F(FishingTest, ClosingStopsTheCastAndTheForceBar) {
  cast(5, 1);
  advance(5.05);
  press("GetFish_InfoWin/PullBtn");
  advance(0.1);
  press("GetFish_InfoWin/CloseBtn");
  EXPECT_FALSE(bar().IsClick);
  // The bar and the window schedule under their own names, so both must be left with nothing
  // pending.
  EXPECT_EQ(pf().scheduler.pending_count(&bar()), 0u);
  EXPECT_EQ(pf().scheduler.pending_count(&win()), 0u);
  open_menu("GetFish_Btn", 30);
  EXPECT_TRUE(shown("GetFish_InfoWin/ThrowBtn"));
  EXPECT_FALSE(shown("GetFish_InfoWin/TakeBtn"));
  EXPECT_FALSE(shown("GetFish_InfoWin/ForceSlider"));

  // Closed while waiting for the bite: no bite comes.
  cast(5, 1);
  press("GetFish_InfoWin/CloseBtn");
  // Runs past the five-second wait, so a cast that survived closing would show its bite by now.
  advance(8);
  EXPECT_FALSE(shown("GetFish_InfoWin/PullBtn"));
  EXPECT_EQ(tip(), "");
}

}  // namespace
}  // namespace sky::test
