#pragma once
// Recruiting: one draw for 100 diamonds or ten for 900 from four fixed pools of heroes. A hero
// the player lacks joins the roster; one already owned turns into shards.
#include <array>
#include <memory>
#include <string>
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

// The published odds of recruiting, worked out from the pools and the very draw recruiting uses.
// Grades in the order of the die: 0 common, 1 middle, 2 high, 3 top.
struct RecruitOdds {
  struct Grade {
    std::string name;
    int heroes = 0;          // ids in its pool
    double perDraw = 0;      // the chance one draw comes from this grade
    double perHero = 0;      // the chance one draw gives one named hero of it
    double tenMean = 0;      // heroes of this grade a ten-draw gives on average
    double tenAtLeast = 0;   // the chance a ten-draw gives at least one of this grade
  };
  std::array<Grade, 4> grades;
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
  sky::Widget& OddsBtn;
  sky::Widget& OddsTrans;  // 概率公示
  sky::Widget& OddsList;
  sky::Widget& OddsCloseBtn;

 private:
  void ShowOdds();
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
  // The grade a draw comes from: the die's index, except that a top-grade draw with every top
  // hero already out in this recruitment falls to the high grade.
  static int DrawnGrade(int dieIndex, bool topPoolEmpty);
  RecruitOdds Odds() const;

  // The grade die's weights (common, middle, high, top) and the grades' names.
  static constexpr std::array<int, 4> GradeWeights = {50, 30, 19, 1};
  static constexpr std::array<const char*, 4> GradeNames = {"普通英雄", "中级英雄", "高级英雄", "特级英雄"};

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
