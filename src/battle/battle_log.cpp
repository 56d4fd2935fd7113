/*
 * Keeps a battle as compact rows and turns them into Chinese text lines, groups by round and JSON
 * when asked. Begin() must come first: it empties the report and lists the units, whose positions
 * then stand for them in every later row. Action, Skipped and Phase append an entry each, and
 * their facts, hits, targets and ticks go into shared flat arrays that the entry points into by
 * first index and count. End() closes the battle and only then does Reward() accept anything.
 * BattleLog holds the last reports and hands out their ids.
 */
#include "battle/battle_log.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>

#include "battle/battle_texts.h"
#include "core/data/game_dictionary.h"

namespace sky::battle {

namespace {
using FactKind = LogFact::Kind;
using EntryKind = LogEntry::Kind;

// Told apart by these when several units share a name; Begin() turns to plain numbers after the
// tenth.
const char* kSuffixes[] = {"甲", "乙", "丙", "丁", "戊", "己", "庚", "辛", "壬", "癸"};

// An id missing from the table still gives a readable text, such as "状态7" for buff 7, so a report
// can be written with any table.
std::string buff_name(const GameDictionary& d, int id) {
  auto it = d.BuffDict.find(id);
  return it == d.BuffDict.end() ? fmt::format("状态{}", id) : it->second->Buff_Name;
}

std::string reward_name(const GameDictionary& d, int id) {
  auto it = d.RewardDict.find(id);
  return it == d.RewardDict.end() ? fmt::format("物品{}", id) : it->second->RewardName;
}

std::string join(const std::vector<std::string>& parts, const char* sep) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += sep;
    out += parts[i];
  }
  return out;
}

// Zero counts as positive: 5 gives "+5", 0 gives "+0" and -3 gives "-3".
std::string signed_num(int v) { return v >= 0 ? fmt::format("+{}", v) : std::to_string(v); }

// These words are the "kind" values of the facts in the JSON, so changing one changes what its
// readers see.
const char* fact_kind_name(FactKind k) {
  switch (k) {
    case FactKind::Hp: return "hp";
    case FactKind::MaxHp: return "maxHp";
    case FactKind::Mp: return "mp";
    case FactKind::BuffOn: return "buffOn";
    case FactKind::BuffRenewed: return "buffRenewed";
    case FactKind::BuffOff: return "buffOff";
    case FactKind::Weakened: return "weakened";
    case FactKind::Boosted: return "boosted";
  }
  return "";
}

const char* entry_kind_name(EntryKind k) {
  switch (k) {
    case EntryKind::Start: return "start";
    case EntryKind::Action: return "action";
    case EntryKind::Skipped: return "skipped";
    case EntryKind::Phase: return "phase";
    case EntryKind::End: return "end";
  }
  return "";
}
}  // namespace

// ---- the entries ----

bool BattleReport::Concerns(const LogEntry& e, int unit) const {
  // A negative unit asks for everything. The start and end of the battle concern every unit, so a
  // report narrowed to one unit keeps its frame.
  if (unit < 0 || e.kind == EntryKind::End || e.kind == EntryKind::Start) return true;
  if (e.actor == unit || e.target == unit) return true;
  for (int t : Targets(e))
    if (t == unit) return true;
  bool found = false;
  // Facts count as well as aim: a unit that was neither actor nor target still sees the entry if
  // something in it changed that unit.
  EachFact(e, [&](const LogFact& f) { found = found || f.unit == unit; });
  return found;
}

int BattleReport::unit_of(const BattleUnit* u) const {
  // Compared by address, not by name. Begin() fills seen_ and units side by side, so the position
  // found here is also the index in units; a null or unlisted unit gives -1.
  for (std::size_t i = 0; i < seen_.size(); ++i)
    if (seen_[i] == u) return static_cast<int>(i);
  return -1;
}

int BattleReport::name_index(const std::string& s, int& last) {
  // A unit mostly does what it did before: its last name is tried first.
  if (last >= 0 && names_[static_cast<std::size_t>(last)] == s) return last;
  // Each text is stored once and entries keep its index. Texts are only appended until the next
  // Begin(), so an index handed out earlier stays right. `last` is both the first guess and the
  // place the answer is remembered.
  for (std::size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == s) return last = static_cast<int>(i);
  names_.push_back(s);
  return last = static_cast<int>(names_.size() - 1);
}

LogRange BattleReport::put(const UnitEvents& events) {
  // The range starts at the present end of facts_ and grows with each stored fact, so nothing else
  // may append to facts_ until this returns.
  LogRange r{static_cast<std::uint32_t>(facts_.size()), 0};
  for (auto& e : events) {
    LogFact f;
    // Inside this switch `continue` drops the event, with no fact stored or counted, while `break`
    // goes on to the push below. Of five events with two flinches, the range gets a count of 3.
    switch (e.kind) {
      case UnitEvent::Kind::Flinch: continue;
      case UnitEvent::Kind::Effect:
        // Only the pictures that stand for a change no other event tells.
        if (e.effect == "削弱") f.kind = FactKind::Weakened;
        else if (e.effect == "强化") f.kind = FactKind::Boosted;
        else continue;
        break;
      case UnitEvent::Kind::Hp:
        f.kind = FactKind::Hp;
        f.change = e.change;
        f.hp = e.hp;
        f.maxHp = e.maxHp;
        f.heal = e.heal;
        f.fell = e.fell;
        f.revived = e.revived;
        break;
      case UnitEvent::Kind::Bars:
        f.kind = FactKind::MaxHp;
        f.hp = e.hp;
        f.maxHp = e.maxHp;
        break;
      case UnitEvent::Kind::Mp:
        f.kind = FactKind::Mp;
        f.change = e.change;
        f.mp = e.mp;
        break;
      case UnitEvent::Kind::BuffOn: {
        f.kind = e.renewed ? FactKind::BuffRenewed : FactKind::BuffOn;
        f.buff = e.buff;
        // The buff's numbers are read from the unit at this moment, so the events have to be
        // recorded while the buff is still on it. A renewed buff gets no stats, nor does one whose
        // five values are all zero.
        if (!e.renewed && e.unit) {
          // What it changed is kept on the unit's buff until it ends.
          auto it = e.unit->m_Buffs.find(e.buff);
          if (it != e.unit->m_Buffs.end()) {
            auto& b = it->second;
            LogStats st{b.Buff_AddAttack, b.Buff_AddMagicAttack, b.Buff_AddDefense, b.Buff_AddMagicDefense,
                        b.Buff_AddSpeed};
            if (st.attack || st.magicAttack || st.defense || st.magicDefense || st.speed) {
              f.stats = static_cast<int>(stats_.size());
              stats_.push_back(st);
            }
          }
        }
        break;
      }
      case UnitEvent::Kind::BuffOff:
        f.kind = FactKind::BuffOff;
        f.buff = e.buff;
        break;
    }
    f.unit = unit_of(e.unit);
    facts_.push_back(f);
    ++r.count;
  }
  return r;
}

// Heroes are listed before enemies, so indexes below heroes.size() are heroes. Both lists must be
// free of null pointers, and the units must keep their addresses for the battle, since later calls
// find them by address.
void BattleReport::Begin(const std::string& sceneName, const std::string& stageName,
                         const std::vector<BattleUnit*>& heroes, const std::vector<BattleUnit*>& enemies) {
  scene = sceneName;
  stage = stageName;
  units.clear();
  seen_.clear();
  entries.clear();
  rewards.clear();
  facts_.clear();
  hits_.clear();
  targets_.clear();
  ticks_.clear();
  setup_.clear();
  names_.clear();
  stats_.clear();
  std::map<std::string, int> count, used;
  auto add = [&](BattleUnit* u, int side) {
    seen_.push_back(u);
    units.push_back({u->staffName, side, u->current_StaffClass ? u->current_StaffClass->Id : 0});
    ++count[u->staffName];
  };
  for (auto* u : heroes) add(u, 1);
  for (auto* u : enemies) add(u, 2);
  lastNames_.assign(units.size() + 1, {-1, -1, -1});
  for (auto& u : units)
    if (count[u.name] > 1) {
      int n = used[u.name]++;
      u.name += n < 10 ? std::string(kSuffixes[n]) : std::to_string(n + 1);
    }
  auto& e = entries.emplace_back();
  e.kind = EntryKind::Start;
  e.parts.first = static_cast<std::uint32_t>(setup_.size());
  // Starts behind the heroes, so setup rows are for enemies, and an enemy with neither a drawn
  // scale nor a drawn hit value gets none.
  for (std::size_t i = heroes.size(); i < seen_.size(); ++i) {
    auto* u = seen_[i];
    if (u->scaleDraw < 0 && !u->hitDrawn) continue;
    setup_.push_back({static_cast<int>(i), u->scaleDraw, u->hitDrawn, u->hit});
    ++e.parts.count;
  }
}

// The part that done and skipped turns share. `draws` has a fixed order that both callers must
// keep: crit, chance, spread, target, skill, retarget. Each is stored in 16 bits, so values must
// fit in that range.
LogEntry& BattleReport::turn(EntryKind kind, int round, const BattleUnit* actor, const BattleUnit* target,
                             const std::string& command, const std::string& skill, const std::string& shape,
                             const std::array<int, 6>& draws) {
  auto& e = entries.emplace_back();
  e.kind = kind;
  e.round = round;
  e.actor = unit_of(actor);
  e.target = unit_of(target);
  auto& last = last_names(e.actor);
  e.command = name_index(command, last[0]);
  e.skill = name_index(skill, last[1]);
  e.shape = name_index(shape, last[2]);
  e.critRoll = static_cast<std::int16_t>(draws[0]);
  e.chanceRoll = static_cast<std::int16_t>(draws[1]);
  e.spreadRoll = static_cast<std::int16_t>(draws[2]);
  e.targetDraw = static_cast<std::int16_t>(draws[3]);
  e.skillDraw = static_cast<std::int16_t>(draws[4]);
  e.retargetDraw = static_cast<std::int16_t>(draws[5]);
  return e;
}

void BattleReport::Action(int round, const ActionRecord& r) {
  auto& e = turn(EntryKind::Action, round, r.actor, r.target, r.command, r.skill, r.shape,
                 {r.critRoll, r.chanceRoll, r.spreadRoll, r.targetDraw, r.skillDraw, r.retargetDraw});
  // The start index is taken before the targets are appended. A target not listed in Begin() is
  // stored as -1 and still counts.
  e.targets.first = static_cast<std::uint32_t>(targets_.size());
  for (auto* t : r.targets) targets_.push_back(unit_of(t));
  e.targets.count = static_cast<std::uint32_t>(r.targets.size());
  e.critDrawn = r.critDrawn;
  e.critThreshold = r.critThreshold;
  e.crit = r.crit;
  e.attack = r.attack;
  e.mpBefore = r.mpBefore;
  e.mpAfter = r.mpAfter;
  e.facts = put(r.opening);
  // Set before the loop because it needs the old size of hits_: with 4 rows there and 2 new hits
  // it is {4, 2}, meaning rows 4 and 5. Each hit adds exactly one row, and put() inside the loop
  // writes to facts_ and stats_, not to hits_.
  e.parts = {static_cast<std::uint32_t>(hits_.size()), static_cast<std::uint16_t>(r.hits.size())};
  for (auto& h : r.hits) {
    LogHit lh;
    lh.chanceDrawn = h.chanceDrawn;
    lh.chanceThreshold = h.chanceThreshold;
    lh.chanceMade = h.chanceMade;
    lh.facts = put(h.events);
    hits_.push_back(lh);
  }
}

void BattleReport::Skipped(int round, const BattleAnimClass& a, const char* why) {
  auto& e = turn(EntryKind::Skipped, round, a.SelfStaff, a.TargetStaff, a.AttackType, a.SkillName, a.AnimType,
                 {a.HitNumber1, a.HitNumber2, a.HitNumber3, a.TargetDraw, a.SkillDraw, a.RetargetDraw});
  auto* u = a.SelfStaff;
  // A reason given by the caller wins. Otherwise the first match counts, so a fallen unit that was
  // also stunned is told as fallen; the null test on the actor must stay ahead of BuffActive().
  // The state is read now, so this belongs before anything changes the unit again.
  if (why) e.result = why;
  else if (!u || !u->Alive()) e.result = "已倒下";
  else if (u->BuffActive(BuffStun)) e.result = "被眩晕";
  else if (a.AnimType == NoAction) e.result = "无行动";
  else if (!a.TargetStaff) e.result = "没有目标";
  else e.result = "没有效果";
}

void BattleReport::Phase(int round, const BattleUnit& u, const BuffPhaseRecord& p, int mpBefore) {
  auto& e = entries.emplace_back();
  e.kind = EntryKind::Phase;
  e.round = round;
  e.actor = unit_of(&u);
  e.mpBefore = mpBefore;
  // MP after the phase is read from the unit itself, so the phase must already have been applied,
  // with mpBefore saved by the caller ahead of it.
  e.mpAfter = u.currentMp;
  // Without ticks the entry carries just the MP change, and neither ticks nor countdown facts are
  // stored.
  if (p.ticks.empty()) return;
  e.parts = {static_cast<std::uint32_t>(ticks_.size()), static_cast<std::uint16_t>(p.ticks.size())};
  for (auto& t : p.ticks) ticks_.push_back({t.buff, put(t.events)});
  e.facts = put(p.countdown);
}

void BattleReport::End(int round, const std::string& result, bool escaped, int heroExp) {
  // The first end counts and later calls change nothing. Any result other than Victory is stored
  // as Defeat.
  if (over()) return;
  auto& e = entries.emplace_back();
  e.kind = EntryKind::End;
  e.round = round;
  e.result = result == Victory ? Victory : Defeat;
  e.escaped = escaped;
  this->heroExp = heroExp;
}

void BattleReport::Reward(int id, int count, int mapDraw, bool map) {
  // Rewards that come before End() are dropped, so the caller has to end the battle first.
  if (over()) rewards.push_back({id, count, mapDraw, map});
}

std::vector<double> BattleReport::Draws() const {
  // One flat list in a fixed order: the setup draws, then every done or skipped turn, then the
  // rewards. A negative value means that draw was not made and is left out.
  std::vector<double> out;
  for (auto& s : setup_) {
    if (s.scale >= 0) out.push_back(s.scale);
    if (s.hitDrawn) out.push_back(s.hit);
  }
  for (auto& e : entries)
    if (e.kind == EntryKind::Action || e.kind == EntryKind::Skipped) {
      // The skill and target draws come before the three rolls and the retarget draw after them.
      // The rolls are listed even when the action did not use them: target 2, rolls 40, 7, 95 and
      // no other draw give 2, 40, 7, 95.
      for (int d : {e.skillDraw, e.targetDraw})
        if (d >= 0) out.push_back(d);
      out.push_back(e.critRoll);
      out.push_back(e.chanceRoll);
      out.push_back(e.spreadRoll);
      if (e.retargetDraw >= 0) out.push_back(e.retargetDraw);
    }
  for (auto& r : rewards)
    if (r.mapDraw >= 0) out.push_back(r.mapDraw);
  return out;
}

// ---- the game's words ----

std::vector<std::string> BattleReport::Text(const LogEntry& e, const GameDictionary& d) const {
  // An index outside the list, such as -1 for no target, is written as "?".
  auto name = [this](int i) { return i >= 0 && i < static_cast<int>(units.size()) ? units[i].name : std::string("?"); };
  const std::string round = fmt::format("第{}回合 ", e.round);
  // One fact; `self` is the unit the line already names, so its name is not said again.
  auto fact = [&](const LogFact& f, int self) {
    std::string who = f.unit == self ? std::string() : name(f.unit) + " ";
    switch (f.kind) {
      case FactKind::Hp: {
        // Damage is stored as a negative change, so -12 with 30 HP left reads "造成 12 点伤害（剩余 30）"
        // for the unit already named and "受到 12 点伤害" with its name for another.
        std::string s = f.heal ? fmt::format("{}恢复 {} 点生命（生命 {}/{}）", who, f.change, f.hp, f.maxHp)
                       : f.unit == self ? fmt::format("造成 {} 点伤害（剩余 {}）", -f.change, f.hp)
                                        : fmt::format("{}受到 {} 点伤害（剩余 {}）", who, -f.change, f.hp);
        if (f.revived) s += fmt::format("，{}复活（剩余 {}）", who, f.hp);
        // The fall names the unit even when the line already did, because the words before it
        // speak of the one who struck.
        if (f.fell) s += fmt::format("，{}倒下", who.empty() ? name(f.unit) + " " : who);
        return s;
      }
      case FactKind::MaxHp: return fmt::format("{}生命上限提升至 {}", who, f.maxHp);
      case FactKind::Mp: return fmt::format("{}魔法 {}（{}）", who, signed_num(f.change), f.mp);
      case FactKind::BuffOn: {
        std::vector<std::string> parts;
        auto stat = [&](const char* label, int v) {
          if (v) parts.push_back(fmt::format("{} {}", label, v));
        };
        if (auto* st = Stats(f)) {
          stat("攻击", st->attack);
          stat("魔攻", st->magicAttack);
          stat("防御", st->defense);
          stat("魔防", st->magicDefense);
          stat("速度", st->speed);
        }
        std::string s = fmt::format("{}获得「{}」", who, buff_name(d, f.buff));
        if (!parts.empty()) s += "（" + join(parts, "，") + "）";
        return s;
      }
      case FactKind::BuffRenewed: return fmt::format("{}的「{}」重新计时", who, buff_name(d, f.buff));
      case FactKind::BuffOff: return fmt::format("{}的「{}」结束", who, buff_name(d, f.buff));
      case FactKind::Weakened: return fmt::format("{}被削弱", who);
      case FactKind::Boosted: return fmt::format("{}得到强化", who);
    }
    return std::string();
  };
  // Joins the facts into one phrase and says "没有效果" when none is left, so a line does not end at
  // its colon. skipMp drops MP facts before that test.
  auto facts_text = [&](LogRange fs, int self, bool skipMp) {
    std::vector<std::string> parts;
    for (auto& f : Facts(fs))
      if (!(skipMp && f.kind == FactKind::Mp)) parts.push_back(fact(f, self));
    return parts.empty() ? std::string("没有效果") : join(parts, "，");
  };
  // For an item, the skill field holds the item's name. A normal attack or a turn without a skill
  // is told by its command, and any other by the skill alone.
  auto what = [&]() {
    const auto& command = Name(e.command);
    const auto& skill = Name(e.skill);
    if (command == UseItem) return "使用 " + skill;
    if (command == NormalAttack || skill.empty()) return command;
    return skill;
  };
  auto aimed = [&]() {
    // Several targets are all listed; with one or none the entry's own target is named.
    if (e.targets.count > 1) {
      std::vector<std::string> names;
      for (int t : Targets(e)) names.push_back(name(t));
      return join(names, "、");
    }
    return name(e.target);
  };
  auto draws = [&](const LogEntry& x) {
    std::vector<std::string> parts;
    // Picks are stored from 0 and shown from 1: a skillDraw of 0 reads "第1个".
    if (x.skillDraw >= 0) parts.push_back(fmt::format("技能 第{}个", x.skillDraw + 1));
    if (x.targetDraw >= 0) parts.push_back(fmt::format("目标 第{}位", x.targetDraw + 1));
    if (x.critDrawn)
      parts.push_back(fmt::format("暴击 {}（≤{} {}）", x.critRoll, x.critThreshold, x.crit ? "成功" : "未中"));
    else
      parts.push_back(fmt::format("暴击 {}（未用）", x.critRoll));
    const LogHit* chance = nullptr;
    // The chance roll is one per turn but the thresholds belong to the hits, so the last hit that
    // used the roll supplies the threshold and outcome shown.
    for (auto& h : Hits(x))
      if (h.chanceDrawn) chance = &h;
    if (chance)
      parts.push_back(fmt::format("几率 {}（≤{} {}）", x.chanceRoll, chance->chanceThreshold,
                                  chance->chanceMade ? "成功" : "未中"));
    else
      parts.push_back(fmt::format("几率 {}（未用）", x.chanceRoll));
    parts.push_back(fmt::format("浮动 {}", x.spreadRoll));
    if (x.retargetDraw >= 0) parts.push_back(fmt::format("改选目标 第{}位", x.retargetDraw + 1));
    return "　判定：" + join(parts, "，");
  };

  std::vector<std::string> out;
  switch (e.kind) {
    case EntryKind::Start: {
      std::vector<std::string> side[2];
      for (auto& u : units) side[u.side == 1 ? 0 : 1].push_back(u.name);
      out.push_back(fmt::format("战斗开始：{}{}{}", scene, stage.empty() ? "" : " ", stage));
      out.push_back("　我方：" + join(side[0], "、") + "；敌方：" + join(side[1], "、"));
      for (auto& s : Setup(e)) {
        std::string line = "　" + name(s.unit);
        if (s.scale >= 0) line += fmt::format(" 属性倍率 {:.3f}", s.scale);
        if (s.hitDrawn) line += fmt::format(" 暴击值 {}", s.hit);
        out.push_back(line);
      }
      break;
    }
    case EntryKind::Action: {
      const std::string head = round + name(e.actor) + " " + what() + " " + aimed();
      // With several targets no unit counts as already named, so -1 makes each fact carry its own
      // name.
      const int self = e.targets.count > 1 ? -1 : e.target;
      auto hits = Hits(e);
      // Items and turns without hits tell the opening facts, less the MP ones. When there are
      // hits, the lines come from the hits and the opening facts appear only in the JSON.
      if (Name(e.command) == UseItem || hits.empty()) {
        out.push_back(head + "：" + facts_text(e.facts, self, true));
      } else {
        for (std::size_t i = 0; i < hits.size(); ++i) {
          std::string line = head;
          if (hits.size() > 1) line += fmt::format(" 第{}击", i + 1);
          line += "：";
          if (e.crit) line += "暴击！";
          out.push_back(line + facts_text(hits[i].facts, self, false));
        }
      }
      std::string detail = draws(e);
      if (e.mpBefore != e.mpAfter) detail += fmt::format("，魔法 {}→{}", e.mpBefore, e.mpAfter);
      out.push_back(detail);
      break;
    }
    case EntryKind::Skipped:
      out.push_back(round + name(e.actor) + " " + what() + " " + aimed() + "：" + e.result + "，未能行动");
      out.push_back(draws(e));
      break;
    case EntryKind::Phase: {
      std::vector<std::string> parts;
      for (auto& t : Ticks(e))
        if (t.facts.count) parts.push_back("「" + buff_name(d, t.buff) + "」" + facts_text(t.facts, e.actor, false));
      for (auto& f : Facts(e.facts)) parts.push_back(fact(f, e.actor));
      parts.push_back(fmt::format("魔法 {}（{}）", signed_num(e.mpAfter - e.mpBefore), e.mpAfter));
      out.push_back(round + name(e.actor) + " 回合结束：" + join(parts, "，"));
      break;
    }
    case EntryKind::End: {
      std::string line = std::string("战斗结束：") + e.result;
      if (e.escaped) line += "（逃跑）";
      line += fmt::format("，共 {} 回合", e.round);
      out.push_back(line);
      if (heroExp > 0) out.push_back(fmt::format("　每位英雄获得 {} 点经验", heroExp));
      for (auto& r : rewards) {
        std::string s = fmt::format("　获得 {} ×{}", reward_name(d, r.id), r.count);
        if (r.mapDraw >= 0) s += fmt::format("（藏宝图判定 {}：{}）", r.mapDraw, r.map ? "获得藏宝图" : "未得");
        out.push_back(s);
      }
      break;
    }
  }
  return out;
}

// Collects the text lines under one title per round. Entries come in order, so comparing with the
// last title is enough to keep a round together.
std::vector<BattleReport::Group> BattleReport::Groups(const GameDictionary& d, int unit) const {
  std::vector<Group> out;
  // The reference points into `out` and is good until the next group is added, so it is not kept
  // beyond one entry.
  auto group = [&](int round, std::string title) -> Group& {
    if (out.empty() || out.back().title != title) out.push_back({round, std::move(title), {}});
    return out.back();
  };
  // The buff phases that only brought MP share one line a round.
  std::vector<std::string> mpOnly;
  auto flush = [&] {
    if (mpOnly.empty()) return;
    out.back().lines.push_back(fmt::format("第{}回合 魔法恢复：{}", out.back().round, join(mpOnly, "、")));
    mpOnly.clear();
  };
  for (auto& e : entries) {
    if (!Concerns(e, unit)) continue;
    // Has to run before group(), which may open a new round: flush() writes into out.back(), where
    // the waiting MP parts belong.
    if (e.kind != EntryKind::Phase) flush();
    auto& g = e.kind == EntryKind::Start ? group(0, "战斗开始")
              : e.kind == EntryKind::End ? group(e.round, "战斗结束")
                                         : group(e.round, fmt::format("第{}回合", e.round));
    auto ticks = Ticks(e);
    // A unit without buffs has no ticks, and all_of over nothing is true, so its phase also lands
    // here. The group was already opened above, so flush() later finds one to write to.
    if (e.kind == EntryKind::Phase && e.facts.count == 0 &&
        std::all_of(ticks.begin(), ticks.end(), [](const LogTick& t) { return t.facts.count == 0; })) {
      // Uses the actor as an index without a test, so a phase may be recorded only for a unit
      // given to Begin().
      mpOnly.push_back(fmt::format("{} {}（{}）", units[static_cast<std::size_t>(e.actor)].name,
                                   signed_num(e.mpAfter - e.mpBefore), e.mpAfter));
      continue;
    }
    for (auto& line : Text(e, d)) g.lines.push_back(std::move(line));
  }
  // Writes the MP parts still waiting when the last entry was a phase, as in a battle still going
  // on.
  flush();
  return out;
}

// Units are given as indexes into the "units" list throughout. Optional values are left out
// instead of written as -1, so a reader tests for the key.
nlohmann::json BattleReport::ToJson(const GameDictionary& d) const {
  using nlohmann::json;
  auto facts_json = [this](LogRange fs) {
    json a = json::array();
    for (auto& f : Facts(fs)) {
      json j{{"kind", fact_kind_name(f.kind)}, {"unit", f.unit}};
      switch (f.kind) {
        case FactKind::Hp:
          j["change"] = f.change;
          j["hp"] = f.hp;
          j["maxHp"] = f.maxHp;
          if (f.heal) j["heal"] = true;
          if (f.fell) j["fell"] = true;
          if (f.revived) j["revived"] = true;
          break;
        case FactKind::MaxHp: j["hp"] = f.hp; j["maxHp"] = f.maxHp; break;
        case FactKind::Mp: j["change"] = f.change; j["mp"] = f.mp; break;
        case FactKind::BuffOn:
          j["buff"] = f.buff;
          if (auto* st = Stats(f))
            j["stats"] = {{"attack", st->attack}, {"magicAttack", st->magicAttack}, {"defense", st->defense},
                          {"magicDefense", st->magicDefense}, {"speed", st->speed}};
          break;
        case FactKind::BuffRenewed:
        case FactKind::BuffOff: j["buff"] = f.buff; break;
        // Weakened and Boosted carry no numbers, just their kind and unit.
        default: break;
      }
      a.push_back(std::move(j));
    }
    return a;
  };
  json jUnits = json::array();
  for (auto& u : units) jUnits.push_back({{"name", u.name}, {"side", u.side == 1 ? "hero" : "enemy"}, {"staffId", u.staffId}});
  json jEntries = json::array();
  for (auto& e : entries) {
    json j{{"kind", entry_kind_name(e.kind)}, {"round", e.round}};
    if (e.kind == EntryKind::Action || e.kind == EntryKind::Skipped) {
      j["actor"] = e.actor;
      j["target"] = e.target;
      auto targets = Targets(e);
      // Copied into a vector so that it becomes a JSON array, also when it is empty.
      j["targets"] = std::vector<int>(targets.begin(), targets.end());
      j["command"] = Name(e.command);
      j["skill"] = Name(e.skill);
      j["shape"] = Name(e.shape);
      // The three rolls are written for every turn, used or not; whether crit was used shows by
      // "critThreshold", and chance by the "chance" of a hit.
      json draws{{"crit", e.critRoll}, {"chance", e.chanceRoll}, {"spread", e.spreadRoll}};
      if (e.targetDraw >= 0) draws["target"] = e.targetDraw;
      if (e.skillDraw >= 0) draws["skill"] = e.skillDraw;
      if (e.retargetDraw >= 0) draws["retarget"] = e.retargetDraw;
      j["draws"] = std::move(draws);
    }
    if (e.kind == EntryKind::Action) {
      if (e.critDrawn) j["critThreshold"] = e.critThreshold;
      j["crit"] = e.crit;
      j["attack"] = e.attack;
      // Two numbers in braces become the array [before, after].
      j["mp"] = {e.mpBefore, e.mpAfter};
      j["opening"] = facts_json(e.facts);
      json hits = json::array();
      for (auto& h : Hits(e)) {
        json jh{{"facts", facts_json(h.facts)}};
        if (h.chanceDrawn) jh["chance"] = {{"threshold", h.chanceThreshold}, {"made", h.chanceMade}};
        hits.push_back(std::move(jh));
      }
      j["hits"] = std::move(hits);
    }
    if (e.kind == EntryKind::Skipped) j["reason"] = e.result;
    if (e.kind == EntryKind::Phase) {
      j["unit"] = e.actor;
      json ticks = json::array();
      for (auto& t : Ticks(e)) ticks.push_back({{"buff", t.buff}, {"facts", facts_json(t.facts)}});
      j["ticks"] = std::move(ticks);
      j["countdown"] = facts_json(e.facts);
      j["mp"] = {e.mpBefore, e.mpAfter};
    }
    if (e.kind == EntryKind::Start) {
      json setup = json::array();
      for (auto& s : Setup(e)) {
        json js{{"unit", s.unit}};
        if (s.scale >= 0) js["scale"] = s.scale;
        if (s.hitDrawn) js["hit"] = s.hit;
        setup.push_back(std::move(js));
      }
      j["setup"] = std::move(setup);
    }
    if (e.kind == EntryKind::End) {
      j["result"] = e.result;
      j["escaped"] = e.escaped;
      j["heroExp"] = heroExp;
      json jRewards = json::array();
      for (auto& r : rewards) {
        json jr{{"id", r.id}, {"name", reward_name(d, r.id)}, {"count", r.count}};
        if (r.mapDraw >= 0) {
          jr["mapDraw"] = r.mapDraw;
          jr["map"] = r.map;
        }
        jRewards.push_back(std::move(jr));
      }
      j["rewards"] = std::move(jRewards);
    }
    // The same lines Groups() uses, so both views of an entry read alike.
    j["text"] = Text(e, d);
    jEntries.push_back(std::move(j));
  }
  json groups = json::array();
  for (auto& g : Groups(d)) groups.push_back({{"round", g.round}, {"title", g.title}, {"lines", g.lines}});
  auto* fin = end();
  // The highest round among the entries, so it is right for a battle that has not ended, whose
  // "result" is an empty string.
  int rounds = 0;
  for (auto& e : entries) rounds = std::max(rounds, static_cast<int>(e.round));
  return {{"id", id},       {"scene", scene},          {"stage", stage},         {"result", fin ? fin->result : ""},
          {"rounds", rounds}, {"units", std::move(jUnits)}, {"groups", std::move(groups)}, {"entries", std::move(jEntries)}};
}

// ---- the last battles ----

BattleReport& BattleLog::Start() {
  // The oldest report goes before the new one is added, so at most kKept are held. Pointers from
  // Find() to the dropped report end with it. Ids keep counting up and are not given again.
  if (reports_.size() >= kKept) reports_.pop_front();
  auto& r = reports_.emplace_back();
  r.id = next_++;
  return r;
}

const BattleReport* BattleLog::Find(std::uint64_t id) const {
  for (auto& r : reports_)
    if (r.id == id) return &r;
  // Null for an id not given yet and for a report already dropped.
  return nullptr;
}

nlohmann::json BattleLog::ToJson(const GameDictionary& d) const {
  nlohmann::json battles = nlohmann::json::array();
  // Oldest battle first, including one still being fought.
  for (auto& r : reports_) battles.push_back(r.ToJson(d));
  return {{"kept", kKept}, {"battles", std::move(battles)}};
}

}  // namespace sky::battle
