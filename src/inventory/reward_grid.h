#pragma once
// One reward cell of the reward lists (stage and zone windows, the battle result): the reward's
// icon only.
#include <memory>

#include "core/instance_manager.h"

namespace sky {
class Widget;
}
struct RewardClass;

class Reward_InfoGrid {
 public:
  // Works on a cell of the caller's list; its "Icon" child is made when the cell has none.
  Reward_InfoGrid(InstanceManager& im, sky::Widget& cell);
  void UpdateGrid(int id, int count);

  sky::Widget& Icon;
  std::shared_ptr<RewardClass> Current_Rc;

 private:
  InstanceManager& im;
};
