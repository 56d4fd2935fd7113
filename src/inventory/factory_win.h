#pragma once
// The factory: knapsack materials and gold made into products at once, recipe by recipe.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/window_base.h"

struct FactoryClass;

// One recipe of the list: the whole tile is its button.
class Factory_InfoGrid {
 public:
  Factory_InfoGrid(sky::Widget& cell, std::function<void()> select);
  void UpdateFactoryGrid(InstanceManager& im, const FactoryClass& fc);
  sky::Widget& SelectBtn;
  sky::Widget& Icon;
  sky::Widget& NameText;
};

// One material of the recipe on show: its icon, what NumInt units need, what the bag holds.
class FactoryMaterial_InfoGrid {
 public:
  explicit FactoryMaterial_InfoGrid(sky::Widget& cell);
  void UpdateGrid(InstanceManager& im, int id, std::int64_t need, int held);
  sky::Widget& Icon;
  sky::Widget& NeedText;
  sky::Widget& HaveText;
};

class FactoryInfoWin : public sky::WindowBase {
 public:
  explicit FactoryInfoWin(InstanceManager& im);
  ~FactoryInfoWin() override;

  void Show();
  void CreatFactoryGrid(bool isOn, const std::string& type);
  void UpdateFactoryShow(const std::shared_ptr<FactoryClass>& fc);
  void InitNumContent();
  void UpdateMaterial();
  void AddNumber(int value);
  void SubNumber(int value);
  bool MaterialEough();
  void MakeFactoryProp();
  void Hide();

  std::shared_ptr<FactoryClass> CurrentFc;
  int NumInt = 1;
  std::int64_t NeedCoin = 0;

  sky::Widget& TitleText;
  sky::Widget& FoodTog;
  sky::Widget& PotionTog;
  sky::Widget& MaterialTog;
  sky::Widget& FactoryContent;
  sky::Widget& DetailTrans;
  sky::Widget& NameText;
  sky::Widget& Icon;
  sky::Widget& DesText;
  sky::Widget& MaterialContent;
  sky::Widget& SubCount;
  sky::Widget& NumText;
  sky::Widget& AddCount;
  sky::Widget& MaxCount;
  sky::Widget& NeedCoinText;
  sky::Widget& GlodText;
  sky::Widget& MakeBtn;
  sky::Widget& CloseBtn;

 private:
  // The quantity drawn again: cost, texts and materials.
  void quantity_changed();
  std::vector<std::unique_ptr<Factory_InfoGrid>> grids_;
  std::vector<std::unique_ptr<FactoryMaterial_InfoGrid>> materials_;
};
