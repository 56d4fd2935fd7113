#pragma once
// Many battles of one party against one world-map stage, fought by the same rules and set-up as
// the battle screen on automatic fight, with nothing of the screen: how often the party wins,
// how long it takes, what is left and who does the damage. For balancing the tables, and for a
// player's party to know which stage it can take.
#include <memory>
#include <string>
#include <vector>

#include "battle/battle_rules.h"
#include "core/instance_manager.h"

namespace sky {
class Random;
}

namespace sky::battle {

// A hero of the party and the formation cell it stands on.
struct SimHero {
  std::shared_ptr<StaffClass> hero;
  sky::Point2i cell;
};

// The party standing in the formation window now.
std::vector<SimHero> FormationParty(InstanceManager& im);

struct SimResult {
  int battles = 0;
  int wins = 0;
  double winLow = 0, winHigh = 0;  // the 95 % interval of the win rate (Wilson)
  double meanRounds = 0;
  double meanHpLeft = 0;     // the party's HP at the end over its full HP, averaged over all battles
  int wipeOuts = 0;          // defeats with every hero down
  int roundLimits = 0;       // defeats at the round limit with heroes standing
  std::vector<std::string> names;    // the heroes, in party order
  std::vector<double> damageShare;   // each hero's part of the damage the party dealt
  double WinRate() const { return battles ? static_cast<double>(wins) / battles : 0; }
};

// The 95 % Wilson interval of `wins` in `n`.
void WilsonInterval(int wins, int n, double& low, double& high);

// Fights `battles` battles of `party` against `stage` on the world map at lord level `level`,
// drawing from `rnd` as the screen would: each battle sets up its enemies (their scale drawn)
// and then fights. The game's own state is not touched.
SimResult SimulateStage(InstanceManager& im, const StageClass& stage, int level, const std::vector<SimHero>& party,
                        int battles, sky::Random& rnd);

}  // namespace sky::battle
