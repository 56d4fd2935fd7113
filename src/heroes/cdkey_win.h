#pragma once
// The gift code keeper's window: a code typed in; the configured code grants a large bundle.
#include <string>

#include "core/window_base.h"

class InputCDkey_InfoWin : public sky::WindowBase {
 public:
  // `code` is the accepted gift code; it is compared only, never shown or written anywhere.
  InputCDkey_InfoWin(InstanceManager& im, std::string code);
  void Show();
  void GetReward();
  void Hide();

  sky::Widget& TitleText;
  sky::Widget& CDkeyInputField;
  sky::Widget& EnterBtn;
  sky::Widget& CloseBtn;

 private:
  std::string CDkey_Str;
  std::string typed_;
};
