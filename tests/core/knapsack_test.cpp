// The knapsack store: counts, bag limits, equipment keys and treasure maps.
#include <gtest/gtest.h>

#include <limits>

#include "core/data/game_dictionary.h"
#include "core/data/records.h"
#include "fixtures/game_fixture.h"
#include "inventory/knapsack.h"

namespace sky::test {
namespace {

class KnapsackTest : public GameTest {
 protected:
  Knapsack_ConctrlCenter& kn() { return *im().knapsack; }
  // Takes whatever id the equipment table lists first, so these tests do not depend on a
  // particular piece; the table must not be empty.
  int first_equipment() { return im().gameDictionary->EquipDict.begin()->first; }
};

TEST_F(KnapsackTest, EveryTableRowStartsHeldZeroTimes) {
  EXPECT_EQ(kn().KnapsackPropDict.size(), im().gameDictionary->KnapsackDict.size());
  EXPECT_EQ(kn().KnapsackGemsDict.size(), im().gameDictionary->GemsDict.size());
  for (auto& [id, k] : kn().KnapsackPropDict) EXPECT_EQ(k->Count_Int, 0);
  // A copy, not the table's own record.
  EXPECT_NE(kn().KnapsackPropDict.begin()->second, im().gameDictionary->KnapsackDict.begin()->second);
}

TEST_F(KnapsackTest, PseudoItemsAnnounceButAreNeverCounted) {
  kn().AddKnapsackList(2901, 50);
  EXPECT_EQ(kn().KnapsackPropDict.at(2901)->Count_Int, 0);
  // The single cell is the announcement: the call has a visible effect although the count stays at
  // 0.
  EXPECT_EQ(pf().ui.find("PromptMessage_InFoWin/MessageTrans")->cell_count(), 1u);
}

TEST_F(KnapsackTest, CountsStopAtNothingHeldAndAtTheLargestCount) {
  kn().AddKnapsackList(2001, 2);
  // Taking 5 from 2 would give -3; the count stops at 0 and no debt is kept for the next addition.
  kn().AddKnapsackList(2001, -5);
  EXPECT_EQ(kn().KnapsackPropDict.at(2001)->Count_Int, 0);
  EXPECT_EQ(pf().ui.find("PromptMessage_InFoWin/MessageTrans")->cell_count(), 1u);  // taking announces nothing
  constexpr int kMax = std::numeric_limits<int>::max();
  kn().AddKnapsackList(2001, kMax - 1);
  // One below the largest int plus 5 would overflow, so the count has to stop at the limit instead
  // of wrapping to a negative number. Gems follow the same two limits below.
  kn().AddKnapsackList(2001, 5);
  EXPECT_EQ(kn().KnapsackPropDict.at(2001)->Count_Int, kMax);
  int gem = kn().KnapsackGemsDict.begin()->first;
  kn().AddGems(gem, 4);
  kn().AddGems(gem, -9);
  EXPECT_EQ(kn().KnapsackGemsDict.at(gem)->Count, 0);
  kn().AddGems(gem, kMax);
  kn().AddGems(gem, kMax);
  EXPECT_EQ(kn().KnapsackGemsDict.at(gem)->Count, kMax);
}

TEST_F(KnapsackTest, TheEquipmentBagHoldsTwoHundredUnwornPieces) {
  int id = first_equipment();
  for (int i = 0; i < 199; ++i) ASSERT_NE(kn().AddEquips(id), nullptr);
  // Of the 199 pieces two are now worn, which leaves 197 that count. Three more bring it to 200,
  // and the list then holds 202 in all.
  kn().EquipList[0]->WearEquip = true;  // worn pieces do not count
  kn().EquipList[1]->WearEquip = true;
  ASSERT_NE(kn().AddEquips(id), nullptr);
  ASSERT_NE(kn().AddEquips(id), nullptr);
  ASSERT_NE(kn().AddEquips(id), nullptr);  // 200 unworn now
  auto key = kn().EquipsKey();
  EXPECT_EQ(kn().AddEquips(id), nullptr);
  EXPECT_EQ(text("Tip/Content"), "装备背包已满，无法获取装备！");
  // A refused piece must not use up a key, so the counter is the same as before the attempt.
  EXPECT_EQ(kn().EquipsKey(), key);
  EXPECT_EQ(kn().EquipList.size(), 202u);
}

TEST_F(KnapsackTest, PiecesGetConsecutiveKeysAndTheCounterWraps) {
  int id = first_equipment();
  auto a = kn().AddEquips(id);
  auto b = kn().AddEquips(id);
  EXPECT_EQ(b->EquipsKey, a->EquipsKey + 1);
  EXPECT_EQ(a->Name, im().gameDictionary->EquipDict.at(id)->Name);
  // Puts the counter at its largest value. The next piece gets key 0, not a negative number from
  // an overflow.
  kn().EquipsKey(std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(kn().AddEquips(id)->EquipsKey, 0);
}

TEST_F(KnapsackTest, TreasureMapSpotsStayInsideTheirRangesAndTheBagHoldsAHundred) {
  pf().random.script({360, 260});  // the upper bounds themselves can never come out
  auto m = kn().AddTreasureMap();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->Treasure_ID, 7001);
  EXPECT_EQ(m->Treasure_Vector2.x, 359);
  EXPECT_EQ(m->Treasure_Vector2.y, 259);
  // The bag fills long before 500 tries; the bound just makes sure the loop ends if null never
  // comes back. The first map is already held, so 99 more fit.
  for (int i = 0; i < 500; ++i) {
    auto t = kn().AddTreasureMap();
    if (!t) break;
    ASSERT_GE(t->Treasure_Vector2.x, -360);
    ASSERT_LT(t->Treasure_Vector2.x, 360);
    ASSERT_GE(t->Treasure_Vector2.y, -260);
    ASSERT_LT(t->Treasure_Vector2.y, 260);
  }
  EXPECT_EQ(kn().TreasureMapList.size(), 100u);
  EXPECT_EQ(text("Tip/Content"), "藏宝图背包已满，无法获取藏宝图！");
}

}  // namespace
}  // namespace sky::test
