#pragma once
// The named skills: for each target shape with a table ("单体", "单列", "群体", "近身群体",
// "群体治疗"), what every skill name does at a hit moment — how the damage value comes from the
// attack value, and the extra effects applied before the damage.
#include <array>
#include <string_view>

namespace sky::battle {

// Stats a skill effect changes (a set of these bits).
enum Stat : unsigned {
  StatAttack = 1,
  StatMagicAttack = 2,
  StatDefense = 4,
  StatMagicDefense = 8,
  StatSpeed = 16,
  StatHit = 32,
};

enum class DamageRule {
  Multiply,           // d = (int)(a × m)
  TargetDefensePlus,  // d = (int)(target's defense + a × m)
  Spread,             // d = (int)((spread roll × 0.01) × a)
};

enum class EffectKind {
  None,
  Stun,                // chance% for each target: buff 6009
  ChanceBuff,          // chance% for each target: `buff`
  Buff,                // every target: `buff`
  Weaken,              // every target: a skill effect lowering `stats` by `share` of the target's value
  Boost,               // the actor: a skill effect raising `stats` by `share` of its value, or by `fixed`
  LifeSteal,           // the actor heals `steal` of d
  LifeStealPerTarget,  // the actor heals `steal` of d once for every target alive at that moment
  DirectMp,            // every target: MP + `mp`, not clamped
};

struct NamedEffect {
  EffectKind kind = EffectKind::None;
  int chance = 0;
  int buff = 0;
  unsigned stats = 0;
  float share = 0;
  int fixed = 0;
  int mp = 0;
  float steal = 0;
};

struct NamedSkill {
  std::string_view name;
  DamageRule rule = DamageRule::Multiply;
  float multiplier = 1.0f;
  std::array<NamedEffect, 2> effects{};  // applied in order, before the damage
};

// The row of `name` in the table of `shape`; null when the shape has no table or the name is not
// in it.
const NamedSkill* find_named_skill(std::string_view shape, std::string_view name);
// Whether `shape` has a name table at all.
bool has_named_table(std::string_view shape);
// Every row of a shape's table, in table order (empty for a shape without one).
struct NamedTableView {
  const NamedSkill* begin_;
  const NamedSkill* end_;
  const NamedSkill* begin() const { return begin_; }
  const NamedSkill* end() const { return end_; }
  std::size_t size() const { return static_cast<std::size_t>(end_ - begin_); }
};
NamedTableView named_skill_table(std::string_view shape);

// How the skill effect named after a skill is undone when it runs out: the stats it changed and
// the direction of the change (-1 a weakening, +1 a boost). Null for names that leave none.
struct SkillEffectUndo {
  unsigned stats;
  int sign;
};
const SkillEffectUndo* skill_effect_undo(std::string_view name);

}  // namespace sky::battle
