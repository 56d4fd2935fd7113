#pragma once
// The inn window: passengers and rent by the inn's kind and level, the rent cycle, collecting
// the rent and upgrading the inn with materials up to level 10.
#include <memory>
#include <vector>

#include "core/window_base.h"

struct BuildPrefabClass;
class GroundPropers;
class Material_InfoGrid;

class House_InfoWin : public sky::WindowBase {
 public:
  static constexpr int MaxLevel = 10;

  explicit House_InfoWin(InstanceManager& im);
  ~House_InfoWin() override;
  void Show(GroundPropers& gp);
  void SetPassengerAndRent();
  // The redraw; no effect while the window is closed.
  void UpdateHouseShow();
  void CreatMaterial();
  void UpLevel();
  void DeductMaterial();
  void GetProduct();
  void ChaichuBuild();
  void Hide();

  GroundPropers* CurrentGp = nullptr;
  std::shared_ptr<BuildPrefabClass> Bpc;
  int PassengerNum = 0;
  int RentNum = 0;
  bool Is_Open = false;

  sky::Widget& NameText;
  sky::Widget& TimeTrans;
  sky::Widget& ProduceTimeText;
  sky::Widget& ProgressSlider;
  sky::Widget& LevelText;
  sky::Widget& DefendText;
  sky::Widget& PassengerText;
  sky::Widget& RentText;
  sky::Widget& CollectStateText;
  sky::Widget& MaterialContent;
  sky::Widget& UpgradeBtn;
  sky::Widget& GetProductBtn;
  sky::Widget& ChaichuBtn;
  sky::Widget& CloseBtn;

 private:
  std::vector<std::unique_ptr<Material_InfoGrid>> grids_;
};
