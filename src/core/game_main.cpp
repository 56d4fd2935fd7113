/*
 * Runs the title screen, from which a game is started anew, continued from the save, or continued
 * from a restored backup. A continue first has game_Load read and check the save, and only then, a
 * second later, loads it into the game; a damaged save leads to the offer of a backup instead. The
 * backup paths share backups_, the rows last shown, and chosen_, the name waiting for
 * confirmation. started_ is set once a game begins and blocks the start, continue and restore
 * paths from then on.
 */
#include "core/game_main.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <ctime>
#include <utility>

#include "core/camera_pos.h"
#include "core/dialogs.h"
#include "core/game_player.h"
#include "core/game_set.h"
#include "core/messages.h"
#include "core/save_keys.h"
#include "core/save_steps.h"
#include "core/shrink_menu.h"
#include "core/time_and_weather.h"

namespace {
// The backups' panel: its title and note above the list.
sky::Widget& backup_list(sky::Widget& panel) {
  panel.add_text("BackupTitleText", "存档备份");
  panel.add_text("BackupNoteText", "保存游戏时会另存一份备份（每15分钟游戏时间至多一份），保留最近三份。");
  return panel.add_list("BackupList");
}
}  // namespace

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
      Backup_Btn(root.add_button("Backup_Btn", "存档备份", [this] { ShowBackups(); })),
      BackupTrans(root.add_panel("BackupTrans")),
      BackupList(backup_list(BackupTrans)),
      RestoreTipTrans(root.add_panel("RestoreTipTrans")),
      RestoreTipText(RestoreTipTrans.add_text("RestoreTipText", "恢复这份备份会替换当前存档（当前存档另存为一份备份），确定恢复吗？")),
      DamagedTipTrans(root.add_panel("DamagedTipTrans")),
      DamagedTipText(DamagedTipTrans.add_text("DamagedTipText")),
      Main_Music(im.platform.audio.player("Main_Music", "Music/Main")) {
  root.add_text("TitleText", "天空之城").set_style("title");
  // The page adds its note about the browser's save where a game starts.
  root.set_style("start");
  Age_Icon.set_text("8+");
  ExitGame_Btn.set_ask("确定退出游戏？");
  NewGameTipTrans.add_text("NewGameTipText", "开始新游戏会清除已保存的进度，确定开始吗？");
  NewGameTipTrans.set_active(false);
  BackupList.set_layout(sky::Widget::Layout::Rows);
  BackupTrans.add_button("BackupClose_Btn", "关闭", [this] { HideBackups(); });
  RestoreTipTrans.add_button("RestoreEnter_Btn", "确定", [this] { ClikRestore(); });
  RestoreTipTrans.add_button("RestoreClose_Btn", "取消", [this] {
    chosen_.reset();
    RestoreTipTrans.set_active(false);
  });
  DamagedTipTrans.add_button("UseBackup_Btn", "恢复并继续", [this] { restore_and_continue(); });
  DamagedTipTrans.add_button("DamagedClose_Btn", "取消", [this] {
    chosen_.reset();
    DamagedTipTrans.set_active(false);
  });
  // Backup_Btn starts hidden too; refresh_backups shows it once there is at least one backup to
  // list.
  for (auto* w : {&Backup_Btn, &BackupTrans, &RestoreTipTrans, &DamagedTipTrans}) w->set_active(false);
  ExitGame_Btn.set_on_click([this] {
    Main_Music.stop();
    pf.quit_requested = true;
  });
}

void GameMain_InfoWin::InitGameScence() {
  Main_Music.play();
  auto& set = *im.gameSet_InfoWin;
  // Stands when no rate is saved or the read throws, so the 60 toggle is then switched on.
  int rate = 60;
  try {
    if (pf.save.has(sky::save_key::FrameRate)) rate = pf.save.get_int(sky::save_key::FrameRate);
  } catch (const sky::SaveStoreError& e) {
    // A damaged save is reported when the player tries to continue; the title still comes up.
    spdlog::warn("{}", e.what());
  }
  // Has its own try, so a failure while reading the frame rate does not keep the text size from
  // being read.
  try {
    if (pf.save.has("文字大小")) {
      int size = pf.save.get_int("文字大小");
      // A saved size outside 0 to 2 is ignored, which leaves TextSize and its dropdown as they
      // were.
      if (size >= 0 && size <= 2) {
        set.TextSize = size;
        set.TextSizeDropdown.set_value(size);
      }
    }
  } catch (const sky::SaveStoreError& e) {
    spdlog::warn("{}", e.what());
  }
  // The toggles know two rates; any other saved value switches neither of them.
  if (rate == 60) set.FpsToggle60.set_on(true);
  else if (rate == 30) set.FpsToggle30.set_on(true);
  im.gamePlayer_InfoWin->Hide();
  im.gameTime_InfoWin->Hide();
  im.shrinkMenu_InfoWin->Hide();
  show_window();
  for (auto* w : {&StartGame_Btn, &ContinueGame_Btn, &ExitGame_Btn, &OldText, &Age_Icon}) w->set_active(true);
  refresh_backups();
}

void GameMain_InfoWin::ShowNewGameTip() { NewGameTipTrans.set_active(true); }
void GameMain_InfoWin::HideNewGameTip() { NewGameTipTrans.set_active(false); }

void GameMain_InfoWin::hide_title() {
  for (auto* w : {&StartGame_Btn, &ContinueGame_Btn, &ExitGame_Btn, &OldText, &Age_Icon, &NewGameTipTrans,
                  &Backup_Btn, &BackupTrans, &RestoreTipTrans, &DamagedTipTrans})
    w->set_active(false);
  // The title window has nothing else to show once a game runs.
  root.set_active(false);
}

void GameMain_InfoWin::ClikStartGame() {
  if (started_) return;
  // Set before the wipe, so a second press cannot delete what the running game has saved since.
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
    // An unreadable store throws here, which is kept apart from a store that simply holds no full
    // save: the first leads to a backup offer, the second to a plain notice.
    saved = pf.save.has(sky::save_key::Saved);
  } catch (const sky::SaveStoreError& e) {
    spdlog::error("{}", e.what());
    offer_backup();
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
    offer_backup();
    return;
  }
  ExecuteContinueGame();
}

// ---- backups ----

std::vector<GameMain_InfoWin::Backup> GameMain_InfoWin::read_backups() {
  // Each backup the backend lists gets a row, also a bad one, so the player sees that it exists.
  // The result is empty when the backend keeps no backups or cannot list them.
  std::vector<Backup> out;
  auto& backend = pf.save.backend();
  if (!backend.keeps_backups()) return out;
  std::vector<sky::SaveBackup> list;
  try {
    list = backend.backups();
  } catch (const sky::SaveStoreError& e) {
    spdlog::warn("{}", e.what());
    return out;
  }
  for (auto& b : list) {
    Backup row{b.name, "", false};
    std::tm tm{};
    std::time_t t = b.written;
    localtime_r(&t, &tm);
    // tm_mon counts from 0, so January (0) is shown as 01.
    std::string when = fmt::format("{:02}-{:02} {:02}:{:02}", tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min);
    std::string problem = b.problem;
    if (problem.empty()) {
      // Restorable only if this game reads it whole, as a continue would.
      try {
        // The backup's rows are copied into a store in memory, so CheckSave can go through them
        // without touching the live save.
        auto rows = std::make_unique<sky::MemorySaveBackend>();
        rows->rows() = backend.read_backup(b.name);
        sky::SaveStore store(std::move(rows));
        if (!store.has(sky::save_key::Saved)) problem = "no full save in it";
        else if (im.game_Load->CheckSave(store, problem)) {
          // A clock without a Day shows as day 0. A value that cannot be read throws into the
          // catch below and makes the row a bad one.
          auto day = store.get_json(sky::save_key::Clock, "Clock").value("Day", 0);
          row.line = fmt::format("{}  第{}天  {}级  金币 {}", when, day, store.get_int(sky::save_key::PlayerLevel),
                                 store.get_int(sky::save_key::Glod));
          // Set last, after each value of the line was read, so an exception anywhere above leaves
          // the row not good.
          row.good = true;
        }
      } catch (const std::exception& e) {
        problem = e.what();
      }
    }
    if (!row.good) {
      spdlog::warn("backup {} cannot be restored: {}", b.name, problem);
      row.line = when + "  已损坏，无法恢复";
    }
    out.push_back(std::move(row));
  }
  return out;
}

void GameMain_InfoWin::refresh_backups() {
  // The restore buttons capture an index into backups_, so the rows and the cells are always
  // rebuilt together.
  backups_ = read_backups();
  BackupList.clear_cells();
  for (std::size_t i = 0; i < backups_.size(); ++i) {
    auto& cell = BackupList.add_cell();
    cell.add_text("BackupText", backups_[i].line);
    cell.add_button("Restore_Btn", "恢复", [this, i] { AskRestore(i); }).set_interactable(backups_[i].good);
  }
  // A list of nothing but damaged backups still shows the button; their restore buttons are
  // disabled instead.
  Backup_Btn.set_active(!started_ && !backups_.empty());
}

void GameMain_InfoWin::ShowBackups() {
  if (started_) return;
  refresh_backups();
  BackupTrans.set_active(true);
}

void GameMain_InfoWin::HideBackups() {
  BackupTrans.set_active(false);
  RestoreTipTrans.set_active(false);
  // Forgets the pending choice, so a later confirmation cannot restore a backup picked before the
  // panel was closed.
  chosen_.reset();
}

void GameMain_InfoWin::AskRestore(std::size_t index) {
  if (index >= backups_.size() || !backups_[index].good) return;
  // Keeps the name and not the index, since refresh_backups replaces backups_ and could shift the
  // rows.
  chosen_ = backups_[index].name;
  RestoreTipTrans.set_active(true);
}

void GameMain_InfoWin::ClikRestore() {
  RestoreTipTrans.set_active(false);
  if (!chosen_) return;
  // The exchange empties chosen_ before restore runs, so one confirmation restores at most once,
  // also when it fails. The temporary it returns lives until the condition is evaluated, which
  // keeps the name reference valid inside restore.
  if (restore(*std::exchange(chosen_, std::nullopt))) im.tip->ShowContent("备份已恢复，可以继续游戏");
  // Runs after a failure too, so the list shows what the backend holds now.
  refresh_backups();
}

bool GameMain_InfoWin::restore(const std::string& name) {
  if (started_) return false;
  // What the title wrote (a setting) goes into the save being replaced, not over the backup.
  pf.save.flush();
  try {
    // Changes still pending after the flush mean it did not get through. The throw lands in the
    // catch below, so this case and a failed restore_backup end alike: a notice, false, and no
    // restore_backup call in this one.
    if (pf.save.dirty()) throw sky::SaveStoreError("the save cannot be written");
    pf.save.backend().restore_backup(name);
  } catch (const sky::SaveStoreError& e) {
    spdlog::error("cannot restore backup {}: {}", name, e.what());
    im.tip->ShowContent("备份恢复失败");
    return false;
  }
  spdlog::info("restored backup {}", name);
  return true;
}

void GameMain_InfoWin::offer_backup() {
  refresh_backups();
  // Takes the first good row, so offering the newest backup depends on the backend listing the
  // newest first.
  auto good = std::find_if(backups_.begin(), backups_.end(), [](auto& b) { return b.good; });
  if (good == backups_.end()) {
    im.tip->ShowContent("存档文件已损坏，无法继续游戏!");
    return;
  }
  // Only remembered here; restore_and_continue uses it when the player agrees, and the cancel
  // button clears it.
  chosen_ = good->name;
  DamagedTipText.set_text("存档文件已损坏，无法继续游戏!\n可以恢复最新的完好备份继续：" + good->line);
  DamagedTipTrans.set_active(true);
}

void GameMain_InfoWin::restore_and_continue() {
  DamagedTipTrans.set_active(false);
  if (!chosen_ || !restore(*std::exchange(chosen_, std::nullopt))) return;
  std::string problem;
  // game_Load has to read the restored save itself, because the check in read_backups went through
  // a separate copy. If this fails, started_ is still false and the title stays usable.
  if (!im.game_Load->ReadSave(problem)) {
    spdlog::error("cannot continue the restored backup: {}", problem);
    im.tip->ShowContent("存档文件已损坏，无法继续游戏!");
    refresh_backups();
    return;
  }
  ExecuteContinueGame();
}

void GameMain_InfoWin::ExecuteContinueGame() {
  if (started_) return;
  // Set before the one-second wait in ContinueGame, so pressing a title button during it cannot
  // start a second game.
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

// Registered with timeAndWeather by both a new and a continued game; each call adds 10, and
// AddStamina holds the total to the cap.
void GameMain_InfoWin::UpdateAddStamina() { im.gamePlayer_ControlCenter->AddStamina(10); }
