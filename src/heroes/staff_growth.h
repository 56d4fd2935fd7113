#pragma once
// The hero view's star and point tabs: star upgrades paid with the hero's shards, and the free
// attribute points spread, saved, reset or all taken back.
#include <memory>

#include "core/window_base.h"

struct StaffClass;

class UpGrade_InfoWin {
 public:
  // Shards the next star costs, by stars held (0-4).
  static int NeedYuanGod(int starNum);

  UpGrade_InfoWin(InstanceManager& im, sky::Widget& panel);
  void Show(const std::shared_ptr<StaffClass>& hero);
  void Hide();
  bool is_shown() const { return root.active(); }
  void UpdateShow();
  void InspectMaterial();

  std::shared_ptr<StaffClass> CurrentStaff;
  int NeedCount = 0;
  sky::Widget& root;
  sky::Widget& Icon;
  sky::Widget& StarTrans;
  sky::Widget& ChipIcon;
  sky::Widget& HaveText;
  sky::Widget& NeedText;
  sky::Widget& Up_Btn;
  sky::Widget& FullStarsImage;
  sky::Widget& NoUpGradeTrans;
  sky::Widget& UpEffect;

 private:
  InstanceManager& im;
};

class PropertyPoints_InfoWin {
 public:
  PropertyPoints_InfoWin(InstanceManager& im, sky::Widget& panel);
  void Show(const std::shared_ptr<StaffClass>& hero);
  void Hide();
  bool is_shown() const { return root.active(); }
  void InitNum();
  // id: 1 "力量", 2 "智力", 3 "体魄", 4 "耐力", 5 "敏捷".
  void AddNum(int id);
  void SubtractNum(int id);
  void SavePoints();
  void ResetPoints();
  void LaunderPints();

  std::shared_ptr<StaffClass> Current_Sc;
  int MaxPoint = 0;
  int PwoerPoint_Int = 0;
  int IntelligencePoint_Int = 0;
  int PhysiquePoint_Int = 0;
  int EndurancePoint_Int = 0;
  int AgilePoint_Int = 0;
  int Default_Int = 0;
  sky::Widget& root;
  sky::Widget& SurplusNum;
  sky::Widget& Save_Btn;
  sky::Widget& Reset_Btn;
  sky::Widget& Launder_Btn;

 private:
  int* pending(int id);
  int attribute(int id) const;
  sky::Widget& text(int id);
  InstanceManager& im;
};
