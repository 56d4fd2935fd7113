#pragma once
// A whole battle without the screen, through the same rules the battle screen plays: the heroes
// on automatic fight, the enemies choosing as they always do, rounds of actions by speed and buff
// phases, until one side is down or the round limit. The units are set up by the caller (a
// screen battle's units copied at its start give the same battle with the same random source).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/battle_layout.h"
#include "battle/battle_log.h"
#include "battle/battle_rules.h"
#include "core/instance_manager.h"

namespace sky {
class Random;
}

namespace sky::battle {

class HeadlessBattle {
 public:
  HeadlessBattle(InstanceManager& im, const sky::BattleLayout& layout, sky::Random& rnd, std::vector<BattleUnit*> heroes,
                 std::vector<BattleUnit*> enemies);

  // Fights to the end; "胜利" or "失败".
  std::string Run();

  // Called with each action's decided outcome, in the order they happen.
  std::function<void(const ActionRecord&)> onAction;
  // When set, the battle writes its log there (begun by Run with the units as they stand).
  BattleReport* report = nullptr;
  int Rounds() const { return round_; }

 private:
  const SkillClass* skill(const std::string& name) const;
  InstanceManager& im;
  const sky::BattleLayout& layout_;
  sky::Random& rnd_;
  std::vector<BattleUnit*> heroes_, enemies_;
  int round_ = 1;
  Command pending_;
  ActionCarry carry_;
  ActionRecord record_;
  BuffPhaseRecord phase_;
  UnitEvents scratch_;
  std::shared_ptr<SkillClass> chosen_;
  std::vector<std::shared_ptr<SkillClass>> affordable_;
  std::vector<std::shared_ptr<BattleAnimClass>> actions_;
};

}  // namespace sky::battle
