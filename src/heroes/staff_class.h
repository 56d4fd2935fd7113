#pragma once
// What changes a hero's totals. Every operation adds its own contribution when it happens and has
// an exact inverse; nothing here recomputes a total from its sources.
struct StaffClass;
struct EquipClass;

// The attribute-to-stat conversion of the given amounts, added (IsAdd) or subtracted. The
// attribute fields themselves are the caller's to change.
void PointsAddProperty(StaffClass& sc, int power, int intelligence, int physique, int endurance, int agile, bool IsAdd);

// A piece's contribution: its attribute entries (as attributes and through the conversion), its
// current values and its stat entries. TakeEquips takes away exactly what SetEquips gave, as long
// as the piece has not changed in between.
void SetEquips(StaffClass& sc, const EquipClass& ec);
void TakeEquips(StaffClass& sc, const EquipClass& ec);

// One call gives at most one level; experience left over waits for the next call. Level 60 is
// the last and takes no more experience. True when the hero rose a level.
bool Add_StaffExp(StaffClass& sc, int value);
// The growth of one level, by quality.
void AddStaffProperty(StaffClass& sc);

namespace sky {
inline constexpr int MaxStaffLevel = 60;
// The level-growth factor of a quality (1.0 for a quality outside 1-5).
float staff_growth_factor(int color);
}  // namespace sky
