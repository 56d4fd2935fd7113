#pragma once
// An item's detail: use it (when it is usable from the bag) or sell a chosen quantity for gold.
#include <memory>

#include "core/window_base.h"

struct KnapsackClass;

class LookKnapsack_InfoWin : public sky::WindowBase {
 public:
  static constexpr int StarterGift = 2062;

  explicit LookKnapsack_InfoWin(InstanceManager& im);
  void Show(std::shared_ptr<KnapsackClass> kc);
  void Hide();
  void UpdateContentShow(std::shared_ptr<KnapsackClass> kc);
  void Use_Props();
  void OpenChooseNumTrans();
  void SetNumValueChanged();
  // The sale of the chosen quantity.
  void ResolveEquip();

  sky::Widget& Icon;
  sky::Widget& Name;
  sky::Widget& Depict_Text;
  sky::Widget& Use_Btn;
  sky::Widget& ResBtn;
  sky::Widget& ChooseNumTrans;
  sky::Widget& ChooseSlider;
  sky::Widget& NumText;
  sky::Widget& PriceText;
  sky::Widget& EnterBtn;
  sky::Widget& CancelBtn;
  sky::Widget& CloseBtn;
  int GlodNum = 0;
  int ChooseNum = 0;
  std::shared_ptr<KnapsackClass> CurrentKc;

 private:
  void apply_effect(int id);
  int held(int id) const;
  void refuse_not_held();
};

namespace sky {
// Gold paid for one item of a grade; 0 outside 1-5.
int sale_price(int grade);
}  // namespace sky
