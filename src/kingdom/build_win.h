#pragma once
// The build window of a bought plot: three tabs of buildings (farms, pastures, other) and the
// building of the chosen one; also rebuilds the buildings of a loaded game.
#include <map>
#include <memory>
#include <vector>

#include "core/window_base.h"

struct BuildClass;
struct BuildPrefabClass;
class GroundPropers;
class Build_InfoWin;

// One building of a tab: name, price, picture and its build button.
class Build_InfoGrid {
 public:
  Build_InfoGrid(InstanceManager& im, Build_InfoWin& win, sky::Widget& cell);
  void UpdateBuildShow(std::shared_ptr<BuildClass> bc);

  std::shared_ptr<BuildClass> CurrentBc;
  sky::Widget& Icon;
  sky::Widget& NameText;
  sky::Widget& PriceText;
  sky::Widget& BuildBtn;

 private:
  InstanceManager& im;
  Build_InfoWin& win;
};

class Build_InfoWin : public sky::WindowBase {
 public:
  explicit Build_InfoWin(InstanceManager& im);
  ~Build_InfoWin() override;
  void Show(GroundPropers& gp);
  // A tab turned on lists the buildings of its type; turned off it changes nothing.
  void UpdateShow(bool isOn, int type);
  void CreateBiuld(const std::shared_ptr<BuildClass>& bc);
  void CreatBiuldGrids(const std::shared_ptr<BuildClass>& bc);
  // A saved building put back on its plot.
  void LoadBiuldGrids(std::shared_ptr<BuildPrefabClass> bpc, GroundPropers& gp);
  void Hide();

  GroundPropers* CurrentGp = nullptr;
  std::map<int, std::shared_ptr<BuildClass>> BuildClassDict;  // the building table, in table order
  sky::Widget& FarmToggle;
  sky::Widget& PastrueToggle;
  sky::Widget& OtherToggle;
  sky::Widget& BuildContent;
  sky::Widget& CloseBtn;

 private:
  std::vector<std::unique_ptr<Build_InfoGrid>> grids_;
};
