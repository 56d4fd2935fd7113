#pragma once
// `skycity autoplay`: a new game played by a simple, sensible player from the title screen up to
// a lord level, through the same presses and taps a player makes (no development request), with
// waiting as the only way time passes. Its report says, for each lord level, how long it took and
// how strong the party was, and whether it met a wall or saw a rule broken.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace sky {

struct AutoplayOptions {
  std::uint64_t seed = 1;
  int until_level = 60;
  std::string report_path;  // empty: no file
  // A wall: the next world-map stage in map order stays below `wall_rate` for `wall_tries`
  // battles in a row.
  int wall_tries = 30;
  double wall_rate = 0.2;
  int sim_battles = 200;  // battles simulated per stage when choosing where to fight
};

// One lord level as the autoplayer left it (at the level-up to the next).
struct AutoplayLevel {
  int level = 0;
  double hours = 0;          // game time from the new game
  int battles = 0;           // battles fought at this level
  int won = 0;
  double waitedHours = 0;    // waited for stamina at this level
  long long gold = 0, diamonds = 0;
  long long diamondsIn = 0;  // diamonds that came in at this level
  int draws = 0;             // heroes drawn at this level
  int heroes = 0;            // heroes owned
  double strength = 0;       // the party's summed totals (HP/5 + attack + defences/2 + speed)
  int partyLevel = 0;        // the party's highest hero level
  int fought = 0;            // the stage fought most at this level (its number, 1-20)
  int hardest = 0;           // the hardest stage won >= 70 % by the simulator at the level-up
  int next = 0;              // the next stage in map order and its simulated win rate
  double nextRate = 0;
  bool nextBoss = false;     // the next stage fields a boss
  int zoneRuns = 0, zonesCleared = 0;  // zone runs entered and finished to the door
  int caveLayer = 0;                   // the deepest mine-cave layer won
  int hunts = 0, huntsWon = 0;         // wanted-list hunts
  int forged = 0;                      // pieces forged
  int tasksTaken = 0, tasksDropped = 0;  // random and chain tasks taken and given up
  int bought = 0;                      // materials bought at the market
  int stars = 0, points = 0;           // stars raised and points allotted
  int gemsBought = 0, gemsSet = 0;     // gems bought at the gem trader and socketed
  int strengthenTries = 0, strengthened = 0;  // strengthening attempts and the levels they gained
  int piecesBroken = 0;                // pieces lost in the furnace
  int plotsBought = 0, buildings = 0, harvests = 0;  // land bought, built on and collected
  int made = 0;                        // factory products made
  int sold = 0, soldGold = 0;          // produce sold at the market and the gold it brought
  int eaten = 0;                       // stamina foods eaten instead of waiting
  // The tasks within reach at this level: the main-line task held (0: none; the main line's
  // last id once it is finished), and whether a random and a chain task were held or taken.
  int mainTask = 0;
  bool mainDone = false, randomOpen = false, chainOpen = false;
};

struct AutoplayResult {
  std::vector<AutoplayLevel> levels;
  int reached = 0;          // the lord level reached
  double hours = 0;
  int battles = 0;
  double seconds = 0;       // real seconds the run took
  double battleSeconds = 0; // of them, in the battles' frames
  std::string wall;         // empty: none
  std::vector<std::string> broken;  // rules seen broken
  std::vector<std::string> tasksMissing;  // lord levels where a kind of task was out of reach
  std::string stopped;      // why the run stopped before its level, empty when it got there
  // On reaching lord level 60: the last world-map stage's simulated win rate with the party at
  // the end, and the hardest stage it wins at least half the time (-1 and 0 below 60).
  double lastStageAt60 = -1;
  // The furthest main-line task held at the end (its last id once finished).
  int mainTask = 0;
  bool mainDone = false;
  int hardestAt60 = 0;
  bool ok() const { return wall.empty() && broken.empty() && stopped.empty() && tasksMissing.empty(); }
};

// The balance target of docs/economy.md measured on a run that reached lord level 60: what it
// missed, one line each (empty: met).
std::vector<std::string> target_misses(const AutoplayResult& r);

nlohmann::json to_json(const AutoplayResult& r);
std::string to_text(const AutoplayResult& r);

// Plays a new game of the shipped data in `data_dir` with the seed.
AutoplayResult autoplay(const AutoplayOptions& o, const std::string& data_dir);
// The command: plays, prints the table, writes the report; 0 when it reached the level with no
// wall and no broken rule.
int run_autoplay(const AutoplayOptions& o, const std::string& data_dir);

}  // namespace sky
