#pragma once
// The title window: new game, continue, the save's backups, quit.
#include <optional>
#include <string>
#include <vector>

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
  // The backups of the save (存档备份): a list to restore one from, after a confirmation.
  void ShowBackups();
  void HideBackups();
  void AskRestore(std::size_t index);
  void ClikRestore();

  sky::Widget& StartGame_Btn;
  sky::Widget& ContinueGame_Btn;
  sky::Widget& ExitGame_Btn;
  sky::Widget& OldText;
  sky::Widget& Age_Icon;
  sky::Widget& NewGameTipTrans;
  sky::Widget& Enter_Btn;
  sky::Widget& Close_Btn;
  sky::Widget& Backup_Btn;
  sky::Widget& BackupTrans;
  sky::Widget& BackupList;
  sky::Widget& RestoreTipTrans;
  sky::Widget& RestoreTipText;
  sky::Widget& DamagedTipTrans;
  sky::Widget& DamagedTipText;
  sky::AudioPlayer& Main_Music;

 private:
  // A backup as the title shows it: its line, and whether it is a whole save this game reads.
  struct Backup {
    std::string name;
    std::string line;
    bool good = false;
  };
  std::vector<Backup> read_backups();
  void refresh_backups();
  // Continue found the save damaged: offers the newest good backup, if there is one.
  void offer_backup();
  void restore_and_continue();
  bool restore(const std::string& name);
  void ContinueGame();
  void hide_title();
  bool started_ = false;
  std::vector<Backup> backups_;
  std::optional<std::string> chosen_;
};
