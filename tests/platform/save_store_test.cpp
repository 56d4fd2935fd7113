#include "platform/save_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace sky {
namespace {

class SaveFile : public ::testing::Test {
 protected:
  void SetUp() override {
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
  EXPECT_EQ(mem->rows().size(), 3u);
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
    s.set_long("装备Key", 1LL << 40);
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
  EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
  EXPECT_FALSE(s.has("金币"));
}

}  // namespace
}  // namespace sky
