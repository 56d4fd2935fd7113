#pragma once
// Skill effects: the timed stat changes some named skills leave on a unit, kept in the unit's
// map under the skill's name, counted down at round starts and undone when they run out.
#include <string>
#include <vector>

struct BattleUnit;

namespace sky::battle {
// Creates or reopens the effect `name` on `unit`: `sign` -1 lowers (a weakening), +1 raises (a
// boost) the stats of `stats` by `share` of the unit's current values (or by `fixed` when it is
// not 0). An effect still running is left alone. True when the unit's stats changed.
bool OpenSkillEffect(BattleUnit& unit, const std::string& name, unsigned stats, int sign, float share, int fixed);
}  // namespace sky::battle

// The countdown at a round start of one unit's effects.
void ExecuteSkillEffects(BattleUnit& unit);
// The countdown at a round start, for the units alive at the last buff phase.
template <class List>
void ExecuteAllSkillEffect(const List& living) {
  for (auto* u : living) ExecuteSkillEffects(*u);
}
// Undoes the effect `name` on `unit` by the amounts stored in its entry.
void SubSkillEffectAndCD(const std::string& name, BattleUnit& unit);
