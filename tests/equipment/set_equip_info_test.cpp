// The equipment generator: quality, sockets, entries and rolled values, with a scripted random
// source where a rule is about one draw and a seeded one where it is about shares.
#include <gtest/gtest.h>

#include <map>

#include "core/data/game_dictionary.h"
#include "core/data/records.h"
#include "equipment/equip_class.h"
#include "equipment/set_equip_info.h"
#include "fixtures/game_fixture.h"
#include "inventory/knapsack.h"

namespace sky::test {
namespace {

class GeneratorTest : public GameTest {
 protected:
  SetEquipInfo& gen() { return *im().setEquipInfo; }
  Random& rnd() { return pf().random; }
  // A piece as the bag copies it from a row, with round table values.
  static EquipClass row(int grade, const char* suit = "无", int v = 100) {
    EquipClass r;
    r.Id = 3999;
    r.Name = "试炼之刃";
    r.Type_ = "武器";
    r.Hp = r.Attack = r.MagicAttack = r.Defense = r.MagicDefense = r.Speed = r.Hit = r.HitDamage = v;
    r.Grade = grade;
    r.SuitName = suit;
    return new_equip_from_row(r);
  }
  static std::vector<int> bases(const EquipClass& e) {
    return {e.Attack, e.MagicAttack, e.Hp, e.Defense, e.MagicDefense, e.Speed, e.Hit, e.HitDamage};
  }
  static std::vector<int> currents(const EquipClass& e) {
    return {e.Z_Equip_Attack, e.Z_Equip_MagicAttack, e.Z_Equip_Hp, e.Z_Equip_Defense,
            e.Z_Equip_MagicDefense, e.Z_Equip_Speed, e.Z_Equip_Hit, e.Z_Equip_HitDamage};
  }
};

TEST_F(GeneratorTest, WeightedChoiceGivesEachIndexItsPercentAndOneHundredToTheFirst) {
  struct Case {
    int w[4];
    int r;
    int index;
  };
  const Case cases[] = {
      {{60, 25, 10, 5}, 1, 0},  {{60, 25, 10, 5}, 59, 0}, {{60, 25, 10, 5}, 60, 1}, {{60, 25, 10, 5}, 84, 1},
      {{60, 25, 10, 5}, 85, 2}, {{60, 25, 10, 5}, 94, 2}, {{60, 25, 10, 5}, 95, 3}, {{60, 25, 10, 5}, 99, 3},
      {{60, 25, 10, 5}, 100, 0}, {{50, 30, 19, 1}, 49, 0}, {{50, 30, 19, 1}, 50, 1}, {{50, 30, 19, 1}, 79, 1},
      {{50, 30, 19, 1}, 80, 2}, {{50, 30, 19, 1}, 98, 2}, {{50, 30, 19, 1}, 99, 3}, {{50, 30, 19, 1}, 100, 0},
  };
  for (auto& c : cases) {
    rnd().script({c.r});
    EXPECT_EQ(gen().Rand_Odds(c.w[0], c.w[1], c.w[2], c.w[3]), c.index) << "r " << c.r;
  }
  // The draw is 1..100: a script of 0 or 101 is pulled back inside it.
  rnd().script({0, 101});
  EXPECT_EQ(gen().Rand_Odds(60, 25, 10, 5), 0);
  EXPECT_EQ(gen().Rand_Odds(60, 25, 10, 5), 0);
}

// Each quality's socket and entry ranges: the script asks for far too much and is held to the
// highest value each range allows (upper bounds excluded).
TEST_F(GeneratorTest, EachQualityKeepsItsSocketAndEntryRanges) {
  struct Case {
    int r;
    int color, sockets, entries;
  };
  const Case cases[] = {{1, 1, 0, 0}, {60, 3, 2, 1}, {85, 4, 4, 2}, {95, 5, 4, 4}};
  for (auto& c : cases) {
    auto piece = row(10);
    rnd().script({c.r, 99, 99, 99, 99, 99, 99});
    gen().SetEquipColor(piece);
    EXPECT_EQ(piece.Color_, c.color) << "r " << c.r;
    EXPECT_EQ(piece.GemKong, c.sockets) << "r " << c.r;
    EXPECT_EQ(piece.Entry_Num, c.entries) << "r " << c.r;
    EXPECT_EQ(piece.EntryList.size(), static_cast<std::size_t>(c.entries)) << "r " << c.r;
    while (rnd().scripted_left()) rnd().range(0, 1000);  // drop what this case did not use
  }
}

TEST_F(GeneratorTest, DrawsGoQualitySocketsCountEntriesThenValuesAndEntry6510IsTripled) {
  auto piece = row(10);
  // quality 4, 3 sockets, 2 entries: 6501 then 6510, values 5 and 4
  rnd().script({85, 3, 2, 6501, 6510, 5, 4});
  gen().SetEquipColor(piece);
  ASSERT_EQ(piece.EntryList.size(), 2u);
  EXPECT_EQ(piece.Color_, 4);
  EXPECT_EQ(piece.GemKong, 3);
  EXPECT_EQ(piece.EntryList[0].Id, 6501);
  EXPECT_EQ(piece.EntryList[0].EntryValue, 5);
  EXPECT_EQ(piece.EntryList[1].Id, 6510);
  EXPECT_EQ(piece.EntryList[1].EntryValue, 12);
  // Every entry is the piece's own copy of its row.
  auto& table = *im().gameDictionary->EntryDict.at(6510);
  EXPECT_EQ(piece.EntryList[1].Name, table.Name);
  EXPECT_EQ(table.EntryValue, 0);
  EXPECT_EQ(rnd().scripted_left(), 0u);
}

TEST_F(GeneratorTest, TheTripledEntryClimbsAboveTheGradeAndThenKeepsItsColour) {
  auto piece = row(10);
  rnd().script({95, 1, 6510, 99});  // quality 5, one entry, drawn value held to 9
  gen().SetEquipColor(piece);
  ASSERT_EQ(piece.EntryList.size(), 1u);
  EXPECT_EQ(piece.EntryList[0].EntryValue, 27);
  EXPECT_FALSE(entry_grade_color(27, 10).has_value());
}

TEST_F(GeneratorTest, AGradeOnePieceOnlyGetsEntriesOfOneOrThree) {
  auto piece = row(1);
  rnd().script({95, 4, 6510, 6501, 6510, 6505});  // no value draws: [1, 1) has nothing in it
  gen().SetEquipColor(piece);
  ASSERT_EQ(piece.EntryList.size(), 4u);
  for (auto& e : piece.EntryList) EXPECT_EQ(e.EntryValue, e.Id == 6510 ? 3 : 1) << e.Id;
  EXPECT_EQ(rnd().scripted_left(), 0u);
}

TEST_F(GeneratorTest, ValuesAreTruncatedProductsWithTheUpperBoundExcluded) {
  // quality 1: [0.5v, 0.6v); a table value of 1 becomes 0 and a 0 stays 0
  auto one = row(5, "无", 1);
  rnd().script({1, 0});
  gen().UpdateShow(one);
  EXPECT_EQ(bases(one), std::vector<int>(8, 0));
  EXPECT_EQ(currents(one), std::vector<int>(8, 0));

  // quality 4: [0.8v, 1.0v) never reaches the table value; the script asks for it anyway
  auto four = row(5, "无", 10);
  rnd().script({85, 0, 0, 10, 10, 10, 10, 10, 10, 10, 10});
  gen().UpdateShow(four);
  EXPECT_EQ(bases(four), std::vector<int>(8, 9));
  EXPECT_EQ(currents(four), bases(four));

  // a value drawn at the bottom of each quality's range
  struct Case {
    int r, lo;
  };
  for (auto c : {Case{1, 50}, Case{60, 60}, Case{85, 80}, Case{95, 100}}) {
    auto p = row(5);
    rnd().script({c.r, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    gen().UpdateShow(p);
    EXPECT_EQ(p.Attack, c.lo) << "r " << c.r;
    while (rnd().scripted_left()) rnd().range(0, 1000);
  }
}

TEST_F(GeneratorTest, GradeZeroAndPlainQualityTwoKeepTheTableValues) {
  auto zero = row(0);
  rnd().script({95, 0});
  gen().UpdateShow(zero);
  EXPECT_EQ(bases(zero), std::vector<int>(8, 100));
  EXPECT_EQ(currents(zero), std::vector<int>(8, 100));  // copied even without a roll

  auto plain = row(10);
  plain.Color_ = 2;
  gen().SetEquipNum(plain);
  EXPECT_EQ(bases(plain), std::vector<int>(8, 100));
  EXPECT_EQ(currents(plain), std::vector<int>(8, 100));
}

// Seeded shares and bounds over many pieces: the rules, not one draw.
TEST_F(GeneratorTest, QualitySharesAndBoundsOverManyPieces) {
  rnd().seed(12345);
  constexpr int kPieces = 40000;
  std::map<int, int> share;
  const std::map<int, std::pair<double, double>> range = {{1, {0.5, 0.6}}, {3, {0.6, 0.8}}, {4, {0.8, 1.0}}, {5, {1.0, 1.5}}};
  const std::map<int, std::pair<int, int>> limits = {{1, {0, 0}}, {3, {2, 1}}, {4, {4, 2}}, {5, {4, 4}}};
  for (int i = 0; i < kPieces; ++i) {
    auto p = row(20, "无", 100);
    gen().UpdateShow(p);
    ++share[p.Color_];
    ASSERT_TRUE(limits.count(p.Color_)) << p.Color_;
    auto [sockets, entries] = limits.at(p.Color_);
    ASSERT_LE(p.GemKong, sockets);
    if (p.Color_ == 5) {
      ASSERT_EQ(p.GemKong, 4);
    }
    ASSERT_LE(p.Entry_Num, entries);
    auto [lo, hi] = range.at(p.Color_);
    for (int v : bases(p)) {
      ASSERT_GE(v, static_cast<int>(100 * lo));
      ASSERT_LT(v, static_cast<int>(100 * hi));
    }
    for (auto& e : p.EntryList) {
      ASSERT_GE(e.EntryValue, 1);
      ASSERT_LE(e.EntryValue, e.Id == 6510 ? 57 : 19);
    }
  }
  EXPECT_NEAR(share[1] / double(kPieces), 0.60, 0.01);
  EXPECT_NEAR(share[3] / double(kPieces), 0.25, 0.01);
  EXPECT_NEAR(share[4] / double(kPieces), 0.10, 0.01);
  EXPECT_NEAR(share[5] / double(kPieces), 0.05, 0.01);
}

TEST_F(GeneratorTest, SuitPiecesAreAlwaysQualityTwoWithFourSockets) {
  rnd().seed(99);
  std::map<int, int> entries;
  for (int i = 0; i < 5000; ++i) {
    auto p = row(10, "幽暗", 100);
    gen().UpdateShow(p);
    ASSERT_EQ(p.Color_, 2);
    ASSERT_EQ(p.GemKong, 4);
    ++entries[p.Entry_Num];
    for (int v : bases(p)) {
      ASSERT_GE(v, 50);
      ASSERT_LT(v, 120);
    }
  }
  EXPECT_EQ(entries.size(), 5u);  // 0 to 4 entries all occur
  EXPECT_EQ(entries.rbegin()->first, 4);
}

TEST_F(GeneratorTest, TheBagRollsEveryNewPieceButNotWhenItIsFull) {
  auto& kn = *im().knapsack;
  rnd().script({95, 0});  // quality 5, no entries
  auto piece = kn.AddEquips(3002);
  ASSERT_NE(piece, nullptr);
  EXPECT_EQ(piece->Color_, 5);
  EXPECT_EQ(piece->GemKong, 4);
  EXPECT_GE(piece->Attack, 60);  // [60, 90) from the table's 60
  EXPECT_LT(piece->Attack, 90);
  EXPECT_EQ(piece->Z_Equip_Attack, piece->Attack);
  EXPECT_EQ(im().gameDictionary->EquipDict.at(3002)->Attack, 60);  // the table row is untouched

  auto suit = kn.AddEquips(3202);
  EXPECT_EQ(suit->Color_, 2);
  EXPECT_EQ(suit->GemKong, 4);

  while (kn.EquipList.size() < 200) kn.AddEquips(3001);
  rnd().script({42});
  EXPECT_EQ(kn.AddEquips(3001), nullptr);
  EXPECT_EQ(rnd().scripted_left(), 1u);  // nothing was drawn for the refused piece
}

// ---- the piece's own arithmetic ----

TEST(EquipClassTest, EntriesOfOneKindAddUpAndUnknownKindsCountForNothing) {
  EquipClass e;
  auto entry = [](const char* name, int v) {
    EntryClass x;
    x.Name = name;
    x.EntryValue = v;
    return x;
  };
  e.EntryList = {entry("力量", 3), entry("力量", 4), entry("速度", 2), entry("幸运", 9), entry("生命上限", 30)};
  e.Entrys_Agile = 77;  // stale sums are rebuilt, not added to
  UpdateEntrys(e);
  EXPECT_EQ(e.Entrys_Pwoer, 7);
  EXPECT_EQ(e.Entrys_Speed, 2);
  EXPECT_EQ(e.Entrys_Hp, 30);
  EXPECT_EQ(e.Entrys_Agile, 0);
  EXPECT_EQ(e.Entrys_Attack + e.Entrys_Intelligence + e.Entrys_Physique + e.Entrys_Endurance + e.Entrys_MagicAttack +
                e.Entrys_Defense + e.Entrys_MagicDefense,
            0);
}

TEST(EquipClassTest, TakingAGemOutUndoesPuttingItIn) {
  EquipClass e;
  e.Z_Equip_Hp = 10, e.Z_Equip_Attack = 20, e.Z_Equip_Hit = 3, e.Z_Equip_HitDamage = 15;
  GemsClass g;
  g.B_Hp = 50, g.B_Attack = 7, g.B_MagicAttack = 6, g.B_Defense = 5, g.B_MagicDefense = 4, g.B_Speed = 3, g.B_Hit = 2,
  g.B_HitDamage = 1;
  auto before = std::vector<int>{e.Z_Equip_Hp, e.Z_Equip_Attack, e.Z_Equip_MagicAttack, e.Z_Equip_Defense,
                                 e.Z_Equip_MagicDefense, e.Z_Equip_Speed, e.Z_Equip_Hit, e.Z_Equip_HitDamage};
  SetGems(e, g);
  EXPECT_EQ(e.Z_Equip_Hp, 60);
  EXPECT_EQ(e.Z_Equip_HitDamage, 16);
  EXPECT_EQ(e.Kong1, nullptr);  // sockets are the inlay's business
  TakeGems(e, g);
  auto after = std::vector<int>{e.Z_Equip_Hp, e.Z_Equip_Attack, e.Z_Equip_MagicAttack, e.Z_Equip_Defense,
                                e.Z_Equip_MagicDefense, e.Z_Equip_Speed, e.Z_Equip_Hit, e.Z_Equip_HitDamage};
  EXPECT_EQ(after, before);
}

TEST(EquipClassTest, EntryColoursFollowTheGradeWithDoublePrecisionThresholds) {
  const std::string grey = "#666666", green = "#33B34D", purple = "#B300CC", orange = "#FF8000";
  struct Case {
    int v, grade;
    std::string hex;  // empty: keeps its colour
  };
  const Case cases[] = {{1, 10, grey},   {2, 10, green},   {3, 10, green},   {4, 10, purple},
                        {6, 10, purple}, {7, 10, orange},  {10, 10, orange}, {11, 10, ""},
                        {1, 1, orange},  {3, 1, ""},
                        // 90 x 0.7 is 62.99.. in double (62) but 63 in single precision
                        {62, 90, orange}, {61, 90, purple}};
  for (auto& c : cases) {
    auto col = entry_grade_color(c.v, c.grade);
    EXPECT_EQ(col ? col->hex() : "", c.hex) << c.v << " on grade " << c.grade;
  }
}

}  // namespace
}  // namespace sky::test
