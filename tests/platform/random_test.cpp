/*
 * Draws thousands of values from fixed seeds to check their bounds, then checks that scripted
 * values replace draws and that equal seeds repeat.
 */
#include "platform/random.h"

#include <gtest/gtest.h>

#include <set>

namespace sky {
namespace {

TEST(Random, WholeNumberRangesExcludeTheUpperBound) {
  Random r(7);
  std::set<int> seen;
  for (int i = 0; i < 5000; ++i) {
    int v = r.range(-2, 3);
    ASSERT_GE(v, -2);
    ASSERT_LT(v, 3);
    seen.insert(v);
  }
  // Equality also proves that both -2 and 2 do come up.
  EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
  EXPECT_EQ(r.range(5, 5), 5);  // an empty range gives its lower bound
}

TEST(Random, RealRangesStayInsideBothBounds) {
  Random r(9);
  for (int i = 0; i < 5000; ++i) {
    double v = r.range_real(0.5, 1.5);
    ASSERT_GE(v, 0.5);
    // Unlike whole numbers, a real draw may equal its upper bound.
    ASSERT_LE(v, 1.5);
  }
}

TEST(Random, ScriptedValuesComeFirstAndAreKeptInsideTheRange) {
  Random r(1);
  r.script({4, 99, -5});
  r.script_real({0.25});
  EXPECT_EQ(r.range(1, 101), 4);
  EXPECT_EQ(r.range(1, 11), 10);  // 99 clamped below 11
  // The scripted -5 is raised to the lower bound, 0.
  EXPECT_EQ(r.range(0, 3), 0);
  EXPECT_DOUBLE_EQ(r.range_real(0, 1), 0.25);
  EXPECT_EQ(r.scripted_left(), 0u);
}

TEST(Random, TheSameSeedGivesTheSameDraws) {
  // Draws alternate, so state shared between the two would break the match.
  Random a(42), b(42);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(a.range(0, 1000), b.range(0, 1000));
}

}  // namespace
}  // namespace sky
