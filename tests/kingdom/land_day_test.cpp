// A whole game day of the land with no window open: the clock runs the buildings and the
// harvest and the rent are collected through the same rules the windows call.
#include <map>

#include "kingdom/land_fixture.h"
#include "kingdom/land_rules.h"

namespace sky::test {
namespace {

TEST_F(LandTest, AWholeDayRunsWithNoWindowThroughTheWindowsRules) {
  constexpr int kDay = 24 * 60;
  gp().Diamond(100000);
  buy_and_build(1, 10001);  // a farm
  buy_and_build(2, 10002);  // a pasture
  buy_and_build(3, 10101);  // an inn
  for (auto* w : {"Build_InfoWin", "FarmInfoWin", "PastrueInfoWin", "House_InfoWin"})
    ASSERT_FALSE(pf().ui.find(w)->shown()) << w;
  BuildPrefabClass* produce[2] = {plot(1).CurrentBpc().get(), plot(2).CurrentBpc().get()};
  auto& inn = *plot(3).CurrentBpc();
  // Feed for the whole day beside what must stay held, and what the bag holds at the start.
  std::map<int, long long> expect;
  for (auto* b : produce)
    for (auto& [id, need] : b->BuildPrefabFoodDic) give(id, need + kDay * b->DefendPrice);
  for (auto& [id, item] : im().knapsack->KnapsackPropDict) expect[id] = item->Count_Int;
  const int diamonds = gp().Diamond();
  const long long gold = gp().Glod();
  const int rent = land::InnRent(land::InnPassengers(inn, 0));
  ASSERT_GT(rent, 0);

  to_minute_start();
  int harvests[2] = {0, 0}, rents = 0;
  for (int m = 0; m < kDay; ++m) {
    minutes(1);
    for (int i = 0; i < 2; ++i)
      if (produce[i]->Is_Product) {
        land::Harvest(im(), plot(i + 1), 1);
        ++harvests[i];
      }
    if (inn.Is_Product) {
      land::CollectRent(im(), plot(3), rent);
      ++rents;
    }
  }
  // Collected the minute it is ready, each building runs its cycle back to back all day.
  for (int i = 0; i < 2; ++i) {
    auto& b = *produce[i];
    EXPECT_EQ(harvests[i], kDay / b.ProduceTime) << b.BuildPrefab_Name;
    for (auto& [id, need] : b.BuildPrefabFoodDic) expect[id] -= static_cast<long long>(kDay) * b.DefendPrice;
    for (auto& [id, count] : b.BuildPrefabProductDict) expect[id] += static_cast<long long>(harvests[i]) * count;
  }
  for (auto& [id, count] : expect) EXPECT_EQ(items(id), count) << "item " << id;
  EXPECT_EQ(rents, kDay / inn.ProduceTime);
  EXPECT_EQ(gp().Diamond(), diamonds - kDay * inn.DefendPrice);
  EXPECT_EQ(gp().Glod(), gold + static_cast<long long>(rents) * rent);
}

}  // namespace
}  // namespace sky::test
