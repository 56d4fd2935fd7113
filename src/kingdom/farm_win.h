#pragma once
// The farm and pasture windows: twins that differ only in their name, their food texts and the
// hero picker mode. A window shows one plot's building: its food, its worker, its cycle and its
// products, and collects them into the knapsack.
#include <memory>
#include <string>
#include <vector>

#include "core/window_base.h"

struct BuildPrefabClass;
struct StaffClass;
class GroundPropers;

// One item and a number.
class Material_InfoGrid {
 public:
  Material_InfoGrid(InstanceManager& im, sky::Widget& cell);
  void UpdateGrid(int id, int count);

  sky::Widget& Icon;
  sky::Widget& CountText;

 private:
  InstanceManager& im;
};

namespace sky {

// What tells the two windows apart.
struct ProduceWindowTexts {
  const char* window;
  const char* foodEnough;
  const char* foodShort;
  const char* pickerMode;
};

class ProduceWindow : public WindowBase {
 public:
  ProduceWindow(InstanceManager& im, const ProduceWindowTexts& texts);
  ~ProduceWindow() override;

  void Show(GroundPropers& gp);
  void FoodsEough();
  void CreatMaterialDict();
  void GetStaffAdd();
  void OpenSelectStaff();
  void UpdateChangeStaff(const std::shared_ptr<StaffClass>& sc);
  void RemoveStaff();
  void GetProduct();
  void ChaichuBuild();
  void Hide();
  bool IsOpen() const { return Is_Open; }

  GroundPropers* CurrentGp = nullptr;
  std::shared_ptr<BuildPrefabClass> Bpc;
  int AdditionNum = 1;
  std::shared_ptr<StaffClass> CurrentStaff;
  bool Is_Open = false;

  Widget& TitleText;
  Widget& TimeTrans;  // the time group: cycle length and progress
  Widget& ProduceTimeText;
  Widget& ProgressSlider;
  Widget& FoodIcon;
  Widget& FoodNameText;
  Widget& FoodCountText;
  Widget& FoodStateText;
  Widget& CollectStateText;
  Widget& StaffIcon;
  Widget& StaffAddText;
  Widget& ChangeStaffMark;
  Widget& MaterialContent;
  Widget& AddStaffBtn;
  Widget& RemoveBtn;
  Widget& ChaichuBtn;
  Widget& GetProductBtn;
  Widget& CloseBtn;

 protected:
  // The redraw; no effect while the window is closed.
  void Redraw();

 private:
  const ProduceWindowTexts& texts_;
  std::vector<std::unique_ptr<Material_InfoGrid>> grids_;
};

}  // namespace sky

class FarmInfoWin : public sky::ProduceWindow {
 public:
  explicit FarmInfoWin(InstanceManager& im);
  void UpdateFarmShow() { Redraw(); }
};

class PastrueInfoWin : public sky::ProduceWindow {
 public:
  explicit PastrueInfoWin(InstanceManager& im);
  void UpdatePastrueShow() { Redraw(); }
};
