#pragma once
// The result window: victory or defeat, the stage's rewards paid cell by cell, and the way back.
#include <memory>
#include <string>
#include <vector>

#include "battle/battle_places.h"
#include "core/data/records.h"
#include "core/window_base.h"
#include "inventory/reward_grid.h"

// One cell of the reward row: the reward's icon and the count the stage gives.
// A reward cell with its count under the icon.
class FightReward_InfoGrid {
 public:
  FightReward_InfoGrid(InstanceManager& im, sky::Widget& cell);
  void UpdateGrid(int id, int count);

 private:
  Reward_InfoGrid reward_;

 public:
  sky::Widget& Icon;
  sky::Widget& CountText;
};

class VictoryOrDeath_InfoWin : public sky::WindowBase {
 public:
  VictoryOrDeath_InfoWin(InstanceManager& im, BattlePlaces& places);
  ~VictoryOrDeath_InfoWin() override;

  void Show(const std::string& result, const std::string& scene, const std::shared_ptr<StageClass>& stage);
  // Pays the stage's rewards one cell every 0.2 s.
  void ShowReward(const std::shared_ptr<StageClass>& stage, const std::string& scene);
  void ClikContinue();
  void ClikBackKingScence();
  void Hide();
  // What is still to be paid is paid at once (leaving the window never loses a reward).
  void FinishReward();

  std::string CurrentScence;
  std::string SuccessGroup;
  sky::Widget& ResultText;
  sky::Widget& VictoryTrans;
  sky::Widget& DeathTrans;
  sky::Widget& RewardTrans;
  sky::Widget& ContinueBtn;
  sky::Widget& BackKingScenceBtn;
  sky::Widget& LogBtn;  // opens the battle log on this battle

 private:
  void victory_look();
  void defeat_look();
  void pay_next();
  void pay(const RewardClass& r);
  // What was given, as the battle log counts it.
  int give(int id, int n);
  void logged(int id, int n, int mapDraw, bool map);

  BattlePlaces& places;
  std::vector<RewardClass> pending_;
  std::size_t next_ = 0;
  std::string payScene_;
};
