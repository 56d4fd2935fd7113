// The lucky spin: the charge, the drawn prize and the wheel's angle, the buttons locked while it
// turns, and a prize paid even when the window is closed before its popup.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fixtures/economy_fixture.h"
#include "inventory/lucky_spin.h"

namespace sky::test {
namespace {

// Plays the wheel on simulated time, from the charge to the payment. A press takes 20000 gold and
// draws the prize at once, then the wheel turns for about three seconds, and the popup pays a
// moment later. Closing the window in between pays early, so the tests advance the clock in steps
// that land on each side of these moments. Scripted random numbers fix the prize, while the odds
// test uses a seeded run of draws.
class LuckySpinTest : public EconomyTest {
 protected:
  void SetUp() override {
    EconomyTest::SetUp();
    open_menu("LuckySpin_Btn", 5);
    ASSERT_TRUE(win().is_shown());
  }
  LuckySpin_InfoWin& win() { return *im().luckySpin_InfoWin; }
};

TEST_F(LuckySpinTest, TheDrawnPrizeIsPaidAndTheWheelStopsOnIt) {
  EXPECT_EQ(win().anglePerItem, 45);
  struct Case {
    int item, gold, diamonds, potions;
  };
  // Prizes 0: 100 diamonds, 1: 30000 gold, 3: three stamina potions (2428).
  const Case cases[] = {{0, 0, 100, 0}, {1, 30000, 0, 0}, {3, 0, 0, 3}};
  for (auto& c : cases) {
    // Exactly the price of one spin, so the gold drops to 0 and whatever is there afterwards is
    // the prize.
    set_gold(20000);
    gp().Diamond(0);
    set_items(2428, 0);
    // The first scripted number is the place drawn.
    pf().random.script({c.item, 2});
    press("LuckySpin_InfoWin/ClikeButton");
    EXPECT_EQ(gold(), 0);
    EXPECT_TRUE(win().spinning);
    EXPECT_EQ(status("LuckySpin_InfoWin/ClikeButton"), 409);
    EXPECT_EQ(status("LuckySpin_InfoWin/CloseBtn"), 409);
    // Half-way the wheel must be moving but short of its end. At 3.1 seconds it stands at item x
    // 45 + 1820, which is 1955 for place 3.
    advance(1.5);
    EXPECT_GT(win().Angle, 0);
    EXPECT_LT(win().Angle, c.item * 45 + 1820);
    advance(1.6);
    EXPECT_FALSE(win().spinning);
    EXPECT_DOUBLE_EQ(win().Angle, c.item * 45 + 1820);
    EXPECT_EQ(pf().ui.find("LuckySpin_InfoWin/WheelImage")->style(), "turn:" + std::to_string(c.item * 45 + 1820) + ".0");
    EXPECT_EQ(status("LuckySpin_InfoWin/ClikeButton"), 409);  // until the popup
    advance(0.5);
    EXPECT_TRUE(shown("LuckySpin_InfoWin/RewardTrans"));
    EXPECT_EQ(gold(), c.gold);
    EXPECT_EQ(gp().Diamond(), c.diamonds);
    EXPECT_EQ(items(2428), c.potions);
    press("LuckySpin_InfoWin/EnterButton");
    EXPECT_FALSE(shown("LuckySpin_InfoWin/RewardTrans"));
  }
}

TEST_F(LuckySpinTest, TooLittleGoldIsRefused) {
  set_gold(19999);
  press("LuckySpin_InfoWin/ClikeButton");
  EXPECT_EQ(tip(), "金币不够，去攒一些金币吧");
  EXPECT_EQ(gold(), 19999);
  EXPECT_FALSE(win().spinning);
  // A second spin cannot start while one runs, even when asked directly.
  set_gold(40000);
  press("LuckySpin_InfoWin/ClikeButton");
  // Calls the spin directly, past the locked button. Gold for two spins was given, so 20000 left
  // shows that only one was charged.
  win().OpenVideoUI();
  EXPECT_EQ(gold(), 20000);
}

TEST_F(LuckySpinTest, ClosingBeforeThePopupStillPaysThePrize) {
  set_gold(20000);
  pf().random.script({1, 0});  // 30000 gold
  press("LuckySpin_InfoWin/ClikeButton");
  // Long enough for the wheel to stop but too short for the popup, so the prize is still unpaid
  // when the window closes.
  advance(3.2);
  ASSERT_FALSE(win().spinning);
  press("LuckySpin_InfoWin/CloseBtn");
  EXPECT_EQ(gold(), 30000);
  // Runs past the moment the popup was due, which must not pay a second time.
  advance(1);
  EXPECT_EQ(gold(), 30000);  // paid once
  // Shown again, it spins again.
  open_menu("LuckySpin_Btn", 5);
  // The popup that normally ends the lock never came, so showing the window again has to free the
  // buttons.
  EXPECT_TRUE(pf().ui.find("LuckySpin_InfoWin/ClikeButton")->interactable());
  EXPECT_TRUE(pf().ui.find("LuckySpin_InfoWin/CloseBtn")->interactable());
  press("LuckySpin_InfoWin/ClikeButton");
  EXPECT_EQ(gold(), 10000);
}

TEST_F(LuckySpinTest, TheCurvesEaseAndEndAtOne) {
  for (auto& curve : win().animationCurves) {
    EXPECT_DOUBLE_EQ(LuckySpin_InfoWin::Evaluate(curve, 0), 0);
    EXPECT_DOUBLE_EQ(LuckySpin_InfoWin::Evaluate(curve, 1), 1);
    double last = 0;
    for (double t = 0; t <= 1; t += 0.05) {
      double v = LuckySpin_InfoWin::Evaluate(curve, t);
      // A curve that fell anywhere would turn the wheel backwards.
      EXPECT_GE(v, last);
      last = v;
    }
  }
  // 0.25 is half-way between the points at 0 and 0.5, so the value is half of 0.8.
  EXPECT_DOUBLE_EQ(LuckySpin_InfoWin::Evaluate({{0, 0}, {0.5, 0.8}, {1, 1}}, 0.25), 0.4);
}

TEST_F(LuckySpinTest, ThePublishedOddsHoldOverTwentyThousandDraws) {
  press("LuckySpin_InfoWin/OddsBtn");
  ASSERT_TRUE(shown("LuckySpin_InfoWin/OddsTrans"));
  const auto n_prizes = win().RewardList.size();
  ASSERT_EQ(pf().ui.find("LuckySpin_InfoWin/OddsList")->cell_count(), n_prizes + 1);
  // Each row ends in the percentage shown for its place of the wheel.
  std::vector<double> shown_odds;
  for (std::size_t i = 0; i < n_prizes; ++i) {
    auto row = text("LuckySpin_InfoWin/OddsList/" + std::to_string(i) + "/Text");
    auto colon = row.rfind("：");
    ASSERT_NE(colon, std::string::npos) << row;
    // The colon is a multi-byte character, so its full size is skipped. stod stops at the percent
    // sign: "12.50%" becomes 0.125.
    shown_odds.push_back(std::stod(row.substr(colon + std::string("：").size())) / 100);
  }
  EXPECT_EQ(text("LuckySpin_InfoWin/OddsList/0/Text"), "钻石 ×100：12.50%");
  // A fixed seed makes the draws repeatable, so the result does not vary between runs.
  pf().random.seed(20261224);
  const int n = 20000;
  std::vector<int> hits(n_prizes);
  for (int i = 0; i < n; ++i) ++hits.at(static_cast<std::size_t>(win().DrawPrize()));
  for (std::size_t i = 0; i < n_prizes; ++i) {
    // The tolerance is 4.5 standard deviations of the measured share. For p = 0.125 sigma is about
    // 0.0023, which allows roughly 210 hits either side of 2500.
    double p = shown_odds[i], sigma = std::sqrt(p * (1 - p) / n);
    EXPECT_NEAR(hits[i] / double(n), p, 4.5 * sigma) << "place " << i;
  }
  press("LuckySpin_InfoWin/OddsCloseBtn");
  EXPECT_FALSE(shown("LuckySpin_InfoWin/OddsTrans"));
}

}  // namespace
}  // namespace sky::test
