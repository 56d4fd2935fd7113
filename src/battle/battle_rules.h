#pragma once
// The battle's rules, apart from the screen: what an action does (its targets, its attack value
// and critical, each hit's damage or heal, MP, buffs, falls and revivals), what a buff phase does,
// and what a round start does. Each decision is written down as a small record of what happened,
// in the order it happened; the battle screen plays those records at the moments the player sees
// them, and a battle without a screen just makes them.
#include <memory>
#include <string>
#include <vector>

#include "battle/battle_layout.h"
#include "battle/battle_texts.h"
#include "battle/battle_types.h"
#include "battle/battle_unit.h"
#include "core/instance_manager.h"
#include "platform/random.h"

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
  int targetDraw = -1;     // the action's other draws (BattleAnimClass), -1 when none was made
  int skillDraw = -1;
  int retargetDraw = -1;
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

// ---- set-up ----

// The MP every unit starts a battle with, of 100.
inline constexpr int kStartMp = 30;
inline constexpr int kMaxMp = 100;
// The critical multiplier of every enemy.
inline constexpr int kEnemyHitDamage = 200;

// A hero's unit as a battle starts: the hero's totals, full HP, the starting MP, its skills and
// suits. Buffs and the cell are the caller's.
void SetUpHero(BattleUnit& u, const std::shared_ptr<StaffClass>& h);
// An enemy's unit as a battle starts, all but its stats (ScaleEnemy sets those for the place).
void SetUpEnemy(BattleUnit& u, const std::shared_ptr<StaffClass>& e);

// What an enemy's stats are scaled by: the place, the lord's level and the place's own number.
struct EnemyScale {
  std::string scene;
  int level = 0;
  int arrestDifficulty = 0;  // the wanted list's difficulty
  int zoneStars = 0;         // the zone's stars
  int caveDifficulty = 0;    // the mine cave's difficulty
};
// Sets an enemy's stats (HP full) from its record for the place, and its hit chance drawn after.
// `stageNum` is the rank's multiplier (3 boss, 2 elite, 1 ordinary); a rank of another name keeps
// the one of the enemy set up before. False (nothing set, nothing drawn) at a place without
// enemies of its own.
bool ScaleEnemy(BattleUnit& u, const StaffClass& e, const EnemyScale& s, int& stageNum, sky::Random& rnd);

// ---- commands ----

// What the next queued action uses: kept from one command to the next, so a command that sets
// only part of it keeps the rest.
struct Command {
  std::string SkillName;
  std::string AttackType;
  std::string AnimType;
  int TargetDraw = -1;  // what the choice drew (-1 none): the target's place, the skill's place
  int SkillDraw = -1;
};

// A random unit of `side`; a fallen pick gives way to the first one standing (and stays when
// nobody stands). Null for an empty side (nothing drawn). `drawn` gets the place drawn.
template <class U>
U* PickTarget(const std::vector<U*>& side, sky::Random& rnd, int* drawn = nullptr) {
  if (side.empty()) return nullptr;
  const int d = rnd.range(0, static_cast<int>(side.size()));
  if (drawn) *drawn = d;
  auto* pick = side[static_cast<std::size_t>(d)];
  if (pick->Alive()) return pick;
  for (auto* u : side)
    if (u->Alive()) return u;
  return pick;
}

// The action `actor` queues at `target`, with the three rolls drawn in order: critical,
// chance, spread.
std::shared_ptr<BattleAnimClass> QueueAction(BattleUnit* actor, BattleUnit* target, const Command& c, sky::Random& rnd);

// An enemy's command: with two or more affordable skills one of them is drawn (each as likely),
// with one that one, with none the normal attack; heals and boosts take the enemy itself as the
// target, everything else a hero drawn at random. Sets `c` (and `chosen` to a chosen skill);
// `affordable` is scratch.
template <class U>
U* EnemyCommand(U& enemy, const std::vector<U*>& heroes, Command& c, std::shared_ptr<SkillClass>& chosen,
                std::vector<std::shared_ptr<SkillClass>>& affordable, sky::Random& rnd) {
  affordable.clear();
  c.TargetDraw = c.SkillDraw = -1;
  for (auto& s : enemy.current_SkillList)
    if (s && s->Skill_Mp <= enemy.currentMp) affordable.push_back(s);
  if (affordable.empty()) {
    if (enemy.current_NormalAttack) {
      c.SkillName = enemy.current_NormalAttack->Skill_Name;
      c.AnimType = enemy.current_NormalAttack->Skill_AnimType;
    }
    c.AttackType = NormalAttack;
    return PickTarget(heroes, rnd, &c.TargetDraw);
  }
  std::size_t pick = 0;
  if (affordable.size() > 1) {
    c.SkillDraw = rnd.range(0, static_cast<int>(affordable.size()));
    pick = static_cast<std::size_t>(c.SkillDraw);
  }
  chosen = affordable[pick];
  c.SkillName = chosen->Skill_Name;
  c.AnimType = chosen->Skill_AnimType;
  c.AttackType = Skill1;
  const auto& shape = chosen->Skill_AnimType;
  bool self = shape == GroupHeal || shape == GroupGainShape || shape == SingleHeal;
  return self ? &enemy : PickTarget(heroes, rnd, &c.TargetDraw);
}

// The automatic command of each waiting hero: its normal attack at an enemy drawn at random.
// The number of actions queued.
template <class U>
int AutoCommands(const std::vector<U*>& waiting, const std::vector<U*>& enemies, Command& c, sky::Random& rnd,
                 std::vector<std::shared_ptr<BattleAnimClass>>& out) {
  int n = 0;
  for (auto* hero : waiting) {
    if (!hero->current_NormalAttack) continue;
    c.SkillName = hero->current_NormalAttack->Skill_Name;
    c.AttackType = NormalAttack;
    c.AnimType = hero->current_NormalAttack->Skill_AnimType;
    c.TargetDraw = c.SkillDraw = -1;
    auto* target = PickTarget(enemies, rnd, &c.TargetDraw);
    out.push_back(QueueAction(hero, target, c, rnd));
    ++n;
  }
  return n;
}

// Fastest first, whichever side; equal speeds keep their order. The speed is the one at the end
// of the command phase.
void OrderBySpeed(std::vector<std::shared_ptr<BattleAnimClass>>& actions);

// Shapes whose target is the actor itself when the chosen one has fallen: they help their own side.
bool HelpsOwnSide(const std::string& shape);

// Whether a queued action is played when its turn comes: not by a fallen or stunned actor, not
// "无操作"; a fallen target gives way to the actor (a help) or to a new target drawn at random.
template <class U>
bool ReadyToAct(BattleAnimClass& a, const std::vector<U*>& friends, const std::vector<U*>& enemies, sky::Random& rnd) {
  auto* actor = a.SelfStaff;
  if (a.AnimType == NoAction || !actor->Alive() || actor->BuffActive(BuffStun)) return false;
  if (!a.TargetStaff || !a.TargetStaff->Alive())
    a.TargetStaff =
        HelpsOwnSide(a.AnimType) ? actor : PickTarget(actor->Group == 1 ? enemies : friends, rnd, &a.RetargetDraw);
  return a.TargetStaff != nullptr;
}

// The targets of the action's shape, from the sides as they stand when it starts.
template <class U>
void SetTargets(BattleAnimClass& a, const std::vector<U*>& friends, const std::vector<U*>& enemies) {
  const auto& shape = a.AnimType;
  auto* t = a.TargetStaff;
  const auto& side = t->Group == 1 ? friends : enemies;
  if (shape == SingleColumn) {
    auto line = LineOf(side, t->grid_Vec.y);
    a.nTargetList.assign(line.begin(), line.end());
  } else if (IsMovingShape(shape) && shape != Single) {
    auto living = LivingOf(side);
    a.nTargetList.assign(living.begin(), living.end());
  }
}

// The number of hit moments of the actor's strike clip for the action (none without a clip).
int HitMoments(const sky::BattleLayout& layout, const BattleAnimClass& a);

// "胜利" when no enemy stands, "失败" when no hero does (also when neither does), else empty.
template <class U>
const char* Outcome(const std::vector<U*>& friends, const std::vector<U*>& enemies) {
  bool heroes = false, foes = false;
  for (auto* u : friends) heroes = heroes || u->Alive();
  for (auto* u : enemies) foes = foes || u->Alive();
  if (heroes && foes) return "";
  return heroes ? Victory : Defeat;
}

// The rounds a battle lasts at most; the 31st is never played.
inline constexpr int kMaxRounds = 30;
// The MP every unit standing gains in a buff phase.
inline constexpr int kBuffPhaseMp = 20;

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
