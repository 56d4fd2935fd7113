#pragma once
// Renaming a hero: the name in an input field, confirmed or dropped.
#include <memory>

#include "core/window_base.h"

struct StaffClass;

class ChangeName_InfoWin : public sky::WindowBase {
 public:
  explicit ChangeName_InfoWin(InstanceManager& im);
  void Show(std::shared_ptr<StaffClass> sc);
  // Takes the input as the hero's new name.
  void EnterName();
  void Hide();

  std::shared_ptr<StaffClass> CurrentSc;
  sky::Widget& NameInput;
  sky::Widget& Yes;
  sky::Widget& CloseBtn;
};
