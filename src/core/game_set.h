#pragma once
// Settings: frame rate (stored), music and sound volumes, quitting; and the advertising panel.
#include <vector>

#include "core/window_base.h"

class GameSet_InfoWin : public sky::WindowBase {
 public:
  explicit GameSet_InfoWin(InstanceManager& im);
  void Show();
  void Hide();
  void SetGameFrame(bool isOn, int value);
  void SetBackGroundMusicVolume();
  // 文字大小: 0 标准, 1 大, 2 特大; stored with the frame rate. TextScale is what the page scales its texts by.
  void SetTextSize(int index);
  double TextScale() const;

  std::vector<sky::AudioPlayer*> AllMusicList;
  sky::Widget& GameSoundEffectsSlider;
  sky::Widget& BackGroudMusicSlider;
  sky::Widget& FpsToggle30;
  sky::Widget& FpsToggle60;
  sky::Widget& WarningBtn;
  sky::Widget& ExitGameBtn;
  sky::Widget& CloseBtn;
  sky::Widget& TextSizeDropdown;
  int FarmeInt = 60;
  int TextSize = 0;
  int Click_Num = 0;
  double GameSoundEffectsVolume = 1;
};

class AD_InfoWin : public sky::WindowBase {
 public:
  explicit AD_InfoWin(InstanceManager& im);
  void Show() { show_window(); }
  void Hide() { hide_window(); }
  sky::Widget& Look_Btn;
  sky::Widget& Close_Btn;
};
