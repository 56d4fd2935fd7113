/*
 * Holds the named skills as constant tables, one per target shape, and answers lookups by shape
 * and name. The small builder functions fill in one effect each, and row or row_rule joins them
 * with a damage rule and multiplier. On the first lookup, Tables builds its maps over these
 * arrays: shape to table, shape and name to row, and name to the undo data of a stat change. The
 * maps point into the arrays instead of copying rows, so results stay valid for the whole run. A
 * new row in an existing array is picked up without further registration.
 */
#include "battle/named_skills.h"

#include <string>
#include <unordered_map>

#include "battle/battle_texts.h"

namespace sky::battle {

namespace {
// Stun has its own kind although it also carries a buff id; k goes into chance, as in chance_buff.
constexpr NamedEffect stun(int k) {
  NamedEffect e;
  e.kind = EffectKind::Stun;
  e.chance = k;
  e.buff = BuffStun;
  return e;
}
constexpr NamedEffect chance_buff(int k, int id) {
  NamedEffect e;
  e.kind = EffectKind::ChanceBuff;
  e.chance = k;
  e.buff = id;
  return e;
}
// Sets no chance, so that field keeps the struct's default; the kind tells this effect apart from
// ChanceBuff.
constexpr NamedEffect buff(int id) {
  NamedEffect e;
  e.kind = EffectKind::Buff;
  e.buff = id;
  return e;
}
// The stats argument is a bit mask, so one effect can lower several values at once, as 焰火之雨 does
// with StatAttack | StatMagicAttack. The share is written as a positive number; the kind carries
// the direction.
constexpr NamedEffect weaken(unsigned stats, float share) {
  NamedEffect e;
  e.kind = EffectKind::Weaken;
  e.stats = stats;
  e.share = share;
  return e;
}
constexpr NamedEffect boost(unsigned stats, float share) {
  NamedEffect e;
  e.kind = EffectKind::Boost;
  e.stats = stats;
  e.share = share;
  return e;
}
// Shares the Boost kind with boost but fills fixed and leaves share at its default, so code
// handling Boost has to take both fields into account.
constexpr NamedEffect boost_fixed(unsigned stats, int amount) {
  NamedEffect e;
  e.kind = EffectKind::Boost;
  e.stats = stats;
  e.fixed = amount;
  return e;
}
constexpr NamedEffect steal(float f) {
  NamedEffect e;
  e.kind = EffectKind::LifeSteal;
  e.steal = f;
  return e;
}
// Uses the same steal field as steal does; only the kind differs, and it must match the table's
// shape: 夺命爪刺 hits a whole line and uses this one.
constexpr NamedEffect steal_each(float f) {
  NamedEffect e;
  e.kind = EffectKind::LifeStealPerTarget;
  e.steal = f;
  return e;
}
// The amount is signed: 末日陨石 carries -10 and 深海喷涌 +20.
constexpr NamedEffect mp(int n) {
  NamedEffect e;
  e.kind = EffectKind::DirectMp;
  e.mp = n;
  return e;
}
// Takes at most two effects; those left out are default NamedEffect values. The order given is the
// order in the row's effects. For example, 石震冰川 stores 1.6 with the stun first and the cold buff
// second.
constexpr NamedSkill row(std::string_view name, float m, NamedEffect a = {}, NamedEffect b = {}) {
  return {name, DamageRule::Multiply, m, {a, b}};
}
// For rows whose damage does not follow the plain Multiply rule. It has room for one effect, and
// the second slot is filled with a default one.
constexpr NamedSkill row_rule(std::string_view name, DamageRule rule, float m, NamedEffect a = {}) {
  return {name, rule, m, {a, NamedEffect{}}};
}

// ---- "单体" ----
constexpr NamedSkill kSingle[] = {
    row("上勾拳", 1.0f), row("灵杖击", 1.0f), row("弓击", 1.0f), row("极寒爪击", 1.0f), row("硬气拳", 1.0f),
    row("劈爪", 1.0f), row("背水一击", 1.0f), row("雷枪刺", 1.0f), row("杖击", 1.0f), row("魔统劈", 1.0f),
    row("致命突刺", 1.0f), row("灵刺", 1.0f), row("剑魔砍", 1.0f), row("直矛刺", 1.0f), row("上划刺", 1.0f),
    row("大剑劈击", 1.0f), row("冥斩", 1.0f), row("影刺", 1.0f),
    row("电锤击", 1.1f), row("无情撕咬", 1.1f), row("重锤打击", 1.1f), row("弑神斩", 1.1f), row("剧毒咬击", 1.1f),
    row("圣军刺", 1.2f), row("骷髅斩击", 1.2f), row("魔幻之刺", 1.2f), row("教主击打", 1.2f), row("毒斩", 1.2f),
    row("诅咒石拳", 1.2f), row("火焰刺", 1.2f), row("树桩击打", 1.2f), row("圣杖劈", 1.2f),
    row("冰石拳", 1.3f), row("重剑砍", 1.3f), row("浪花拳", 1.3f),
    row("重劈", 1.4f), row("暗影拳", 1.4f), row("贼王之砍", 1.4f), row("腐化剑", 1.4f), row("巨刃砍", 1.4f),
    row("自然重击", 1.4f),
    row("沉痛爪刺", 1.5f), row("圣珠击", 1.5f),
    row("巨刃重劈", 1.6f), row("顺劈斩", 1.6f), row("紫光拳", 1.6f),
    row("双刃斩刺", 1.7f),
    row("战术上刺", 1.8f), row("猩红之爪", 1.8f), row("电鸣劈斩", 1.8f),
    row("通心剑", 2.0f), row("重骑之力", 2.0f),
    row("血魔斩", 2.0f, steal(0.2f)),
    row("噬血冲撞", 1.8f, steal(0.2f)),
    row("星火跳斩", 1.8f, stun(10)),
    row("裂地电锤", 1.6f, stun(10)),
    row("浸毒之刃", 1.7f, buff(BuffBleedId)),
    row("毒灵刺", 1.7f, buff(BuffBleedId)),
    row("魔神之跃", 2.0f, buff(BuffBleedId)),
    row("炙热重刺", 1.8f, buff(BuffBurnId)),
    row("幻光重劈", 1.8f, buff(BuffFearId)),
    row("寒风袭", 1.9f, buff(BuffColdId)),
    row("蚀魔剑", 1.5f, weaken(StatMagicDefense, 0.1f)),
    row("降魔斩", 1.5f, weaken(StatDefense, 0.1f)),
    row("重剑怨气", 1.7f, weaken(StatDefense, 0.1f)),
    row("猛虎拳", 1.8f, boost(StatAttack, 0.1f)),
    // For a physical skill this cancels the target's defence.
    row_rule("彩虹斩", DamageRule::TargetDefensePlus, 1.6f),
};

// ---- "单列": every row applies to every unit of the line ----
constexpr NamedSkill kLine[] = {
    row("热火弹", 0.5f), row("小火球术", 0.5f),
    row("猎术箭", 0.6f), row("魔法球", 0.6f), row("小型光束", 0.6f), row("连续火炮", 0.6f), row("单发炮", 0.6f),
    row("疾影箭", 0.7f),
    row("牛仔炮弹", 0.8f), row("骷髅弹", 0.8f),
    row("腐火箭", 1.0f), row("魄胆箭", 1.0f), row("秘法弹", 1.0f), row("震魄穿刺", 1.0f),
    row("紫电击", 1.2f),
    row("火焰榴弹", 1.3f), row("精准射击", 1.3f),
    row("深渊剑气", 1.4f), row("贯穿箭", 1.4f), row("居合斩", 1.4f),
    row("圣军冲刺", 1.6f), row("螺旋刺", 1.6f),
    row("闪电箭", 1.7f), row("獠牙之刺", 1.7f),
    row("剑刃之舞", 1.8f),
    row("核聚极光", 1.0f, stun(10)),
    row("灭世闪电球", 0.7f, stun(10)),
    row("树灵协助", 1.5f, stun(20)),
    row("雷鸟穿魂枪", 2.0f, stun(30)),
    row("山崩地裂", 1.6f, stun(50)),
    row("海盗火弹", 1.2f, chance_buff(20, BuffBurnId)),
    row("火灵吐焰", 1.2f, chance_buff(20, BuffBurnId)),
    row("大火球术", 1.6f, chance_buff(30, BuffBurnId)),
    row("烈火重炮", 1.7f, buff(BuffBurnId)),
    row("猎魔追魂箭", 2.0f, buff(BuffFearId)),
    // The bleed comes also when the boost is still running.
    row("神牛之怒", 1.8f, boost(StatMagicAttack, 0.1f), buff(BuffBleedId)),
    row("恶灵吐息", 1.6f, weaken(StatMagicDefense, 0.1f), chance_buff(50, BuffBleedId)),
    row("紫刃旋风", 1.4f, weaken(StatMagicDefense, 0.1f)),
    row("魔龙降世", 1.5f, weaken(StatMagicDefense, 0.1f)),
    // One effect holding both amounts.
    row("焰火之雨", 1.7f, weaken(StatAttack | StatMagicAttack, 0.1f)),
    row("亡灵摄魂箭", 1.8f, weaken(StatAttack, 0.2f)),
    row("激光炮", 1.8f, boost(StatMagicAttack, 0.2f)),
    row("森林之力", 1.9f, boost(StatSpeed, 0.1f)),
    // +200 thousandths: 20 points of critical chance.
    row("猎魔多重箭", 2.0f, boost_fixed(StatHit, 200)),
    row("夺命爪刺", 1.4f, steal_each(0.1f)),
};

// ---- "群体": every row applies to every living unit of the target's side ----
constexpr NamedSkill kGroup[] = {
    row("灵魂喷涌", 0.8f),
    row("诡术魔法牌", 1.2f),
    row("霹雳箭雨", 1.1f, stun(10)),
    row("直破苍穹", 1.3f, stun(20)),
    row("咒术锤打", 1.6f, stun(20)),
    row("巨力神锤", 1.6f, stun(20)),
    row("死灵暴雷术", 2.0f, stun(20)),
    row("石震冰川", 1.6f, stun(10), buff(BuffColdId)),
    row("末日陨石", 1.3f, mp(-10), buff(BuffBurnId)),
    row("烈焰爆炸", 1.2f, buff(BuffBurnId)),
    row("神之裁决", 1.5f, weaken(StatDefense, 0.1f)),
    row("五芒星剑阵", 1.3f, weaken(StatAttack, 0.1f)),
    row_rule("死神炸弹", DamageRule::Spread, 1.0f, buff(BuffBleedId)),
    row("虹吸漩涡", 2.5f, mp(-20)),
};

// ---- "近身群体" ----
constexpr NamedSkill kShortGroup[] = {
    row("暗影锤击", 1.6f, boost(StatMagicAttack, 0.2f)),
    row("深海喷涌", 2.0f, mp(+20)),
};

// ---- "群体治疗": d is the amount healed on every living unit of the target's side ----
constexpr NamedSkill kGroupHeal[] = {
    row("抚慰众生", 1.2f, buff(BuffAttackUp)),
    row("治愈灵瞳", 1.5f, buff(BuffHealOverTime)),
    row("暗教群疗术", 1.3f, buff(BuffHealOverTime), buff(BuffAttackUp)),
};

// N is deduced from the array, so the end pointer follows the number of rows by itself. The array
// is taken by reference; the view owns nothing.
template <std::size_t N>
constexpr NamedTableView view(const NamedSkill (&t)[N]) {
  return {t, t + N};
}

// The keys are string views and the rows are pointers, so both rely on the names and arrays living
// as long as the program, which literals and namespace constants do.
struct Tables {
  std::unordered_map<std::string_view, NamedTableView> byShape;
  std::unordered_map<std::string_view, std::unordered_map<std::string_view, const NamedSkill*>> index;
  std::unordered_map<std::string_view, SkillEffectUndo> undo;
  Tables() {
    byShape = {{Single, view(kSingle)},
               {SingleColumn, view(kLine)},
               {Group, view(kGroup)},
               {ShortGroup, view(kShortGroup)},
               {GroupHeal, view(kGroupHeal)}};
    for (auto& [shape, t] : byShape)
      for (auto& r : t) {
        // A name may appear under several shapes, but within one shape a repeated name would
        // replace the earlier row.
        index[shape][r.name] = &r;
        // The effect a skill leaves is undone the way it was made.
        for (auto& e : r.effects) {
          // Keyed by name alone, without the shape, so a name with a stat change must be unique
          // across all tables, and a row can record one such change. 蚀魔剑 gives StatMagicDefense
          // with -1, 猛虎拳 gives StatAttack with +1. The amount is not kept here.
          if (e.kind == EffectKind::Weaken) undo[r.name] = {e.stats, -1};
          if (e.kind == EffectKind::Boost) undo[r.name] = {e.stats, +1};
        }
      }
  }
};
// Built on the first call and then shared; a local static is initialised once, even if several
// threads arrive together.
const Tables& tables() {
  static const Tables t;
  return t;
}
}  // namespace

// Null means either an unknown shape or a name that this shape lacks; has_named_table tells the
// two apart. 血魔斩 under Single gives the row with 2.0 and a steal of 0.2.
const NamedSkill* find_named_skill(std::string_view shape, std::string_view name) {
  auto& t = tables();
  auto s = t.index.find(shape);
  if (s == t.index.end()) return nullptr;
  auto r = s->second.find(name);
  return r == s->second.end() ? nullptr : r->second;
}

bool has_named_table(std::string_view shape) { return tables().byShape.count(shape) != 0; }

// An unknown shape gives two null pointers, which form an empty range, so a loop over the result
// runs zero times.
NamedTableView named_skill_table(std::string_view shape) {
  auto& t = tables();
  auto s = t.byShape.find(shape);
  return s == t.byShape.end() ? NamedTableView{nullptr, nullptr} : s->second;
}

// Null for a skill without a Weaken or Boost effect, such as 血魔斩, which only steals life. The
// pointer stays valid because the map does not change after it is built.
const SkillEffectUndo* skill_effect_undo(std::string_view name) {
  auto& u = tables().undo;
  auto it = u.find(name);
  return it == u.end() ? nullptr : &it->second;
}

}  // namespace sky::battle
