#pragma once
// The battle's rules, apart from the screen: what an action does (its targets, its attack value
// and critical, each hit's damage or heal, MP, buffs, falls and revivals), what a buff phase does,
// and what a round start does. Each decision is written down as a small record of what happened,
// in the order it happened; the battle screen plays those records at the moments the player sees
// them, and a battle without a screen just makes them.
#include <string>
#include <vector>

#include "battle/battle_types.h"
#include "battle/battle_unit.h"
#include "core/instance_manager.h"

namespace sky::battle {

// One thing that happened to one unit, as the screen shows it.
struct UnitEvent {
  enum class Kind : unsigned char {
    Flinch,   // the hit reaction
    Hp,       // an HP change with its floating number
    Bars,     // the HP bar shows a new maximum, HP unchanged
    Mp,       // MP set to `mp`
    BuffOn,   // buff `buff` switched on (`renewed`: it was on already and only got its time back)
    BuffOff,  // buff `buff` ended
    Effect,   // the picture `effect` played over the unit
  };
  Kind kind = Kind::Hp;
  BattleUnit* unit = nullptr;
  int change = 0;      // Hp: the change after defence (below 0 a loss); Mp: the change asked for
  int floatType = 0;   // Hp: the number's style
  int hpRaw = 0;       // Hp: HP right after the change, before it is held within 0..max
  int revivedHp = 0;   // Hp: what the holy suit revived the unit to (with `revived`)
  int hp = 0;          // Hp, Bars: HP after
  int maxHp = 0;       // Hp, Bars
  int mp = 0;          // Mp: MP after
  int buff = 0;        // BuffOn, BuffOff
  bool heal = false;   // Hp: dealt as a heal
  bool fell = false;   // Hp: the unit fell
  bool revived = false;
  bool renewed = false;
  std::string effect;  // Effect
};
using UnitEvents = std::vector<UnitEvent>;

// One hit moment of an action.
struct HitRecord {
  int attack = 0;  // the attack value the hit started from
  int value = 0;   // the damage (or heal) value it dealt before each target's defence
  bool chanceDrawn = false;  // a chance effect compared the action's chance roll
  int chanceThreshold = 0;   // made when the roll is at most this
  bool chanceMade = false;
  UnitEvents events;
};

// One action, decided when it starts.
struct ActionRecord {
  BattleUnit* actor = nullptr;
  BattleUnit* target = nullptr;
  std::vector<BattleUnit*> targets;  // the shape's targets (empty for one target)
  std::string command;     // "普通攻击", "技能1", "技能2", "使用物品"
  std::string skill;       // the skill's or the item's name
  std::string shape;       // the target shape
  std::string attackType;  // the skill's attack type
  int critRoll = 0;        // the action's three rolls
  int chanceRoll = 0;
  int spreadRoll = 0;
  int critThreshold = 0;   // a critical when the roll is at most this (the actor's hit)
  bool critDrawn = false;  // the attack value is physical and compared the roll
  bool crit = false;
  int attack = 0;          // the attack value at the start
  int mpBefore = 0;
  int mpAfter = 0;
  UnitEvents opening;      // the MP paid or regained, an item's effects
  std::vector<HitRecord> hits;
  void clear();
};

// What one action leaves to the next: the number style and the last damage value (a shape
// without a damage table heals a necromancer's suit by the value of the action before).
struct ActionCarry {
  int floatType = 1;
  int dealt = 0;
};

// ---- units ----

// Fresh inactive copies of every buff of the table, in table order.
void CreateBuffs(InstanceManager& im, BattleUnit& u);
// HP changed by `value` (below 0 a loss) of `attackType`; a unit already down takes nothing.
// Reports a fall to the tasks. Null when nothing happened.
const UnitEvent* ChangeHp(InstanceManager& im, BattleUnit& u, int value, const std::string& attackType, int floatType,
                          UnitEvents& out);
// MP changed by `change`, held within 0..max.
void ChangeMp(BattleUnit& u, int change, UnitEvents& out);
// MP set to `mp` as it is.
void SetMp(BattleUnit& u, int mp, UnitEvents& out);
void AddBuff(InstanceManager& im, BattleUnit& u, int id, UnitEvents& out);
// Ends an active buff as its running out would (the cure items).
void EndBuff(BattleUnit& u, int id, UnitEvents& out);
// The countdown after a buff phase: each active buff loses a phase; the ones at 0 end.
void CountDownBuffs(BattleUnit& u, UnitEvents& out);
// End of battle: every buff inactive, without undoing its change.
void ClearBuffs(BattleUnit& u);

// One unit's buff phase: each active buff acts in table order, then the countdown.
struct BuffPhaseRecord {
  struct Tick {
    int buff = 0;
    UnitEvents events;
  };
  std::vector<Tick> ticks;  // none: no countdown either
  UnitEvents countdown;
};
void BuffPhase(InstanceManager& im, BattleUnit& u, BuffPhaseRecord& out);

// ---- actions ----

// The targets of a line shape: the units alive in the row of `side`, front column first.
template <class List>
List LineOf(const List& side, int row) {
  List out;
  for (int c = 0; c < 2; ++c)
    for (auto* u : side)
      if (u->grid_Vec.x == c && u->grid_Vec.y == row && u->Alive()) out.push_back(u);
  return out;
}
template <class List>
List LivingOf(const List& side) {
  List out;
  for (auto* u : side)
    if (u->Alive()) out.push_back(u);
  return out;
}

// Which kinds of action a shape is.
bool IsItemShape(const std::string& shape);
bool IsMovingShape(const std::string& shape);  // the actor runs to its aim point and strikes
bool HasRoutine(const std::string& shape);     // every shape an action plays; others do nothing

// Decides one action step by step; `Resolve` does all of it. The action's targets
// (`nTargetList`) are set before.
class ActionResolver {
 public:
  ActionResolver(InstanceManager& im, const BattleAnimClass& a, const SkillClass* skill, ActionCarry& carry,
                 ActionRecord& rec);
  // The attack value (with the critical roll) at the start of the action.
  int AttackValue();
  // The MP the command pays (a skill) or gains (`normalGain` for the normal attack).
  void PayMp(int normalGain);
  // One hit moment.
  void Hit();
  // An item's effects, all at once.
  void UseItem();

  int attack = 0;  // changes between hit moments (the fearless suit, the single heal)

 private:
  void named_hit(const char* shape, const std::vector<BattleUnit*>& targets, HitRecord& h);
  void passive_suits(HitRecord& h);
  void suck_hp(float fraction, UnitEvents& out);
  InstanceManager& im;
  const BattleAnimClass& a;
  const SkillClass* skill_;
  ActionCarry& carry;
  ActionRecord& rec;
  std::vector<BattleUnit*> one_, living_;  // scratch lists of a hit
};

// The whole action: its record, with `hitMoments` hit moments for a striking shape.
void Resolve(InstanceManager& im, const BattleAnimClass& a, const SkillClass* skill, int hitMoments, ActionCarry& carry,
             ActionRecord& out);

// ---- rounds ----

// The round start for the units alive at the last buff phase: skill effects count down, and the
// heroes of the legion suit gain attack and magic defence.
template <class List>
void RoundStart(const List& lastAlive, const List& heroesAlive);
void CountDownSkillEffects(BattleUnit& u);
void LegionGain(BattleUnit& u);

template <class List>
void RoundStart(const List& lastAlive, const List& heroesAlive) {
  for (auto* u : lastAlive) CountDownSkillEffects(*u);
  for (auto* u : heroesAlive) LegionGain(*u);
}

}  // namespace sky::battle
