#pragma once
// The battle log (战斗记录): what a battle did, written from the rules' decided records (never
// from what the screen plays), kept for the last 20 battles in memory only. A `BattleReport` is
// one battle: its units and its entries in the order they happened. Each entry keeps the plain
// facts (who, what, the draws with their thresholds, every HP and MP change with what was left)
// so a reader can add them up; `Text` and `ToJson` put them in the game's words.
#include <cstdint>
#include <deque>
#include <functional>
#include <nlohmann/json.hpp>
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

// One thing that happened to one unit.
struct LogFact {
  enum class Kind : unsigned char { Hp, MaxHp, Mp, BuffOn, BuffRenewed, BuffOff, Weakened, Boosted };
  Kind kind = Kind::Hp;
  int unit = 0;        // index into the report's units
  int change = 0;      // Hp: the change (below 0 a loss); Mp: the change made
  int hp = 0;          // Hp, MaxHp: HP after
  int maxHp = 0;       // Hp, MaxHp
  int mp = 0;          // Mp: MP after
  int buff = 0;        // the buff's id (BuffOn, BuffRenewed, BuffOff)
  bool heal = false;   // Hp
  bool fell = false;   // Hp: the unit fell
  bool revived = false;  // Hp: the holy suit stood it up again (`hp` is what it came back with)
  // BuffOn: the stat changes it made, taken back when it ends.
  int attack = 0, magicAttack = 0, defense = 0, magicDefense = 0, speed = 0;
};

// One hit moment of an action.
struct LogHit {
  bool chanceDrawn = false;  // an effect compared the action's chance roll
  int chanceThreshold = 0;   // made when the roll is at most this
  bool chanceMade = false;
  std::vector<LogFact> facts;
};

struct LogEntry {
  enum class Kind : unsigned char {
    Start,    // the battle begins: the enemies' set-up draws
    Action,   // an action played
    Skipped,  // a queued action not played (the actor down or stunned, or nothing to play)
    Phase,    // one unit's buff phase with the MP it regains
    End,      // the result and the rewards
  };
  Kind kind = Kind::Action;
  int round = 0;
  int actor = -1;            // Action, Skipped, Phase
  int target = -1;           // Action, Skipped: the chosen target
  std::vector<int> targets;  // Action: the shape's targets
  std::string command;       // "普通攻击", "技能1", "技能2", "使用物品"
  std::string skill;         // the skill's or the item's name
  std::string shape;
  // The draws of the action (made when it was queued): the three rolls, and the target and
  // skill draws (-1 when none was made).
  int critRoll = 0, chanceRoll = 0, spreadRoll = 0;
  int targetDraw = -1, skillDraw = -1, retargetDraw = -1;
  bool critDrawn = false;  // a physical attack value compared the critical roll
  int critThreshold = 0;   // a critical when the roll is at most this
  bool crit = false;
  int attack = 0;  // the attack value the action started from
  int mpBefore = 0, mpAfter = 0;
  std::vector<LogFact> opening;  // the MP paid or regained, an item's effects
  std::vector<LogHit> hits;
  // Phase: each active buff's effects, then the countdown, then the MP of the phase.
  struct Tick {
    int buff = 0;
    std::vector<LogFact> facts;
  };
  std::vector<Tick> ticks;
  std::vector<LogFact> countdown;
  // Start: each enemy's set-up draws.
  struct SetupDraw {
    int unit = 0;
    double scale = -1;  // the stats' multiplier, -1 when none was drawn
    bool hitDrawn = false;
    int hit = 0;
  };
  std::vector<SetupDraw> setup;
  // End.
  std::string result;
  bool escaped = false;
  int heroExp = 0;  // experience each hero gained
  struct Reward {
    int id = 0;
    int count = 0;
    int mapDraw = -1;  // the wanted list's treasure-map draw, -1 when none was made
    bool map = false;  // and a treasure map came with it
  };
  std::vector<Reward> rewards;
  // Every unit the entry concerns (the unit filter).
  bool Concerns(int unit) const;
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
  bool over() const { return !entries.empty() && entries.back().kind == LogEntry::Kind::End; }
  const LogEntry* end() const;
  int unit_of(const BattleUnit* u) const;  // -1 for a unit not in the battle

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
  std::vector<LogFact> facts(const UnitEvents& events) const;
  void put(const UnitEvents& events, std::vector<LogFact>& out) const;
  std::vector<BattleUnit*> seen_;  // the units, by the index in `units`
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
