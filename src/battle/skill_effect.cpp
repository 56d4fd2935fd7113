/*
 * Applies timed stat changes to a battle unit and takes them back later. OpenSkillEffect stores
 * the amounts in the unit's saveSkillEffectDict under the skill's name, ExecuteSkillEffects counts
 * the open entries down, and SubSkillEffectAndCD reverses an expired one from those stored
 * amounts. Closed entries stay in the map, so a later use finds its old amounts.
 */
#include "battle/skill_effect.h"

#include "battle/named_skills.h"
#include "battle/battle_unit.h"

namespace bt = sky::battle;

namespace {
constexpr int kEffectRounds = 2;

// The unit's stat and the effect's stored amount for one stat bit.
struct StatSlot {
  unsigned bit;
  int BattleUnit::*stat;
  int SkillEffectClass::*amount;
};
constexpr StatSlot kSlots[] = {
    {bt::StatAttack, &BattleUnit::attack, &SkillEffectClass::FightEffectAttack},
    {bt::StatMagicAttack, &BattleUnit::magicAttack, &SkillEffectClass::FightEffectMagicAttack},
    {bt::StatDefense, &BattleUnit::defense, &SkillEffectClass::FightEffectDefense},
    {bt::StatMagicDefense, &BattleUnit::magicDefense, &SkillEffectClass::FightEffectMagicDefense},
    {bt::StatSpeed, &BattleUnit::speed, &SkillEffectClass::FightEffectSpeed},
    {bt::StatHit, &BattleUnit::hit, &SkillEffectClass::FightEffectHit},
};

void change(BattleUnit& unit, const SkillEffectClass& e, unsigned stats, int sign) {
  for (auto& s : kSlots)
    if (stats & s.bit) unit.*s.stat += sign * (e.*s.amount);
}
}  // namespace

bool bt::OpenSkillEffect(BattleUnit& unit, const std::string& name, unsigned stats, int sign, float share, int fixed) {
  auto it = unit.saveSkillEffectDict.find(name);
  if (it == unit.saveSkillEffectDict.end()) {
    SkillEffectClass e;
    // Amounts come from the stats before the change and are truncated: attack 105 with share 0.1
    // stores 10, and the undo returns that same 10 even if attack has moved since.
    for (auto& s : kSlots)
      if (stats & s.bit) e.*s.amount = fixed != 0 ? fixed : static_cast<int>(static_cast<float>(unit.*s.stat) * share);
    e.FightEffect_CDTime = kEffectRounds;
    e.Current_CDTime = kEffectRounds;
    e.Is_Open = true;
    change(unit, e, stats, sign);
    unit.saveSkillEffectDict.emplace(name, e);
    return true;
  }
  auto& e = it->second;
  if (e.Is_Open) return false;
  // Reopened with the amount of its first use in this battle.
  e.Is_Open = true;
  change(unit, e, stats, sign);
  return true;
}

void ExecuteSkillEffects(BattleUnit& u) {
  for (auto& [name, e] : u.saveSkillEffectDict) {
    if (!e.Is_Open) continue;
    // With 2 rounds the count goes to 1 on the first call and 0 on the second, which closes the
    // effect and refills the count for a reopening.
    e.Current_CDTime -= 1;
    if (e.Current_CDTime > 0) continue;
    e.Is_Open = false;
    e.Current_CDTime = e.FightEffect_CDTime;
    SubSkillEffectAndCD(name, u);
  }
}

void SubSkillEffectAndCD(const std::string& name, BattleUnit& unit) {
  auto* undo = bt::skill_effect_undo(name);
  auto it = unit.saveSkillEffectDict.find(name);
  // Is_Open is not looked at here, so call this once per opening.
  if (!undo || it == unit.saveSkillEffectDict.end()) return;
  // A weakening gives back what it took; a boost takes back what it gave.
  change(unit, it->second, undo->stats, -undo->sign);
}
