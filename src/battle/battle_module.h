#pragma once
// The battle, assembled and bound into the registry: the battle grids with their units, the
// controller and attack resolution, the formation, the fight confirmation, the item and result
// windows, the battle log. Create it after the heroes module (the formation uses the hero picker) and after the
// tap dispatcher (targets are tapped).
#include <memory>

#include "battle/battle_layout.h"
#include "battle/battle_places.h"
#include "core/instance_manager.h"

struct BattleModule {
  // The layout is read from the scene files beforehand (load_battle_layout): a start reads it
  // while the tables are still being read.
  BattleModule(InstanceManager& im, sky::BattleLayout layout);
  ~BattleModule();
  BattleModule(const BattleModule&) = delete;
  BattleModule& operator=(const BattleModule&) = delete;

  sky::BattleLayout layout;
  // The zone, wanted list and mine cave fill these when they join the game.
  BattlePlaces places;
  std::unique_ptr<ChangeHpFloat> changeHpFloat;
  std::unique_ptr<BattleGrid> battleGrid;
  std::unique_ptr<FightAnim> fightAnim;
  std::unique_ptr<Fight> fight;
  std::unique_ptr<FightGroup_InfoWin> fightGroup;
  std::unique_ptr<FightKnapsack_InfoWin> fightKnapsack;
  std::unique_ptr<VictoryOrDeath_InfoWin> victoryOrDeath;
  std::unique_ptr<BattleLog_InfoWin> battleLog;
  std::unique_ptr<FightConfirm_InfoWin> fightConfirm;
};
