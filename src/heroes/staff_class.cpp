/*
 * Moves a hero's stored totals by signed amounts. Worn pieces and attribute points pass through
 * one conversion, and levels add growth scaled by quality. Putting on and taking off share a
 * single path with the sign flipped, so a new contribution belongs in that path to stay
 * reversible.
 */
#include "heroes/staff_class.h"

#include "core/data/record_layout.h"
#include "core/data/records.h"

// The Z_Points fields hold only the latest conversion, always positive; the sign goes to the
// totals. Power 3 and endurance 4 give defense 3 + 8 = 11.
void PointsAddProperty(StaffClass& sc, int power, int intelligence, int physique, int endurance, int agile, bool IsAdd) {
  sc.Z_PointsHp = physique * 5;
  sc.Z_PointsAttack = power * 2;
  sc.Z_PointsMagicAttack = intelligence * 2;
  sc.Z_PointsDefense = power + endurance * 2;
  sc.Z_PointsMagicDefense = intelligence + endurance * 2;
  sc.Z_PointsSpeed = agile;
  sc.Z_PointsHit = agile;
  const int s = IsAdd ? 1 : -1;
  sc.Z_Hp += s * sc.Z_PointsHp;
  sc.Z_Attack += s * sc.Z_PointsAttack;
  sc.Z_MagicAttack += s * sc.Z_PointsMagicAttack;
  sc.Z_Defense += s * sc.Z_PointsDefense;
  sc.Z_MagicDefense += s * sc.Z_PointsMagicDefense;
  sc.Z_Speed += s * sc.Z_PointsSpeed;
  sc.Z_Hit += s * sc.Z_PointsHit;
}

namespace {
void wear(StaffClass& sc, const EquipClass& ec, bool on) {
  PointsAddProperty(sc, ec.Entrys_Pwoer, ec.Entrys_Intelligence, ec.Entrys_Physique, ec.Entrys_Endurance,
                    ec.Entrys_Agile, on);
  const int s = on ? 1 : -1;
  sc.Pwoer += s * ec.Entrys_Pwoer;
  sc.Intelligence += s * ec.Entrys_Intelligence;
  sc.Physique += s * ec.Entrys_Physique;
  sc.Endurance += s * ec.Entrys_Endurance;
  sc.Agile += s * ec.Entrys_Agile;
  sky::stat::add(sc, sky::stat::kStaffTotal, ec, sky::stat::kEquipCurrent, s);
  for (std::size_t i = 0; i < sky::stat::kHpToSpeed; ++i) sc.*sky::stat::kStaffTotal[i] += s * (ec.*sky::stat::kEquipEntries[i]);
}
}  // namespace

void SetEquips(StaffClass& sc, const EquipClass& ec) { wear(sc, ec, true); }
void TakeEquips(StaffClass& sc, const EquipClass& ec) { wear(sc, ec, false); }

// At level 4 with 1050 of 1000 experience, the hero becomes level 5, keeps 50 and next needs 1000
// + 500 = 1500.
bool Add_StaffExp(StaffClass& sc, int value) {
  if (sc.Level_Staff >= sky::MaxStaffLevel) return false;
  sc.Current_StaffExp += value;
  if (sc.Current_StaffExp < sc.Max_StaffExp) return false;
  const int M = sc.Max_StaffExp;
  const int L = sc.Level_Staff;
  sc.MaxPoints += 5;
  sc.Level_Staff = L + 1;
  sc.Current_StaffExp -= M;
  sc.Max_StaffExp = M + 100 * (L + 1);
  AddStaffProperty(sc);
  return true;
}

float sky::staff_growth_factor(int color) {
  switch (color) {
    case 1: return 1.1f;
    case 2: return 1.2f;
    case 3: return 1.4f;
    case 4: return 1.7f;
    case 5: return 2.0f;
    default: return 1.0f;
  }
}

// Growth is taken from the base fields, not the totals, so levels do not compound.
void AddStaffProperty(StaffClass& sc) {
  const float m = sky::staff_growth_factor(sc.Color_Prop);
  // Single-precision products truncated toward zero: (int)(500 * 1.4f) is 700.
  auto grow = [m](int base) {
    // Storing the product as a float rounds it before the cast; in double precision 500 * 1.4f
    // would truncate to 699.
    float p = static_cast<float>(base) * m;
    return static_cast<int>(p);
  };
  // Hit and critical damage do not grow.
  for (std::size_t i = 0; i < sky::stat::kHpToSpeed; ++i) sc.*sky::stat::kStaffTotal[i] += grow(sc.*sky::stat::kStaffBase[i]);
}
