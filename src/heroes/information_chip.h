#pragma once
// The shard window: one shard kind's picture, name and description.
#include "core/window_base.h"

struct StaffChipClass;

class Information_Chip_InfoWin : public sky::WindowBase {
 public:
  explicit Information_Chip_InfoWin(InstanceManager& im);
  void Show(const StaffChipClass& chip);
  void Hide();

  sky::Widget& Icon;
  sky::Widget& Name;
  sky::Widget& Concontent;
  sky::Widget& CountText;
  sky::Widget& CloseBtn;
};
