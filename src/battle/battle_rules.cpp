/*
 * Works out battle actions, buff phases and round gains directly on the BattleUnit numbers, and
 * appends a UnitEvent for the changes a screen has to show. Resolve drives one action through an
 * ActionResolver: an item is applied at once, while a strike first fixes its attack value, then
 * settles MP, then runs Hit once per hit moment. HP changes go through ChangeHp, which applies
 * defence, revival and falls. ActionCarry passes the number style and last damage value from hit
 * to hit and action to action. Enemies need SetUpEnemy and ScaleEnemy, and units need CreateBuffs
 * before AddBuff can find anything.
 */
#include "battle/battle_rules.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <map>
#include <string_view>

#include "battle/battle_texts.h"
#include "battle/named_skills.h"
#include "battle/skill_effect.h"
#include "core/data/game_dictionary.h"
#include "core/instance_manager.h"
#include "core/texts.h"

namespace sky::battle {

namespace {
using Kind = UnitEvent::Kind;

// The cast cuts toward zero: a share of 0.2 of 17 is 3.4 and gives 3, and small stats can give 0.
int share_of(int v, float share) { return static_cast<int>(static_cast<float>(v) * share); }
// A multiplier of 1 skips the trip through float, which can't hold every large int exactly.
int times(int a, float m) { return m == 1.0f ? a : static_cast<int>(static_cast<float>(a) * m); }

// The reference points into the vector, so finish with it before another event is appended: growth
// may move the elements.
UnitEvent& event(UnitEvents& out, Kind kind, BattleUnit& u) {
  auto& e = out.emplace_back();
  e.kind = kind;
  e.unit = &u;
  return e;
}

void effect(UnitEvents& out, BattleUnit& u, std::string name) { event(out, Kind::Effect, u).effect = std::move(name); }

// The stat change a buff makes when it begins, by its name; the same amounts are taken back when
// it ends.
struct StatRule {
  std::string_view name;
  // The direction of the change; the amount stored in the buff is kept without it, so beginning
  // adds sign * amount and ending subtracts the same product.
  int sign;
  float share;
  bool attack, magicAttack, defense, magicDefense, speed;
};
// With these rows a unit of speed 50 under BuffCold loses 15 and acts at 35 until the buff ends.
constexpr StatRule kStatRules[] = {
    {BuffAddAttack, +1, 0.2f, true, true, false, false, false},
    {BuffAddDefense, +1, 0.2f, false, false, true, true, false},
    {BuffBreakArmor, -1, 0.2f, false, false, true, true, false},
    {BuffCold, -1, 0.3f, false, false, false, false, true},
    {BuffFear, -1, 0.2f, true, true, false, false, false},
};

// What a buff does in every buff phase, by its name: a share of the unit's maximum HP.
struct PhaseRule {
  std::string_view name;
  int sign;
  float share;
  const char* attackType;
  int floatType;
  bool healEffect;
};
// ChangeHp has no branch for Nothing or TrueDamage, so these shares pass through without defence.
// Regeneration is therefore not a Heal either and gets no SuitPope bonus. At 1000 maximum HP the
// rows give +50, -50 and -100 per phase.
constexpr PhaseRule kPhaseRules[] = {
    {BuffRegen, +1, 0.05f, Nothing, 2, true},
    {BuffBleed, -1, 0.05f, TrueDamage, 6, false},
    {BuffBurn, -1, 0.1f, TrueDamage, 3, false},
};

// Null means the buff changes no stat, as with stun or the phase buffs, and its begin and end then
// do nothing.
const StatRule* stat_rule(const std::string& name) {
  for (auto& r : kStatRules)
    if (r.name == name) return &r;
  return nullptr;
}
const PhaseRule* phase_rule(const std::string& name) {
  for (auto& r : kPhaseRules)
    if (r.name == name) return &r;
  return nullptr;
}

// Each amount is taken from the stat as it stands now and stored in the buff. With attack 100 a
// first raise gives 20; another change made meanwhile doesn't alter the 20 that is taken back. It
// must run once per activation, since a second run would overwrite the stored amounts.
void buff_begins(BuffClass& b, BattleUnit& u) {
  auto* r = stat_rule(b.Buff_Name);
  if (!r) return;
  if (r->attack) u.attack += r->sign * (b.Buff_AddAttack = share_of(u.attack, r->share));
  if (r->magicAttack) u.magicAttack += r->sign * (b.Buff_AddMagicAttack = share_of(u.magicAttack, r->share));
  if (r->defense) u.defense += r->sign * (b.Buff_AddDefense = share_of(u.defense, r->share));
  if (r->magicDefense) u.magicDefense += r->sign * (b.Buff_AddMagicDefense = share_of(u.magicDefense, r->share));
  if (r->speed) u.speed += r->sign * (b.Buff_AddSpeed = share_of(u.speed, r->share));
}

// Uses the stored amounts, not a fresh share: 20% of the raised 120 would be 24 and leave the unit
// below its former 100.
void buff_ends(BuffClass& b, BattleUnit& u) {
  auto* r = stat_rule(b.Buff_Name);
  if (!r) return;
  if (r->attack) u.attack -= r->sign * b.Buff_AddAttack;
  if (r->magicAttack) u.magicAttack -= r->sign * b.Buff_AddMagicAttack;
  if (r->defense) u.defense -= r->sign * b.Buff_AddDefense;
  if (r->magicDefense) u.magicDefense -= r->sign * b.Buff_AddMagicDefense;
  if (r->speed) u.speed -= r->sign * b.Buff_AddSpeed;
}

// Asked at every action: compared as views, so most names are told apart by their length.
bool one_of(std::string_view shape, std::initializer_list<std::string_view> shapes) {
  for (auto s : shapes)
    if (shape == s) return true;
  return false;
}
}  // namespace

void ActionRecord::clear() {
  actor = target = nullptr;
  targets.clear();
  command.clear();
  skill.clear();
  shape.clear();
  attackType.clear();
  critRoll = chanceRoll = spreadRoll = critThreshold = attack = mpBefore = mpAfter = 0;
  // The draws go back to -1 because 0 is a valid place in a list.
  targetDraw = skillDraw = retargetDraw = -1;
  critDrawn = crit = false;
  opening.clear();
  hits.clear();
}

// ---- units ----

void CreateBuffs(InstanceManager& im, BattleUnit& u) {
  // Each unit gets its own copies, since the countdown and the stored stat amounts are kept in
  // them while the table rows stay as they are.
  u.m_Buffs.clear();
  for (auto& [id, row] : im.gameDictionary->BuffDict) {
    BuffClass b;
    b.Buff_ID = row->Buff_ID;
    b.Buff_Icon = row->Buff_Icon;
    b.Buff_Name = row->Buff_Name;
    b.Buff_Type = row->Buff_Type;
    b.Buff_Time = row->Buff_Time;
    b.Is_Have = false;
    u.m_Buffs.emplace(id, std::move(b));
  }
}

// Applies a signed HP change and logs it; losses come in negative, so defence is added to them.
// The returned pointer is into `out` and holds until the next event is appended.
const UnitEvent* ChangeHp(InstanceManager& im, BattleUnit& u, int value, const std::string& attackType, int floatType,
                          UnitEvents& out) {
  // A unit already down takes nothing more: its fall was reported once, when it fell.
  if (u.currentHp <= 0) return nullptr;
  bool heal = false;
  if (attackType == Physical) {
    // The cap of -1 makes a hit cost at least 1 HP: -50 against defence 30 becomes -20, against
    // defence 80 it would be +30 and becomes -1.
    value = std::min(value + u.defense, -1);
  } else if (attackType == Magic) {
    value = std::min(value + u.magicDefense, -1);
  } else if (attackType == MagicPierce) {
    // Half of the magic defence counts, cut down: -50 against 61 adds 30 and leaves -20.
    value = std::min(value + static_cast<int>(static_cast<float>(u.magicDefense) * 0.5f), -1);
  } else if (attackType == Mixed) {
    value = std::min(value + u.defense + u.magicDefense, -1);
  } else if (attackType == Heal) {
    // The suit looked at is that of the unit being healed, not the healer's: a heal of 100 becomes
    // 150.
    if (u.HasSuit5(SuitPope)) value += static_cast<int>(static_cast<float>(value) * 0.5f);
    heal = true;
  }
  auto& e = event(out, Kind::Hp, u);
  e.change = value;
  e.floatType = floatType;
  e.heal = heal;
  u.currentHp += value;
  // Taken before revival and limits, so the record still shows how far below 0 or above the
  // maximum the change went.
  e.hpRaw = u.currentHp;
  e.maxHp = u.MaxHp;
  if (u.currentHp <= 0) {
    // The suit revives while Ss_SuitOpen is set, and clearing the flag uses it up. A revived unit
    // skips the fall below, so no UnitFell is sent for it.
    if (u.Ss_SuitOpen && u.HasSuit5(SuitHoly)) {
      u.currentHp = static_cast<int>(static_cast<float>(u.MaxHp) * 0.2f);
      e.revived = true;
      e.revivedHp = u.currentHp;
      u.Ss_SuitOpen = false;
    }
    // Checked again because a fifth of a tiny maximum is cut to 0: with MaxHp 4 the revival gives
    // 0 and the unit falls after all.
    if (u.currentHp <= 0) {
      im.events.emit(sky::UnitFell{u.current_StaffClass ? u.current_StaffClass->Id : 0});
      u.currentHp = 0;
      e.fell = true;
    }
  }
  // Heals stop at the maximum; `change` in the event keeps the full amount.
  if (u.currentHp > u.MaxHp) u.currentHp = u.MaxHp;
  e.hp = u.currentHp;
  return &e;
}

// MP is held in range, but the event reports the change asked for: 90 + 20 of 100 leaves 100 and
// shows 20.
void ChangeMp(BattleUnit& u, int change, UnitEvents& out) {
  int v = u.currentMp + change;
  if (v < 0) v = 0;
  if (v > u.MaxMp) v = u.MaxMp;
  SetMp(u, v, out);
  // SetMp has just appended its event with the real difference; this overwrites it.
  out.back().change = change;
}

void SetMp(BattleUnit& u, int mp, UnitEvents& out) {
  auto& e = event(out, Kind::Mp, u);
  // Must come before the assignment, as it needs the old MP.
  e.change = mp - u.currentMp;
  u.currentMp = mp;
  e.mp = mp;
}

void AddBuff(InstanceManager& im, BattleUnit& u, int id, UnitEvents& out) {
  auto it = u.m_Buffs.find(id);
  auto row = im.gameDictionary->BuffDict.find(id);
  // The id must be both among the unit's copies, made by CreateBuffs, and in the table, which
  // supplies the full time.
  if (it == u.m_Buffs.end() || row == im.gameDictionary->BuffDict.end()) {
    spdlog::error("battle: no buff {}", id);
    return;
  }
  auto& b = it->second;
  const bool renewed = b.Is_Have;
  // The stat change is made just when the buff was off. Making it again on a renewal would change
  // the stat twice while EndBuff gives back one amount.
  if (!renewed) buff_begins(b, u);
  // Renewing an active buff only resets its time: buffs never stack.
  b.Buff_Time = row->second->Buff_Time;
  b.Is_Have = true;
  auto& e = event(out, Kind::BuffOn, u);
  e.buff = id;
  e.renewed = renewed;
}

void EndBuff(BattleUnit& u, int id, UnitEvents& out) {
  auto it = u.m_Buffs.find(id);
  // Curing a buff that isn't active leaves no event and no stat change.
  if (it == u.m_Buffs.end() || !it->second.Is_Have) return;
  it->second.Is_Have = false;
  buff_ends(it->second, u);
  event(out, Kind::BuffOff, u).buff = id;
}

void CountDownBuffs(BattleUnit& u, UnitEvents& out) {
  for (auto& [id, b] : u.m_Buffs) {
    if (!b.Is_Have) continue;
    // BuffPhase lets buffs act before counting, so a time of 3 gives three phases: 3 to 2, 2 to 1,
    // then 0 ends it.
    b.Buff_Time -= 1;
    if (b.Buff_Time > 0) continue;
    b.Is_Have = false;
    buff_ends(b, u);
    event(out, Kind::BuffOff, u).buff = id;
  }
}

void ClearBuffs(BattleUnit& u) {
  // The stat changes left behind are overwritten when SetUpHero or ScaleEnemy writes the unit's
  // stats for the next battle.
  for (auto& [id, b] : u.m_Buffs) b.Is_Have = false;
}

void BuffPhase(InstanceManager& im, BattleUnit& u, BuffPhaseRecord& out) {
  out.ticks.clear();
  out.countdown.clear();
  for (auto& [id, b] : u.m_Buffs) {
    if (!b.Is_Have) continue;
    // A buff without a phase rule still gets a tick, so a unit that has nothing but stat buffs
    // reaches the countdown below.
    auto& tick = out.ticks.emplace_back();
    tick.buff = id;
    auto* r = phase_rule(b.Buff_Name);
    if (!r) continue;
    // A unit its first buff took down takes nothing more from the next one.
    const bool alive = u.Alive();
    // Goes through ChangeHp, so a burn or bleed can make the unit fall or set off the holy
    // revival.
    ChangeHp(im, u, r->sign * share_of(u.MaxHp, r->share), r->attackType, r->floatType, tick.events);
    if (r->healEffect && alive) effect(tick.events, u, "治疗");
  }
  if (!out.ticks.empty()) CountDownBuffs(u, out.countdown);
}

// ---- actions ----

bool IsItemShape(const std::string& shape) {
  return one_of(shape, {PropHeal, PropUnCold, PropUnStun, PropBreakArmor, PropSturdy, PropSpeed, PropAttack, PropHp,
                        PropStun});
}

bool IsMovingShape(const std::string& shape) {
  return one_of(shape, {Single, SingleColumn, Group, ShortGroup, GroupGainShape, GroupSubShape, GroupHeal});
}

bool HasRoutine(const std::string& shape) {
  return IsMovingShape(shape) || shape == SingleHeal || IsItemShape(shape);
}

// Empties the record and copies the rolls and targets before anything is changed. The action must
// have an actor, since its MP is read here; `skill` may be null.
ActionResolver::ActionResolver(InstanceManager& im, const BattleAnimClass& a, const SkillClass* skill,
                               ActionCarry& carry, ActionRecord& rec)
    : im(im), a(a), skill_(skill), carry(carry), rec(rec) {
  rec.clear();
  rec.actor = a.SelfStaff;
  rec.target = a.TargetStaff;
  rec.targets = a.nTargetList;
  rec.command = a.AttackType;
  rec.skill = a.SkillName;
  rec.shape = a.AnimType;
  rec.attackType = skill ? skill->Skill_AttackType : std::string();
  rec.critRoll = a.HitNumber1;
  rec.chanceRoll = a.HitNumber2;
  rec.spreadRoll = a.HitNumber3;
  rec.targetDraw = a.TargetDraw;
  rec.skillDraw = a.SkillDraw;
  rec.retargetDraw = a.RetargetDraw;
  rec.mpBefore = rec.mpAfter = a.SelfStaff->currentMp;
}

// Picks the stat and number style by attack type. An unlisted type gives 0 and keeps the style of
// the action before, because floatType lives in the carry.
int ActionResolver::AttackValue() {
  const auto& type = rec.attackType;
  auto& u = *a.SelfStaff;
  int v = 0;
  if (type == Physical) {
    rec.critDrawn = true;
    rec.critThreshold = u.hit;
    // The roll is 1 to 1000 and a critical needs a roll of at most `hit`: with hit 300, a roll of
    // 300 is critical and 301 is not, a 30% chance.
    if (u.hit < a.HitNumber1) {
      carry.floatType = 1;
      v = u.attack;
    } else {
      carry.floatType = 4;
      rec.crit = true;
      // hitDamage is a percentage: attack 150 at 200 gives 300.
      v = static_cast<int>(static_cast<float>(u.attack * u.hitDamage) * 0.01f);
    }
  } else if (type == Magic || type == MagicPierce) {
    carry.floatType = 3;
    v = u.magicAttack;
  } else if (type == Mixed) {
    carry.floatType = 5;
    v = u.attack + u.magicAttack;
  } else if (type == Heal) {
    carry.floatType = 2;
    v = u.magicAttack;
  }
  rec.attack = attack = v;
  return v;
}

void ActionResolver::PayMp(int normalGain) {
  auto& actor = *a.SelfStaff;
  // The normal attack regains MP and the two skill commands pay for theirs; another command leaves
  // MP alone. ChangeMp holds the result at 0 if the skill costs more than the actor has.
  if (a.AttackType == NormalAttack) ChangeMp(actor, normalGain, rec.opening);
  else if (a.AttackType == Skill1 || a.AttackType == Skill2) ChangeMp(actor, -(skill_ ? skill_->Skill_Mp : 0), rec.opening);
  rec.mpAfter = actor.currentMp;
}

// The share is of the value before the target's defence: 200 dealt at 0.1 heals 20, whatever the
// target lost. As a Heal it grows to 30 with the actor's own SuitPope.
void ActionResolver::suck_hp(float fraction, UnitEvents& out) {
  ChangeHp(im, *a.SelfStaff, static_cast<int>(static_cast<float>(carry.dealt) * fraction), Heal, 2, out);
}

// Sets carry.dealt and applies the skill's side effects. Hit calls it before taking HP, so a
// defence lowered here already counts for this hit, and a target this hit brings down still
// receives its buff first.
void ActionResolver::named_hit(const char* shape, const std::vector<BattleUnit*>& targets, HitRecord& h) {
  auto* actor = a.SelfStaff;
  const NamedSkill* row = find_named_skill(shape, a.SkillName);
  // A name outside its shape's table deals its attack value.
  if (!row) {
    carry.dealt = attack;
    return;
  }
  switch (row->rule) {
    case DamageRule::Multiply: carry.dealt = times(attack, row->multiplier); break;
    case DamageRule::TargetDefensePlus: {
      // The defence is that of the chosen target, even when the value is dealt to a whole group:
      // defence 40, attack 100 and multiplier 1.5 deal 190 to each before its own defence.
      int def = a.TargetStaff ? a.TargetStaff->defense : 0;
      carry.dealt = static_cast<int>(static_cast<float>(def) + static_cast<float>(attack) * row->multiplier);
      break;
    }
    case DamageRule::Spread:
      // The spread roll is a percentage from 80 to 400: a roll of 250 on attack 120 deals 300.
      carry.dealt = static_cast<int>((static_cast<float>(a.HitNumber3) * 0.01f) * static_cast<float>(attack));
      break;
  }
  auto& living = living_;
  // The list is a reused member; it must be emptied or targets of the last hit would stay in it.
  living.clear();
  for (auto* t : targets)
    if (t && t->Alive()) living.push_back(t);
  auto& out = h.events;
  for (auto& e : row->effects) {
    switch (e.kind) {
      case EffectKind::None: break;
      case EffectKind::Stun:
      case EffectKind::ChanceBuff:
        // One chance roll for the whole action: every target or none.
        h.chanceDrawn = true;
        h.chanceThreshold = e.chance;
        // `chance + 1` makes the threshold inclusive: with 30, rolls 1 to 30 of 100 succeed.
        h.chanceMade = a.HitNumber2 < e.chance + 1;
        if (h.chanceMade)
          for (auto* t : living) AddBuff(im, *t, e.buff, out);
        break;
      case EffectKind::Buff:
        for (auto* t : living) AddBuff(im, *t, e.buff, out);
        break;
      case EffectKind::Weaken:
        // The picture is shown just for units where OpenSkillEffect reports true.
        for (auto* t : living)
          if (OpenSkillEffect(*t, a.SkillName, e.stats, -1, e.share, e.fixed)) effect(out, *t, "削弱");
        break;
      case EffectKind::Boost:
        if (OpenSkillEffect(*actor, a.SkillName, e.stats, +1, e.share, e.fixed)) effect(out, *actor, "强化");
        break;
      case EffectKind::LifeSteal: suck_hp(e.steal, out); break;
      case EffectKind::LifeStealPerTarget:
        // One heal per living target, each with its own event: 200 dealt at 0.1 to three units
        // heals 20 three times.
        for (std::size_t i = 0; i < living.size(); ++i) suck_hp(e.steal, out);
        break;
      case EffectKind::DirectMp:
        for (auto* t : living) SetMp(*t, t->currentMp + e.mp, out);
        break;
    }
  }
}

// Plays one hit moment: the value and side effects first, then HP target by target, then the
// actor's suits. AttackValue must have run, because the hit starts from `attack`.
void ActionResolver::Hit() {
  auto& h = rec.hits.emplace_back();
  // Recorded now, since SingleHeal and the fearless suit raise `attack` further down.
  h.attack = attack;
  auto& out = h.events;
  const auto& shape = a.AnimType;
  const auto& type = rec.attackType;
  auto* target = a.TargetStaff;
  if (shape == Single) {
    one_.assign(1, target);
    // The one target is wrapped in a list so that single and group skills share named_hit.
    named_hit(Single, one_, h);
    if (target->Alive()) event(out, Kind::Flinch, *target);
    ChangeHp(im, *target, -carry.dealt, type, carry.floatType, out);
  } else if (shape == SingleColumn || shape == Group || shape == ShortGroup) {
    const char* table = shape == SingleColumn ? SingleColumn : shape == Group ? Group : ShortGroup;
    named_hit(table, a.nTargetList, h);
    for (auto* t : a.nTargetList) {
      if (!t->Alive()) continue;
      event(out, Kind::Flinch, *t);
      // Defence is applied per target: 100 dealt physically costs 70 HP at defence 30 and 40 HP at
      // defence 60.
      ChangeHp(im, *t, -carry.dealt, type, carry.floatType, out);
    }
  } else if (shape == SingleHeal) {
    // The raise stays in `attack`, so it builds up over hit moments: 100 heals 180, then 324.
    attack = static_cast<int>(static_cast<float>(attack) * 1.8f);
    if (target->Alive()) {
      ChangeHp(im, *target, attack, type, carry.floatType, out);
      AddBuff(im, *target, BuffHealOverTime, out);
      effect(out, *target, "治疗");
    }
  } else if (shape == GroupHeal) {
    named_hit(GroupHeal, a.nTargetList, h);
    for (auto* t : a.nTargetList) {
      if (!t->Alive()) continue;
      // The value stays positive here, unlike in the striking shapes, so HP goes up.
      ChangeHp(im, *t, carry.dealt, type, carry.floatType, out);
      effect(out, *t, "治疗");
    }
  } else if (shape == GroupGainShape) {
    for (auto* t : a.nTargetList) {
      if (!t->Alive()) continue;
      AddBuff(im, *t, BuffDefenseUp, out);
      effect(out, *t, "防御提升");
    }
  } else if (shape == GroupSubShape) {
    for (auto* t : a.nTargetList) {
      if (!t->Alive()) continue;
      AddBuff(im, *t, BuffArmorCrack, out);
      effect(out, *t, "碎甲");
    }
  }
  // SingleHeal and the two buff shapes set no carry.dealt, so for them this is the value left by
  // an earlier hit.
  h.value = carry.dealt;
  passive_suits(h);
}

void ActionResolver::passive_suits(HitRecord& h) {
  auto* actor = a.SelfStaff;
  // Enemies have no suit table (SetUpEnemy sets null), so this part is for heroes.
  if (!actor->saveSuitDict) return;
  for (auto& [name, suit] : *actor->saveSuitDict) {
    if (!suit.Suit5_Open) continue;
    if (name == SuitFlame) {
      // Shapes with several targets fill nTargetList; a single target leaves it empty and is taken
      // from TargetStaff. Group 2 is the enemy side, so a hero healing friends doesn't burn them.
      // HP is already taken, so just the survivors burn.
      if (!a.nTargetList.empty()) {
        for (auto* t : a.nTargetList)
          if (t->Group == 2 && t->Alive()) AddBuff(im, *t, BuffBurnId, h.events);
      } else if (a.TargetStaff && a.TargetStaff->Group == 2 && a.TargetStaff->Alive()) {
        AddBuff(im, *a.TargetStaff, BuffBurnId, h.events);
      }
    } else if (name == SuitNecro) {
      suck_hp(0.1f, h.events);
    } else if (name == SuitFearless) {
      // This hit is already dealt: the raise acts on the later hit moments of the action.
      if (actor->currentHp <= static_cast<int>(static_cast<float>(actor->MaxHp) * 0.2f))
        attack = static_cast<int>(static_cast<float>(attack) * 1.8f);
    }
  }
}

// Applies an item to its one target and logs it in `opening`. No attack value is worked out and no
// MP moves.
void ActionResolver::UseItem() {
  auto& t = *a.TargetStaff;
  const auto& shape = a.AnimType;
  auto& out = rec.opening;
  // Effects that a unit takes once per battle, however many items of the kind it gets.
  auto once = [&](auto&& apply) {
    auto& done = t.saveKnapsackList;
    // The key is the shape, not the item's name, so two different items of one shape count as the
    // same.
    if (std::find(done.begin(), done.end(), shape) != done.end()) return;
    done.push_back(shape);
    apply();
  };
  auto fifth = [](int v) { return static_cast<int>(static_cast<float>(v) * 0.2f); };
  if (shape == PropHeal) {
    static const std::map<std::string_view, float> shares{
        {"药草泥", 0.1f}, {"小瓶生命试剂", 0.2f}, {"中瓶生命药水", 0.3f}, {"大瓶生命药水", 0.5f}, {"特级生命药水", 0.8f}};
    auto it = shares.find(a.SkillName);
    // The share is of the maximum, not of the HP missing: 0.3 of 1000 heals 300. An unlisted name
    // heals nothing.
    if (it != shares.end()) ChangeHp(im, t, static_cast<int>(it->second * static_cast<float>(t.MaxHp)), Heal, 2, out);
  } else if (shape == PropUnCold) {
    EndBuff(t, BuffColdId, out);
  } else if (shape == PropUnStun) {
    EndBuff(t, BuffStun, out);
  } else if (shape == PropBreakArmor) {
    once([&] {
      // No buff stands behind this change, so nothing gives it back during the battle; the other
      // once-per-battle items work the same way.
      t.defense -= fifth(t.defense);
      t.magicDefense -= fifth(t.magicDefense);
    });
  } else if (shape == PropSturdy) {
    once([&] {
      t.defense += fifth(t.defense);
      t.magicDefense += fifth(t.magicDefense);
    });
  } else if (shape == PropSpeed) {
    once([&] { t.speed += fifth(t.speed); });
  } else if (shape == PropAttack) {
    once([&] {
      t.attack += fifth(t.attack);
      t.magicAttack += fifth(t.magicAttack);
    });
  } else if (shape == PropHp) {
    once([&] {
      t.MaxHp += static_cast<int>(static_cast<float>(t.MaxHp) * 0.5f);
      // The bar shows the new maximum; HP itself is not raised.
      auto& e = event(out, Kind::Bars, t);
      e.hp = t.currentHp;
      e.maxHp = t.MaxHp;
    });
  } else if (shape == PropStun) {
    AddBuff(im, t, BuffStun, out);
    event(out, Kind::Flinch, t);
  }
  // Also plays when `once` refused a repeated item; the stun item shows the hit reaction instead.
  if (shape != PropStun) effect(out, t, a.SkillName);
}

void Resolve(InstanceManager& im, const BattleAnimClass& a, const SkillClass* skill, int hitMoments, ActionCarry& carry,
             ActionRecord& out) {
  constexpr int kNormalAttackMp = 20;
  constexpr int kSingleHealNormalMp = 30;
  ActionResolver r(im, a, skill, carry, out);
  // Items leave before the attack value and MP steps, so the carry isn't touched by them.
  if (IsItemShape(a.AnimType)) {
    r.UseItem();
    return;
  }
  // Must precede the hits, which start from its result. With no hit moments the MP is still
  // settled but nobody is struck.
  r.AttackValue();
  r.PayMp(a.AnimType == SingleHeal ? kSingleHealNormalMp : kNormalAttackMp);
  for (int i = 0; i < hitMoments; ++i) r.Hit();
}

// ---- set-up ----

void SetUpHero(BattleUnit& u, const std::shared_ptr<StaffClass>& h) {
  u.current_StaffClass = h;
  u.Group = 1;
  u.StaffType.clear();
  u.staffName = h->Name;
  u.icon = h->Icon;
  u.attack = h->Z_Attack;
  u.magicAttack = h->Z_MagicAttack;
  u.MaxHp = h->Z_Hp;
  u.currentHp = h->Z_Hp;
  u.defense = h->Z_Defense;
  u.magicDefense = h->Z_MagicDefense;
  u.speed = h->Z_Speed;
  u.hit = h->Z_Hit;
  u.hitDamage = h->Z_HitDamage;
  u.MaxMp = kMaxMp;
  u.currentMp = kStartMp;
  u.current_NormalAttack = h->NormalAttack;
  u.current_SkillList = h->SkillList;
  // Points into the hero record; the shared_ptr stored above keeps that record alive as long as
  // the unit holds it.
  u.saveSuitDict = &h->SaveStaffSuit;
  // Emptying this list lets the once-per-battle items work again.
  u.saveKnapsackList.clear();
  u.saveSkillEffectDict.clear();
}

// Leaves StaffType as it is, since ScaleEnemy reads the rank from it, and leaves the stats and
// `hit` to ScaleEnemy too.
void SetUpEnemy(BattleUnit& u, const std::shared_ptr<StaffClass>& e) {
  u.current_StaffClass = e;
  u.Group = 2;
  u.staffName = e->Name;
  u.icon = e->Icon;
  u.hitDamage = kEnemyHitDamage;
  u.MaxMp = kMaxMp;
  u.currentMp = kStartMp;
  u.current_NormalAttack = e->NormalAttack;
  u.current_SkillList = e->SkillList;
  u.saveSuitDict = nullptr;
  u.saveKnapsackList.clear();
  u.saveSkillEffectDict.clear();
}

bool ScaleEnemy(BattleUnit& u, const StaffClass& e, const EnemyScale& s, int& stageNum, sky::Random& rnd) {
  const int L = s.level;
  // Cleared first, as the unit may be reused: -1 stays when the place draws no factor, as in the
  // mine cave.
  u.scaleDraw = -1;
  u.hitDrawn = false;
  auto draw = [&](double lo, double hi) { return u.scaleDraw = rnd.range_real(lo, hi); };
  if (u.StaffType == RankBoss) stageNum = 3;
  else if (u.StaffType == RankElite) stageNum = 2;
  else if (u.StaffType == RankClear) stageNum = 1;
  const int M = stageNum;
  // The order is shared by `out`, `extra` and the assignments at the end; change them together.
  const int R[6] = {e.Z_Attack, e.MagicAttack, e.Z_Hp, e.Defense, e.MagicDefense, e.Speed};
  int out[6] = {0, 0, 0, 0, 0, 0};
  // One factor serves all six stats, so a strong draw raises them together. The integers are
  // multiplied first: 1.5 at level 20 for an elite (2) with 10 attack is 1.5 * 400 = 600.
  auto scaled = [&](float r, int factor) {
    for (int i = 0; i < 6; ++i) out[i] = static_cast<int>(r * static_cast<float>(factor * R[i]));
  };
  int hitTop = 0;
  if (s.scene == sky::text::WorldMap) {
    if (L <= 10) {
      (void)draw(0.8, 2.5);  // drawn, not used
      // Up to level 10 neither rank nor draw counts: level 10 with a base of 12 gives 60.
      for (int i = 0; i < 6; ++i) out[i] = static_cast<int>(static_cast<float>(L * R[i]) * 0.5f);
      hitTop = 300;
    } else if (L <= 59) {
      scaled(static_cast<float>(draw(0.8, 2.5)), L * M);
      hitTop = 300;
    } else {
      scaled(static_cast<float>(draw(1.0, 8.0)), L * M);
      hitTop = 500;
    }
  } else if (s.scene == Arrest) {
    // The place's number is a plain factor, so it must be set for this scene: 0 would make all six
    // stats 0.
    scaled(static_cast<float>(draw(0.8, 2.0)), L * s.arrestDifficulty * M);
    hitTop = 500;
  } else if (s.scene == sky::text::ZoneScene) {
    scaled(static_cast<float>(draw(1.0, 2.0)), L * s.zoneStars * M);
    hitTop = 700;
  } else if (s.scene == sky::text::MiningCave) {
    // The cave adds a fixed bonus instead of multiplying: level 10, base HP 30, difficulty 2 and a
    // boss (3) give 300 + 200 * 6 = 1500.
    const int B = s.caveDifficulty * M;
    const int extra[6] = {100, 100, 200, 50, 50, 2};
    for (int i = 0; i < 6; ++i) out[i] = L * R[i] + extra[i] * B;
    hitTop = 500;
  } else {
    return false;
  }
  u.attack = out[0];
  u.magicAttack = out[1];
  u.MaxHp = out[2];
  u.currentHp = u.MaxHp;
  u.defense = out[3];
  u.magicDefense = out[4];
  u.speed = out[5];
  // The top is excluded and criticals roll to 1000, so 500 means a critical chance of at most
  // 49.9%. It is drawn after the factor, and swapping the two would change what a given random
  // sequence yields.
  u.hit = rnd.range(0, hitTop);
  u.hitDrawn = true;
  return true;
}

// ---- commands ----

std::shared_ptr<BattleAnimClass> QueueAction(BattleUnit* actor, BattleUnit* target, const Command& c, sky::Random& rnd) {
  auto a = std::make_shared<BattleAnimClass>(actor, target);
  a->SkillName = c.SkillName;
  a->AttackType = c.AttackType;
  a->AnimType = c.AnimType;
  // All three are drawn for each action, used or not, so the random sequence doesn't depend on the
  // kind of action. The upper bounds are excluded: 1 to 1000, 1 to 100 and 80 to 400.
  a->HitNumber1 = rnd.range(1, 1001);
  a->HitNumber2 = rnd.range(1, 101);
  a->HitNumber3 = rnd.range(80, 401);
  a->TargetDraw = c.TargetDraw;
  a->SkillDraw = c.SkillDraw;
  return a;
}

void OrderBySpeed(std::vector<std::shared_ptr<BattleAnimClass>>& actions) {
  // Stable, because std::sort could swap actors of equal speed.
  std::stable_sort(actions.begin(), actions.end(),
                   [](const auto& a, const auto& b) { return a->SelfStaff->speed > b->SelfStaff->speed; });
}

// ReadyToAct asks this when a target has fallen. PropStun and PropBreakArmor are left out, so they
// go to a new random target instead of the user.
bool HelpsOwnSide(const std::string& shape) {
  return one_of(shape, {PropHeal, PropUnCold, SingleHeal, GroupGainShape, PropUnStun, PropSturdy, GroupHeal, PropSpeed,
                        PropAttack, PropHp});
}

int HitMoments(const sky::BattleLayout& layout, const BattleAnimClass& a) {
  // Items and unknown shapes have no strike clip to count.
  if (!IsMovingShape(a.AnimType) && a.AnimType != SingleHeal) return 0;
  const char* name = a.AttackType == NormalAttack ? "Attack"
                     : a.AttackType == Skill1     ? "Skill1"
                     : a.AttackType == Skill2     ? "Skill2"
                                                  : nullptr;
  auto* clip = name ? layout.clip(a.SelfStaff->icon, name) : nullptr;
  // Resolve runs Hit once for each, with the value dealt in full each time, so a clip with three
  // hits strikes three times.
  return clip ? static_cast<int>(clip->hits.size()) : 0;
}

// ---- rounds ----

void CountDownSkillEffects(BattleUnit& u) { ExecuteSkillEffects(u); }

void LegionGain(BattleUnit& u) {
  // Attack 200 gains 6 a round, 60 after ten; the cut to whole numbers leaves a record attack of
  // 33 with no gain.
  if (!u.HasSuit5(SuitLegion) || !u.current_StaffClass) return;
  // From the record's table values, not its totals; the gains add up round after round.
  u.attack += static_cast<int>(static_cast<float>(u.current_StaffClass->Attack) * 0.03f);
  u.magicDefense += static_cast<int>(static_cast<float>(u.current_StaffClass->MagicDefense) * 0.02f);
}

}  // namespace sky::battle
