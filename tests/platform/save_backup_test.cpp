// The save file's backups: the last three kept, each checked; a kill at any moment of a backup
// leaves the save whole and no half backup counted; a restore keeps the save it replaces.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/save_store.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

class SaveBackupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("skycity-backup-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    path = (dir / "save.db").string();
  }
  void TearDown() override { fs::remove_all(dir); }

  // One commit of `n` under "n" and some rows of filler, so the file has a few hundred pages.
  static void write(SqliteSaveBackend& b, int n) {
    std::vector<std::pair<std::string, std::optional<StoredValue>>> w;
    w.emplace_back("n", StoredValue{"int", std::to_string(n)});
    for (int i = 0; i < 40; ++i)
      w.emplace_back("filler" + std::to_string(i), StoredValue{"text", "\"" + std::string(20000, 'a' + i % 26) + "\""});
    b.commit(w);
  }
  static int n_of(const std::map<std::string, StoredValue>& rows) { return std::stoi(rows.at("n").json); }
  int n_now() {
    SqliteSaveBackend b(path);
    return std::stoi(b.read("n").value().json);
  }
  std::vector<std::string> files() {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  static std::string bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  static void put_bytes(const fs::path& p, const std::string& b) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << b;
  }

  fs::path dir;
  std::string path;
};

TEST_F(SaveBackupTest, TheLastThreeAreKeptNewestFirstEachAWholeCopy) {
  SqliteSaveBackend b(path);
  b.back_up();  // no save yet: nothing to keep
  EXPECT_TRUE(b.backups().empty());
  for (int n = 1; n <= 5; ++n) {
    write(b, n);
    b.back_up();
  }
  write(b, 6);  // the save moves on after its last backup
  auto kept = b.backups();
  ASSERT_EQ(kept.size(), 3u);
  for (std::size_t i = 0; i < kept.size(); ++i) {
    EXPECT_EQ(kept[i].number, 5 - i);
    EXPECT_EQ(kept[i].name, "save.db.backup-" + std::to_string(5 - i));
    EXPECT_EQ(kept[i].problem, "");
    EXPECT_GT(kept[i].written, 0);
    EXPECT_EQ(n_of(b.read_backup(kept[i].name)), static_cast<int>(5 - i));
  }
  EXPECT_EQ(b.read("n")->json, "6");
  // The older ones are gone, nothing temporary is left, and a backup is one plain file.
  for (auto& f : files()) EXPECT_TRUE(f.rfind("save.db", 0) == 0 && f.find("-new") == std::string::npos) << f;
  EXPECT_FALSE(fs::exists(dir / "save.db.backup-2"));
  EXPECT_FALSE(fs::exists(dir / "save.db.backup-5-wal"));
  EXPECT_THROW(b.read_backup("save.db.backup-2"), SaveStoreError);
  EXPECT_THROW(b.read_backup("../save.db"), SaveStoreError);
}

TEST_F(SaveBackupTest, ADamagedBackupIsListedWithItsProblemAndNeverRestored) {
  SqliteSaveBackend b(path);
  for (int n = 1; n <= 2; ++n) {
    write(b, n);
    b.back_up();
  }
  auto newest = dir / "save.db.backup-2";
  std::string good = bytes(newest);
  put_bytes(newest, good.substr(0, good.size() / 2));
  auto kept = b.backups();
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_NE(kept[0].problem, "");
  EXPECT_EQ(kept[1].problem, "");
  EXPECT_THROW(b.restore_backup(kept[0].name), SaveStoreError);
  EXPECT_EQ(b.read("n")->json, "2");
  // A file beside the save that only looks like a backup by its name is not a backup.
  put_bytes(dir / "save.db.backup-x", "nothing");
  EXPECT_EQ(b.backups().size(), 2u);
}

TEST_F(SaveBackupTest, ASaveWhosePagesAreDamagedGivesNoBackup) {
  {
    SqliteSaveBackend b(path);
    write(b, 1);
    b.back_up();
  }  // closed: the log is folded into the file
  std::string file = bytes(path);
  ASSERT_GT(file.size(), 64u * 4096);
  for (std::size_t i = 8 * 4096; i < 40 * 4096; ++i) file[i] = static_cast<char>(i * 7);
  put_bytes(path, file);
  SqliteSaveBackend b(path);
  EXPECT_THROW(b.back_up(), SaveDamagedError);
  ASSERT_EQ(b.backups().size(), 1u);
  EXPECT_EQ(b.backups()[0].problem, "");
  EXPECT_FALSE(fs::exists(dir / "save.db.backup-new"));
}

TEST_F(SaveBackupTest, ARestoreReplacesTheSaveAndKeepsTheReplacedOneAsTheNewestBackup) {
  SqliteSaveBackend b(path);
  for (int n = 1; n <= 3; ++n) {
    write(b, n);
    b.back_up();
  }
  write(b, 4);
  // The oldest: the backup of the save it replaces pushes it out, but its copy is already made.
  b.restore_backup("save.db.backup-1");
  EXPECT_EQ(b.read("n")->json, "1");
  auto kept = b.backups();
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(n_of(b.read_backup(kept[0].name)), 4);
  EXPECT_EQ(n_of(b.read_backup(kept[1].name)), 3);
  EXPECT_EQ(n_of(b.read_backup(kept[2].name)), 2);
  // The restored save goes on as a save: written, read by a new process.
  write(b, 7);
  EXPECT_EQ(b.read("n")->json, "7");
  EXPECT_EQ(n_now(), 7);
  EXPECT_FALSE(fs::exists(dir / "save.db.new"));
}

TEST_F(SaveBackupTest, ARestoreOverADamagedSaveKeepsTheDamagedFileAside) {
  {
    SqliteSaveBackend b(path);
    write(b, 1);
    b.back_up();
  }
  put_bytes(path, "not a database at all, but the player's file all the same");
  SqliteSaveBackend b(path);
  b.restore_backup("save.db.backup-1");
  EXPECT_EQ(b.read("n")->json, "1");
  EXPECT_EQ(bytes(dir / "save.db.damaged"), "not a database at all, but the player's file all the same");
  EXPECT_EQ(b.backups().size(), 1u);
}

// A process backing up killed at each step of the backup: the save is whole, every backup
// listed is a whole copy, and the next backup goes on from there.
TEST_F(SaveBackupTest, AKillAtEveryStepOfABackupLeavesTheSaveAndTheKeptBackupsWhole) {
  struct Case {
    const char* step;
    std::size_t kept_after;  // backups listed after the kill (two were there before)
  };
  for (auto c : {Case{"copying", 2}, Case{"copied", 2}, Case{"checked", 2}, Case{"renamed", 3}}) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
      SqliteSaveBackend b(path);
      for (int n = 1; n <= 2; ++n) {
        write(b, n);
        b.back_up();
      }
      write(b, 3);
    }
    pid_t pid = ::fork();
    if (pid == 0) {
      SqliteSaveBackend b(path);
      b.backup_step = [&](const char* step) {
        if (std::string(step) == c.step) ::raise(SIGKILL);
      };
      b.back_up();
      ::_exit(0);  // the step never came
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << c.step;

    SqliteSaveBackend b(path);
    EXPECT_EQ(b.read("n")->json, "3") << c.step;
    auto kept = b.backups();
    ASSERT_EQ(kept.size(), c.kept_after) << c.step;
    for (auto& k : kept) EXPECT_EQ(k.problem, "") << c.step << " " << k.name;
    EXPECT_EQ(n_of(b.read_backup(kept[0].name)), c.kept_after == 3 ? 3 : 2) << c.step;
    b.back_up();
    kept = b.backups();
    ASSERT_EQ(kept.size(), 3u) << c.step;
    EXPECT_EQ(n_of(b.read_backup(kept[0].name)), 3) << c.step;
    EXPECT_FALSE(fs::exists(dir / "save.db.backup-new")) << c.step;
  }
}

// The same with a real kill at a random moment of backups made one after another.
TEST_F(SaveBackupTest, AKillAtARandomMomentNeverLeavesAHalfBackupCounted) {
  {
    SqliteSaveBackend b(path);
    write(b, 1);
  }
  std::mt19937 rng(20);
  int half = 0;
  for (int run = 0; run < 40; ++run) {
    pid_t pid = ::fork();
    if (pid == 0) {
      SqliteSaveBackend b(path);
      for (;;) b.back_up();
    }
    ASSERT_GT(pid, 0);
    ::usleep(std::uniform_int_distribution<int>(500, 20000)(rng));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    half += fs::exists(dir / "save.db.backup-new");
    SqliteSaveBackend b(path);
    EXPECT_EQ(b.read("n")->json, "1") << "run " << run;
    auto kept = b.backups();
    for (auto& k : kept) {
      EXPECT_EQ(k.problem, "") << "run " << run << " " << k.name;
      EXPECT_EQ(n_of(b.read_backup(k.name)), 1) << "run " << run;
    }
  }
  EXPECT_GT(half, 0);  // some kills did come in the middle of a copy
}

}  // namespace
}  // namespace sky
