/*
 * Starts the fixture's simple battle, checks the first round's controls, hands it to automatic
 * fight and expects it to end in victory with the result shown.
 */
#include "battle/victory_or_death.h"
#include "battle_fixture.h"

namespace sky::test {
namespace {

TEST_F(BattleTest, AutoBattleRunsToItsResult) {
  start_simple();
  EXPECT_TRUE(shown("Fight_InfoWin/AttackBtn"));
  EXPECT_EQ(text("Fight_InfoWin/HuiHeText"), "回合数：1");
  press("Fight_InfoWin/AutoBtn");
  run_until_over();
  EXPECT_FALSE(fight().InBattle());
  EXPECT_TRUE(shown("VictoryOrDeath_InfoWin/ContinueBtn"));
  EXPECT_EQ(text("VictoryOrDeath_InfoWin/ResultText"), "胜利");
}

}  // namespace
}  // namespace sky::test
