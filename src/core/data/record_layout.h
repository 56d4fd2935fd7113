/*
 * Describes records as compile-time tuples of Field values and runs generic code over them. The
 * macros call field or column to build each Field from a member, and each Layout specialisation
 * gathers them in its `fields` tuple. each_field visits that tuple, and headings, heading and
 * copy_table_fields are built on it, telling table fields from the rest by whether the column is
 * -1. The second half works apart from the layouts: arrays of member pointers in one shared stat
 * order let add and copy combine stats of different record types index by index.
 */
#pragma once
// The layout of each record, written once: every field in declared order with its name (which is
// also its save key), its table column and how that column is read, and whether it is saved.
// The table readers (game_dictionary*.cpp), the save JSON (records_json.cpp), the copies made of
// table rows (records.cpp) and the data check's field names all walk these lists, so a field is
// added in one place. tests/core/record_layout_test.cpp fails when a record gains a member its
// layout does not list.
//
// Also here: the eight-stat blocks (hp, attack, magic attack, defence, magic defence, speed, hit,
// critical damage) as arrays of member pointers in that one order.
#include <cstddef>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "core/data/records.h"

namespace sky::layout {

// How a table column is read into its field.
enum class In : unsigned char {
  None,    // not in the table
  Number,  // a signed 32-bit decimal
  Text,    // exactly as written
  Name,    // a key or a name: not empty
  IdMap,   // id*count entries, each id once
  IdList,  // id entries
  Own,     // read by the table's own reader (a reference, a prefix, a nested list)
};

// One entry of a layout. The member's type is part of the Field type, so a tuple of these can mix
// ints, strings and containers, and code visiting them must accept a different type each time.
template <class R, class T>
struct Field {
  using Record = R;
  using Type = T;
  // A view, not a copy: it must point at text that lives as long as the program, as the string
  // literals made by the macros do.
  std::string_view name;  // the member's name, and its key in the save
  // Says which member, not whose: it is applied to a record with `.*`, as copy_table_fields does.
  T R::*member;
  // Counted from 0. It is independent of the field's place in the tuple, so saved fields may stand
  // between columns.
  int column = -1;             // position in the table line, -1 for none
  In in = In::None;
  bool saved = true;           // written to the save JSON
  // Affects messages only. EquipClass::Type_ has the heading "Type", so column_name gives "Type"
  // while the save key stays "Type_".
  std::string_view heading{};  // the table's name for the column where it is not the member's
  constexpr std::string_view column_name() const { return heading.empty() ? name : heading; }
};

// Picks the reading from the member's type alone; a type outside the four listed, such as bool,
// falls to Own. Must stay above the `using enum In` further down: that brings an enumerator called
// IdMap into this namespace, which would hide the IdMap type compared here.
template <class T>
constexpr In default_in() {
  if constexpr (std::is_same_v<T, int>) return In::Number;
  else if constexpr (std::is_same_v<T, std::string>) return In::Text;
  else if constexpr (std::is_same_v<T, IdMap>) return In::IdMap;
  else if constexpr (std::is_same_v<T, std::vector<int>>) return In::IdList;
  else return In::Own;
}

// A field that is only saved (or, with saved = false, only the record's own state).
template <class R, class T>
constexpr Field<R, T> field(std::string_view name, T R::*m, bool saved = true) {
  // Filled by position, so the values must follow the order of Field's members. Column -1 is what
  // keeps the field out of headings and copy_table_fields.
  return {name, m, -1, In::None, saved, {}};
}
// A field read from table column `col`, by its type unless told otherwise.
template <class R, class T>
constexpr Field<R, T> column(std::string_view name, T R::*m, int col, In in = default_in<T>(),
                             std::string_view heading = {}) {
  // `saved` is fixed to true, so whatever comes from the table is also marked for the save.
  // Arguments go by position: to give a heading, `in` must be given too, as EntryClass does for
  // Color_.
  return {name, m, col, in, true, heading};
}

// Left undefined on purpose of use: asking for the fields of a record without a specialisation
// stops the build instead of yielding an empty list.
template <class R>
struct Layout;  // specialised below: `record`, `fields` (a tuple of Field)

// `fn` is called once per field with a different Field type each time, so it has to be a generic
// callable such as a lambda taking `const auto&`. What it returns is dropped, so a `return` inside
// it ends only that field's turn, not the walk.
template <class R, class Fn>
constexpr void each_field(Fn&& fn) {
  // The comma fold runs strictly left to right, which gives the visits the order of the tuple.
  std::apply([&](const auto&... f) { (fn(f), ...); }, Layout<R>::fields);
}

// Counts all listed fields, not just table columns: KnapsackClass has nine columns and one saved
// field, so it gives 10.
template <class R>
constexpr std::size_t field_count() {
  return std::tuple_size_v<std::decay_t<decltype(Layout<R>::fields)>>;
}

// The table's column names by position, for the reader's messages.
template <class R>
const std::vector<std::string_view>& headings() {
  // Built on the first call for each record type and kept until the program ends, so callers may
  // hold on to the returned reference.
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> out;
    each_field<R>([&](const auto& f) {
      // Saved-only fields and own state have column -1, which would become a huge index after the
      // cast below.
      if (f.column < 0) return;
      // Grows only when needed, so fields may be listed in any column order. With three names
      // held, column 3 meets 3 <= 3 and resizes to 4; a position no field claims stays an empty
      // view.
      if (out.size() <= static_cast<std::size_t>(f.column)) out.resize(static_cast<std::size_t>(f.column) + 1);
      out[static_cast<std::size_t>(f.column)] = f.column_name();
    });
    return out;
  }();
  return names;
}

// The table's name for a member's column (for messages about a value read from it).
template <class R, class T>
constexpr std::string_view heading(T R::*m) {
  // Stays empty when no listed field matches `m`.
  std::string_view out;
  each_field<R>([&](const auto& f) {
    // Pointers to members of different types cannot be compared, so the comparison is compiled
    // only for fields of type T. `f` is a const reference, hence the decay before asking for its
    // Type.
    if constexpr (std::is_same_v<typename std::decay_t<decltype(f)>::Type, T>)
      if (f.member == m) out = f.column_name();
  });
  return out;
}

// Copies every field a table row fills from `row` into `out`.
template <class R>
void copy_table_fields(const R& row, R& out) {
  each_field<R>([&](const auto& f) {
    // Fields outside the table keep what `out` already had: copying a KnapsackClass row replaces
    // Id to Description and leaves Count_Int alone.
    if (f.column >= 0) out.*f.member = row.*f.member;
  });
}

}  // namespace sky::layout

// `R` is the alias each specialisation declares, so that alias must stand before `fields`. The
// text of `m` becomes the name, so renaming a member renames its save key too and older saves
// would still hold the former key.
#define SKY_COL(m, ...) ::sky::layout::column(#m, &R::m, __VA_ARGS__)
// For values that change in play: written to the save, but neither read from a table nor
// overwritten by copy_table_fields.
#define SKY_SAVED(m) ::sky::layout::field(#m, &R::m)
// Column -1 and saved false: neither the table nor the save supplies this value, so other code has
// to set it.
#define SKY_OWN_STATE(m) ::sky::layout::field(#m, &R::m, false)

namespace sky::layout {
using enum In;

// Has no table columns, so headings gives an empty list and copy_table_fields changes nothing.
template <>
struct Layout<Point2i> {
  using R = Point2i;
  // Typed by hand and not tied to R by the compiler, so it has to be changed along with the type's
  // name.
  static constexpr std::string_view record = "Point2i";
  static constexpr auto fields = std::tuple{SKY_SAVED(x), SKY_SAVED(y)};
};

// The count is not a column, so refreshing an item from its table row does not disturb how many
// are held.
template <>
struct Layout<KnapsackClass> {
  using R = KnapsackClass;
  static constexpr std::string_view record = "KnapsackClass";
  static constexpr auto fields =
      std::tuple{SKY_COL(Id, 0),       SKY_COL(Icon, 1),   SKY_COL(Name, 2),  SKY_COL(Price, 3),
                 SKY_COL(AnimType, 4), SKY_COL(UseState, 5), SKY_COL(Grounp, 6), SKY_COL(Color, 7),
                 SKY_COL(Description, 8), SKY_SAVED(Count_Int)};
};

// Columns 4 to 11 are the eight stats, in the same order as stat::kGem.
template <>
struct Layout<GemsClass> {
  using R = GemsClass;
  static constexpr std::string_view record = "GemsClass";
  static constexpr auto fields = std::tuple{
      SKY_COL(B_Id, 0),       SKY_COL(B_Icon, 1),      SKY_COL(B_Name, 2),         SKY_COL(B_Level, 3),
      SKY_COL(B_Hp, 4),       SKY_COL(B_Attack, 5),    SKY_COL(B_MagicAttack, 6),  SKY_COL(B_Defense, 7),
      SKY_COL(B_MagicDefense, 8), SKY_COL(B_Speed, 9), SKY_COL(B_Hit, 10),         SKY_COL(B_HitDamage, 11),
      SKY_COL(Description, 12), SKY_COL(B_Type, 13),   SKY_SAVED(Count)};
};

// Shows that list place and column differ: CD_Active and CD_Num stand between columns 6 and 7, so
// Grounp is the tenth field but column 7. Skill_Name asks for Name instead of the default Text, so
// that an empty one is not accepted.
template <>
struct Layout<SkillClass> {
  using R = SkillClass;
  static constexpr std::string_view record = "SkillClass";
  static constexpr auto fields = std::tuple{
      SKY_COL(Skill_ID, 0),         SKY_COL(Skill_Icon, 1), SKY_COL(Skill_Name, 2, Name),
      SKY_COL(Skill_AnimType, 3),   SKY_COL(Skill_AttackType, 4), SKY_COL(Skill_Mp, 5),
      SKY_COL(Skill_CD, 6),         SKY_SAVED(CD_Active),   SKY_SAVED(CD_Num),
      SKY_COL(Grounp, 7),           SKY_COL(Introduce, 8)};
};

// Color_ names its reading only because the heading "Color" comes after it in the argument list.
template <>
struct Layout<EntryClass> {
  using R = EntryClass;
  static constexpr std::string_view record = "EntryClass";
  static constexpr auto fields =
      std::tuple{SKY_COL(Id, 0),       SKY_COL(Name, 1),         SKY_COL(MinValue, 2), SKY_COL(MaxValue, 3),
                 SKY_COL(Color_, 4, Number, "Color"), SKY_COL(Other, 5), SKY_SAVED(EntryValue)};
};

// Four columns and ten saved fields: headings has 4 entries while field_count gives 14.
template <>
struct Layout<SuitClass> {
  using R = SuitClass;
  static constexpr std::string_view record = "SuitClass";
  static constexpr auto fields = std::tuple{
      SKY_COL(Suit_ID, 0),           SKY_COL(Suit_Name, 1, Name),    SKY_COL(Content_One, 2),
      SKY_COL(Content_Two, 3),       SKY_SAVED(Suit3_Open),          SKY_SAVED(Suit5_Open),
      SKY_SAVED(Suit3_AddHP),        SKY_SAVED(Suit3_AddMagicDefense), SKY_SAVED(Suit5_AddAttack),
      SKY_SAVED(Suit5_AddMagicAttack), SKY_SAVED(Suit5_AddHP),       SKY_SAVED(Suit5_AddDefense),
      SKY_SAVED(Suit5_AddMagicDefense), SKY_SAVED(Suit5_AddHit)};
};

// Columns 4 to 11 feed stat::kEquipBase. The Z_Equip_ fields of stat::kEquipCurrent are saved
// beside them, so a refresh from the table row changes the base values but not the current ones;
// those have to be worked out again.
template <>
struct Layout<EquipClass> {
  using R = EquipClass;
  static constexpr std::string_view record = "EquipClass";
  static constexpr auto fields = std::tuple{
      SKY_COL(Id, 0),           SKY_COL(Icon, 1),          SKY_COL(Name, 2),
      SKY_COL(Type_, 3, Text, "Type"),
      SKY_COL(Hp, 4),           SKY_COL(Attack, 5),        SKY_COL(MagicAttack, 6),
      SKY_COL(Defense, 7),      SKY_COL(MagicDefense, 8),  SKY_COL(Speed, 9),
      SKY_COL(Hit, 10),         SKY_COL(HitDamage, 11),    SKY_COL(Grade, 12),
      // The suit table is read later; the data check makes sure the name is a suit or "无".
      SKY_COL(SuitName, 13, Name),
      SKY_SAVED(Color_),        SKY_SAVED(GemKong),        SKY_SAVED(Entry_Num),
      SKY_SAVED(EntryList),     SKY_SAVED(Z_Equip_Hp),     SKY_SAVED(Z_Equip_Attack),
      SKY_SAVED(Z_Equip_MagicAttack), SKY_SAVED(Z_Equip_Defense), SKY_SAVED(Z_Equip_MagicDefense),
      SKY_SAVED(Z_Equip_Speed), SKY_SAVED(Z_Equip_Hit),    SKY_SAVED(Z_Equip_HitDamage),
      SKY_SAVED(Entrys_Pwoer),  SKY_SAVED(Entrys_Intelligence), SKY_SAVED(Entrys_Physique),
      SKY_SAVED(Entrys_Endurance), SKY_SAVED(Entrys_Agile), SKY_SAVED(Entrys_Hp),
      SKY_SAVED(Entrys_Attack), SKY_SAVED(Entrys_MagicAttack), SKY_SAVED(Entrys_Defense),
      SKY_SAVED(Entrys_MagicDefense), SKY_SAVED(Entrys_Speed), SKY_SAVED(StrengthenAttack),
      SKY_SAVED(StrengthenMagicAttack), SKY_SAVED(StrengthenHp), SKY_SAVED(StrengthenSpeed),
      SKY_SAVED(StrengthenDefense), SKY_SAVED(StrengthenMagicDefense), SKY_SAVED(StrengthenHit),
      SKY_SAVED(StrengthenHitDamage), SKY_SAVED(StrengLevel), SKY_SAVED(EquipsKey),
      SKY_SAVED(WearEquip),     SKY_SAVED(Kong1),          SKY_SAVED(Kong2),
      SKY_SAVED(Kong3),         SKY_SAVED(Kong4)};
};

// The hero table and the enemy table share this layout.
template <>
struct Layout<StaffClass> {
  using R = StaffClass;
  static constexpr std::string_view record = "StaffClass";
  // The stats sit in columns 3 to 10 here, one lower than in the gem and equipment tables, so
  // column numbers cannot be carried over between layouts. Icon and Color_Prop name Own outright,
  // which leaves their reading to the table's reader whatever their type.
  static constexpr auto fields = std::tuple{
      SKY_COL(Id, 0),           SKY_COL(Icon, 1, Own),     SKY_COL(Name, 2),
      SKY_COL(MaxHp, 3),        SKY_COL(Attack, 4),        SKY_COL(MagicAttack, 5),
      SKY_COL(Defense, 6),      SKY_COL(MagicDefense, 7),  SKY_COL(Speed, 8),
      SKY_COL(Hit, 9),          SKY_COL(HitDamage, 10),    SKY_COL(NormalAttack, 11),
      SKY_COL(SkillList, 12),   SKY_COL(Color_Prop, 13, Own), SKY_COL(Camp, 14),
      SKY_COL(StaffChipsID, 15), SKY_SAVED(SaveStaffSuit), SKY_SAVED(MaxPoints),
      SKY_SAVED(State),         SKY_SAVED(Is_Have),
      // Not saved: a loaded hero takes its cell again when the formation is loaded.
      SKY_OWN_STATE(VecInt),
      SKY_SAVED(Level_Staff),   SKY_SAVED(Current_StaffExp), SKY_SAVED(Max_StaffExp),
      SKY_SAVED(Star_Num),      SKY_SAVED(Z_Hp),           SKY_SAVED(Z_Attack),
      SKY_SAVED(Z_MagicAttack), SKY_SAVED(Z_Defense),      SKY_SAVED(Z_MagicDefense),
      SKY_SAVED(Z_Speed),       SKY_SAVED(Z_Hit),          SKY_SAVED(Z_HitDamage),
      SKY_SAVED(Pwoer),         SKY_SAVED(Intelligence),   SKY_SAVED(Physique),
      SKY_SAVED(Endurance),     SKY_SAVED(Agile),          SKY_SAVED(Save_Pwoer),
      SKY_SAVED(Save_Intelligence), SKY_SAVED(Save_Physique), SKY_SAVED(Save_Endurance),
      SKY_SAVED(Save_Agile),    SKY_SAVED(Z_PointsHp),     SKY_SAVED(Z_PointsAttack),
      SKY_SAVED(Z_PointsMagicAttack), SKY_SAVED(Z_PointsDefense), SKY_SAVED(Z_PointsMagicDefense),
      SKY_SAVED(Z_PointsSpeed), SKY_SAVED(Z_PointsHit),    SKY_SAVED(Weapon),
      SKY_SAVED(Clothes),       SKY_SAVED(Shoes),          SKY_SAVED(Helmet),
      SKY_SAVED(Pants),         SKY_SAVED(Glove)};
};

// Chips_Count is saved only, so a copy of the table row keeps the count.
template <>
struct Layout<StaffChipClass> {
  using R = StaffChipClass;
  static constexpr std::string_view record = "StaffChipClass";
  static constexpr auto fields =
      std::tuple{SKY_COL(Id, 0),         SKY_COL(Icon, 1),       SKY_COL(Name, 2), SKY_COL(YuanGodID, 3),
                 SKY_COL(StaffColor, 4), SKY_COL(Concontent, 5), SKY_SAVED(Chips_Count)};
};

// Table columns only, yet both fields are still marked as saved, because column sets that for each
// one.
template <>
struct Layout<LevelClass> {
  using R = LevelClass;
  static constexpr std::string_view record = "LevelClass";
  static constexpr auto fields = std::tuple{SKY_COL(Level_Num, 0), SKY_COL(Max_Exp, 1)};
};

// What follows Buff_Time is own state: a copy of a table row leaves these fields as they were in
// the target, and they are not marked for the save.
template <>
struct Layout<BuffClass> {
  using R = BuffClass;
  static constexpr std::string_view record = "BuffClass";
  static constexpr auto fields = std::tuple{
      SKY_COL(Buff_ID, 0),          SKY_COL(Buff_Icon, 1),        SKY_COL(Buff_Name, 2),
      SKY_COL(Buff_Type, 3),        SKY_COL(Buff_Time, 4),        SKY_OWN_STATE(Is_Have),
      SKY_OWN_STATE(Buff_AddAttack), SKY_OWN_STATE(Buff_AddMagicAttack), SKY_OWN_STATE(Buff_AddDefense),
      SKY_OWN_STATE(Buff_AddMagicDefense), SKY_OWN_STATE(Buff_AddSpeed)};
};

// Level and Exp are the progress and live only in the save; MaxExp comes from the table.
template <>
struct Layout<PracticeClass> {
  using R = PracticeClass;
  static constexpr std::string_view record = "PracticeClass";
  static constexpr auto fields =
      std::tuple{SKY_COL(ID, 0),      SKY_COL(Typ, 1),   SKY_COL(Name, 2),        SKY_COL(ValueInt, 3),
                 SKY_COL(MaxExp, 4),  SKY_COL(Consume, 5), SKY_COL(Title, 6),     SKY_COL(Information, 7),
                 SKY_SAVED(Level),    SKY_SAVED(Exp)};
};

// No reading is named, so each follows from the member's type; changing the type of ConsumeDic
// would also change how its column is read.
template <>
struct Layout<ForgingClass> {
  using R = ForgingClass;
  static constexpr std::string_view record = "ForgingClass";
  static constexpr auto fields =
      std::tuple{SKY_COL(ID, 0), SKY_COL(Min_EquipID, 1), SKY_COL(Max_EquipID, 2), SKY_COL(ConsumeDic, 3)};
};

template <>
struct Layout<StrengthenClass> {
  using R = StrengthenClass;
  static constexpr std::string_view record = "StrengthenClass";
  static constexpr auto fields =
      std::tuple{SKY_COL(StrengthenID, 0), SKY_COL(StrengthenLevel, 1), SKY_COL(MaterialDic, 2)};
};

template <>
struct Layout<BuildClass> {
  using R = BuildClass;
  static constexpr std::string_view record = "BuildClass";
  static constexpr auto fields = std::tuple{SKY_COL(Id, 0),      SKY_COL(Bulid_Type, 1), SKY_COL(Bulid_UIType, 2),
                                            SKY_COL(Resname, 3), SKY_COL(Name, 4),       SKY_COL(Price, 5)};
};

// BuildPrefabFoodDic is set to Own by hand, whereas BuildPrefabProductDict is read by its type.
// The fields from CurrentProductTime on belong to one placed building and survive a copy of the
// table row.
template <>
struct Layout<BuildPrefabClass> {
  using R = BuildPrefabClass;
  static constexpr std::string_view record = "BuildPrefabClass";
  static constexpr auto fields = std::tuple{
      SKY_COL(BuildPrefab_ld, 0),        SKY_COL(BuildPrefab_Type, 1),       SKY_COL(BuildPrefab_Name, 2),
      SKY_COL(BuildPrefab_Icon, 3),      SKY_COL(BuildPrefabFoodDic, 4, Own), SKY_COL(BuildPrefabProductDict, 5),
      SKY_COL(ProduceTime, 6),           SKY_COL(DefendPrice, 7),            SKY_SAVED(CurrentProductTime),
      SKY_SAVED(Is_FoodEnough),          SKY_SAVED(Is_ProductEnough),        SKY_SAVED(Is_Product),
      SKY_SAVED(House_Level),            SKY_SAVED(StaffId)};
};

// RewardCount and Reward_Odds are not columns, so copy_table_fields does not carry them from one
// record to another; code that needs them in the copy must assign them itself.
template <>
struct Layout<RewardClass> {
  using R = RewardClass;
  static constexpr std::string_view record = "RewardClass";
  static constexpr auto fields =
      std::tuple{SKY_COL(RewardID, 0),   SKY_COL(RewardIcon, 1),     SKY_COL(RewardName, 2),
                 SKY_COL(RewardType, 3), SKY_OWN_STATE(RewardCount), SKY_OWN_STATE(Reward_Odds)};
};

template <>
struct Layout<StageClass> {
  using R = StageClass;
  static constexpr std::string_view record = "StageClass";
  static constexpr auto fields = std::tuple{SKY_COL(StageID, 0), SKY_COL(StageName, 1), SKY_COL(StageScence, 2),
                                            SKY_COL(MonsterIDAndVec2, 3), SKY_COL(StageReward, 4)};
};

template <>
struct Layout<MonsterClass> {
  using R = MonsterClass;
  static constexpr std::string_view record = "MonsterClass";
  static constexpr auto fields = std::tuple{SKY_COL(MonsterID, 0), SKY_COL(MonsterIcon, 1), SKY_COL(MonsterNum, 2),
                                            SKY_COL(MonsterStageClass, 3)};
};

// Is_Lock is not marked as saved, so after loading it has to be set from something else.
template <>
struct Layout<WorldMapClass> {
  using R = WorldMapClass;
  static constexpr std::string_view record = "WorldMapClass";
  static constexpr auto fields =
      std::tuple{SKY_COL(WorldMapID, 0),         SKY_COL(WorldMapName, 1), SKY_COL(StageNum, 2),
                 SKY_COL(WorldMapStageClass, 3), SKY_COL(Description, 4),  SKY_OWN_STATE(Is_Lock)};
};

// Columns 0 to 9 come from the table; ZoneLock is outside both table and save, like Is_Lock of the
// world map.
template <>
struct Layout<ZoneClass> {
  using R = ZoneClass;
  static constexpr std::string_view record = "ZoneClass";
  static constexpr auto fields = std::tuple{
      SKY_COL(ZoneID, 0),     SKY_COL(ZoneIcon, 1),  SKY_COL(ZoneScence, 2), SKY_COL(ZoneName, 3),
      SKY_COL(ZoneMonsterNum, 4), SKY_COL(MonsterDic, 5), SKY_COL(StarNum, 6), SKY_COL(ZoneLevel, 7),
      SKY_COL(RewardList, 8), SKY_COL(ZoneStrategy, 9), SKY_OWN_STATE(ZoneLock)};
};

// DifficultyNum and Is_Kill are saved but have no column, so a fresh table row does not supply
// them.
template <>
struct Layout<ArrestClass> {
  using R = ArrestClass;
  static constexpr std::string_view record = "ArrestClass";
  static constexpr auto fields =
      std::tuple{SKY_COL(ArrestID, 0),      SKY_COL(ArrestIcon, 1),   SKY_COL(ArrestName, 2),
                 SKY_COL(ArrestStageID, 3), SKY_SAVED(DifficultyNum), SKY_SAVED(Is_Kill)};
};

// TagetCount is the table's figure and CurrentCount the saved one; copying the row touches only
// the first.
template <>
struct Layout<TaskTagetClass> {
  using R = TaskTagetClass;
  static constexpr std::string_view record = "TaskTagetClass";
  static constexpr auto fields =
      std::tuple{SKY_COL(ID, 0),         SKY_COL(TagetID, 1),     SKY_COL(TagetContent, 2),
                 SKY_COL(TagetCount, 3), SKY_SAVED(CurrentCount), SKY_SAVED(Is_TagetFinish)};
};

// The last three fields hold the task's state and come from the save, not the table.
template <>
struct Layout<TaskClass> {
  using R = TaskClass;
  static constexpr std::string_view record = "TaskClass";
  static constexpr auto fields = std::tuple{
      SKY_COL(TaskID, 0),    SKY_COL(TaskTag, 1),        SKY_COL(TaskType, 2), SKY_COL(TaskTitle, 3),
      SKY_COL(Task_Prop, 4), SKY_COL(TaskTarget, 5),     SKY_COL(TaskInformation, 6),
      SKY_SAVED(GetTaskLevel), SKY_SAVED(Is_TaskFnish),  SKY_SAVED(TaskState)};
};

template <>
struct Layout<ShopClass> {
  using R = ShopClass;
  static constexpr std::string_view record = "ShopClass";
  static constexpr auto fields =
      std::tuple{SKY_COL(Goods_Key, 0),  SKY_COL(Goods_Id, 1),    SKY_COL(Goods_Typ, 2), SKY_COL(Goods_Icon, 3),
                 SKY_COL(Goods_Name, 4), SKY_COL(Goods_Price, 5), SKY_COL(Goods_Other, 6)};
};

// Buy_Price and Sale_Price are separate from the M_Goods_Price column, so copying the row again
// does not reset them.
template <>
struct Layout<MarkeClass> {
  using R = MarkeClass;
  static constexpr std::string_view record = "MarkeClass";
  static constexpr auto fields = std::tuple{
      SKY_COL(M_Goods_Key, 0),   SKY_COL(M_Goods_Id, 1),  SKY_COL(M_Goods_Icon, 2),  SKY_COL(M_Goods_Name, 3),
      SKY_COL(M_Goods_Money, 4), SKY_COL(M_Goods_Typ, 5), SKY_COL(M_Goods_Count, 6), SKY_COL(M_Goods_Price, 7),
      SKY_SAVED(Buy_Price),      SKY_SAVED(Sale_Price)};
};

// Both flags are own state, so neither a copied row nor a save brings them along.
template <>
struct Layout<FactoryClass> {
  using R = FactoryClass;
  static constexpr std::string_view record = "FactoryClass";
  static constexpr auto fields = std::tuple{
      SKY_COL(Factory_ld, 0),   SKY_COL(FactoryProduct_ID, 1), SKY_COL(Factory_Name, 2), SKY_COL(Factory_Icon, 3),
      SKY_COL(Factory_Type, 4), SKY_COL(SaveProductDict, 5),   SKY_COL(CostMoney, 6),
      SKY_OWN_STATE(IsMaterialEnough), SKY_OWN_STATE(IsSelect)};
};

// Fish_Conut is own state, unlike the saved counts of items, gems and chips: it is not marked for
// the save.
template <>
struct Layout<FishClass> {
  using R = FishClass;
  static constexpr std::string_view record = "FishClass";
  static constexpr auto fields =
      std::tuple{SKY_COL(Fish_ld, 0),         SKY_COL(Fish_Icon, 1),  SKY_COL(Fish_Name, 2),
                 SKY_COL(Fish_KnapsackID, 3), SKY_COL(Fish_Color, 4), SKY_OWN_STATE(Fish_Conut)};
};

// Treasure_Key and Treasure_Vector2 differ between maps made from the same row, so they are saved
// and not read from the table.
template <>
struct Layout<TreasureMapClass> {
  using R = TreasureMapClass;
  static constexpr std::string_view record = "TreasureMapClass";
  static constexpr auto fields =
      std::tuple{SKY_COL(Treasure_ID, 0),  SKY_COL(Treasure_Icon, 1), SKY_COL(Treasure_Name, 2),
                 SKY_SAVED(Treasure_Key), SKY_SAVED(Treasure_Vector2)};
};

template <>
struct Layout<TranslateClass> {
  using R = TranslateClass;
  static constexpr std::string_view record = "TranslateClass";
  static constexpr auto fields = std::tuple{SKY_COL(Translate_ID, 0), SKY_COL(Treasure_Content, 1)};
};

}  // namespace sky::layout

#undef SKY_COL
#undef SKY_SAVED
#undef SKY_OWN_STATE

// ---- the eight-stat blocks ----

namespace sky::stat {
// Hp, Attack, MagicAttack, Defense, MagicDefense, Speed, Hit, HitDamage: every array below is in
// this order.
inline constexpr std::size_t kCount = 8;
// Fill all eight places: a shorter initialiser still compiles and leaves null member pointers,
// which add and copy would then apply. The size is part of the type, so the six-entry array below
// cannot be passed where a Block is expected.
template <class R>
using Block = int R::*const[kCount];

// Starts with MaxHp where the other blocks have an Hp member; index 0 still means the same stat,
// which is what lines it up with Z_Hp below.
inline constexpr Block<StaffClass> kStaffBase = {
    &StaffClass::MaxHp,        &StaffClass::Attack, &StaffClass::MagicAttack, &StaffClass::Defense,
    &StaffClass::MagicDefense, &StaffClass::Speed,  &StaffClass::Hit,         &StaffClass::HitDamage};
// Index by index the partner of kStaffBase, so copying one onto the other sets Z_Hp from MaxHp,
// Z_Attack from Attack and so on.
inline constexpr Block<StaffClass> kStaffTotal = {
    &StaffClass::Z_Hp,           &StaffClass::Z_Attack, &StaffClass::Z_MagicAttack, &StaffClass::Z_Defense,
    &StaffClass::Z_MagicDefense, &StaffClass::Z_Speed,  &StaffClass::Z_Hit,         &StaffClass::Z_HitDamage};
// The members read from columns 4 to 11 of the equipment table.
inline constexpr Block<EquipClass> kEquipBase = {
    &EquipClass::Hp,           &EquipClass::Attack, &EquipClass::MagicAttack, &EquipClass::Defense,
    &EquipClass::MagicDefense, &EquipClass::Speed,  &EquipClass::Hit,         &EquipClass::HitDamage};
// A piece's current values: base + strengthening + socketed gems.
inline constexpr Block<EquipClass> kEquipCurrent = {
    &EquipClass::Z_Equip_Hp,           &EquipClass::Z_Equip_Attack, &EquipClass::Z_Equip_MagicAttack,
    &EquipClass::Z_Equip_Defense,      &EquipClass::Z_Equip_MagicDefense, &EquipClass::Z_Equip_Speed,
    &EquipClass::Z_Equip_Hit,          &EquipClass::Z_Equip_HitDamage};
// In step with the equipment blocks, so a gem's B_Hp is added to a piece's hp and its B_HitDamage
// to the critical damage.
inline constexpr Block<GemsClass> kGem = {
    &GemsClass::B_Hp,           &GemsClass::B_Attack, &GemsClass::B_MagicAttack, &GemsClass::B_Defense,
    &GemsClass::B_MagicDefense, &GemsClass::B_Speed,  &GemsClass::B_Hit,         &GemsClass::B_HitDamage};
// Hp to speed: the stats a piece's entries add to and a level grows (never hit or critical damage).
inline constexpr std::size_t kHpToSpeed = 6;
// Index i means the same stat as in the eight-stat blocks, with 5 being speed. A loop pairing the
// two must stop at kHpToSpeed, since indexes 6 and 7 do not exist here.
inline constexpr int EquipClass::*const kEquipEntries[kHpToSpeed] = {
    &EquipClass::Entrys_Hp,      &EquipClass::Entrys_Attack,       &EquipClass::Entrys_MagicAttack,
    &EquipClass::Entrys_Defense, &EquipClass::Entrys_MagicDefense, &EquipClass::Entrys_Speed};

// Adds `sign` times each of `from`'s block to `to`'s block.
template <class To, class From>
void add(To& to, const Block<To>& dst, const From& from, const Block<From>& src, int sign = 1) {
  // Adds onto what is there, without limits. A sign of -1 undoes an earlier add as long as `from`
  // has not changed since: 40 + 15 = 55, then 55 - 15 = 40.
  for (std::size_t i = 0; i < kCount; ++i) to.*dst[i] += sign * (from.*src[i]);
}
// Sets each of `to`'s block to `from`'s.
template <class To, class From>
void copy(To& to, const Block<To>& dst, const From& from, const Block<From>& src) {
  // Overwrites instead of adding, so it suits the start of a recalculation: copying a base of 100
  // and adding 20 gives 120 however often it is repeated, while adding alone would reach 140 the
  // second time.
  for (std::size_t i = 0; i < kCount; ++i) to.*dst[i] = from.*src[i];
}
}  // namespace sky::stat
