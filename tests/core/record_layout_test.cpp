// Each record's layout lists every member of the record once, in declared order, and every saved
// field survives the save JSON both ways: a member added to a record without its layout entry
// fails here rather than silently dropping out of the save.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "core/data/record_layout.h"
#include "core/data/records_json.h"

namespace {

namespace ly = sky::layout;

// Counts an aggregate's members: the most initialisers a brace list of it takes.
struct Any {
  // Converts to whatever type a member has. It needs no body because it is only named inside a
  // requires expression, which is never evaluated.
  template <class T>
  operator T() const;
};
// Tries a brace list with one more Any at each step and returns the last length that compiled. A
// record of three members takes one, two and three initialisers and refuses the fourth, so the
// result is 3. A nested aggregate counts once, since Any converts to it whole.
template <class T, class... A>
constexpr std::size_t member_count() {
  // Inside requires, a list that is too long gives false instead of a compile error, and that ends
  // the recursion.
  if constexpr (requires { T{A{}..., Any{}}; })
    return member_count<T, A..., Any>();
  else
    return sizeof...(A);
}

// Carries a list of types and no data; the tests pass an object of it to a lambda that deduces the
// list again.
template <class... R>
struct Records {};
using WithLayout = Records<sky::Point2i, KnapsackClass, GemsClass, SkillClass, EntryClass, SuitClass, EquipClass,
                           StaffClass, StaffChipClass, LevelClass, BuffClass, PracticeClass, ForgingClass,
                           StrengthenClass, BuildClass, BuildPrefabClass, RewardClass, StageClass, MonsterClass,
                           WorldMapClass, ZoneClass, ArrestClass, TaskTagetClass, TaskClass, ShopClass, MarkeClass,
                           FactoryClass, FishClass, TreasureMapClass, TranslateClass>;
using Saved = Records<KnapsackClass, GemsClass, SkillClass, EntryClass, SuitClass, EquipClass, StaffClass,
                      StaffChipClass, PracticeClass, BuildClass, BuildPrefabClass, ArrestClass, TaskTagetClass,
                      TaskClass, MarkeClass, TreasureMapClass, TranslateClass>;

template <class R>
void check_covers_every_member() {
  SCOPED_TRACE(std::string(ly::Layout<R>::record));
  // Catches a member without an entry. The order check below cannot see that, because a gap still
  // leaves the offsets rising.
  EXPECT_EQ(ly::field_count<R>(), member_count<R>()) << "the layout and the record differ in their number of fields";
  // Each entry is its own member, in the order the record declares them.
  R r{};
  // Members lie at rising addresses in declared order, so the byte distance from the start of the
  // record tells their order.
  auto* base = reinterpret_cast<const char*>(&r);
  // Starts below zero so that the first member, at offset 0, passes the strict comparison.
  std::ptrdiff_t previous = -1;
  int column = -1;
  ly::each_field<R>([&](const auto& f) {
    auto at = reinterpret_cast<const char*>(&(r.*f.member)) - base;
    EXPECT_GT(at, previous) << f.name << " is listed out of order or twice";
    previous = at;
    // A negative column marks a field that has no place in the table; it is passed over, and the
    // others must count 0, 1, 2 without a gap.
    if (f.column >= 0) {
      EXPECT_EQ(f.column, column + 1) << f.name << ": the table's columns follow the declared order";
      column = f.column;
    }
  });
}

TEST(RecordLayout, ListsEveryMemberOfEveryRecordOnceInOrder) {
  // The lambda recovers the types from the empty object, and the fold runs the check once for each
  // of them.
  []<class... R>(Records<R...>) { (check_covers_every_member<R>(), ...); }(WithLayout{});
}

// A value unlike a new record's in every field, different per field.
struct Filler {
  int n = 0;
  // The counter is shared by the overloads, so two int fields get 1001 and 1002 and a swapped pair
  // shows up.
  void operator()(int& v) { v = 1000 + ++n; }
  // Too large for 32 bits, so a field cut down to an int on the way would come back different.
  void operator()(std::int64_t& v) { v = 5'000'000'000LL + ++n; }
  // Flipped rather than set to true, because some field may already be true in a new record.
  void operator()(bool& v) { v = !v; }
  void operator()(std::string& v) { v = "值" + std::to_string(++n); }
  void operator()(sky::IdMap& v) { v.emplace(++n, 7); }
  // A brace list is evaluated from left to right, so the two increments are well defined and the
  // coordinates differ.
  void operator()(sky::Point2i& v) { v = {++n, ++n}; }
  template <class T>
  void operator()(std::shared_ptr<T>& v) {
    // A pointer to an unchanged record is enough: it differs from the null of a new record.
    v = std::make_shared<T>();
  }
  template <class T>
  void operator()(std::vector<T>& v) {
    // The one new element would be a null pointer in lists of shared pointers, so the two element
    // types handled below also get an object.
    v.resize(1);
    if constexpr (std::is_same_v<T, std::shared_ptr<SkillClass>> || std::is_same_v<T, std::shared_ptr<TaskTagetClass>>)
      v[0] = std::make_shared<typename T::element_type>();
  }
  template <class V>
  void operator()(std::map<std::string, V>& v) {
    // The subscript alone inserts a default value under a key not used before.
    v["套装" + std::to_string(++n)];
  }
};

template <class R>
void check_round_trip() {
  SCOPED_TRACE(std::string(ly::Layout<R>::record));
  R r{};
  Filler fill;
  ly::each_field<R>([&](const auto& f) {
    // Fields that are not saved keep their first values, as the round trip could not bring back
    // anything else.
    if (f.saved) fill(r.*f.member);
  });
  std::string text;
  write_json(text, r);
  ly::each_field<R>([&](const auto& f) {
    // Works both ways: a saved field must have its key in the text, and an unsaved one must not.
    EXPECT_EQ(f.saved, text.find("\"" + std::string(f.name) + "\":") != std::string::npos)
        << f.name << (f.saved ? " is missing from the save" : " is in the save but is not saved");
  });
  // Read back from the text and from the document: the same record, written the same.
  R back{};
  sky::JsonIn in(text);
  read_json(in, back);
  std::string again;
  write_json(again, back);
  // Comparing the texts needs no equality operator on the records, and every saved field is part
  // of the text.
  EXPECT_EQ(text, again);
  nlohmann::json doc;
  to_json(doc, r);
  R from_doc = doc.get<R>();
  std::string third;
  write_json(third, from_doc);
  EXPECT_EQ(text, third);
}

TEST(RecordLayout, EverySavedFieldGoesToTheSaveAndComesBack) {
  []<class... R>(Records<R...>) { (check_round_trip<R>(), ...); }(Saved{});
}

TEST(RecordLayout, StatBlocksNameEightDifferentMembersInOneOrder) {
  StaffClass s{};
  // Each base stat gets its own number from 1 to 8. An entry named twice or swapped would put a
  // wrong number into the totals below.
  for (std::size_t i = 0; i < sky::stat::kCount; ++i) s.*sky::stat::kStaffBase[i] = static_cast<int>(i + 1);
  sky::stat::copy(s, sky::stat::kStaffTotal, s, sky::stat::kStaffBase);
  EXPECT_EQ((std::vector{s.Z_Hp, s.Z_Attack, s.Z_MagicAttack, s.Z_Defense, s.Z_MagicDefense, s.Z_Speed, s.Z_Hit,
                         s.Z_HitDamage}),
            (std::vector{1, 2, 3, 4, 5, 6, 7, 8}));
  EquipClass e{};
  GemsClass g{};
  g.B_Hp = 10, g.B_Attack = 20, g.B_MagicAttack = 30, g.B_Defense = 40, g.B_MagicDefense = 50, g.B_Speed = 60,
  g.B_Hit = 70, g.B_HitDamage = 80;
  // The factor -1 takes the gem's stats off again: from a new piece with 0 health, a gem of 10
  // leaves -10.
  sky::stat::add(e, sky::stat::kEquipCurrent, g, sky::stat::kGem, -1);
  EXPECT_EQ((std::vector{e.Z_Equip_Hp, e.Z_Equip_Attack, e.Z_Equip_MagicAttack, e.Z_Equip_Defense,
                         e.Z_Equip_MagicDefense, e.Z_Equip_Speed, e.Z_Equip_Hit, e.Z_Equip_HitDamage}),
            (std::vector{-10, -20, -30, -40, -50, -60, -70, -80}));
}

}  // namespace
