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

const char* kSuffixes[] = {"甲", "乙", "丙", "丁", "戊", "己", "庚", "辛", "壬", "癸"};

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

std::string signed_num(int v) { return v >= 0 ? fmt::format("+{}", v) : std::to_string(v); }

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

bool LogEntry::Concerns(int unit) const {
  if (unit < 0 || actor == unit || target == unit) return true;
  if (std::find(targets.begin(), targets.end(), unit) != targets.end()) return true;
  auto in = [unit](const std::vector<LogFact>& fs) {
    return std::any_of(fs.begin(), fs.end(), [unit](const LogFact& f) { return f.unit == unit; });
  };
  if (in(opening) || in(countdown)) return true;
  for (auto& h : hits)
    if (in(h.facts)) return true;
  for (auto& t : ticks)
    if (in(t.facts)) return true;
  for (auto& s : setup)
    if (s.unit == unit) return true;
  return kind == EntryKind::End || kind == EntryKind::Start;
}

int BattleReport::unit_of(const BattleUnit* u) const {
  for (std::size_t i = 0; i < seen_.size(); ++i)
    if (seen_[i] == u) return static_cast<int>(i);
  return -1;
}

const LogEntry* BattleReport::end() const { return over() ? &entries.back() : nullptr; }

void BattleReport::put(const UnitEvents& events, std::vector<LogFact>& out) const {
  for (auto& e : events) {
    LogFact f;
    f.unit = unit_of(e.unit);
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
        if (!e.renewed && e.unit) {
          // What it changed is kept on the unit's buff until it ends.
          auto it = e.unit->m_Buffs.find(e.buff);
          if (it != e.unit->m_Buffs.end()) {
            auto& b = it->second;
            f.attack = b.Buff_AddAttack;
            f.magicAttack = b.Buff_AddMagicAttack;
            f.defense = b.Buff_AddDefense;
            f.magicDefense = b.Buff_AddMagicDefense;
            f.speed = b.Buff_AddSpeed;
          }
        }
        break;
      }
      case UnitEvent::Kind::BuffOff:
        f.kind = FactKind::BuffOff;
        f.buff = e.buff;
        break;
    }
    out.push_back(f);
  }
}

std::vector<LogFact> BattleReport::facts(const UnitEvents& events) const {
  std::vector<LogFact> out;
  put(events, out);
  return out;
}

void BattleReport::Begin(const std::string& sceneName, const std::string& stageName,
                         const std::vector<BattleUnit*>& heroes, const std::vector<BattleUnit*>& enemies) {
  scene = sceneName;
  stage = stageName;
  units.clear();
  seen_.clear();
  entries.clear();
  std::map<std::string, int> count, used;
  auto add = [&](BattleUnit* u, int side) {
    seen_.push_back(u);
    units.push_back({u->staffName, side, u->current_StaffClass ? u->current_StaffClass->Id : 0});
    ++count[u->staffName];
  };
  for (auto* u : heroes) add(u, 1);
  for (auto* u : enemies) add(u, 2);
  for (auto& u : units)
    if (count[u.name] > 1) {
      int n = used[u.name]++;
      u.name += n < 10 ? kSuffixes[n] : std::to_string(n + 1).c_str();
    }
  auto& e = entries.emplace_back();
  e.kind = EntryKind::Start;
  for (std::size_t i = heroes.size(); i < seen_.size(); ++i) {
    auto* u = seen_[i];
    if (u->scaleDraw < 0 && !u->hitDrawn) continue;
    e.setup.push_back({static_cast<int>(i), u->scaleDraw, u->hitDrawn, u->hit});
  }
}

void BattleReport::Action(int round, const ActionRecord& r) {
  auto& e = entries.emplace_back();
  e.kind = EntryKind::Action;
  e.round = round;
  e.actor = unit_of(r.actor);
  e.target = unit_of(r.target);
  for (auto* t : r.targets) e.targets.push_back(unit_of(t));
  e.command = r.command;
  e.skill = r.skill;
  e.shape = r.shape;
  e.critRoll = r.critRoll;
  e.chanceRoll = r.chanceRoll;
  e.spreadRoll = r.spreadRoll;
  e.targetDraw = r.targetDraw;
  e.skillDraw = r.skillDraw;
  e.retargetDraw = r.retargetDraw;
  e.critDrawn = r.critDrawn;
  e.critThreshold = r.critThreshold;
  e.crit = r.crit;
  e.attack = r.attack;
  e.mpBefore = r.mpBefore;
  e.mpAfter = r.mpAfter;
  put(r.opening, e.opening);
  e.hits.reserve(r.hits.size());
  for (auto& h : r.hits) {
    auto& lh = e.hits.emplace_back();
    lh.chanceDrawn = h.chanceDrawn;
    lh.chanceThreshold = h.chanceThreshold;
    lh.chanceMade = h.chanceMade;
    put(h.events, lh.facts);
  }
}

void BattleReport::Skipped(int round, const BattleAnimClass& a, const char* why) {
  auto& e = entries.emplace_back();
  e.kind = EntryKind::Skipped;
  e.round = round;
  e.actor = unit_of(a.SelfStaff);
  e.target = unit_of(a.TargetStaff);
  e.command = a.AttackType;
  e.skill = a.SkillName;
  e.shape = a.AnimType;
  e.critRoll = a.HitNumber1;
  e.chanceRoll = a.HitNumber2;
  e.spreadRoll = a.HitNumber3;
  e.targetDraw = a.TargetDraw;
  e.skillDraw = a.SkillDraw;
  e.retargetDraw = a.RetargetDraw;
  auto* u = a.SelfStaff;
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
  e.mpAfter = u.currentMp;
  for (auto& t : p.ticks) {
    auto& lt = e.ticks.emplace_back();
    lt.buff = t.buff;
    put(t.events, lt.facts);
  }
  put(p.countdown, e.countdown);
}

void BattleReport::End(int round, const std::string& result, bool escaped, int heroExp) {
  if (over()) return;
  auto& e = entries.emplace_back();
  e.kind = EntryKind::End;
  e.round = round;
  e.result = result;
  e.escaped = escaped;
  e.heroExp = heroExp;
}

void BattleReport::Reward(int id, int count, int mapDraw, bool map) {
  if (!over()) return;
  entries.back().rewards.push_back({id, count, mapDraw, map});
}

std::vector<double> BattleReport::Draws() const {
  std::vector<double> out;
  for (auto& e : entries) {
    for (auto& s : e.setup) {
      if (s.scale >= 0) out.push_back(s.scale);
      if (s.hitDrawn) out.push_back(s.hit);
    }
    if (e.kind == EntryKind::Action || e.kind == EntryKind::Skipped) {
      for (int d : {e.skillDraw, e.targetDraw}) if (d >= 0) out.push_back(d);
      out.push_back(e.critRoll);
      out.push_back(e.chanceRoll);
      out.push_back(e.spreadRoll);
      if (e.retargetDraw >= 0) out.push_back(e.retargetDraw);
    }
    for (auto& r : e.rewards)
      if (r.mapDraw >= 0) out.push_back(r.mapDraw);
  }
  return out;
}

// ---- the game's words ----

std::vector<std::string> BattleReport::Text(const LogEntry& e, const GameDictionary& d) const {
  auto name = [this](int i) { return i >= 0 && i < static_cast<int>(units.size()) ? units[i].name : std::string("?"); };
  const std::string round = fmt::format("第{}回合 ", e.round);
  // One fact; `self` is the unit the line already names, so its name is not said again.
  auto fact = [&](const LogFact& f, int self) {
    std::string who = f.unit == self ? std::string() : name(f.unit) + " ";
    switch (f.kind) {
      case FactKind::Hp: {
        std::string s = f.heal ? fmt::format("{}恢复 {} 点生命（生命 {}/{}）", who, f.change, f.hp, f.maxHp)
                       : f.unit == self ? fmt::format("造成 {} 点伤害（剩余 {}）", -f.change, f.hp)
                                        : fmt::format("{}受到 {} 点伤害（剩余 {}）", who, -f.change, f.hp);
        if (f.revived) s += fmt::format("，{}复活（剩余 {}）", who, f.hp);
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
        stat("攻击", f.attack);
        stat("魔攻", f.magicAttack);
        stat("防御", f.defense);
        stat("魔防", f.magicDefense);
        stat("速度", f.speed);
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
  auto facts_text = [&](const std::vector<LogFact>& fs, int self, bool skipMp) {
    std::vector<std::string> parts;
    for (auto& f : fs)
      if (!(skipMp && f.kind == FactKind::Mp)) parts.push_back(fact(f, self));
    return parts.empty() ? std::string("没有效果") : join(parts, "，");
  };
  auto what = [&]() {
    if (e.command == UseItem) return "使用 " + e.skill;
    if (e.command == NormalAttack || e.skill.empty()) return e.command;
    return e.skill;
  };
  auto aimed = [&]() {
    if (e.targets.size() > 1) {
      std::vector<std::string> names;
      for (int t : e.targets) names.push_back(name(t));
      return join(names, "、");
    }
    return name(e.target);
  };
  auto draws = [&](const LogEntry& x) {
    std::vector<std::string> parts;
    if (x.skillDraw >= 0) parts.push_back(fmt::format("技能 第{}个", x.skillDraw + 1));
    if (x.targetDraw >= 0) parts.push_back(fmt::format("目标 第{}位", x.targetDraw + 1));
    if (x.critDrawn)
      parts.push_back(fmt::format("暴击 {}（≤{} {}）", x.critRoll, x.critThreshold, x.crit ? "成功" : "未中"));
    else
      parts.push_back(fmt::format("暴击 {}（未用）", x.critRoll));
    const LogHit* chance = nullptr;
    for (auto& h : x.hits)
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
      for (auto& s : e.setup) {
        std::string line = "　" + name(s.unit);
        if (s.scale >= 0) line += fmt::format(" 属性倍率 {:.3f}", s.scale);
        if (s.hitDrawn) line += fmt::format(" 暴击值 {}", s.hit);
        out.push_back(line);
      }
      break;
    }
    case EntryKind::Action: {
      const std::string head = round + name(e.actor) + " " + what() + " " + aimed();
      const int self = e.targets.size() > 1 ? -1 : e.target;
      if (e.command == UseItem || e.hits.empty()) {
        out.push_back(head + "：" + facts_text(e.opening, self, true));
      } else {
        for (std::size_t i = 0; i < e.hits.size(); ++i) {
          std::string line = head;
          if (e.hits.size() > 1) line += fmt::format(" 第{}击", i + 1);
          line += "：";
          if (e.crit) line += "暴击！";
          out.push_back(line + facts_text(e.hits[i].facts, self, false));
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
      for (auto& t : e.ticks)
        if (!t.facts.empty()) parts.push_back("「" + buff_name(d, t.buff) + "」" + facts_text(t.facts, e.actor, false));
      for (auto& f : e.countdown) parts.push_back(fact(f, e.actor));
      parts.push_back(fmt::format("魔法 {}（{}）", signed_num(e.mpAfter - e.mpBefore), e.mpAfter));
      out.push_back(round + name(e.actor) + " 回合结束：" + join(parts, "，"));
      break;
    }
    case EntryKind::End: {
      std::string line = "战斗结束：" + e.result;
      if (e.escaped) line += "（逃跑）";
      line += fmt::format("，共 {} 回合", e.round);
      out.push_back(line);
      if (e.heroExp > 0) out.push_back(fmt::format("　每位英雄获得 {} 点经验", e.heroExp));
      for (auto& r : e.rewards) {
        std::string s = fmt::format("　获得 {} ×{}", reward_name(d, r.id), r.count);
        if (r.mapDraw >= 0) s += fmt::format("（藏宝图判定 {}：{}）", r.mapDraw, r.map ? "获得藏宝图" : "未得");
        out.push_back(s);
      }
      break;
    }
  }
  return out;
}

std::vector<BattleReport::Group> BattleReport::Groups(const GameDictionary& d, int unit) const {
  std::vector<Group> out;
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
    if (!e.Concerns(unit)) continue;
    if (e.kind != EntryKind::Phase) flush();
    auto& g = e.kind == EntryKind::Start ? group(0, "战斗开始")
              : e.kind == EntryKind::End ? group(e.round, "战斗结束")
                                         : group(e.round, fmt::format("第{}回合", e.round));
    if (e.kind == EntryKind::Phase && e.countdown.empty() &&
        std::all_of(e.ticks.begin(), e.ticks.end(), [](const LogEntry::Tick& t) { return t.facts.empty(); })) {
      mpOnly.push_back(fmt::format("{} {}（{}）", units[static_cast<std::size_t>(e.actor)].name,
                                   signed_num(e.mpAfter - e.mpBefore), e.mpAfter));
      continue;
    }
    for (auto& line : Text(e, d)) g.lines.push_back(std::move(line));
  }
  flush();
  return out;
}

nlohmann::json BattleReport::ToJson(const GameDictionary& d) const {
  using nlohmann::json;
  auto facts_json = [](const std::vector<LogFact>& fs) {
    json a = json::array();
    for (auto& f : fs) {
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
          j["stats"] = {{"attack", f.attack}, {"magicAttack", f.magicAttack}, {"defense", f.defense},
                        {"magicDefense", f.magicDefense}, {"speed", f.speed}};
          break;
        case FactKind::BuffRenewed:
        case FactKind::BuffOff: j["buff"] = f.buff; break;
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
      j["targets"] = e.targets;
      j["command"] = e.command;
      j["skill"] = e.skill;
      j["shape"] = e.shape;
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
      j["mp"] = {e.mpBefore, e.mpAfter};
      j["opening"] = facts_json(e.opening);
      json hits = json::array();
      for (auto& h : e.hits) {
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
      for (auto& t : e.ticks) ticks.push_back({{"buff", t.buff}, {"facts", facts_json(t.facts)}});
      j["ticks"] = std::move(ticks);
      j["countdown"] = facts_json(e.countdown);
      j["mp"] = {e.mpBefore, e.mpAfter};
    }
    if (e.kind == EntryKind::Start) {
      json setup = json::array();
      for (auto& s : e.setup) {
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
      j["heroExp"] = e.heroExp;
      json rewards = json::array();
      for (auto& r : e.rewards) {
        json jr{{"id", r.id}, {"name", reward_name(d, r.id)}, {"count", r.count}};
        if (r.mapDraw >= 0) {
          jr["mapDraw"] = r.mapDraw;
          jr["map"] = r.map;
        }
        rewards.push_back(std::move(jr));
      }
      j["rewards"] = std::move(rewards);
    }
    j["text"] = Text(e, d);
    jEntries.push_back(std::move(j));
  }
  json groups = json::array();
  for (auto& g : Groups(d)) groups.push_back({{"round", g.round}, {"title", g.title}, {"lines", g.lines}});
  auto* fin = end();
  int rounds = 0;
  for (auto& e : entries) rounds = std::max(rounds, e.round);
  return {{"id", id},       {"scene", scene},          {"stage", stage},         {"result", fin ? fin->result : ""},
          {"rounds", rounds}, {"units", std::move(jUnits)}, {"groups", std::move(groups)}, {"entries", std::move(jEntries)}};
}

// ---- the last battles ----

BattleReport& BattleLog::Start() {
  if (reports_.size() >= kKept) reports_.pop_front();
  auto& r = reports_.emplace_back();
  r.id = next_++;
  return r;
}

const BattleReport* BattleLog::Find(std::uint64_t id) const {
  for (auto& r : reports_)
    if (r.id == id) return &r;
  return nullptr;
}

nlohmann::json BattleLog::ToJson(const GameDictionary& d) const {
  nlohmann::json battles = nlohmann::json::array();
  for (auto& r : reports_) battles.push_back(r.ToJson(d));
  return {{"kept", kKept}, {"battles", std::move(battles)}};
}

}  // namespace sky::battle
