#pragma once
// Buying the tapped plot for gold: 1000 for the first, then 2000 × the plots already owned.
#include "core/window_base.h"

class GroundPropers;

class BuyGround_InfoWin : public sky::WindowBase {
 public:
  explicit BuyGround_InfoWin(InstanceManager& im);
  void Show(GroundPropers& gp);
  void BuyGrounds();
  void Hide();

  GroundPropers* CurrentGp = nullptr;
  sky::Widget& PriceText;
  sky::Widget& BuyBtn;
  sky::Widget& CloseBtn;
};
