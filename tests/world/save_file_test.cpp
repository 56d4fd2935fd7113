// The save file on disk: a damaged file is reported on continue and left as it is, and a process
// killed during repeated full saves or random play always continues from a whole save.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <sstream>

#include <fmt/format.h>

#include "core/data/records.h"
#include "game/game.h"
#include "core/game_player.h"
#include "game/game_save.h"
#include "fixtures/game_fixture.h"
#include "core/guide_controller.h"
#include "core/time_and_weather.h"
#include "heroes/card_info_win.h"
#include "heroes/recruit.h"
#include "inventory/knapsack.h"
#include "inventory/look_knapsack.h"
#include "tasks/task_manager.h"

namespace sky::test {
namespace {

namespace fs = std::filesystem;

class SaveFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("skycity-save-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    path = (dir / "save.db").string();
  }
  void TearDown() override {
    game.reset();
    fs::remove_all(dir);
  }
  void open() {
    game.reset();
    game = std::make_unique<Game>(GameOptions{test_data_dir(), std::make_unique<SqliteSaveBackend>(path), 7, true});
  }
  void press(const std::string& p) {
    auto r = game->press(p);
    ASSERT_EQ(r.status, 200) << p << ": " << r.body.dump();
  }
  std::string text(const std::string& p) { return game->platform().ui.find(p)->text(); }
  void new_game_and_save() {
    open();
    press("GameMain_InfoWin/StartGame_Btn");
    press("GameMain_InfoWin/Enter_Btn");
    game->frame(0);
    game->im().gamePlayer_ControlCenter->Glod(4321);
    game->im().game_Save->SaveGame();
    game->frame(0);
    game.reset();  // closing checkpoints the journal into the file
  }
  // Continues in a fresh process; the message the player sees.
  std::string try_continue() {
    open();
    press("GameMain_InfoWin/ContinueGame_Btn");
    game->run_game_seconds(1.1);
    auto* tip = game->platform().ui.window("Tip");
    return tip && tip->active() ? text("Tip/Content") : "";
  }
  std::string bytes() {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  void write(const std::string& b) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << b;
  }
  void sql(const std::string& statement, const std::string& file = "") {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((file.empty() ? path : file).c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, statement.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }

  // Removes the save and starts `child` in a process of its own that reports into fds[1]; the
  // parent reads fds[0].
  pid_t spawn(int fds[2], const std::function<void(int)>& child) {
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path + suffix);
    if (::pipe(fds) != 0) ADD_FAILURE() << "no pipe";
    pid_t pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      child(fds[1]);
      ::_exit(0);
    }
    ::close(fds[1]);
    if (pid < 0) ADD_FAILURE() << "no fork";
    return pid;
  }

  void remove_backups() {
    for (auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().rfind("save.db.backup-", 0) == 0) fs::remove(e.path());
  }
  bool shown(const std::string& p) { return game->platform().ui.find(p) && game->platform().ui.find(p)->shown(); }
  // One game saved at the save NPC on days 1, 2 and 3 at levels 11, 12 and 13 with 1000, 2000
  // and 3000 gold, then
  // played on to 3500 gold without a full save.
  void three_saves() {
    open();
    press("GameMain_InfoWin/StartGame_Btn");
    press("GameMain_InfoWin/Enter_Btn");
    game->frame(0);
    for (int day = 1; day <= 3; ++day) {
      game->im().timeAndWeather->Day = day;
      game->im().gamePlayer_ControlCenter->Glod(1000 * day);
      game->im().gamePlayer_ControlCenter->Player_Level(10 + day);
      game->im().game_Save->SaveGame();
      game->frame(0);
    }
    game->im().gamePlayer_ControlCenter->Glod(3500);
    game->frame(0);
    game.reset();
  }
  std::vector<std::string> backup_lines() {
    std::vector<std::string> out;
    auto* list = game->platform().ui.find("GameMain_InfoWin/BackupList");
    for (std::size_t i = 0; i < list->cell_count(); ++i) out.push_back(list->cell(i).field("BackupText").text());
    return out;
  }
  std::string close_tip() {
    std::string t = shown("Tip/Content") ? text("Tip/Content") : "";
    if (!t.empty()) press("Tip/CloseBtn");
    return t;
  }

  fs::path dir;
  std::string path;
  std::unique_ptr<Game> game;
};

// Each line as the title shows it: when, the game day, the level and the gold.
::testing::Matcher<std::string> backup_of(int day, int gold) {
  return ::testing::MatchesRegex(
      fmt::format("[0-9]{{2}}-[0-9]{{2}} [0-9]{{2}}:[0-9]{{2}}  第{}天  {}级  金币 {}", day, 10 + day, gold));
}

TEST_F(SaveFileTest, TheTitleListsTheBackupsAndRestoresOneOnlyAfterAsking) {
  open();
  EXPECT_FALSE(shown("GameMain_InfoWin/Backup_Btn"));  // nothing saved yet
  three_saves();
  open();
  ASSERT_TRUE(shown("GameMain_InfoWin/Backup_Btn"));
  press("GameMain_InfoWin/Backup_Btn");
  EXPECT_THAT(backup_lines(), ::testing::ElementsAre(backup_of(3, 3000), backup_of(2, 2000), backup_of(1, 1000)));

  // Asking and cancelling changes nothing.
  std::string before = bytes();
  press("GameMain_InfoWin/BackupList/2/Restore_Btn");
  ASSERT_TRUE(shown("GameMain_InfoWin/RestoreTipTrans"));
  press("GameMain_InfoWin/RestoreClose_Btn");
  EXPECT_FALSE(shown("GameMain_InfoWin/RestoreTipTrans"));
  EXPECT_EQ(bytes(), before);

  press("GameMain_InfoWin/BackupList/2/Restore_Btn");
  press("GameMain_InfoWin/RestoreEnter_Btn");
  EXPECT_EQ(close_tip(), "备份已恢复，可以继续游戏");
  // The save it replaced (3500 gold, never fully saved) is the newest backup now.
  EXPECT_THAT(backup_lines(), ::testing::ElementsAre(backup_of(3, 3500), backup_of(3, 3000), backup_of(2, 2000)));
  press("GameMain_InfoWin/BackupClose_Btn");
  press("GameMain_InfoWin/ContinueGame_Btn");
  game->run_game_seconds(1.1);
  EXPECT_EQ(close_tip(), "");
  EXPECT_EQ(game->im().gamePlayer_ControlCenter->Glod(), 1000);
  EXPECT_EQ(game->im().timeAndWeather->Day, 1);
  EXPECT_FALSE(shown("GameMain_InfoWin/Backup_Btn"));
}

TEST_F(SaveFileTest, ABackupIsKeptOnTheFirstFullSaveOfAStartThenEveryFifteenGameMinutes) {
  auto count = [&] { return game->platform().save.backend().backups().size(); };
  auto save_after = [&](int minutes) {
    game->im().timeAndWeather->Minute += minutes;
    game->im().game_Save->SaveGame();
    game->frame(0);
    return close_tip();
  };
  open();
  press("GameMain_InfoWin/StartGame_Btn");
  press("GameMain_InfoWin/Enter_Btn");
  game->frame(0);
  EXPECT_EQ(save_after(0), "保存成功");
  EXPECT_EQ(count(), 1u);
  EXPECT_EQ(save_after(14), "保存成功");
  EXPECT_EQ(count(), 1u);
  save_after(1);
  EXPECT_EQ(count(), 2u);
  game.reset();
  try_continue();
  save_after(0);
  EXPECT_EQ(count(), 3u);
  // A backup that cannot be written leaves the save written and says so.
  game->im().timeAndWeather->Minute = 0;
  ++game->im().timeAndWeather->Day;
  fs::create_directory(dir / "save.db.backup-new");
  fs::create_directory(dir / "save.db.backup-new" / "x");
  EXPECT_EQ(save_after(0), "保存成功，但存档备份写入失败");
  EXPECT_EQ(count(), 3u);
  fs::remove_all(dir / "save.db.backup-new");
  EXPECT_EQ(save_after(0), "保存成功");  // the next full save tries again
}

TEST_F(SaveFileTest, ContinueOnADamagedSaveOffersTheNewestGoodBackup) {
  three_saves();
  // The newest backup is a sound file that this game cannot read: it is not offered.
  sql("UPDATE save SET type = 'text', value = '\"much\"' WHERE key = '金币'", (dir / "save.db.backup-3").string());
  std::string damaged(8192, '\x5a');
  write(damaged);
  open();
  press("GameMain_InfoWin/ContinueGame_Btn");
  ASSERT_TRUE(shown("GameMain_InfoWin/DamagedTipTrans"));
  EXPECT_THAT(text("GameMain_InfoWin/DamagedTipText"),
              ::testing::StartsWith("存档文件已损坏，无法继续游戏!\n可以恢复最新的完好备份继续："));
  EXPECT_THAT(text("GameMain_InfoWin/DamagedTipText"), ::testing::EndsWith("第2天  12级  金币 2000"));
  press("GameMain_InfoWin/DamagedClose_Btn");
  EXPECT_EQ(bytes(), damaged);  // declining leaves the damaged file as it is
  press("GameMain_InfoWin/Backup_Btn");
  EXPECT_THAT(backup_lines()[0], ::testing::EndsWith("已损坏，无法恢复"));
  EXPECT_FALSE(game->platform().ui.find("GameMain_InfoWin/BackupList/0/Restore_Btn")->interactable());
  press("GameMain_InfoWin/BackupClose_Btn");

  press("GameMain_InfoWin/ContinueGame_Btn");
  press("GameMain_InfoWin/UseBackup_Btn");
  game->run_game_seconds(1.1);
  EXPECT_EQ(close_tip(), "");
  EXPECT_EQ(game->im().gamePlayer_ControlCenter->Glod(), 2000);
  EXPECT_FALSE(shown("GameMain_InfoWin/DamagedTipTrans"));
  // The damaged file is kept aside, not made a backup.
  std::ifstream in(dir / "save.db.damaged", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), damaged);
  game.reset();
  EXPECT_EQ(try_continue(), "");
  EXPECT_EQ(game->im().gamePlayer_ControlCenter->Glod(), 2000);
}

TEST_F(SaveFileTest, ADamagedFileIsReportedAndOnlyANewGameReplacesIt) {
  const std::string damaged = "存档文件已损坏，无法继续游戏!";
  new_game_and_save();
  remove_backups();  // with none to offer instead
  ASSERT_EQ(try_continue(), "");
  EXPECT_EQ(game->im().gamePlayer_ControlCenter->Glod(), 4321);
  game.reset();
  std::string good = bytes();
  ASSERT_GT(good.size(), 4096u);

  std::mt19937 rng(11);
  std::string noise(8192, '\0');
  for (auto& c : noise) c = static_cast<char>(rng());
  struct Case {
    const char* what;
    std::string file;
  };
  const Case cases[] = {{"random bytes", noise}, {"cut in half", good.substr(0, good.size() / 2)},
                        {"only the header", good.substr(0, 100)}};
  for (auto& c : cases) {
    write(c.file);
    EXPECT_EQ(try_continue(), damaged) << c.what;
    EXPECT_TRUE(game->platform().ui.find("GameMain_InfoWin/StartGame_Btn")->shown()) << c.what;
    game.reset();
    EXPECT_EQ(bytes(), c.file) << c.what;
    EXPECT_FALSE(fs::exists(path + "-wal") && fs::file_size(path + "-wal") > 0) << c.what;
  }

  write(good);
  sql("UPDATE save SET type = 'text', value = '\"much\"' WHERE key = '金币'");
  std::string wrongType = bytes();
  EXPECT_EQ(try_continue(), damaged);
  game.reset();
  EXPECT_EQ(bytes(), wrongType);

  // The player's new-game confirmation is what replaces it.
  open();
  press("GameMain_InfoWin/StartGame_Btn");
  press("GameMain_InfoWin/Enter_Btn");
  game->frame(0);
  game->im().game_Save->SaveGame();
  game->frame(0);
  game.reset();
  EXPECT_EQ(try_continue(), "");
}

// Repeated full saves, each stamping one number into keys written by the save and into keys
// written at once; a continue must find one number everywhere.
[[noreturn]] void save_forever(const std::string& dataDir, const std::string& path, int reportFd) {
  Game g(GameOptions{dataDir, std::make_unique<SqliteSaveBackend>(path), 7, true});
  g.press("GameMain_InfoWin/StartGame_Btn");
  g.press("GameMain_InfoWin/Enter_Btn");
  g.frame(0);
  auto& im = g.im();
  for (int i = 1;; ++i) {
    im.gamePlayer_ControlCenter->Glod(i);
    im.gamePlayer_ControlCenter->Diamond(i);
    im.gamePlayer_ControlCenter->Current_Exp = i;
    im.knapsack->KnapsackPropDict.at(2001)->Count_Int = i;
    for (int k = 0; k < 20; ++k) im.knapsack->AddEquips(3001);  // a save of some size
    if (im.knapsack->EquipList.size() > 150) im.knapsack->EquipList.resize(20);
    im.game_Save->ExitGameSaveGame();
    g.frame(0);  // one transaction
    if (::write(reportFd, &i, sizeof i) != sizeof i) ::_exit(3);
  }
}

TEST_F(SaveFileTest, AKilledSaveNeverLeavesAMixtureOrADamagedFile) {
  std::mt19937 rng(2026);
  for (int run = 0; run < 200; ++run) {
    // Every run is a game of its own from a new start.
    int fds[2];
    pid_t child = spawn(fds, [&](int report) { save_forever(test_data_dir(), path, report); });
    // Let the child come up and save at least once now and then, then kill it at a random moment.
    int last = 0, n = 0;
    if (run % 4 != 0) {
      ASSERT_EQ(::read(fds[0], &n, sizeof n), static_cast<ssize_t>(sizeof n));
      last = n;
    }
    ::usleep(std::uniform_int_distribution<int>(0, 20000)(rng));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    while (::read(fds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n)) last = n;
    ::close(fds[0]);

    auto msg = try_continue();
    if (msg == "没有发现保存的数据!") {
      // Killed before its first save completed (or during the new game's delete).
      EXPECT_LE(last, 0) << "run " << run;
      game.reset();
      continue;
    }
    ASSERT_EQ(msg, "") << "run " << run;
    auto& im = game->im();
    int gold = im.gamePlayer_ControlCenter->Glod();
    EXPECT_TRUE(gold == last || gold == last + 1) << "run " << run << ": loaded " << gold << ", last reported " << last;
    EXPECT_EQ(im.gamePlayer_ControlCenter->Diamond(), gold) << "run " << run;
    EXPECT_EQ(im.gamePlayer_ControlCenter->Current_Exp, gold) << "run " << run;
    EXPECT_EQ(im.knapsack->KnapsackPropDict.at(2001)->Count_Int, gold) << "run " << run;
    game.reset();
  }
}

// What a continue must bring back, from the live game: purse, level, bag, heroes and tasks
// (the clock runs on between commits and is left out).
std::uint64_t fingerprint(InstanceManager& im) {
  auto& gp = *im.gamePlayer_ControlCenter;
  std::string s = fmt::format("{} {} {} {} {} {}|", gp.glod, gp.diamond, gp.stamina, gp.Current_Exp, gp.Max_exp, gp.player_Level);
  for (auto& [id, k] : im.knapsack->KnapsackPropDict) s += fmt::format("{}:{} ", id, k->Count_Int);
  s += fmt::format("|{} {}|", im.knapsack->EquipList.size(), im.knapsack->EquipsKey());
  for (auto& [id, h] : im.card_InfoWin->StaffClassDict) s += h->Is_Have ? fmt::format("{} ", id) : "";
  for (auto& [id, c] : im.card_InfoWin->StaffChip_Save) s += fmt::format("{}:{} ", id, c->Chips_Count);
  s += fmt::format("|{}", im.taskManager->SaveTaskList.size());
  return std::hash<std::string>{}(s);
}

// Tells the parent the game's fingerprint at every commit, just before the commit itself.
class ReportingBackend : public SqliteSaveBackend {
 public:
  ReportingBackend(const std::string& path, int fd) : SqliteSaveBackend(path), fd_(fd) {}
  void commit(const std::vector<std::pair<std::string, std::optional<StoredValue>>>& writes) override {
    if (im) {
      auto f = fingerprint(*im);
      if (::write(fd_, &f, sizeof f) != sizeof f) ::_exit(3);
    }
    SqliteSaveBackend::commit(writes);
  }
  InstanceManager* im = nullptr;

 private:
  int fd_;
};

// Random play: recruits, sales, item uses, rewards and now and then a save at the save NPC.
[[noreturn]] void play_forever(const std::string& dataDir, const std::string& path, int reportFd, unsigned seed) {
  auto backend = std::make_unique<ReportingBackend>(path, reportFd);
  auto* reporting = backend.get();
  Game g(GameOptions{dataDir, std::move(backend), seed, true});
  g.press("GameMain_InfoWin/StartGame_Btn");
  g.press("GameMain_InfoWin/Enter_Btn");
  g.frame(0);
  auto& im = g.im();
  im.guideController->EndGuide();
  im.game_Save->SaveGame();
  reporting->im = &im;
  g.frame(0);
  std::mt19937 rng(seed);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  const int items[] = {2001, 2053, 2214, 2428, 2101};
  for (;;) {
    auto& gp = *im.gamePlayer_ControlCenter;
    auto& look = *im.lookKnapsack_InfoWin;
    int item = items[pick(5)];
    switch (pick(7)) {
      case 0: g.dev_give(item, 1 + pick(9)); break;
      case 1:
        if (gp.Diamond() < 900) gp.Diamond(gp.Diamond() + 1000);
        else if (pick(2)) im.recruitConfirm_InfoWin->OneCost(100);
        else im.recruitConfirm_InfoWin->TenCost(900);
        break;
      case 2:
      case 3:
        if (im.knapsack->KnapsackPropDict.at(item)->Count_Int > 0) {
          look.Show(im.knapsack->KnapsackPropDict.at(item));
          look.OpenChooseNumTrans();
          g.set("LookKnapsack_InfoWin/ChooseSlider", 1.0 + pick(4));
          look.ResolveEquip();
        }
        break;
      case 4:
        if (item != 2001 && item != 2053 && item != 2101 && im.knapsack->KnapsackPropDict.at(item)->Count_Int > 0) {
          look.Show(im.knapsack->KnapsackPropDict.at(item));
          look.Use_Props();
        }
        break;
      case 5: gp.Stamina(pick(1000)); break;
      case 6:
        if (pick(4) == 0) im.game_Save->SaveGame();
        break;
    }
    g.frame(0.02);
  }
}

TEST_F(SaveFileTest, AKillDuringRandomPlayContinuesAtTheEndOfOneFrame) {
  std::mt19937 rng(2027);
  int continued = 0;
  for (int run = 0; run < 100; ++run) {
    int fds[2];
    pid_t child = spawn(fds, [&](int report) { play_forever(test_data_dir(), path, report, 100 + run); });
    std::set<std::uint64_t> states;
    std::uint64_t f = 0;
    // The first report comes just before the first full save commits and the second just after;
    // then play for a random while.
    for (int i = 0; i < 2; ++i) {
      ASSERT_EQ(::read(fds[0], &f, sizeof f), static_cast<ssize_t>(sizeof f));
      states.insert(f);
    }
    ::usleep(std::uniform_int_distribution<int>(0, 30000)(rng));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    while (::read(fds[0], &f, sizeof f) == static_cast<ssize_t>(sizeof f)) states.insert(f);
    ::close(fds[0]);

    ASSERT_EQ(try_continue(), "") << "run " << run;
    EXPECT_TRUE(states.count(fingerprint(game->im()))) << "run " << run << ": the continue shows no state of " << states.size();
    continued += states.size() > 2;
    game.reset();
  }
  EXPECT_GT(continued, 50);  // most runs played past their first save
}

}  // namespace
}  // namespace sky::test
