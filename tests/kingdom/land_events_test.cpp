// A building that goes up is told to the rest of the game (the task list counts the first farm
// or pasture) once, after it is paid for.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "core/events.h"
#include "kingdom/land_fixture.h"

namespace sky::test {
namespace {

TEST_F(LandTest, ABuildingThatGoesUpIsToldWithItsPlotAfterItIsPaidFor) {
  std::vector<std::pair<int, int>> built;
  int gold_at_event = -1;
  im().events.subscribe<BuildingBuilt>(this, [&](const BuildingBuilt& e) {
    built.emplace_back(e.plotId, e.buildingId);
    gold_at_event = gp().Glod();
  });
  buy_and_build(1, 10001);
  EXPECT_EQ(built, (std::vector<std::pair<int, int>>{{1, 10001}}));
  EXPECT_EQ(gold_at_event, gp().Glod());
  im().events.unsubscribe(this);
}

}  // namespace
}  // namespace sky::test
