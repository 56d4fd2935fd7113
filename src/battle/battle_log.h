#pragma once
// The battle log (战斗记录): what a battle did, written from the rules' decided records (never
// from what the screen plays), kept for the last 20 battles in memory only.
//
// A `BattleReport` is one battle: its units and its entries in the order they happened. Each
// entry keeps the plain facts (who, what, the draws with their thresholds, every HP and MP change
// with what was left). The facts, hits, targets and buff ticks of all entries sit in the report's
// own flat lists and an entry names its share by a `LogRange`; read them through `Facts`, `Hits`,
// `Targets` and `Ticks`. So a battle's log costs a few appends per action, not allocations:
//
//   for (auto& e : report.entries)
//     if (e.kind == LogEntry::Kind::Action)
//       for (auto& hit : report.Hits(e))
//         for (auto& f : report.Facts(hit.facts))
//           if (f.kind == LogFact::Kind::Hp && !f.heal) dealt[e.actor] -= f.change;
//
// `Text`, `Groups` and `ToJson` put them in the game's words.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <vector>

#include "battle/battle_rules.h"
#include "battle/battle_types.h"

class GameDictionary;

namespace sky::battle {

// A unit of the battle as the log names it: two of one name get 甲, 乙, ... after it.
struct LogUnit {
  std::string name;
  int side = 1;  // 1 the heroes, 2 the enemies
  int staffId = 0;
};

// A share of one of the report's flat lists.
struct LogRange {
  std::uint32_t first = 0;
  std::uint16_t count = 0;
};

// One thing that happened to one unit. Small on purpose: a battle writes a thousand of them.
struct LogFact {
  enum class Kind : unsigned char { Hp, MaxHp, Mp, BuffOn, BuffRenewed, BuffOff, Weakened, Boosted };
  Kind kind = Kind::Hp;
  bool heal = false;     // Hp
  bool fell = false;     // Hp: the unit fell
  bool revived = false;  // Hp: the holy suit stood it up again (`hp` is what it came back with)
  std::int16_t unit = 0;    // index into the report's units
  std::int16_t stats = -1;  // BuffOn: the stat changes it made (`BattleReport::Stats`), -1 none
  int change = 0;           // Hp: the change (below 0 a loss); Mp: the change made
  int hp = 0;               // Hp, MaxHp: HP after
  int maxHp = 0;            // Hp, MaxHp
  std::int16_t mp = 0;      // Mp: MP after
  std::int16_t buff = 0;    // the buff's id (BuffOn, BuffRenewed, BuffOff)
};

// What a buff changed when it began, taken back when it ends.
struct LogStats {
  int attack = 0, magicAttack = 0, defense = 0, magicDefense = 0, speed = 0;
};

// One hit moment of an action.
struct LogHit {
  bool chanceDrawn = false;  // an effect compared the action's chance roll
  bool chanceMade = false;
  std::int16_t chanceThreshold = 0;  // made when the roll is at most this
  LogRange facts;
};

// One active buff's turn in a buff phase.
struct LogTick {
  int buff = 0;
  LogRange facts;
};

// What an enemy's set-up drew.
struct LogSetupDraw {
  int unit = 0;
  double scale = -1;  // the stats' multiplier, -1 when none was drawn
  bool hitDrawn = false;
  int hit = 0;
};

struct LogReward {
  int id = 0;
  int count = 0;     // what was given (gold and experience by the lord's level)
  int mapDraw = -1;  // the wanted list's treasure-map draw, -1 when none was made
  bool map = false;  // and a treasure map came with it
};

struct LogEntry {
  enum class Kind : unsigned char {
    Start,    // the battle begins: the enemies' set-up draws (`Setup`)
    Action,   // an action played: its hits (`Hits`)
    Skipped,  // a queued action not played (the actor down or stunned, the battle already decided)
    Phase,    // one unit's buff phase with the MP it regains: each active buff's turn (`Ticks`)
    End,      // the result; the rewards follow as they are paid (`BattleReport::rewards`)
  };
  Kind kind = Kind::Action;
  bool critDrawn = false;  // a physical attack value compared the critical roll
  bool crit = false;
  bool escaped = false;    // End
  std::int16_t round = 0;
  std::int16_t actor = -1;   // Action, Skipped, Phase
  std::int16_t target = -1;  // Action, Skipped: the chosen target
  // Action, Skipped: indexes into the report's names (`BattleReport::Name`): the command
  // ("普通攻击", "技能1", "技能2", "使用物品"), the skill's or the item's name, the target shape.
  std::int16_t command = 0, skill = 0, shape = 0;
  // The draws of the action (made when it was queued): the three rolls, and the target and
  // skill draws (-1 when none was made).
  std::int16_t critRoll = 0, chanceRoll = 0, spreadRoll = 0;
  std::int16_t critThreshold = 0;  // a critical when the roll is at most this
  std::int16_t targetDraw = -1, skillDraw = -1, retargetDraw = -1;
  std::int16_t mpBefore = 0, mpAfter = 0;  // Action: the actor's; Phase: the unit's around the phase's MP
  int attack = 0;            // the attack value the action started from
  const char* result = "";   // End: "胜利" or "失败"; Skipped: why
  LogRange targets;          // Action: the shape's targets (`Targets`)
  LogRange facts;            // Action: the MP paid or regained, an item's effects; Phase: the buffs that ran out
  LogRange parts;            // the hits, ticks or set-up draws, by the kind
};

// Why a queued action was not played when the battle was decided before its turn.
inline constexpr const char* kDecidedBefore = "战斗已分胜负";

class BattleReport {
 public:
  // The battle begins with these units (heroes, then enemies) as they stand after set-up.
  void Begin(const std::string& scene, const std::string& stage, const std::vector<BattleUnit*>& heroes,
             const std::vector<BattleUnit*>& enemies);
  void Action(int round, const ActionRecord& r);
  // `why` when the rules did not say it (the battle was already decided).
  void Skipped(int round, const BattleAnimClass& a, const char* why = nullptr);
  // A unit's buff phase and the MP it regained after it (from `mpBefore`).
  void Phase(int round, const BattleUnit& u, const BuffPhaseRecord& p, int mpBefore);
  void End(int round, const std::string& result, bool escaped, int heroExp);
  // A reward paid after the end (they are paid one by one on the result window).
  void Reward(int id, int count, int mapDraw = -1, bool map = false);

  std::uint64_t id = 0;  // the battle's number since the game started, from 1
  std::string scene, stage;
  std::vector<LogUnit> units;
  std::vector<LogEntry> entries;
  std::vector<LogReward> rewards;
  int heroExp = 0;  // what each hero gained at the end
  bool over() const { return !entries.empty() && entries.back().kind == LogEntry::Kind::End; }
  const LogEntry* end() const { return over() ? &entries.back() : nullptr; }
  int unit_of(const BattleUnit* u) const;  // -1 for a unit not in the battle

  std::span<const LogFact> Facts(LogRange r) const { return {facts_.data() + r.first, r.count}; }
  std::span<const int> Targets(const LogEntry& e) const { return {targets_.data() + e.targets.first, e.targets.count}; }
  std::span<const LogHit> Hits(const LogEntry& e) const { return part(hits_, e, LogEntry::Kind::Action); }
  std::span<const LogTick> Ticks(const LogEntry& e) const { return part(ticks_, e, LogEntry::Kind::Phase); }
  std::span<const LogSetupDraw> Setup(const LogEntry& e) const { return part(setup_, e, LogEntry::Kind::Start); }
  const std::string& Name(int index) const { return names_[static_cast<std::size_t>(index)]; }
  const LogStats* Stats(const LogFact& f) const {
    return f.stats < 0 ? nullptr : &stats_[static_cast<std::size_t>(f.stats)];
  }
  // Every fact of the entry, whatever part of it holds it.
  template <class Fn>
  void EachFact(const LogEntry& e, Fn&& fn) const {
    for (auto& f : Facts(e.facts)) fn(f);
    for (auto& h : Hits(e))
      for (auto& f : Facts(h.facts)) fn(f);
    for (auto& t : Ticks(e))
      for (auto& f : Facts(t.facts)) fn(f);
  }
  // Whether the entry concerns `unit` (the window's filter; -1 every unit).
  bool Concerns(const LogEntry& e, int unit) const;

  // Every draw the battle made, in no particular order (a test checks each appears once).
  std::vector<double> Draws() const;
  // The entry in the game's words, one line per action, phase or hit ("第3回合 侍卫罗兰 普通攻击
  // 火焰蜥蜴：暴击！造成 126 点伤害（剩余 0）"), then a line of its draws.
  std::vector<std::string> Text(const LogEntry& e, const GameDictionary& d) const;
  // The round groups as the window shows them, with only the entries concerning `unit` (-1 all).
  struct Group {
    int round = 0;  // 0 the start
    std::string title;
    std::vector<std::string> lines;
  };
  std::vector<Group> Groups(const GameDictionary& d, int unit = -1) const;
  nlohmann::json ToJson(const GameDictionary& d) const;

 private:
  template <class T>
  static std::span<const T> part(const std::vector<T>& list, const LogEntry& e, LogEntry::Kind kind) {
    if (e.kind != kind) return {};
    return {list.data() + e.parts.first, e.parts.count};
  }
  LogRange put(const UnitEvents& events);
  // What an action and a turn not taken both record: who, at whom, with what, and the six draws
  // (crit, chance, spread, target, skill, retarget).
  LogEntry& turn(LogEntry::Kind kind, int round, const BattleUnit* actor, const BattleUnit* target,
                 const std::string& command, const std::string& skill, const std::string& shape,
                 const std::array<int, 6>& draws);
  int name_index(const std::string& s, int& last);
  // The names each unit used last (a unit not in the battle shares the last slot).
  std::array<int, 3>& last_names(int unit) {
    return lastNames_[unit >= 0 ? static_cast<std::size_t>(unit) : lastNames_.size() - 1];
  }
  std::vector<std::array<int, 3>> lastNames_;
  std::vector<BattleUnit*> seen_;  // the units, by the index in `units`
  std::vector<LogFact> facts_;
  std::vector<LogHit> hits_;
  std::vector<int> targets_;
  std::vector<LogTick> ticks_;
  std::vector<LogSetupDraw> setup_;
  std::vector<std::string> names_;
  std::vector<LogStats> stats_;
};

// The last battles, oldest first.
class BattleLog {
 public:
  static constexpr std::size_t kKept = 20;
  // A new battle's report; the oldest goes when more than kKept are kept.
  BattleReport& Start();
  // The battle running or the last one; null before the first battle.
  BattleReport* Current() { return reports_.empty() ? nullptr : &reports_.back(); }
  const std::deque<BattleReport>& Reports() const { return reports_; }
  const BattleReport* Find(std::uint64_t id) const;
  nlohmann::json ToJson(const GameDictionary& d) const;
  // The writer calls this after each change; whoever shows the log listens.
  void Changed() {
    ++revision;
    if (onChange) onChange();
  }
  std::uint64_t revision = 0;
  std::function<void()> onChange;

 private:
  std::deque<BattleReport> reports_;
  std::uint64_t next_ = 1;
};

}  // namespace sky::battle
