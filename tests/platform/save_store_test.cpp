/*
 * Exercises SaveStore over an in-memory backend, one that refuses on demand, and SQLite files in a
 * temporary folder. Setters only queue values, which reads see at once; flush() or flush_due()
 * then hands the pending ones to the backend as one commit. A failed commit or delete stays owed
 * inside the store, and writing_ok() tells of it. The file tests close one store and open another
 * on the same path to see what really reached the disk.
 */
#include "platform/save_store.h"

#include <gtest/gtest.h>

#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace sky {
namespace {

class SaveFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep test processes running side by side out of each
    // other's folder.
    dir = std::filesystem::temp_directory_path() / ("skycity_save_" + std::to_string(::getpid()) + "_" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    path = (dir / "save.db").string();
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
  std::string path;
};

TEST(SaveStore, AFrameOfWritesIsOneCommitAndReadsSeeThemAtOnce) {
  auto backend = std::make_unique<MemorySaveBackend>();
  // Taken before the move, because the store owns the backend afterwards; good only while the
  // store lives.
  auto* mem = backend.get();
  SaveStore s(std::move(backend));
  s.set_int("金币", 10);
  s.set_int("金币", 20);
  s.set_bool("保存游戏", true);
  s.set_json("物品", "KnapsackMap", {{"2001", {{"Count_Int", 3}}}});
  EXPECT_EQ(s.get_int("金币"), 20);  // before the commit
  EXPECT_EQ(mem->commits(), 0);
  EXPECT_TRUE(s.flush());
  EXPECT_EQ(mem->commits(), 1);
  // Four sets but three rows: the second 金币 replaces the first while both are pending.
  EXPECT_EQ(mem->rows().size(), 3u);
  // False also comes back from a failed commit, so only writing_ok() tells "nothing to write" from
  // "could not write".
  EXPECT_FALSE(s.flush());  // nothing new
  EXPECT_EQ(s.get_json("物品", "KnapsackMap")["2001"]["Count_Int"], 3);
}

TEST(SaveStore, TypedReadsRefuseMissingKeysAndOtherTypes) {
  SaveStore s(std::make_unique<MemorySaveBackend>());
  s.set_text("玩家名字", "领主");
  EXPECT_THROW(s.get_int("玩家名字"), SaveStoreError);
  EXPECT_THROW(s.get_int("金币"), SaveStoreError);
  EXPECT_EQ(s.get_text("玩家名字"), "领主");
  s.delete_all();
  EXPECT_FALSE(s.has("玩家名字"));
}

TEST_F(SaveFile, ValuesSurviveReopeningTheFile) {
  {
    SaveStore s(std::make_unique<SqliteSaveBackend>(path));
    // Needs more than 32 bits, so a narrowing anywhere on the way to the file would show.
    s.set_long("装备Key", 1LL << 40);
    // The quote would end a string literal if values were pasted into the SQL text.
    s.set_text("玩家名字", "天空'; DROP TABLE save; --");
    s.flush();
  }
  SaveStore s(std::make_unique<SqliteSaveBackend>(path));
  EXPECT_EQ(s.get_long("装备Key"), 1LL << 40);
  EXPECT_EQ(s.get_text("玩家名字"), "天空'; DROP TABLE save; --");
}

TEST_F(SaveFile, ReadingNeverCreatesTheFile) {
  SaveStore s(std::make_unique<SqliteSaveBackend>(path));
  EXPECT_FALSE(s.has("保存游戏"));
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(SaveFile, ADamagedFileIsReportedAndLeftAsItWas) {
  {
    std::ofstream out(path, std::ios::binary);
    out << "this is not a database, just some words that a crash left behind";
  }
  auto before = std::filesystem::file_size(path);
  SaveStore s(std::make_unique<SqliteSaveBackend>(path));
  // A throw, not false: false would look the same as having no save.
  EXPECT_THROW(s.has("保存游戏"), SaveStoreError);
  EXPECT_EQ(std::filesystem::file_size(path), before);
  // Only deleting the whole save (a confirmed new game) replaces it.
  s.delete_all();
  s.set_int("金币", 5);
  EXPECT_TRUE(s.flush());
  EXPECT_EQ(s.get_int("金币"), 5);
}

TEST_F(SaveFile, DeleteAllRemovesTheFileAndItsJournal) {
  SaveStore s(std::make_unique<SqliteSaveBackend>(path));
  s.set_int("金币", 1);
  s.flush();
  s.delete_all();
  EXPECT_FALSE(std::filesystem::exists(path));
  // SQLite's write-ahead log sits beside the database and has to go with it.
  EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
  EXPECT_FALSE(s.has("金币"));
}

// A disk that refuses commits while `fault` is set.
class FaultyBackend : public MemorySaveBackend {
 public:
  // Empty means the disk works; otherwise this becomes the exception's text, which is how a test
  // makes one failure differ from another.
  std::string fault;
  int attempts = 0;
  void commit(const std::vector<std::pair<std::string, std::optional<StoredValue>>>& writes) override {
    // Counted before the throw, so refused commits are included; deletes are not counted.
    ++attempts;
    if (!fault.empty()) throw SaveStoreError(fault);
    MemorySaveBackend::commit(writes);
  }
  void delete_all() override {
    if (!fault.empty()) throw SaveStoreError(fault);
    MemorySaveBackend::delete_all();
  }
};

// Collects what the store logs while it lives.
struct LogCapture {
  std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(256);
  // Member initialisers run before the constructor's body, so this holds the old logger before the
  // body replaces it.
  std::shared_ptr<spdlog::logger> before = spdlog::default_logger();
  LogCapture() { spdlog::set_default_logger(std::make_shared<spdlog::logger>("capture", sink)); }
  ~LogCapture() { spdlog::set_default_logger(before); }
  std::size_t errors() {
    std::size_t n = 0;
    // Reading does not empty the sink, so the count adds up over the test, as long as no more than
    // 256 lines are logged.
    for (auto& line : sink->last_raw())
      if (line.level == spdlog::level::err) ++n;
    return n;
  }
};

TEST(SaveStore, AFailedCommitKeepsItsWritesAndRetriesAfterAGrowingPause) {
  LogCapture log;
  auto backend = std::make_unique<FaultyBackend>();
  auto* disk = backend.get();
  SaveStore s(std::move(backend));
  disk->fault = "disk full";
  s.set_int("金币", 7);
  EXPECT_FALSE(s.flush_due(0.0));
  EXPECT_FALSE(s.writing_ok());
  // Frames at 60 a second for a minute: the tries come after 0.5, 1, 2, 4, ... seconds, not each frame.
  for (int f = 1; f <= 3600; ++f) s.flush_due(f / 60.0);
  // The pauses 0.5, 1, 2, 4, 8 and 16 add up to 31.5 s, and no eighth try comes by 60 s.
  EXPECT_EQ(disk->attempts, 7);  // at 0, 0.5, 1.5, 3.5, 7.5, 15.5 and 31.5 s
  // Seven failures with the same text give one line in the log.
  EXPECT_EQ(log.errors(), 1u);
  EXPECT_EQ(s.get_int("金币"), 7);  // still there to read and to write
  disk->fault = "disk gone";  // another kind of failure is worth its own line
  // flush() takes no time and tries at once, even in the middle of a pause.
  EXPECT_FALSE(s.flush());
  EXPECT_EQ(log.errors(), 2u);
  disk->fault.clear();
  EXPECT_TRUE(s.flush_due(62.0));
  EXPECT_TRUE(s.writing_ok());
  EXPECT_EQ(disk->rows().at("金币").json, "7");
  // Once written, the next failure starts again from the short pause.
  disk->fault = "disk full";
  s.set_int("金币", 8);
  EXPECT_FALSE(s.flush_due(70.0));
  EXPECT_FALSE(s.flush_due(70.4));
  disk->fault.clear();
  // Due exactly 0.5 s after the failure at 70.0. Had the call at 70.4 really tried, it would have
  // failed again and put the next try past 70.5.
  EXPECT_TRUE(s.flush_due(70.5));
}

TEST(SaveStore, ADeleteThatFailsHidesTheOldSaveAndIsDoneBeforeTheNextWrite) {
  auto backend = std::make_unique<FaultyBackend>();
  auto* disk = backend.get();
  SaveStore s(std::move(backend));
  s.set_bool("保存游戏", true);
  s.set_int("金币", 100);
  s.flush();
  disk->fault = "read-only";
  // The failure does not throw here; it shows in writing_ok().
  s.delete_all();
  EXPECT_FALSE(s.writing_ok());
  EXPECT_FALSE(s.has("保存游戏"));  // a new game does not see the old one
  s.set_int("金币", 5);
  disk->fault.clear();
  EXPECT_TRUE(s.flush());
  // The owed delete ran before the commit; otherwise the old 保存游戏 row would make this 2.
  EXPECT_EQ(disk->rows().size(), 1u);
  EXPECT_EQ(disk->rows().at("金币").json, "5");
}

TEST_F(SaveFile, AFolderAtTheSavePathIsNeverRemoved) {
  // Left empty on purpose: a plain filesystem remove would delete an empty folder.
  std::filesystem::create_directories(path);
  SaveStore s(std::make_unique<SqliteSaveBackend>(path));
  EXPECT_THROW(s.has("保存游戏"), SaveStoreError);
  s.delete_all();
  s.set_int("金币", 1);
  EXPECT_FALSE(s.flush());
  EXPECT_FALSE(s.writing_ok());
  EXPECT_TRUE(std::filesystem::is_directory(path));
}

TEST_F(SaveFile, OneProcessAtATimeHoldsTheSave) {
  SqliteSaveBackend first(path);
  first.lock();
  // Both backends live in one process, so the lock must conflict even there; a plain fcntl record
  // lock, owned per process, would be granted twice.
  SqliteSaveBackend second(path);
  try {
    second.lock();
    ADD_FAILURE() << "the second lock was granted";
  } catch (const SaveInUseError& e) {
    EXPECT_EQ(std::string(e.what()), "另一个游戏正在使用这个存档: " + path);
  }
  // Deleting the save (a new game) keeps the lock; the lock goes with its holder.
  first.delete_all();
  EXPECT_THROW(second.lock(), SaveInUseError);
}

// Runs `check` where the folder cannot be written: as an unprivileged user when the tests run as
// root (who may write anywhere), else with the folder made read-only. Returns what check said.
std::string without_write_access(const std::filesystem::path& dir, const std::function<std::string()>& check) {
  namespace fs = std::filesystem;
  if (::geteuid() != 0) {
    // The execute bit stays, since without it the files inside could not be reached at all.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    auto said = check();
    // Not reached if check throws, so check must catch its own exceptions; a folder left read-only
    // would also break TearDown.
    fs::permissions(dir, fs::perms::owner_all);
    return said;
  }
  int out[2];
  if (::pipe(out) != 0) return "no pipe";
  // Dropping root cannot be undone, so only a child does it. Its result comes back through the
  // pipe, as its memory is not shared with the parent.
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(out[0]);
    // Group first: after setuid the process no longer has the right to change its group.
    std::string said = ::setgid(65534) == 0 && ::setuid(65534) == 0 ? check() : "cannot drop root";
    // Success needs a word of its own, because an empty pipe is how the parent recognises a crash.
    if (said.empty()) said = "ok";
    [[maybe_unused]] auto n = ::write(out[1], said.data(), said.size());
    ::_exit(0);
  }
  ::close(out[1]);
  std::string said;
  char buf[256];
  // Ends when no write end is open, which is why the parent closes its own copy first.
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) said.append(buf, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return said == "ok" ? "" : said.empty() ? "the check crashed" : said;
}

TEST_F(SaveFile, AnIntactSaveThatCannotBeWrittenIsReadNotCalledDamaged) {
  {
    SaveStore s(std::make_unique<SqliteSaveBackend>(path));
    s.set_int("金币", 4321);
    s.flush();
  }
  ASSERT_FALSE(std::filesystem::exists(path + "-wal"));  // closed cleanly
  auto before = std::filesystem::file_size(path);
  // Reports by text instead of EXPECT, since a failure recorded in a forked child would never
  // reach the parent's test result.
  auto said = without_write_access(dir, [&]() -> std::string {
    auto backend = std::make_unique<SqliteSaveBackend>(path);
    try {
      backend->lock();
    } catch (const std::exception& e) {
      return std::string("lock: ") + e.what();
    }
    SaveStore s(std::move(backend));
    try {
      if (s.get_int("金币") != 4321) return "wrong gold";
    } catch (const std::exception& e) {
      return std::string("read: ") + e.what();
    }
    // Already false after a read, before any commit was tried.
    if (s.writing_ok()) return "claims it can write";
    s.set_int("金币", 1);
    if (s.flush()) return "claims a commit";
    if (s.get_int("金币") != 1) return "lost the write";
    return "";
  });
  EXPECT_EQ(said, "");
  EXPECT_EQ(std::filesystem::file_size(path), before);
  SaveStore s(std::make_unique<SqliteSaveBackend>(path));
  // Still 4321, not the 1 that was set: the refused write lived only in that store's memory.
  EXPECT_EQ(s.get_int("金币"), 4321);
}

}  // namespace
}  // namespace sky
