#pragma once
// The knapsack window: the items held, highest grade first; a tap opens the item's detail.
#include <memory>
#include <utility>
#include <vector>

#include "core/window_base.h"

struct KnapsackClass;
class Knapsack_ConctrlCenter;

// One item cell: the whole tile is its button.
class KnapsackGrid {
 public:
  KnapsackGrid(InstanceManager& im, sky::Widget& cell);
  void UpdateShow(int id, std::shared_ptr<KnapsackClass> kc);

  sky::Widget& Current_ClikBtn;
  sky::Widget& IconBg;
  sky::Widget& Icon;
  sky::Widget& Count;
  std::shared_ptr<KnapsackClass> Current_Kc;

 private:
  InstanceManager& im;
};

class KnapsackWin : public sky::WindowBase {
 public:
  explicit KnapsackWin(InstanceManager& im);
  ~KnapsackWin() override;
  void Show();
  void Hide();
  // Rebuilds the cells from the knapsack's item map.
  void UpdateShow();

  sky::Widget& KnapsackScrollView;
  sky::Widget& ContentTrans;
  sky::Widget& CloseBtn;
  Knapsack_ConctrlCenter* knapsack;
  std::vector<std::pair<int, std::shared_ptr<KnapsackClass>>> SortKnapsackList;

 private:
  std::vector<std::unique_ptr<KnapsackGrid>> grids_;
};
