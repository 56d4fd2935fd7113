#pragma once
// The title window: new game, continue, quit.
#include "core/window_base.h"

class GameMain_InfoWin : public sky::WindowBase {
 public:
  explicit GameMain_InfoWin(InstanceManager& im);
  void InitGameScence();
  void ShowNewGameTip();
  void HideNewGameTip();
  void ClikStartGame();
  void ClikContinueGame();
  void ExecuteContinueGame();
  void UpdateAddStamina();

  sky::Widget& StartGame_Btn;
  sky::Widget& ContinueGame_Btn;
  sky::Widget& ExitGame_Btn;
  sky::Widget& OldText;
  sky::Widget& Age_Icon;
  sky::Widget& NewGameTipTrans;
  sky::Widget& Enter_Btn;
  sky::Widget& Close_Btn;
  sky::AudioPlayer& Main_Music;

 private:
  void ContinueGame();
  void hide_title();
  bool started_ = false;
};
