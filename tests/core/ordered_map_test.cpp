#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/data/ordered_map.h"

using sky::OrderedMap;

// A short map is searched in place and a long one keeps an index: both must answer alike, on
// the way up past the change-over and back down after erasing.
TEST(OrderedMap, FindsEveryKeyInWrittenOrderWhetherShortOrLong) {
  for (int n : {1, 5, 16, 17, 40}) {
    OrderedMap<std::string, int> m;
    for (int i = n; i > 0; --i) EXPECT_TRUE(m.emplace("k" + std::to_string(i), i).second);
    for (int i = 1; i <= n; ++i) {
      EXPECT_FALSE(m.emplace("k" + std::to_string(i), -1).second) << n << " " << i;  // kept, not replaced
      ASSERT_NE(m.find("k" + std::to_string(i)), m.end()) << n << " " << i;
      EXPECT_EQ(m.at("k" + std::to_string(i)), i);
    }
    EXPECT_FALSE(m.contains("k0"));
    EXPECT_EQ(m.begin()->first, "k" + std::to_string(n));  // the first written comes first
    EXPECT_EQ(m.size(), static_cast<std::size_t>(n));
  }
}

TEST(OrderedMap, ErasingAcrossTheIndexLengthKeepsTheRestFindable) {
  OrderedMap<int, int> m;
  for (int i = 0; i < 20; ++i) m[i] = i * 10;
  for (int i = 0; i < 20; i += 2) EXPECT_EQ(m.erase(i), 1u);  // from 20 entries down to 10
  EXPECT_EQ(m.erase(0), 0u);
  std::vector<int> keys;
  for (auto& [k, v] : m) {
    keys.push_back(k);
    EXPECT_EQ(m.at(k), k * 10);
  }
  EXPECT_EQ(keys, (std::vector<int>{1, 3, 5, 7, 9, 11, 13, 15, 17, 19}));
  for (int i = 20; i < 30; ++i) m.insert_or_assign(i, i);  // past the index length again
  EXPECT_EQ(m.at(29), 29);
  EXPECT_EQ(m.find(4), m.end());
  m.insert_or_assign(3, 333);
  EXPECT_EQ(m.at(3), 333);
  EXPECT_EQ(m.begin()->first, 1);
}
