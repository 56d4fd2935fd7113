// The program's start as a player meets it: the tables are read while the options are parsed and
// the save is opened, and what cannot start still says so in the order it did: a save in use
// before a faulty table, a faulty table before a port that cannot be had; nothing on stdout then.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/child_process.h"
#include "app/options.h"
#include "platform/save_store.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

struct Started {
  int code = 0;         // the exit code; -1 when it started and was stopped
  std::string address;  // the first line on stdout
  std::string errors;   // all of stderr
};

// Runs the program; once it prints a line (its address) it is stopped.
Started start(std::vector<std::string> args, const fs::path& err_file) {
  args.insert(args.begin(), SKYCITY_PROGRAM);
  Started s;
  {
    test::Child child(args, err_file.string());
    s.address = child.line();
    s.code = s.address.empty() ? child.wait() : -1;  // else stopped as it goes
  }
  std::ifstream in(err_file);
  std::stringstream text;
  text << in.rdbuf();
  s.errors = text.str();
  return s;
}

class Start : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("skycity-start-" + std::to_string(getpid()));
    fs::remove_all(dir);
    good = dir / "good";
    faulty = dir / "faulty";
    for (auto sub : {"tables", "scenes"}) {
      fs::create_directories(good / sub);
      fs::copy(fs::path(SKYCITY_SOURCE_DIR) / "data" / sub, good / sub, fs::copy_options::recursive);
    }
    fs::copy(good, faulty, fs::copy_options::recursive);
    fs::remove(faulty / "tables" / "TaskData.txt");
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
  fs::path good, faulty;
};

TEST_F(Start, EachFailureSaysSoInThePlayersOrder) {
  // A port another program holds.
  int held = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(held, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
  ASSERT_EQ(listen(held, 1), 0);
  socklen_t len = sizeof at;
  getsockname(held, reinterpret_cast<sockaddr*>(&at), &len);
  std::string taken = std::to_string(ntohs(at.sin_port));
  // A save another game holds.
  auto in_use = (dir / "in_use.db").string();
  auto holder = open_save(in_use);

  const std::string missing = (faulty / "tables" / "TaskData.txt").string() + ": cannot open the table file";
  const std::string busy = "另一个游戏正在使用这个存档: " + in_use;
  const std::string no_port = "cannot listen on 127.0.0.1:" + taken;
  struct Case {
    fs::path data;
    std::string save, port;
    std::string says;  // empty: it starts
    std::vector<std::string> not_said;
  } cases[] = {
      {good, "fresh1.db", "0", "", {}},
      {faulty, "fresh2.db", "0", missing, {}},
      {faulty, in_use, "0", busy, {"TaskData"}},
      {good, in_use, taken, busy, {"cannot listen"}},
      {faulty, "fresh3.db", taken, missing, {"cannot listen"}},
      {good, "fresh4.db", taken, no_port, {}},
  };
  for (auto& c : cases) {
    auto save = c.save == in_use ? in_use : (dir / c.save).string();
    // The data folder in the --data=DIR form too: the reading begun before the parse must find it.
    auto s = start({"--port", c.port, "--seed", "7", "--data=" + c.data.string(), "--save", save}, dir / "err.txt");
    SCOPED_TRACE(c.data.filename().string() + " " + c.save + " " + c.port);
    if (c.says.empty()) {
      EXPECT_EQ(s.address.rfind("http://127.0.0.1:", 0), 0u) << s.address << s.errors;
      continue;
    }
    EXPECT_EQ(s.code, 1) << s.errors;
    EXPECT_EQ(s.address, "");
    EXPECT_NE(s.errors.find(c.says), std::string::npos) << s.errors;
    for (auto& other : c.not_said) EXPECT_EQ(s.errors.find(other), std::string::npos) << s.errors;
  }
  close(held);
}

}  // namespace
}  // namespace sky
