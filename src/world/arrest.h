#pragma once
// The wanted list: a board of four bounties drawn for 100 diamonds, each a battle whose
// difficulty scales the enemies and the payout; a won bounty stays marked on the board.
#include <memory>
#include <vector>

#include "battle/battle_types.h"
#include "core/window_base.h"

struct ArrestClass;
struct StageClass;
class Reward_InfoGrid;

// One bounty of the board.
class Arrest_InfoGrid {
 public:
  Arrest_InfoGrid(InstanceManager& im, sky::Widget& cell, std::shared_ptr<ArrestClass> ac);
  void UpdateShow();

  std::shared_ptr<ArrestClass> CurrentAc;
  sky::Widget& Frame;
  sky::Widget& Icon;
  sky::Widget& NameText;
  sky::Widget& StarTrans;
  sky::Widget& CompleteImage;
  sky::Widget& RewardTrans;
  sky::Widget& ReceivingBtn;

 private:
  InstanceManager& im;
  std::vector<std::unique_ptr<Reward_InfoGrid>> rewards_;
};

class Arrest_InfoWin : public sky::WindowBase {
 public:
  static constexpr int RenovateCost = 100;
  static constexpr int BoardSize = 4;

  explicit Arrest_InfoWin(InstanceManager& im);
  ~Arrest_InfoWin() override;
  void Show();
  void Hide();
  void UpdateArrest();
  // A new board for 100 diamonds.
  void RandomCreateArrest();

  std::vector<std::shared_ptr<ArrestClass>> SaveArrestClassList;
  int NumOdd = 0;
  int RandomId = 0;
  sky::Widget& ArrestList;
  sky::Widget& RenovateBtn;
  sky::Widget& CloseBtn;

 private:
  std::vector<std::unique_ptr<Arrest_InfoGrid>> grids_;
};

// The bounty being hunted and its line-up.
class ArrestManager {
 public:
  explicit ArrestManager(InstanceManager& im) : im(im) {}
  void GetStageClass(const std::shared_ptr<ArrestClass>& ac);
  void GetEnemyStaffPropAndClass();
  // The hunted bounty is done: marked on the board and the board saved at once.
  void SetArrestClassIsKill();
  int DifficultyNumber() const { return difficultyNumber; }

  std::shared_ptr<ArrestClass> CurrentAc;
  std::shared_ptr<StageClass> CurrentSc;
  int difficultyNumber = 0;
  StaffClassList EnemyStaffClass_List;
  StaffPropList EnemyStaffProp_List;

 private:
  InstanceManager& im;
};
