#pragma once
// The travel window of the space ship: to the land, the market or the world map.
#include "core/window_base.h"

class Transfer_InfoWin : public sky::WindowBase {
 public:
  explicit Transfer_InfoWin(InstanceManager& im);
  void Show();
  void Hide();

  sky::Widget& BuildScenceBtn;
  sky::Widget& MarkeScenceBtn;
  sky::Widget& WorldMapScenceBtn;
  sky::Widget& CloseBtn;
};
