// The save file's export and import on the game process, through the routes, with the real game
// over a real save file.
#include "app/save_file.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "app/game_loop.h"
#include "app/options.h"
#include "app/router.h"
#include "fixtures/game_fixture.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

std::string read_all(const fs::path& p) {
  // Stream buffer iterators copy raw bytes, whitespace included, which the byte comparisons below
  // depend on. A file that can't be opened gives an empty string.
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A SQLite file made with `sql`, as bytes.
std::string database_with(const fs::path& p, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open(p.c_str(), &db);
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  // Closed before the file is read, so the bytes are those of a finished database. The path must
  // be a new one, or CREATE TABLE would fail on a table that is already there.
  sqlite3_close(db);
  return read_all(p);
}

struct SaveFileTest : ::testing::Test {
  // The process id keeps two test runs at the same time apart. Tests within one process share the
  // folder, so SetUp empties it first.
  fs::path dir = fs::temp_directory_path() / ("skycity-save-file-" + std::to_string(::getpid()));
  std::string path = (dir / "save.db").string();
  std::unique_ptr<Game> game;
  std::unique_ptr<GameAdapter> adapter;
  std::unique_ptr<ProcessSaveFile> host;
  std::unique_ptr<GameLoop> loop;
  std::unique_ptr<Router> router;
  std::thread game_thread;

  void SetUp() override {
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The same recipe makes the first game here and, handed to the host, the game that replaces it
    // after an import.
    auto build = [](std::unique_ptr<SaveBackend> b) {
      return std::make_unique<Game>(GameOptions{test::test_data_dir(), std::move(b), 7, true});
    };
    game = build(open_save(path));
    adapter = std::make_unique<GameAdapter>(*game);
    // Takes the owning pointer itself and not the game in it, so an import can put another game
    // there; the tests see this as a changed game.get().
    host = std::make_unique<ProcessSaveFile>(path, game, build);
    adapter->set_save_file(host.get());
    loop = std::make_unique<GameLoop>(*adapter);
    loop->publish();
    router = std::make_unique<Router>(*loop, "", false);
    // Started last, once all the parts it works with exist. From here on the test reaches the game
    // through the loop or the routes.
    game_thread = std::thread([this] { loop->run(); });
    press("GameMain_InfoWin/StartGame_Btn");
    press("GameMain_InfoWin/Enter_Btn");
    // The new game's first save is written once its opening has played.
    ASSERT_EQ(loop->call([](GameApi& g) { return g.dev_set("Glod", 500); }).status, 200);
    loop->call([](GameApi& g) { return g.dev_advance(1); });
    ASSERT_TRUE(fs::exists(path));
  }
  void TearDown() override {
    // The thread must be gone before anything it uses is freed. The resets then run from the
    // outside in: router before loop, loop before adapter, adapter before game.
    loop->stop();
    game_thread.join();
    router.reset();
    loop.reset();
    adapter.reset();
    game.reset();
    fs::remove_all(dir);
  }
  RouteAnswer ask(const std::string& method, const std::string& p, const std::string& body = "") {
    auto answer = std::make_shared<std::promise<RouteAnswer>>();
    auto got = answer->get_future();
    router->handle({method, p, {}, body}, [answer](RouteAnswer a) { answer->set_value(std::move(a)); });
    return got.get();
  }
  void press(const std::string& p) {
    auto a = ask("POST", "/api/press", nlohmann::json{{"path", p}}.dump());
    // A failed ASSERT returns from this helper only; the calling test goes on with the failure
    // recorded.
    ASSERT_EQ(a.status, 200) << p << " " << a.body;
  }
};

TEST_F(SaveFileTest, AnExportedSaveImportedLaterBringsThatGameBack) {
  auto exported = ask("GET", "/api/save/export");
  ASSERT_EQ(exported.status, 200) << exported.body;
  EXPECT_EQ(exported.content_type, "application/vnd.sqlite3");
  EXPECT_EQ(save_file_problem(exported.body), "");

  // The game goes on and is saved differently; the old file then comes back in.
  Game* before = game.get();
  // Makes the running game differ from the exported file: the amount goes 500, 4321, and must be
  // 500 again after the import.
  loop->call([](GameApi& g) { return g.dev_set("Glod", 4321); });
  ASSERT_EQ(ask("POST", "/api/save/import", exported.body).status, 200);
  EXPECT_NE(game.get(), before);  // built again over the imported file
  auto again = ask("GET", "/api/save/export");
  ASSERT_EQ(again.status, 200);
  // The same rows as the file that came in, and the new game continues from them.
  sqlite3* db = nullptr;
  // A second connection, read-only, so the check can't alter the file that the game has open.
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT value FROM save WHERE key = '金币'", -1, &st, nullptr);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  // Copied into a std::string before the finalize, which frees the text SQLite returned. The
  // column is text, hence "500" and not a number.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))), "500");
  sqlite3_finalize(st);
  sqlite3_close(db);
  // The game built again starts at its title, ready to continue.
  press("GameMain_InfoWin/StartGame_Btn");
}

TEST_F(SaveFileTest, AFileThatIsNotAWholeSaveIsRefusedAndTheSaveStaysAsItWas) {
  auto good = ask("GET", "/api/save/export").body;
  std::string damaged = good;
  // Overwrites up to 600 bytes from the middle on and leaves the size and the start alone. In a
  // file of 8192 bytes that is 4096 to 4695, so the SQLite header still looks right and the pages
  // have to be examined.
  for (std::size_t i = damaged.size() / 2; i < damaged.size() / 2 + 600 && i < damaged.size(); ++i) damaged[i] = '\x5a';
  // The SQLite header takes the first 100 bytes; with 924 zeros after it the file is 1024 bytes
  // long and has no readable content.
  std::string header_only = good.substr(0, 100) + std::string(924, '\0');
  struct Case {
    std::string name, bytes;
    int status;
    std::string reason;
  };
  // The cases go from bytes that aren't a database, through a database with other tables, to our
  // table with no rows or a bad value. Size has its own status: one byte over the limit gives 413,
  // not 400.
  std::vector<Case> cases = {
      {"damaged pages", damaged, 400, "存档文件已损坏。"},
      {"a header and nothing", header_only, 400, "存档文件已损坏。"},
      {"text", std::string(2048, 'a'), 400, "这不是天空之城的存档文件。"},
      {"another database", database_with(dir / "other.db", "CREATE TABLE notes(id INTEGER, text TEXT);"
                                                           "INSERT INTO notes VALUES(1, 'x');"),
       400, "这不是天空之城的存档文件。"},
      {"our table, empty", database_with(dir / "empty.db", "CREATE TABLE save(key TEXT PRIMARY KEY, type TEXT NOT NULL,"
                                                           " layout INTEGER NOT NULL, value TEXT NOT NULL);"),
       400, "这个存档文件是空的。"},
      {"a row that is not JSON",
       database_with(dir / "bad_row.db", "CREATE TABLE save(key TEXT PRIMARY KEY, type TEXT NOT NULL,"
                                         " layout INTEGER NOT NULL, value TEXT NOT NULL);"
                                         "INSERT INTO save VALUES('Glod', 'int', 1, '{oops');"),
       400, "存档文件已损坏。"},
      {"too large", std::string(kMaxSaveFileBytes + 1, '\0'), 413, "这个文件太大了，不是天空之城的存档。"},
  };
  // Taken once, before the loop: since no refusal may change the save, all cases are compared with
  // the same bytes and the same game.
  std::string on_disk = read_all(path);
  Game* before = game.get();
  for (auto& c : cases) {
    auto a = ask("POST", "/api/save/import", c.bytes);
    EXPECT_EQ(a.status, c.status) << c.name << " " << a.body;
    EXPECT_EQ(nlohmann::json::parse(a.body).value("error", ""), c.reason) << c.name;
    EXPECT_EQ(game.get(), before) << c.name;
    EXPECT_EQ(read_all(path), on_disk) << c.name;
    EXPECT_FALSE(fs::exists(path + ".new")) << c.name;
  }
  // The game goes on writing its own save.
  EXPECT_EQ(loop->call([](GameApi& g) { return g.dev_set("Glod", 77); }).status, 200);
  auto after = ask("GET", "/api/save/export");
  EXPECT_EQ(after.status, 200);
  EXPECT_EQ(save_file_problem(after.body), "");
}

}  // namespace
}  // namespace sky
