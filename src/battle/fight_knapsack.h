#pragma once
// The battle's item window: every item usable in battle that the knapsack holds, each with a use
// button that makes it the pending command.
#include <memory>
#include <vector>

#include "core/window_base.h"

struct KnapsackClass;

class FightKnapsack_InfoGrid {
 public:
  FightKnapsack_InfoGrid(InstanceManager& im, sky::Widget& cell, std::shared_ptr<KnapsackClass> item);
  std::shared_ptr<KnapsackClass> CurrentKc;
  sky::Widget& Icon;
  sky::Widget& NameText;
  sky::Widget& CountText;
  sky::Widget& UseBtn;
};

class FightKnapsack_InfoWin : public sky::WindowBase {
 public:
  explicit FightKnapsack_InfoWin(InstanceManager& im);
  ~FightKnapsack_InfoWin() override;
  void Show();
  void Hide();
  // The close button: back to the command panel for the first waiting hero.
  void Show_FightUI();

  sky::Widget& ContentTrans;
  sky::Widget& CloseBtn;
  sky::Widget& EmptyText;

 private:
  std::vector<std::unique_ptr<FightKnapsack_InfoGrid>> grids_;
};
