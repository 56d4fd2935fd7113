#include "core/game_main.h"

#include <spdlog/spdlog.h>

#include "core/camera_pos.h"
#include "core/dialogs.h"
#include "core/game_player.h"
#include "core/game_set.h"
#include "core/messages.h"
#include "core/save_keys.h"
#include "core/save_steps.h"
#include "core/shrink_menu.h"
#include "core/time_and_weather.h"

GameMain_InfoWin::GameMain_InfoWin(InstanceManager& im)
    : WindowBase(im, "GameMain_InfoWin", sky::Layer::Window),
      StartGame_Btn(root.add_button("StartGame_Btn", "开始游戏", [this] { ShowNewGameTip(); })),
      ContinueGame_Btn(root.add_button("ContinueGame_Btn", "继续游戏", [this] { ClikContinueGame(); })),
      ExitGame_Btn(root.add_button("ExitGame_Btn", "退出游戏", {})),
      OldText(root.add_text("OldText", "本游戏适合8岁以上玩家，请合理安排游戏时间。")),
      Age_Icon(root.add_image("Age_Icon", "AllTextrue/Other_T/Age_8")),
      NewGameTipTrans(root.add_panel("NewGameTipTrans")),
      Enter_Btn(NewGameTipTrans.add_button("Enter_Btn", "确定", [this] { ClikStartGame(); })),
      Close_Btn(NewGameTipTrans.add_button("Close_Btn", "取消", [this] { HideNewGameTip(); })),
      Main_Music(im.platform.audio.player("Main_Music", "Music/Main")) {
  root.add_text("TitleText", "天空之城").set_style("title");
  // The page adds its note about the browser's save where a game starts.
  root.set_style("start");
  Age_Icon.set_text("8+");
  ExitGame_Btn.set_ask("确定退出游戏？");
  NewGameTipTrans.add_text("NewGameTipText", "开始新游戏会清除已保存的进度，确定开始吗？");
  NewGameTipTrans.set_active(false);
  ExitGame_Btn.set_on_click([this] {
    Main_Music.stop();
    pf.quit_requested = true;
  });
}

void GameMain_InfoWin::InitGameScence() {
  Main_Music.play();
  auto& set = *im.gameSet_InfoWin;
  int rate = 60;
  try {
    if (pf.save.has(sky::save_key::FrameRate)) rate = pf.save.get_int(sky::save_key::FrameRate);
  } catch (const sky::SaveStoreError& e) {
    // A damaged save is reported when the player tries to continue; the title still comes up.
    spdlog::warn("{}", e.what());
  }
  try {
    if (pf.save.has("文字大小")) {
      int size = pf.save.get_int("文字大小");
      if (size >= 0 && size <= 2) {
        set.TextSize = size;
        set.TextSizeDropdown.set_value(size);
      }
    }
  } catch (const sky::SaveStoreError& e) {
    spdlog::warn("{}", e.what());
  }
  if (rate == 60) set.FpsToggle60.set_on(true);
  else if (rate == 30) set.FpsToggle30.set_on(true);
  im.gamePlayer_InfoWin->Hide();
  im.gameTime_InfoWin->Hide();
  im.shrinkMenu_InfoWin->Hide();
  show_window();
  for (auto* w : {&StartGame_Btn, &ContinueGame_Btn, &ExitGame_Btn, &OldText, &Age_Icon}) w->set_active(true);
}

void GameMain_InfoWin::ShowNewGameTip() { NewGameTipTrans.set_active(true); }
void GameMain_InfoWin::HideNewGameTip() { NewGameTipTrans.set_active(false); }

void GameMain_InfoWin::hide_title() {
  for (auto* w : {&StartGame_Btn, &ContinueGame_Btn, &ExitGame_Btn, &OldText, &Age_Icon, &NewGameTipTrans})
    w->set_active(false);
  // The title window has nothing else to show once a game runs.
  root.set_active(false);
}

void GameMain_InfoWin::ClikStartGame() {
  if (started_) return;
  started_ = true;
  pf.save.delete_all();
  im.game_Save->WatchChanges();
  Main_Music.stop();
  im.cameraPos->SetKingCityPos();
  im.timeAndWeather->AddPerminute([this] { UpdateAddStamina(); });
  im.timeAndWeather->UpdateGameTime();
  im.help_ConctrlCenter->ShowDialog(90001);
  hide_title();
}

void GameMain_InfoWin::ClikContinueGame() {
  if (started_) return;
  bool saved = false;
  try {
    saved = pf.save.has(sky::save_key::Saved);
  } catch (const sky::SaveStoreError& e) {
    spdlog::error("{}", e.what());
    im.tip->ShowContent("存档文件已损坏，无法继续游戏!");
    return;
  }
  if (!saved) {
    im.tip->ShowContent("没有发现保存的数据!");
    return;
  }
  // Everything is read and checked before anything changes, so a damaged save leaves the
  // title as it was and the file untouched.
  std::string problem;
  if (!im.game_Load->ReadSave(problem)) {
    spdlog::error("cannot continue: {}", problem);
    im.tip->ShowContent("存档文件已损坏，无法继续游戏!");
    return;
  }
  ExecuteContinueGame();
}

void GameMain_InfoWin::ExecuteContinueGame() {
  if (started_) return;
  started_ = true;
  ContinueGame();
}

void GameMain_InfoWin::ContinueGame() {
  Main_Music.stop();
  im.cameraPos->SetKingCityPos();
  // The sequence belongs to the game, not to this window, which hides itself below.
  scheduler().after(im.game_Load, 1.0, [this] {
    im.game_Load->LoadGame();
    im.game_Save->WatchChanges();
    im.timeAndWeather->AddPerminute([this] { UpdateAddStamina(); });
    im.gamePlayer_ControlCenter->LoadGameUnLockMenu();
    im.timeAndWeather->UpdateGameTime();
    hide_title();
  });
  // The king city shows through while the save loads.
  root.set_active(false);
}

void GameMain_InfoWin::UpdateAddStamina() { im.gamePlayer_ControlCenter->AddStamina(10); }
