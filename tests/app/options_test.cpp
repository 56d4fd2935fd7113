/*
 * Checks how the program turns its command line and environment into settings, and what it does
 * with the save path it ends up with. The option tests feed argument lists through one helper,
 * where an empty result means the start goes on and a number is the exit code to end with. The
 * environment tests change process-wide variables, so a fixture undoes each change. The save tests
 * work on real files in a scratch folder that is removed before and after each test.
 */
#include "app/options.h"

#include "platform/save_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace sky {
namespace {

namespace fs = std::filesystem;

// Takes the list by value, so putting the program name in front, where argv[0] belongs, leaves the
// caller's list as it was.
std::optional<int> parse(std::vector<const char*> args, Options& out) {
  args.insert(args.begin(), "skycity");
  return parse_options(static_cast<int>(args.size()), args.data(), out);
}

TEST(Options, DefaultsServeTheShippedDataOnAnyFreePort) {
  Options o;
  EXPECT_FALSE(parse({}, o).has_value());
  EXPECT_EQ(o.port, 0);
  EXPECT_EQ(o.data_dir, SKYCITY_SOURCE_DIR "/data");
  EXPECT_TRUE(o.save_path.empty());
  EXPECT_TRUE(o.web_dir.empty());
  EXPECT_FALSE(o.seed.has_value());
  EXPECT_FALSE(o.check_data);
  EXPECT_FALSE(o.dev);
}

TEST(Options, EveryOptionIsRead) {
  auto tmp = fs::temp_directory_path().string();
  Options o;
  // The seed is 2^64 - 1, the largest unsigned 64-bit value, so reading it through a signed type
  // would fail here.
  EXPECT_FALSE(parse({"--port", "8123", "--save", "/x/s.db", "--data", tmp.c_str(), "--web", tmp.c_str(), "--seed",
                      "18446744073709551615", "--check-data", "--dev"},
                     o)
                   .has_value());
  EXPECT_EQ(o.port, 8123);
  EXPECT_EQ(o.save_path, "/x/s.db");
  EXPECT_EQ(o.data_dir, tmp);
  EXPECT_EQ(o.web_dir, tmp);
  EXPECT_EQ(o.seed, 18446744073709551615ull);
  EXPECT_TRUE(o.check_data);
  EXPECT_TRUE(o.dev);
}

// The start begins reading the tables from the data folder the command line names before the
// options are parsed: it must name the folder the parse settles on.
TEST(Options, TheDataFolderReadOffTheCommandLineIsTheOneParsed) {
  auto tmp = fs::temp_directory_path().string();
  // Has to be a folder that exists, because the parse refuses a missing data folder; the parent of
  // the temp folder does, and its text differs from tmp.
  auto other = (fs::temp_directory_path() / "..").string();
  auto eq = "--data=" + tmp;
  // Covers no option, both spellings, and the option at different positions. In the fifth list the
  // value of --save ends in "--data", which must not be taken for the option itself.
  for (std::vector<const char*> args : std::vector<std::vector<const char*>>{
           {},
           {"--data", tmp.c_str()},
           {eq.c_str()},
           {"--port", "0", "--data", tmp.c_str(), "--seed", "7"},
           {"--save", "/x/--data", "--data", other.c_str()},
           {"--check-data", "--data", tmp.c_str()},
           {"--port", "0"}}) {
    Options o;
    ASSERT_FALSE(parse(args, o).has_value());
    // The helper added the name only to its own copy, so it is added again here for the direct
    // call.
    args.insert(args.begin(), "skycity");
    EXPECT_EQ(data_dir_on_command_line(static_cast<int>(args.size()), args.data()), o.data_dir) << args.size();
  }
}

TEST(Options, HelpEndsWithZeroAndBadOptionsWithAnError) {
  Options o;
  testing::internal::CaptureStdout();
  EXPECT_EQ(parse({"--help"}, o), 0);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("--check-data"), std::string::npos);
  // 70000 is above the highest port, 65535, and the last list ends before the value its option
  // needs.
  for (std::vector<const char*> bad : std::vector<std::vector<const char*>>{
           {"--port", "70000"}, {"--port", "-1"}, {"--port", "http"}, {"--seed", "-5"}, {"--seed", "x"},
           {"--data", "/no/such/folder"}, {"--bogus"}, {"--port"}}) {
    // Googletest allows one stderr capture at a time, so each round ends its own before asserting.
    testing::internal::CaptureStderr();
    auto code = parse(bad, o);
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(code.has_value()) << bad[0];
    EXPECT_NE(*code, 0) << bad[0];
  }
}

// Sets environment variables for one test and puts them back afterwards.
struct Env : ::testing::Test {
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
  void set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    // Copies the text, since a later setenv may invalidate the pointer. An empty optional means
    // the variable was unset, which differs from set but empty.
    saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  void TearDown() override {
    // Newest first, so a variable set several times ends at its first saved value: after unset,
    // "", "relative/path" and "/data/lord", the original is written last.
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
      if (it->second) ::setenv(it->first.c_str(), it->second->c_str(), 1);
      else ::unsetenv(it->first.c_str());
    }
  }
};

TEST_F(Env, TheSaveGoesToTheUsersDataFolder) {
  set("HOME", "/home/lord");
  set("XDG_DATA_HOME", "/data/lord");
  EXPECT_EQ(default_save_path(), "/data/lord/skycity/save.db");
  set("XDG_DATA_HOME", "relative/path");
  // A relative XDG_DATA_HOME is passed over in favour of HOME, just as an empty or unset one is
  // below.
  EXPECT_EQ(default_save_path(), "/home/lord/.local/share/skycity/save.db");
  set("XDG_DATA_HOME", "");
  EXPECT_EQ(default_save_path(), "/home/lord/.local/share/skycity/save.db");
  set("XDG_DATA_HOME", nullptr);
  EXPECT_EQ(default_save_path(), "/home/lord/.local/share/skycity/save.db");
}

class SaveFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folder.
    dir = fs::temp_directory_path() / ("skycity-open-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  // The message open_save stops the start with; empty when it opened.
  std::string refusal(const fs::path& p) {
    try {
      open_save(p.string());
      return "";
    } catch (const std::exception& e) {
      return e.what();
    }
  }
  fs::path dir;
};

TEST_F(SaveFolder, AFolderOrAnImpossibleFolderStopsTheStartAndIsLeftAlone) {
  fs::create_directories(dir / "saves.db");
  EXPECT_NE(refusal(dir / "saves.db").find((dir / "saves.db").string()), std::string::npos);
  EXPECT_TRUE(fs::is_directory(dir / "saves.db"));
  std::ofstream(dir / "plain") << "a file where a folder should be";
  // The message names the folder that could not be made, not the save file inside it.
  EXPECT_NE(refusal(dir / "plain" / "sub" / "save.db").find((dir / "plain" / "sub").string()), std::string::npos);
  // A folder that is only missing is made.
  EXPECT_EQ(refusal(dir / "new" / "deeper" / "save.db"), "");
  EXPECT_TRUE(fs::is_directory(dir / "new" / "deeper"));
}

TEST_F(SaveFolder, ASecondGameOnTheSameSaveStopsAndTouchesNothing) {
  auto path = (dir / "save.db").string();
  auto first = open_save(path);
  // The store takes over the open save and holds it to the end of the test, so the second open
  // meets a save in use.
  SaveStore s(std::move(first));
  s.set_int("金币", 99);
  // Written out before the time is read, so a pending write cannot change the file's time later.
  s.flush();
  auto before = fs::last_write_time(path);
  try {
    open_save(path);
    ADD_FAILURE() << "a second game opened the save";
  } catch (const SaveInUseError& e) {
    EXPECT_EQ(std::string(e.what()), "另一个游戏正在使用这个存档: " + path);
  }
  EXPECT_EQ(fs::last_write_time(path), before);
  EXPECT_EQ(s.get_int("金币"), 99);
}

TEST(Options, TheWebFolderSitsBesideTheDataFolderUnlessGiven) {
  Options o;
  o.data_dir = "/games/skycity/data";
  EXPECT_EQ(resolve_web_dir(o), "/games/skycity/web");
  // Taking the plain parent of a path with a trailing slash would give /games/skycity/data, and so
  // the wrong folder data/web.
  o.data_dir = "/games/skycity/data/";
  EXPECT_EQ(resolve_web_dir(o), "/games/skycity/web");
  o.data_dir = "/games/skycity/./data";
  EXPECT_EQ(resolve_web_dir(o), "/games/skycity/web");
  o.web_dir = "/elsewhere/client";
  EXPECT_EQ(resolve_web_dir(o), "/elsewhere/client");
}

}  // namespace
}  // namespace sky
