/*
 * Builds the settings window and the advertising panel, and wires their controls to callbacks in
 * the constructors. A chosen frame rate or text size goes into a member and to the save store,
 * while the two volume sliders store nothing here. Music volume is pushed straight into the
 * players; effect volume waits in GameSoundEffectsVolume to be read. Quitting just raises a flag
 * on the platform.
 */
#include "core/game_set.h"

#include "core/messages.h"
#include "core/save_keys.h"

GameSet_InfoWin::GameSet_InfoWin(InstanceManager& im)
    : WindowBase(im, "GameSet_InfoWin", sky::Layer::Window),
      GameSoundEffectsSlider(root.add_slider("GameSoundEffectsSlider", 0, 10, 10,
                                             [this](double v) { GameSoundEffectsVolume = v / 10; })),
      BackGroudMusicSlider(root.add_slider("BackGroudMusicSlider", 0, 10, 10, [this](double) { SetBackGroundMusicVolume(); })),
      FpsToggle30(root.add_toggle("FpsToggle30", "30帧", [this](bool on) { SetGameFrame(on, 30); })),
      FpsToggle60(root.add_toggle("FpsToggle60", "60帧", [this](bool on) { SetGameFrame(on, 60); })),
      WarningBtn(root.add_button("WarningBtn", "！", [this] {
        // The lambda captures this, not the constructor's parameter of the same name, so the
        // member must be spelled out. The tip slot is read at the press, so it may still be null
        // while this window is built.
        this->im.tip->ShowContent("60帧率可以使游戏更丝滑流畅，但可能会导致设备过热卡顿!");
      })),
      ExitGameBtn(root.add_button("ExitGameBtn", "退出游戏", [this] { pf.quit_requested = true; })),
      CloseBtn(root.add_button("CloseBtn", "关闭", [this] { Hide(); })),
      TextSizeDropdown(root.add_dropdown("TextSizeDropdown", {"标准", "大", "特大"}, [this](int i) { SetTextSize(i); })) {
  root.add_text("TextSizeLabel", "文字大小");
  root.add_text("TitleText", "设置").set_style("title");
  ExitGameBtn.set_ask("确定退出游戏？");
  root.add_text("SoundLabel", "音效");
  root.add_text("MusicLabel", "音乐");
  root.add_text("FpsLabel", "帧率");
  FpsToggle30.set_toggle_group("fps");
  FpsToggle60.set_toggle_group("fps");
  FpsToggle60.set_on_silent(true);  // authored: 60 frames chosen
  for (const char* name : {"Main_Music", "King_Music", "Other_Music", "Fifht_Music", "Evil_Music"})
    AllMusicList.push_back(&im.platform.audio.player(name));
  // The page adds the save file's download and upload to the window of this style.
  root.set_style("settings");
  root.set_active(false);
}

void GameSet_InfoWin::Show() { show_window(); }
void GameSet_InfoWin::Hide() { hide_window(); }

// The group reports the new toggle "on" first and the old one "off" after it, so each choice is
// one pair and every choice sets and stores its rate.
void GameSet_InfoWin::SetGameFrame(bool isOn, int value) {
  // With 60 on, choosing 30 first brings (true, 30): Click_Num is 0, so it becomes 1 and the rate
  // is set and stored. Then (false, 60) finds 1 and puts it back to 0, ready for the next pair.
  if (Click_Num == 0) {
    Click_Num = 1;
    if (isOn) {
      if (value == 30 || value == 60) {
        pf.scheduler.set_target_frame_rate(value);
        FarmeInt = value;
        pf.save.set_int(sky::save_key::FrameRate, value);
      } else {
        pf.save.set_int(sky::save_key::FrameRate, FarmeInt);
      }
    }
    return;
  }
  if (!isOn) Click_Num = 0;
}

void GameSet_InfoWin::SetTextSize(int index) {
  // Keeps TextSize a valid index into the three factors of TextScale, which does no check of its
  // own.
  if (index < 0 || index > 2) return;
  TextSize = index;
  pf.save.set_int("文字大小", index);
}

double GameSet_InfoWin::TextScale() const {
  static constexpr double kScales[] = {1.0, 1.15, 1.3};
  return kScales[TextSize];
}

void GameSet_InfoWin::SetBackGroundMusicVolume() {
  // The slider runs from 0 to 10 and the players take a fraction, so 7 becomes 0.7.
  double v = BackGroudMusicSlider.value() / 10;
  for (auto* p : AllMusicList) p->volume = v;
}

AD_InfoWin::AD_InfoWin(InstanceManager& im)
    : WindowBase(im, "AD_InfoWin", sky::Layer::Window),
      Look_Btn(root.add_button("Look_Btn", "观看广告", {})),
      Close_Btn(root.add_button("Close_Btn", "关闭", [this] { Hide(); })) {
  root.add_text("AdText", "天空之城的商人们正在筹备新的活动，敬请期待！");
  root.set_active(false);
}
