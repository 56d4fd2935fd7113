/*
 * Works out a piece's derived numbers in place. UpdateEntrys turns the entry list into eleven
 * sums, SetGems and TakeGems share one signed helper that moves a gem's values in or out of the
 * current values, and entry_grade_color picks a list colour that EntryColor::hex turns into tag
 * text.
 */
#include "equipment/equip_class.h"

#include <cmath>
#include <fmt/format.h>

#include "core/data/record_layout.h"
#include "core/data/records.h"

void UpdateEntrys(EquipClass& ec) {
  // Every sum starts from zero, so the call can be repeated after any change to the list; entries
  // with the same name add up.
  ec.Entrys_Pwoer = ec.Entrys_Intelligence = ec.Entrys_Physique = ec.Entrys_Endurance = ec.Entrys_Agile = 0;
  ec.Entrys_Hp = ec.Entrys_Attack = ec.Entrys_MagicAttack = ec.Entrys_Defense = ec.Entrys_MagicDefense = 0;
  ec.Entrys_Speed = 0;
  for (const auto& e : ec.EntryList) {
    const std::string& n = e.Name;
    int v = e.EntryValue;
    if (n == "力量") ec.Entrys_Pwoer += v;
    else if (n == "智力") ec.Entrys_Intelligence += v;
    else if (n == "体魄") ec.Entrys_Physique += v;
    else if (n == "耐力") ec.Entrys_Endurance += v;
    else if (n == "敏捷") ec.Entrys_Agile += v;
    else if (n == "生命上限") ec.Entrys_Hp += v;
    else if (n == "物理攻击") ec.Entrys_Attack += v;
    else if (n == "魔法攻击") ec.Entrys_MagicAttack += v;
    else if (n == "物理防御") ec.Entrys_Defense += v;
    else if (n == "魔法防御") ec.Entrys_MagicDefense += v;
    else if (n == "速度") ec.Entrys_Speed += v;
    // any other name counts for nothing
  }
}

namespace {
// Only the current values move. Taking a gem out restores them only if it is given the same gem
// values that were put in.
void add_gem(EquipClass& ec, const GemsClass& gc, int sign) {
  sky::stat::add(ec, sky::stat::kEquipCurrent, gc, sky::stat::kGem, sign);
}
}  // namespace

void SetGems(EquipClass& ec, const GemsClass& gc) { add_gem(ec, gc, 1); }
void TakeGems(EquipClass& ec, const GemsClass& gc) { add_gem(ec, gc, -1); }

namespace sky {

std::string EntryColor::hex() const {
  // Rounds to the nearest whole step: 0.4 gives 102, written 66.
  auto c = [](float f) { return static_cast<int>(std::lround(f * 255.0f)); };
  return fmt::format("#{:02X}{:02X}{:02X}", c(r), c(g), c(b));
}

std::optional<EntryColor> entry_grade_color(int v, int grade) {
  // These thresholds are taken in double precision, unlike the equipment's other products.
  const double g = grade;
  // The limits are cut to whole numbers. At grade 10 they are 2, 4 and 7: 1 is grey, 2-3 green,
  // 4-6 purple, 7-10 orange, and a tripled 12 has no colour.
  if (v < static_cast<int>(g * 0.2)) return EntryColor{0.4f, 0.4f, 0.4f};
  if (v < static_cast<int>(g * 0.4)) return EntryColor{0.2f, 0.7f, 0.3f};
  if (v < static_cast<int>(g * 0.7)) return EntryColor{0.7f, 0.0f, 0.8f};
  if (v <= grade) return EntryColor{1.0f, 0.5f, 0.0f};
  return std::nullopt;
}

}  // namespace sky
