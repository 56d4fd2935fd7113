// The whole program's path with the real game behind it: a press over loopback comes back as a
// change on the event stream, the changes rebuild the game's own picture, and quitting from the
// title ends the stream.
#include <gtest/gtest.h>

#include <thread>

#include "app/game_api.h"
#include "app/game_loop.h"
#include "app/server.h"
#include "app/snapshot_delta.h"
#include "fixtures/game_fixture.h"
#include "http_client.h"

namespace sky {
namespace {

using nlohmann::json;

// The event stream as a list of (event, data) read until the stream closes; an event without a
// name is a "message".
std::vector<std::pair<std::string, std::string>> parse_events(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> out;
  std::size_t at = 0;
  for (std::size_t end; (end = text.find("\n\n", at)) != std::string::npos; at = end + 2) {
    std::string block = text.substr(at, end - at);
    auto nl = block.find('\n');
    if (block.rfind("event: ", 0) == 0 && nl != std::string::npos)
      out.emplace_back(block.substr(7, nl - 7), block.substr(nl + 1 + 6));
    else if (block.rfind("data: ", 0) == 0)
      out.emplace_back("message", block.substr(6));
  }
  return out;
}

json without_version(json j) {
  j.erase("version");
  return j;
}

bool shows(const json& snapshot, const std::string& window, const std::string& widget) {
  for (auto& w : snapshot["windows"]) {
    if (w["n"] != window) continue;
    std::function<bool(const json&)> find = [&](const json& node) {
      if (node.value("n", "") == widget) return true;
      if (node.contains("c"))
        for (auto& c : node["c"])
          if (find(c)) return true;
      return false;
    };
    return find(w);
  }
  return false;
}

TEST(RealGame, APressComesBackOverLoopbackAndQuittingEndsTheStream) {
  Game game(GameOptions{test::test_data_dir(), nullptr, 7, false});
  GameAdapter api(game);
  GameLoop loop(api);
  loop.publish();
  Server server(loop, ServerOptions{});
  ASSERT_TRUE(server.bind());
  // As the program runs: one thread serves and turns the loop until the game ends.
  std::thread serving([&] { server.run(); });

  std::string stream;
  std::mutex mu;
  std::thread reader([&] {
    test::HttpClient cli("127.0.0.1", server.port());
    cli.set_read_timeout(10, 0);
    cli.Get(("/api/events?token=" + server.token()).c_str(), [&](const char* d, std::size_t n) {
      std::lock_guard lock(mu);
      stream.append(d, n);
      return true;
    });
  });
  auto count = [&] {
    std::lock_guard lock(mu);
    return parse_events(stream).size();
  };
  for (int i = 0; i < 500 && count() < 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));

  test::HttpClient cli("127.0.0.1", server.port());
  test::Headers auth = {{"X-Skycity-Token", server.token()}};
  auto first = json::parse(cli.Get("/api/snapshot", auth)->body);
  EXPECT_FALSE(shows(first, "GameMain_InfoWin", "NewGameTipTrans"));
  auto res = cli.Post("/api/press", auth, R"({"path":"GameMain_InfoWin/StartGame_Btn"})", "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200) << res->body;
  auto hidden = cli.Post("/api/press", auth, R"({"path":"GameMain_InfoWin/NoSuch_Btn"})", "application/json");
  EXPECT_EQ(hidden->status, 404);
  EXPECT_TRUE(json::parse(hidden->body).contains("error"));
  ASSERT_EQ(cli.Post("/api/press", auth, R"({"path":"GameMain_InfoWin/ExitGame_Btn"})", "application/json")->status,
            200);
  serving.join();
  server.stop();
  reader.join();

  auto events = parse_events(stream);
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.back(), std::make_pair(std::string("quit"), std::string("{}")));
  // The whole picture first, then only changes; somewhere between the first picture and the quit
  // the new-game question showed up, and the changes end at the game's own last picture.
  ASSERT_EQ(events.front().first, "snapshot");
  json picture = json::parse(events.front().second);
  bool asked = false;
  for (std::size_t i = 1; i + 1 < events.size(); ++i) {
    ASSERT_EQ(events[i].first, "message") << i;
    auto change = json::parse(events[i].second);
    EXPECT_FALSE(change.contains("version"));
    apply_delta(picture, change);
    asked = asked || shows(picture, "GameMain_InfoWin", "NewGameTipTrans");
  }
  EXPECT_TRUE(asked);
  EXPECT_EQ(picture["quit"], true);
  EXPECT_EQ(without_version(picture), without_version(json::parse(*loop.latest().json)));
  EXPECT_TRUE(game.quit_requested());
}

}  // namespace
}  // namespace sky
