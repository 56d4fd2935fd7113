// A hero's totals: creation, wearing and taking off equipment, levels and growth.
#include <gtest/gtest.h>

#include <random>

#include "core/data/records.h"
#include "heroes/staff_class.h"

namespace sky::test {
namespace {

// Checks that a hero's totals move by exact amounts and come back exactly. hero() turns one fixed
// row into a new hero, entry() and piece() make equipment by hand, and totals() flattens the
// fields into a vector, so one comparison covers them together. A test takes such a snapshot,
// calls the function under test and compares the difference. The colour given to hero() decides
// how fast its stats grow on a level up.
StaffClass hero(int color = 3) {
  StaffClass row;
  row.Id = 115;
  row.Name = "牧师";
  row.MaxHp = 500, row.Attack = 45, row.MagicAttack = 60, row.Defense = 30, row.MagicDefense = 28, row.Speed = 7;
  row.Hit = 80, row.HitDamage = 150;
  row.Color_Prop = color;
  return new_staff_from_row(row);
}

EntryClass entry(const char* name, int v) {
  EntryClass e;
  e.Name = name;
  e.EntryValue = v;
  return e;
}

// Everything a piece can move on a hero.
std::vector<int> totals(const StaffClass& s) {
  // The expected vectors below are written in this order, eight combat values and then five
  // attributes, so moving a field here means reordering them too.
  return {s.Z_Hp, s.Z_Attack, s.Z_MagicAttack, s.Z_Defense, s.Z_MagicDefense, s.Z_Speed, s.Z_Hit, s.Z_HitDamage,
          s.Pwoer, s.Intelligence, s.Physique, s.Endurance, s.Agile};
}

// hp goes straight into the piece's own value, while entries are summed by name. An entry with a
// name other than these five stays in the list without a sum.
EquipClass piece(std::vector<EntryClass> entries, int hp = 0) {
  EquipClass e;
  e.Z_Equip_Hp = hp;
  e.EntryList = std::move(entries);
  // the sums the generator would have built
  for (auto& x : e.EntryList) {
    std::string n = x.Name;
    if (n == "力量") e.Entrys_Pwoer += x.EntryValue;
    if (n == "智力") e.Entrys_Intelligence += x.EntryValue;
    if (n == "体魄") e.Entrys_Physique += x.EntryValue;
    if (n == "耐力") e.Entrys_Endurance += x.EntryValue;
    if (n == "敏捷") e.Entrys_Agile += x.EntryValue;
  }
  return e;
}

TEST(StaffClassTest, ANewHeroHasItsBaseValuesAsTotals) {
  auto s = hero();
  EXPECT_EQ(totals(s), (std::vector<int>{500, 45, 60, 30, 28, 7, 80, 150, 0, 0, 0, 0, 0}));
  EXPECT_EQ(s.Level_Staff, 1);
  EXPECT_EQ(s.Current_StaffExp, 0);
  EXPECT_EQ(s.Max_StaffExp, 100);
  EXPECT_EQ(s.MaxPoints, 5);
  EXPECT_FALSE(s.Is_Have);
  EXPECT_EQ(s.Weapon, nullptr);
}

TEST(StaffClassTest, EachPieceAddsItsShareAndTakingItOffGivesEveryFieldBack) {
  struct Case {
    const char* what;
    EquipClass ec;
    std::vector<int> delta;  // hp atk matk def mdef spd hit hitdmg | pwoer int phy end agi
  };
  // The numbers differ from field to field, so two fields swapped in the code would show: hp is 1
  // + 10 = 11, attack 2 + 20 = 22.
  EquipClass values;
  values.Z_Equip_Hp = 1, values.Z_Equip_Attack = 2, values.Z_Equip_MagicAttack = 3, values.Z_Equip_Defense = 4;
  values.Z_Equip_MagicDefense = 5, values.Z_Equip_Speed = 6, values.Z_Equip_Hit = 7, values.Z_Equip_HitDamage = 8;
  values.Entrys_Hp = 10, values.Entrys_Attack = 20, values.Entrys_MagicAttack = 30, values.Entrys_Defense = 40;
  values.Entrys_MagicDefense = 50, values.Entrys_Speed = 60;
  // The rows pin the conversion. One 力量 gives 2 attack and 1 defense, one 体魄 5 hp (3 x 5 + 50 =
  // 65), one 敏捷 1 speed and 1 hit. For 智力 2 with 耐力 1, magic defense is 2 x 1 + 1 x 2 = 4.
  const Case cases[] = {
      {"力量 6", piece({entry("力量", 6)}), {0, 12, 0, 6, 0, 0, 0, 0, 6, 0, 0, 0, 0}},
      {"体魄 3 and 50 hp", piece({entry("体魄", 3)}, 50), {65, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0}},
      {"敏捷 4", piece({entry("敏捷", 4)}), {0, 0, 0, 0, 0, 4, 4, 0, 0, 0, 0, 0, 4}},
      {"智力 2 and 耐力 1", piece({entry("智力", 2), entry("耐力", 1)}), {0, 0, 4, 2, 4, 0, 0, 0, 0, 2, 0, 1, 0}},
      {"values and stat entries", values, {11, 22, 33, 44, 55, 66, 7, 8, 0, 0, 0, 0, 0}},
  };
  for (auto& c : cases) {
    auto s = hero();
    auto before = totals(s);
    SetEquips(s, c.ec);
    auto after = totals(s);
    std::vector<int> delta(after.size());
    for (std::size_t i = 0; i < after.size(); ++i) delta[i] = after[i] - before[i];
    EXPECT_EQ(delta, c.delta) << c.what;
    TakeEquips(s, c.ec);
    EXPECT_EQ(totals(s), before) << c.what;
  }
}

TEST(StaffClassTest, AnyWearAndTakeOffOrderEndingWithThePiecesOnGivesTheSameTotals) {
  std::vector<EquipClass> pieces = {piece({entry("力量", 6), entry("敏捷", 2)}, 40), piece({entry("体魄", 5)}, 12),
                                    piece({entry("耐力", 3), entry("智力", 7)}), piece({}, 99)};
  pieces[3].Z_Equip_HitDamage = 25;
  auto s = hero();
  for (auto& p : pieces) SetEquips(s, p);
  auto reference = totals(s);
  // The fixed seed repeats the same walk on every run. A difference of one point between wearing
  // and taking off would pile up over the steps.
  std::mt19937 rng(5);
  std::vector<bool> on(pieces.size(), true);
  for (int step = 0; step < 500; ++step) {
    std::size_t i = rng() % pieces.size();
    if (on[i]) TakeEquips(s, pieces[i]);
    else SetEquips(s, pieces[i]);
    // Mirrors what the hero wears, so a piece is not put on twice or taken off while unworn.
    on[i] = !on[i];
  }
  for (std::size_t i = 0; i < pieces.size(); ++i)
    if (!on[i]) SetEquips(s, pieces[i]);
  EXPECT_EQ(totals(s), reference);
}

TEST(StaffClassTest, LevelsFollowTheCurveOneLevelPerCallUpToSixty) {
  auto s = hero();
  for (int level = 1; level < 60; ++level) {
    // Level 1 needs 100 and level 59 needs 177000; level 60 still shows the curve's 183000.
    ASSERT_EQ(s.Max_StaffExp, 50 * level * (level + 1)) << "level " << level;
    ASSERT_TRUE(Add_StaffExp(s, s.Max_StaffExp));
    ASSERT_EQ(s.Level_Staff, level + 1);
    ASSERT_EQ(s.Current_StaffExp, 0);
  }
  EXPECT_EQ(s.Max_StaffExp, 183000);
  EXPECT_EQ(s.MaxPoints, 5 + 59 * 5);
  auto before = totals(s);
  EXPECT_FALSE(Add_StaffExp(s, 1000000));  // the last level takes nothing more
  EXPECT_EQ(s.Level_Staff, 60);
  EXPECT_EQ(s.Current_StaffExp, 0);
  EXPECT_EQ(totals(s), before);
}

TEST(StaffClassTest, LeftoverExperienceWaitsForTheNextCall) {
  auto s = hero();
  // 100 of the 1000 pays for level 2. The remaining 900 would cover the next 300 too, but one call
  // gives one level.
  EXPECT_TRUE(Add_StaffExp(s, 1000));
  EXPECT_EQ(s.Level_Staff, 2);
  EXPECT_EQ(s.Current_StaffExp, 900);
  EXPECT_EQ(s.Max_StaffExp, 300);
  EXPECT_TRUE(Add_StaffExp(s, 0));
  EXPECT_EQ(s.Level_Staff, 3);
  EXPECT_EQ(s.Current_StaffExp, 600);
  EXPECT_EQ(s.Max_StaffExp, 600);
  EXPECT_TRUE(Add_StaffExp(s, 0));  // 600 reaches 600: one more level
  EXPECT_EQ(s.Level_Staff, 4);
  EXPECT_EQ(s.Current_StaffExp, 0);
  EXPECT_EQ(s.Max_StaffExp, 1000);
  EXPECT_FALSE(Add_StaffExp(s, 999));
  EXPECT_EQ(s.Current_StaffExp, 999);
}

TEST(StaffClassTest, EachLevelGrowsTheSixStatsBySinglePrecisionProductsOfTheQualityFactor) {
  struct Case {
    int color;
    std::vector<int> growth;  // hp atk matk def mdef spd hit hitdmg
  };
  // Bases 500 45 60 30 28 7; 45 x 1.4f truncates to 63 where the double product gives 62.
  const Case cases[] = {
      {0, {500, 45, 60, 30, 28, 7, 0, 0}},   {1, {550, 49, 66, 33, 30, 7, 0, 0}},  {2, {600, 54, 72, 36, 33, 8, 0, 0}},
      {3, {700, 63, 84, 42, 39, 9, 0, 0}},   {4, {850, 76, 102, 51, 47, 11, 0, 0}}, {5, {1000, 90, 120, 60, 56, 14, 0, 0}},
      {6, {500, 45, 60, 30, 28, 7, 0, 0}},
  };
  // Growth is base times factor, cut to a whole number: 1.1, 1.2, 1.4, 1.7 and 2.0 for colours 1
  // to 5, and 1.0 for 0 and 6. Colour 4 turns 45 into 76.5, hence 76.
  for (auto& c : cases) {
    auto s = hero(c.color);
    auto before = totals(s);
    Add_StaffExp(s, 100);
    auto after = totals(s);
    std::vector<int> growth(8);
    for (int i = 0; i < 8; ++i) growth[i] = after[i] - before[i];
    EXPECT_EQ(growth, c.growth) << "quality " << c.color;
    EXPECT_EQ(s.MaxPoints, 10);
  }
}

TEST(StaffClassTest, TheConversionRemembersItsLatestAmounts) {
  auto s = hero();
  // The arguments follow the attribute order of totals(). Hp is 3 x 5, defense 1 + 4 x 2 = 9,
  // magic defense 2 + 4 x 2 = 10.
  PointsAddProperty(s, 1, 2, 3, 4, 5, true);
  EXPECT_EQ(s.Z_PointsHp, 15);
  EXPECT_EQ(s.Z_PointsDefense, 9);
  EXPECT_EQ(s.Z_PointsMagicDefense, 10);
  EXPECT_EQ(s.Z_Hp, 515);
  PointsAddProperty(s, 1, 2, 3, 4, 5, false);
  EXPECT_EQ(totals(s), totals(hero()));
  EXPECT_EQ(s.Pwoer, 0);  // the attributes are the caller's
}

}  // namespace
}  // namespace sky::test
