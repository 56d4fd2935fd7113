#pragma once
// Recruiting: one draw for 100 diamonds or ten for 900 from four fixed pools of heroes. A hero
// the player lacks joins the roster; one already owned turns into shards.
#include <memory>
#include <vector>

#include "core/window_base.h"

struct StaffClass;
struct StaffChipClass;

// One result: a new hero (id up to 1000) or the shards of a duplicate.
class Recruit_InfoGrid {
 public:
  Recruit_InfoGrid(InstanceManager& im, sky::Widget& cell);
  void UpdateGrid(int id);

  std::shared_ptr<StaffClass> staffClass;
  std::shared_ptr<StaffChipClass> CurrentStaffChipClass;
  int ChipCount = 0;
  sky::Widget& Bg;
  sky::Widget& Icon;
  sky::Widget& Name;
  sky::Widget& ChipCountText;

 private:
  InstanceManager& im;
};

// The price list and the single-draw result, opened from the main menu.
class RecruitConfirm_InfoWin : public sky::WindowBase {
 public:
  static constexpr int OnePrice = 100;
  static constexpr int TenPrice = 900;

  explicit RecruitConfirm_InfoWin(InstanceManager& im);
  void Show();
  void Hide();
  void OneCost(int num);
  void TenCost(int num);

  sky::Widget& Cost2000Btn;
  sky::Widget& Cost20000Btn;
  sky::Widget& CloseBtn;
  sky::Widget& OneRecruitTrans;  // the single-draw result area
  sky::Widget& OneRecruitGrid;
  sky::Widget& MaskCloseBtn;
};

// The draws themselves and the ten-draw window that reveals a cell every 0.1 s.
class Recruit_InfoWin : public sky::WindowBase {
 public:
  explicit Recruit_InfoWin(InstanceManager& im);
  void CreateOneTempStaff();
  void ShowRecruitWin(int count);
  void CreatRandom(int count);
  void CreatStaffClass(const std::vector<int>& pool, int size);
  void Hide();

  // Top grade, high, middle, common.
  const std::vector<int> A, B, C, D;
  std::vector<int> A_Nums, B_Nums, C_Nums, D_Nums;
  std::vector<int> Recruit_LS;
  int Random_ID = 0;
  std::shared_ptr<StaffClass> CurrentSc;
  int Recruit_Num = 0;

  sky::Widget& RecruitContent;
  sky::Widget& CloseBtn;

 private:
  void UpdateRecruitWin(std::size_t next);
  // An open roster shows the new heroes and shards at once.
  void refresh_roster();
};
