// Every named skill of the five tables, and the attack resolution around them.
#include <algorithm>
#include <sstream>

#include "battle/battle_rules.h"
#include "battle/named_skills.h"
#include "battle/skill_effect.h"
#include "battle_fixture.h"

namespace sky::test {
namespace {

namespace bt = sky::battle;

// The named-skill tables, row by row: shape, name, multiplier and the extra effect written as
// comma-separated words: stunK, buffN, chanceK:N, weak:STAT:SHARE, boost:STAT:SHARE,
// boostfix:STAT:N, steal:F, stealeach:F, mp:N, and the damage rules def (the target's
// defence is added) and spread.
struct Row {
  const char* shape;
  const char* name;
  // Read by the table test alone: hit() takes just the shape and the name from a row, so the rows
  // other tests build may leave it 0.
  double m;
  // Split on commas, then on colons: "weak:mdef:0.1,chance50:6004" gives a weakening of
  // magicDefense by a tenth and buff 6004 when the roll is 50 or less. An action carries one
  // chance roll, so a row holds at most one stunK or chanceK word.
  const char* effect;
};
// A row added or removed here also changes the expected sizes at the end of
// EveryNamedSkillDealsItsMultipleAndItsEffects, and a row with weak, boost or boostfix changes the
// count of 16 in the undo test.
const Row kRows[] = {
    // 单体, damage only
    {"单体", "上勾拳", 1.0, ""}, {"单体", "灵杖击", 1.0, ""}, {"单体", "弓击", 1.0, ""}, {"单体", "极寒爪击", 1.0, ""},
    {"单体", "硬气拳", 1.0, ""}, {"单体", "劈爪", 1.0, ""}, {"单体", "背水一击", 1.0, ""}, {"单体", "雷枪刺", 1.0, ""},
    {"单体", "杖击", 1.0, ""}, {"单体", "魔统劈", 1.0, ""}, {"单体", "致命突刺", 1.0, ""}, {"单体", "灵刺", 1.0, ""},
    {"单体", "剑魔砍", 1.0, ""}, {"单体", "直矛刺", 1.0, ""}, {"单体", "上划刺", 1.0, ""}, {"单体", "大剑劈击", 1.0, ""},
    {"单体", "冥斩", 1.0, ""}, {"单体", "影刺", 1.0, ""},
    {"单体", "电锤击", 1.1, ""}, {"单体", "无情撕咬", 1.1, ""}, {"单体", "重锤打击", 1.1, ""}, {"单体", "弑神斩", 1.1, ""},
    {"单体", "剧毒咬击", 1.1, ""},
    {"单体", "圣军刺", 1.2, ""}, {"单体", "骷髅斩击", 1.2, ""}, {"单体", "魔幻之刺", 1.2, ""}, {"单体", "教主击打", 1.2, ""},
    {"单体", "毒斩", 1.2, ""}, {"单体", "诅咒石拳", 1.2, ""}, {"单体", "火焰刺", 1.2, ""}, {"单体", "树桩击打", 1.2, ""},
    {"单体", "圣杖劈", 1.2, ""},
    {"单体", "冰石拳", 1.3, ""}, {"单体", "重剑砍", 1.3, ""}, {"单体", "浪花拳", 1.3, ""},
    {"单体", "重劈", 1.4, ""}, {"单体", "暗影拳", 1.4, ""}, {"单体", "贼王之砍", 1.4, ""}, {"单体", "腐化剑", 1.4, ""},
    {"单体", "巨刃砍", 1.4, ""}, {"单体", "自然重击", 1.4, ""},
    {"单体", "沉痛爪刺", 1.5, ""}, {"单体", "圣珠击", 1.5, ""},
    {"单体", "巨刃重劈", 1.6, ""}, {"单体", "顺劈斩", 1.6, ""}, {"单体", "紫光拳", 1.6, ""},
    {"单体", "双刃斩刺", 1.7, ""},
    {"单体", "战术上刺", 1.8, ""}, {"单体", "猩红之爪", 1.8, ""}, {"单体", "电鸣劈斩", 1.8, ""},
    {"单体", "通心剑", 2.0, ""}, {"单体", "重骑之力", 2.0, ""},
    // 单体, with extra effects
    {"单体", "血魔斩", 2.0, "steal:0.2"}, {"单体", "噬血冲撞", 1.8, "steal:0.2"},
    {"单体", "星火跳斩", 1.8, "stun10"}, {"单体", "裂地电锤", 1.6, "stun10"},
    {"单体", "浸毒之刃", 1.7, "buff6004"}, {"单体", "毒灵刺", 1.7, "buff6004"}, {"单体", "魔神之跃", 2.0, "buff6004"},
    {"单体", "炙热重刺", 1.8, "buff6006"}, {"单体", "幻光重劈", 1.8, "buff6008"}, {"单体", "寒风袭", 1.9, "buff6007"},
    {"单体", "蚀魔剑", 1.5, "weak:mdef:0.1"}, {"单体", "降魔斩", 1.5, "weak:def:0.1"},
    {"单体", "重剑怨气", 1.7, "weak:def:0.1"}, {"单体", "猛虎拳", 1.8, "boost:atk:0.1"},
    {"单体", "彩虹斩", 1.6, "def"},
    // 单列, damage only
    {"单列", "热火弹", 0.5, ""}, {"单列", "小火球术", 0.5, ""},
    {"单列", "猎术箭", 0.6, ""}, {"单列", "魔法球", 0.6, ""}, {"单列", "小型光束", 0.6, ""}, {"单列", "连续火炮", 0.6, ""},
    {"单列", "单发炮", 0.6, ""},
    {"单列", "疾影箭", 0.7, ""},
    {"单列", "牛仔炮弹", 0.8, ""}, {"单列", "骷髅弹", 0.8, ""},
    {"单列", "腐火箭", 1.0, ""}, {"单列", "魄胆箭", 1.0, ""}, {"单列", "秘法弹", 1.0, ""}, {"单列", "震魄穿刺", 1.0, ""},
    {"单列", "紫电击", 1.2, ""},
    {"单列", "火焰榴弹", 1.3, ""}, {"单列", "精准射击", 1.3, ""},
    {"单列", "深渊剑气", 1.4, ""}, {"单列", "贯穿箭", 1.4, ""}, {"单列", "居合斩", 1.4, ""},
    {"单列", "圣军冲刺", 1.6, ""}, {"单列", "螺旋刺", 1.6, ""},
    {"单列", "闪电箭", 1.7, ""}, {"单列", "獠牙之刺", 1.7, ""},
    {"单列", "剑刃之舞", 1.8, ""},
    // 单列, with extra effects
    {"单列", "核聚极光", 1.0, "stun10"}, {"单列", "灭世闪电球", 0.7, "stun10"}, {"单列", "树灵协助", 1.5, "stun20"},
    {"单列", "雷鸟穿魂枪", 2.0, "stun30"}, {"单列", "山崩地裂", 1.6, "stun50"},
    {"单列", "海盗火弹", 1.2, "chance20:6006"}, {"单列", "火灵吐焰", 1.2, "chance20:6006"},
    {"单列", "大火球术", 1.6, "chance30:6006"}, {"单列", "烈火重炮", 1.7, "buff6006"},
    {"单列", "猎魔追魂箭", 2.0, "buff6008"},
    {"单列", "神牛之怒", 1.8, "boost:matk:0.1,buff6004"},
    {"单列", "恶灵吐息", 1.6, "weak:mdef:0.1,chance50:6004"},
    {"单列", "紫刃旋风", 1.4, "weak:mdef:0.1"}, {"单列", "魔龙降世", 1.5, "weak:mdef:0.1"},
    {"单列", "焰火之雨", 1.7, "weak:atk:0.1,weak:matk:0.1"}, {"单列", "亡灵摄魂箭", 1.8, "weak:atk:0.2"},
    {"单列", "激光炮", 1.8, "boost:matk:0.2"}, {"单列", "森林之力", 1.9, "boost:spd:0.1"},
    {"单列", "猎魔多重箭", 2.0, "boostfix:hit:200"}, {"单列", "夺命爪刺", 1.4, "stealeach:0.1"},
    // 群体
    {"群体", "灵魂喷涌", 0.8, ""}, {"群体", "诡术魔法牌", 1.2, ""}, {"群体", "霹雳箭雨", 1.1, "stun10"},
    {"群体", "直破苍穹", 1.3, "stun20"}, {"群体", "咒术锤打", 1.6, "stun20"}, {"群体", "巨力神锤", 1.6, "stun20"},
    {"群体", "死灵暴雷术", 2.0, "stun20"}, {"群体", "石震冰川", 1.6, "stun10,buff6007"},
    {"群体", "末日陨石", 1.3, "mp:-10,buff6006"}, {"群体", "烈焰爆炸", 1.2, "buff6006"},
    {"群体", "神之裁决", 1.5, "weak:def:0.1"}, {"群体", "五芒星剑阵", 1.3, "weak:atk:0.1"},
    {"群体", "死神炸弹", 1.0, "spread,buff6004"}, {"群体", "虹吸漩涡", 2.5, "mp:-20"},
    // 近身群体
    {"近身群体", "暗影锤击", 1.6, "boost:matk:0.2"}, {"近身群体", "深海喷涌", 2.0, "mp:20"},
    // 群体治疗
    {"群体治疗", "抚慰众生", 1.2, "buff6002"}, {"群体治疗", "治愈灵瞳", 1.5, "buff6001"},
    {"群体治疗", "暗教群疗术", 1.3, "buff6001,buff6002"},
};

// Empty pieces are dropped, so a row with no effect gives an empty vector and the effect loops do
// nothing. Callers index w[1] and w[2] unchecked, so an effect word must carry all its parts.
std::vector<std::string> words(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::stringstream ss(s);
  std::string w;
  while (std::getline(ss, w, sep))
    if (!w.empty()) out.push_back(w);
  return out;
}

// Gives a pointer to member, so the same word can be applied to a target or to the actor with ->*
// or .*. The last return serves "hit"; any other unlisted word lands there too.
int StaffProp::*stat_field(const std::string& s) {
  if (s == "atk") return &StaffProp::attack;
  if (s == "matk") return &StaffProp::magicAttack;
  if (s == "def") return &StaffProp::defense;
  if (s == "mdef") return &StaffProp::magicDefense;
  if (s == "spd") return &StaffProp::speed;
  return &StaffProp::hit;
}

// Fixture that runs single hit moments outside the battle's own flow: hit() puts the units back to
// known numbers, builds an action by hand and resolves it through begin(), leaving the resolver,
// carry and record for the test to look at.
class NamedSkillTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    place(1, 1);
    place(2, 2);
    // The first coordinate is the column and the second the row. Row 0 has a front and a back
    // enemy, rows 1 and 2 only a front one, so a line attack on row 0 has two targets and enemy
    // (0, 1) shows whether it leaks into another row.
    start(text::WorldMap, stage_of({slot("Clear", 1001, 0, 0), slot("Clear", 1001, 1, 0), slot("Clear", 1001, 0, 1),
                                    slot("Clear", 1001, 0, 2)}));
  }
  StaffProp& actor() { return hero(0, 0); }
  std::vector<StaffProp*> foes() { return {&enemy(0, 0), &enemy(1, 0), &enemy(0, 1), &enemy(0, 2)}; }
  // Buffs and saved skill effects go first and the stats are written last, so nothing left by an
  // earlier hit can alter the numbers the tests calculate with.
  void reset(StaffProp& u, int mp) {
    u.buff_Manager->InitBuffs(u);
    u.saveSkillEffectDict.clear();
    u.MaxHp = 10000;
    // Half of MaxHp leaves room both ways: the largest loss in the table is 2500 - 400 = 2100 and
    // the largest heal 1500, so no expected value meets 0 or the maximum.
    u.CurrentHp(5000);
    // Both attack values are equal, so the expected damage does not depend on which one a skill
    // uses. The two defences differ, which shows that the physical defence is the one subtracted.
    u.attack = u.magicAttack = 1000;
    u.defense = 400;
    u.magicDefense = 1000;
    u.speed = 1000;
    // With 0 here no roll can crit, which keeps the multiplier the only factor in the table test.
    u.hit = 0;
    u.hitDamage = 200;
    u.CurrentMp(mp);
  }
  // One hit moment of `name` by the actor on the first enemy with the given chance roll.
  std::vector<StaffProp*> hit(const Row& r, int chanceRoll, int mp) {
    // Everyone is reset on each call, so calls do not build on each other. Suits are not part of
    // reset() and stay on the actor until a test clears them.
    for (auto* u : foes()) reset(*u, mp);
    reset(hero(0, 0), mp);
    reset(hero(0, 1), mp);
    const bool heal = std::string(r.shape) == bt::GroupHeal;
    auto skill = std::make_shared<SkillClass>();
    skill->Skill_Name = r.name;
    skill->Skill_AnimType = r.shape;
    skill->Skill_AttackType = heal ? bt::Heal : bt::Physical;
    // Must be in the dictionary before begin() asks for the skill by name. It replaces a loaded
    // skill of the same name for the rest of the test, and gives made-up names such as 无名之击 an
    // entry.
    fight().SaveSkillDict.insert_or_assign(r.name, skill);
    auto* target = heal ? &hero(0, 0) : &enemy(0, 0);
    auto a = std::make_shared<BattleAnimClass>(&actor(), target);
    a->SkillName = r.name;
    a->AttackType = bt::Skill1;
    a->AnimType = r.shape;
    // This roll is compared with the actor's hit value, which reset() has set to 0, so the hit
    // stays plain.
    a->HitNumber1 = 1000;
    a->HitNumber2 = chanceRoll;
    a->HitNumber3 = 200;
    std::vector<StaffProp*> targets{target};
    // For the other shapes the default single target is replaced: a line takes row 0 in both
    // columns, the two group shapes take all four enemies, and a heal takes the two heroes.
    if (std::string(r.shape) == bt::SingleColumn) targets = grid().GetColumn_H(0, 0, 2);
    if (std::string(r.shape) == bt::Group || std::string(r.shape) == bt::ShortGroup) targets = foes();
    if (heal) targets = {&hero(0, 0), &hero(0, 1)};
    // A single attack leaves this list empty and works on the target given to the constructor.
    if (std::string(r.shape) != bt::Single) a->nTargetList.assign(targets.begin(), targets.end());
    begin(a);
    resolver->Hit();
    return targets;
  }
  // The rules' resolution of `a`, its attack value taken.
  void begin(std::shared_ptr<BattleAnimClass> a) {
    // The action is kept in a member so that it lives as long as the resolver made from it. Since
    // the parameter is a copy of the pointer, a test can pass its own action again, or this member
    // itself.
    action = std::move(a);
    resolver = std::make_unique<bt::ActionResolver>(im(), *action, fight().Skill(action->SkillName), carry, record);
    // Has to come before Hit(), which deals damage from this value. Changes to the actor's attack
    // or hit made afterwards need a new begin() to count.
    resolver->AttackValue();
  }
  std::shared_ptr<BattleAnimClass> action;
  bt::ActionRecord record;
  bt::ActionCarry carry;
  // Declared last so that it is destroyed first, before the action, record and carry it was built
  // with.
  std::unique_ptr<bt::ActionResolver> resolver;
};

// The expected numbers are worked out here from each row rather than read from the rules. For 猛虎拳
// that is 1000 × 1.8 = 1800 damage, a loss of 1800 - 400 = 1400, and an actor attack of 1100
// afterwards.
TEST_F(NamedSkillTest, EveryNamedSkillDealsItsMultipleAndItsEffects) {
  std::size_t perShape[5] = {0, 0, 0, 0, 0};
  const char* shapes[5] = {bt::Single, bt::SingleColumn, bt::Group, bt::ShortGroup, bt::GroupHeal};
  for (auto& r : kRows) {
    SCOPED_TRACE(r.name);
    for (int s = 0; s < 5; ++s) perShape[s] += std::string(r.shape) == shapes[s];
    ASSERT_NE(bt::find_named_skill(r.shape, r.name), nullptr);
    auto effects = words(r.effect, ',');
    // 0 means the row has no chance word and is run once; otherwise this is the highest roll that
    // still succeeds.
    int chance = 0;
    bool def = false, spread = false;
    for (auto& e : effects) {
      if (e.rfind("stun", 0) == 0) chance = std::stoi(e.substr(4));
      // "chance20:6006" loses its first six letters and is cut at the colon, leaving 20; the buff
      // number is read later, in the checks.
      if (e.rfind("chance", 0) == 0) chance = std::stoi(words(e.substr(6), ':')[0]);
      def = def || e == "def";
      spread = spread || e == "spread";
    }
    // The start lies near the end that the change moves towards: 末日陨石 goes from 5 to -5 and 深海喷涌
    // from 95 to 115. The exact sums are expected, so a clamp at 0 or at 100 would fail the test.
    int mpStart = 50;
    for (auto& e : effects)
      if (e.rfind("mp:", 0) == 0) mpStart = std::stoi(e.substr(3)) < 0 ? 5 : 95;
    const int a = 1000;
    // lround rather than a cast, because a product such as 1000 × 1.1 need not be exact in a
    // double. A spread row ignores its multiplier: each of the four enemies is hit for 2000 and
    // loses 1600.
    int d = spread ? 2 * a : static_cast<int>(std::lround(a * r.m));
    // The added defence cancels the one subtracted later: 彩虹斩 gives 1600 + 400 = 2000, and the
    // target loses the full 1600.
    if (def) d += 400;
    // The hit meets the target's defence of 400, already lowered by a weakening of the same row.
    int defence = 400;
    // The weakening acts before the damage of the same hit. 降魔斩 therefore costs 1500 - 360 = 1140,
    // not 1100.
    for (auto& e : effects)
      if (e == "weak:def:0.1") defence = 360;
    const int loss = std::max(d - defence, 1);
    // Twice: once with a chance roll that just makes the chance, once with one that misses.
    for (int pass = 0; pass < (chance ? 2 : 1); ++pass) {
      SCOPED_TRACE(pass == 0 ? "chance made" : "chance missed");
      // The roll succeeds when it is at most the chance, so stun10 is tried with 10 and with 11,
      // the two values on either side of the border.
      const int roll = chance ? (pass == 0 ? chance : chance + 1) : 1;
      auto targets = hit(r, roll, mpStart);
      const bool heal = std::string(r.shape) == bt::GroupHeal;
      // Damage and healing must not depend on the chance roll, so this is checked in both passes.
      // Healing ignores defence: 抚慰众生 gives 1200.
      for (auto* t : targets) EXPECT_EQ(t->currentHp - 5000, heal ? d : -loss) << t->ModelId();
      // Nothing outside the targets is touched (a line is one row).
      if (std::string(r.shape) == bt::SingleColumn) {
        EXPECT_EQ(enemy(0, 1).currentHp, 5000);
      }
      if (std::string(r.shape) == bt::Single) {
        EXPECT_EQ(enemy(1, 0).currentHp, 5000);
      }
      int actorHeal = 0;
      for (auto& e : effects) {
        auto w = words(e, ':');
        if (w[0].rfind("stun", 0) == 0) {
          for (auto* t : targets) EXPECT_EQ(t->buff_Manager->IsActive(bt::BuffStun), pass == 0);
        } else if (w[0].rfind("chance", 0) == 0) {
          for (auto* t : targets) EXPECT_EQ(t->buff_Manager->IsActive(std::stoi(w[1])), pass == 0);
        } else if (w[0].rfind("buff", 0) == 0) {
          // A plain buff word needs no roll and must be there in both passes, also in a row that
          // has a stun beside it, such as 石震冰川.
          for (auto* t : targets) EXPECT_TRUE(t->buff_Manager->IsActive(std::stoi(w[0].substr(4))));
        } else if (w[0] == "weak") {
          for (auto* t : targets) {
            const int base = w[1] == "def" ? 400 : 1000;
            // The cast drops fractions, and the 1e-9 keeps a product that falls a hair under a
            // whole number from losing 1. For defence this is 400 - 40 = 360.
            EXPECT_EQ(t->*stat_field(w[1]), base - static_cast<int>(base * std::stod(w[2]) + 1e-9)) << w[1];
            // The saved effect is keyed by the skill's name and sits on the weakened unit; at()
            // throws if it was not made.
            EXPECT_TRUE(t->saveSkillEffectDict.at(r.name).Is_Open);
          }
        } else if (w[0] == "boost") {
          // Boosts go to the actor, not to the targets: a share of 0.2 makes 1200.
          EXPECT_EQ(actor().*stat_field(w[1]), 1000 + static_cast<int>(1000 * std::stod(w[2]) + 1e-9));
        } else if (w[0] == "boostfix") {
          // reset() leaves this stat at 0, so the fixed amount is the whole expected value.
          EXPECT_EQ(actor().*stat_field(w[1]), std::stoi(w[2]));
        } else if (w[0] == "steal") {
          // The share is taken from the damage value before defence: 血魔斩 heals 2000 × 0.2 = 400
          // although the target loses only 1600.
          actorHeal += static_cast<int>(d * std::stod(w[1]) + 1e-9);
        } else if (w[0] == "stealeach") {
          // Paid once per target and truncated for each: 夺命爪刺 gives 2 × 140 = 280.
          actorHeal += static_cast<int>(targets.size()) * static_cast<int>(d * std::stod(w[1]) + 1e-9);
        } else if (w[0] == "mp") {
          for (auto* t : targets) EXPECT_EQ(t->currentMp, mpStart + std::stoi(w[1]));
        }
      }
      // Left out for group heals because the actor is then one of the targets, already checked
      // above.
      if (std::string(r.shape) != bt::GroupHeal) {
        EXPECT_EQ(actor().currentHp, 5000 + actorHeal);
      }
    }
  }
  // Every row above is in the tables, and nothing else is.
  const std::size_t sizes[5] = {67, 45, 14, 2, 3};
  // Each row was found in its table, so equal counts on both sides mean that the tables hold no
  // further names, as long as kRows has no duplicates.
  for (int s = 0; s < 5; ++s) {
    EXPECT_EQ(perShape[s], sizes[s]) << shapes[s];
    EXPECT_EQ(bt::named_skill_table(shapes[s]).size(), sizes[s]) << shapes[s];
  }
  EXPECT_FALSE(bt::has_named_table(bt::SingleHeal));
}

TEST_F(NamedSkillTest, ANameOutsideItsShapesTableDealsTheAttackValue) {
  Row r{"单体", "无名之击", 0, ""};
  hit(r, 1, 50);
  // With no table entry the attack value is dealt unmultiplied, here 1000, and defence is still
  // subtracted: the loss is 600.
  EXPECT_EQ(enemy(0, 0).currentHp, 5000 - (1000 - 400));
  // A line skill's name in the single table is outside the line table too.
  Row line{"单列", "上勾拳", 0, ""};
  hit(line, 1, 50);
  EXPECT_EQ(enemy(1, 0).currentHp, 5000 - (1000 - 400));
}

TEST_F(NamedSkillTest, MultipliersTruncateTowardZero) {
  Row r{"单体", "电锤击", 1.1, ""};
  for (auto* u : foes()) reset(*u, 50);
  reset(actor(), 50);
  // This hit only builds the action. The stats are changed after it, because hit() resets them,
  // and begin() then takes the attack value again from 333.
  hit(r, 1, 50);
  actor().attack = 333;
  enemy(0, 0).defense = 0;
  enemy(0, 0).CurrentHp(5000);
  begin(action);
  resolver->Hit();
  EXPECT_EQ(enemy(0, 0).currentHp, 5000 - 366);  // 333 × 1.1 = 366.3
}

TEST_F(NamedSkillTest, TheUndoTableUndoesEachEffect) {
  struct Undo {
    const char* name;
    unsigned stats;
    // The direction of the skill's own change, not of the undoing: -1 for a weakening, +1 for a
    // boost, the same sign that OpenSkillEffect is given.
    int sign;
  } undo[] = {
      {"紫刃旋风", bt::StatMagicDefense, -1}, {"蚀魔剑", bt::StatMagicDefense, -1}, {"恶灵吐息", bt::StatMagicDefense, -1},
      {"魔龙降世", bt::StatMagicDefense, -1}, {"降魔斩", bt::StatDefense, -1},      {"重剑怨气", bt::StatDefense, -1},
      {"神之裁决", bt::StatDefense, -1},      {"焰火之雨", bt::StatAttack | bt::StatMagicAttack, -1},
      {"五芒星剑阵", bt::StatAttack, -1},     {"亡灵摄魂箭", bt::StatAttack, -1},   {"猛虎拳", bt::StatAttack, +1},
      {"激光炮", bt::StatMagicAttack, +1},    {"神牛之怒", bt::StatMagicAttack, +1}, {"暗影锤击", bt::StatMagicAttack, +1},
      {"森林之力", bt::StatSpeed, +1},        {"猎魔多重箭", bt::StatHit, +1},
  };
  for (auto& u : undo) {
    auto* got = bt::skill_effect_undo(u.name);
    ASSERT_NE(got, nullptr) << u.name;
    EXPECT_EQ(got->stats, u.stats) << u.name;
    EXPECT_EQ(got->sign, u.sign) << u.name;
  }
  int withUndo = 0;
  for (auto& r : kRows) withUndo += bt::skill_effect_undo(r.name) != nullptr;
  // As many as the undo list above, so no other named skill has an entry.
  EXPECT_EQ(withUndo, 16);
}

TEST_F(NamedSkillTest, AWeakeningHoldsForTwoRoundStartsAndReopensWithItsFirstAmount) {
  auto& t = enemy(0, 0);
  reset(t, 50);
  std::vector<StaffProp*> living{&t};
  t.magicDefense = 1000;
  // Used in round 3.
  ASSERT_TRUE(bt::OpenSkillEffect(t, "蚀魔剑", bt::StatMagicDefense, -1, 0.1f, 0));
  EXPECT_EQ(t.magicDefense, 900);
  ExecuteAllSkillEffect(living);  // round 4 starts
  EXPECT_EQ(t.magicDefense, 900);
  // Used again in round 4 while it runs: nothing more.
  EXPECT_FALSE(bt::OpenSkillEffect(t, "蚀魔剑", bt::StatMagicDefense, -1, 0.1f, 0));
  EXPECT_EQ(t.magicDefense, 900);
  t.magicDefense += 50;  // a change from elsewhere stays through the undo
  ExecuteAllSkillEffect(living);  // round 5: undone
  // The undo gives back the 100 it took, it does not restore the old value: 900 + 50 + 100 = 1050.
  EXPECT_EQ(t.magicDefense, 1050);
  EXPECT_FALSE(t.saveSkillEffectDict.at("蚀魔剑").Is_Open);
  // Reopened later with the amount of its first use, not 10 % of the value now.
  ASSERT_TRUE(bt::OpenSkillEffect(t, "蚀魔剑", bt::StatMagicDefense, -1, 0.1f, 0));
  // 1050 - 100 = 950. A tenth of the present value would have taken 105 and left 945.
  EXPECT_EQ(t.magicDefense, 950);
  // A unit not among the living does not count down.
  ExecuteAllSkillEffect(std::vector<StaffProp*>{});
  ExecuteAllSkillEffect(std::vector<StaffProp*>{});
  EXPECT_EQ(t.magicDefense, 950);
}

TEST_F(NamedSkillTest, PhysicalAttacksCritInThousandths) {
  auto a = std::make_shared<BattleAnimClass>(&actor(), &enemy(0, 0));
  a->SkillName = "上勾拳";  // physical in the skill table
  actor().attack = 500;
  actor().magicAttack = 70;
  actor().hitDamage = 200;
  struct Case {
    // A roll up to and including the hit value crits, as 250 against 250 and 251 show, and even
    // the lowest roll fails against 0. A crit turns 500 into 1000 through the hitDamage of 200,
    // read as percent. Style 4 marks a crit and 1 a plain physical hit.
    int hit, roll, value, style;
  } cases[] = {{250, 1, 1000, 4}, {250, 250, 1000, 4}, {250, 251, 500, 1}, {1000, 1000, 1000, 4}, {0, 1, 500, 1}};
  for (auto& c : cases) {
    actor().hit = c.hit;
    a->HitNumber1 = c.roll;
    begin(a);
    EXPECT_EQ(resolver->attack, c.value) << c.hit << "/" << c.roll;
    EXPECT_EQ(carry.floatType, c.style);
    // The record keeps the draw and what it was compared with.
    EXPECT_EQ(record.critRoll, c.roll);
    EXPECT_EQ(record.critThreshold, c.hit);
    EXPECT_EQ(record.crit, c.style == 4);
  }
  // Magic never crits.
  a->SkillName = "灵杖击";
  // This hit value would make any roll up to 1000 a crit for a physical skill; here the plain
  // magicAttack of 70 comes out and no roll is recorded.
  actor().hit = 1000;
  begin(a);
  EXPECT_EQ(resolver->attack, 70);
  EXPECT_EQ(carry.floatType, 3);
  EXPECT_FALSE(record.critDrawn);
}

TEST_F(NamedSkillTest, ALineIsTheRowInBothColumns) {
  for (auto* u : foes()) reset(*u, 50);
  // On the back unit of row 0 the front one is hit too, and the aim is the front cell.
  auto line = grid().GetColumn_H(1, 0, 2);
  // The front unit comes first even though the back one was asked for.
  EXPECT_EQ(line, (std::vector<StaffProp*>{&enemy(0, 0), &enemy(1, 0)}));
  EXPECT_EQ(grid().TargetTrans.y, enemy(0, 0).AttackPositon().y);
  // A fallen front unit leaves only the back one; an empty back cell only the front.
  enemy(0, 0).CurrentHp(0);
  EXPECT_EQ(grid().GetColumn_H(0, 0, 2), (std::vector<StaffProp*>{&enemy(1, 0)}));
  EXPECT_EQ(grid().GetColumn_H(0, 1, 2), (std::vector<StaffProp*>{&enemy(0, 1)}));
}

TEST_F(NamedSkillTest, SuitsActAfterEveryHit) {
  // Marks the suit's five-piece effect as open without any equipment. Suits add up in the
  // dictionary, so each part of the test clears it before the next one is worn.
  auto wear = [&](const char* name) {
    SuitClass s;
    s.Suit_Name = name;
    s.Suit5_Open = true;
    actor().current_StaffClass->SaveStaffSuit[name] = s;
  };
  wear(bt::SuitFlame);
  // A group attack sets every enemy hit burning; a single attack only its target.
  hit({"群体", "灵魂喷涌", 0.8, ""}, 1, 50);
  for (auto* f : foes()) EXPECT_TRUE(f->buff_Manager->IsActive(bt::BuffBurnId));
  hit({"单体", "上勾拳", 1.0, ""}, 1, 50);
  EXPECT_TRUE(enemy(0, 0).buff_Manager->IsActive(bt::BuffBurnId));
  // The burning from the group attack is gone because hit() reset the buffs, so this shows the
  // single attack alone.
  EXPECT_FALSE(enemy(1, 0).buff_Manager->IsActive(bt::BuffBurnId));
  actor().current_StaffClass->SaveStaffSuit.clear();
  // Life steal of 10 % of the damage value.
  wear(bt::SuitNecro);
  hit({"单体", "上勾拳", 1.0, ""}, 1, 50);
  // A tenth of the 1000 damage, not of the 600 HP lost.
  EXPECT_EQ(actor().currentHp, 5000 + 100);
  actor().current_StaffClass->SaveStaffSuit.clear();
  // Fearless at a fifth of its HP or less: later hits of the action are raised by 80 %.
  wear(bt::SuitFearless);
  hit({"单体", "上勾拳", 1.0, ""}, 1, 50);
  EXPECT_EQ(resolver->attack, 1000);  // 5000 of 10000 is too much HP
  // Exactly a fifth of 10000, the border that still counts. begin() is not called again, so the
  // following hits belong to the same action.
  actor().CurrentHp(2000);
  enemy(0, 0).CurrentHp(5000);
  enemy(0, 0).defense = 0;
  // The raise comes after the damage: this hit still deals 1000, and only the next one deals 1000
  // × 1.8 = 1800.
  resolver->Hit();
  EXPECT_EQ(enemy(0, 0).currentHp, 4000);
  EXPECT_EQ(resolver->attack, 1800);
  resolver->Hit();
  EXPECT_EQ(enemy(0, 0).currentHp, 2200);
  // Each hit is recorded with its value and the HP it left.
  ASSERT_EQ(record.hits.size(), 3u);
  EXPECT_EQ(record.hits[2].attack, 1800);
  auto& last = record.hits[2].events;
  // A hit can leave events of several kinds, so the first HP change is searched for instead of
  // taken by position.
  auto hp = std::find_if(last.begin(), last.end(), [](auto& e) { return e.kind == bt::UnitEvent::Kind::Hp; });
  ASSERT_NE(hp, last.end());
  EXPECT_EQ(hp->unit, &enemy(0, 0));
  EXPECT_EQ(hp->change, -1800);
  EXPECT_EQ(hp->hp, 2200);
}

}  // namespace
}  // namespace sky::test
