// The routes without any transport: the same answers a front end other than HTTP would give.
#include "app/router.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "fake_game.h"
#include "platform/save_store.h"

namespace sky {
namespace {

using nlohmann::json;

// The loop runs on a thread of its own, so a request made by the test is answered across threads.
// Declaration order matters: game_thread starts in its initialiser and uses loop, which must
// already exist by then.
struct RouterTest : ::testing::Test {
  test::FakeGame game;
  GameLoop loop{game};
  std::thread game_thread{[this] { loop.run(); }};
  Router router{loop, "", true};
  std::vector<std::pair<std::string, json>> inputs;

  RouterTest() {
    // The vector has no lock: the tests touch it between ask() calls, and ask() waits for its
    // answer.
    router.on_input([this](std::string_view name, const json& input) { inputs.emplace_back(name, input); });
  }
  ~RouterTest() override {
    // run() has to return before the join can finish, and a std::thread destroyed while still
    // joinable would end the process.
    loop.stop();
    game_thread.join();
  }
  RouteAnswer ask(const std::string& method, const std::string& path, const std::string& body = "",
                  std::map<std::string, std::string> query = {}) {
    // The callback shares ownership of the promise, so the promise outlives a late answer from
    // another thread. get() blocks without a limit: a route that never answers hangs the test.
    auto answer = std::make_shared<std::promise<RouteAnswer>>();
    auto got = answer->get_future();
    router.handle({method, path, std::move(query), body}, [answer](RouteAnswer a) { answer->set_value(std::move(a)); });
    return got.get();
  }
};

TEST_F(RouterTest, EveryInputPassesTheHookWithWhatWasReadFromIt) {
  struct Case {
    std::string path, body, name;
    json input;
  };
  // The input column holds what was read, not what was sent: "extra" is missing from the first
  // one. nlohmann compares 1 and 1.0 as equal, so these cases check values and not number types.
  std::vector<Case> cases = {
      {"/api/press", R"({"path":"Menu/Bag_Btn","extra":1})", "press", {{"path", "Menu/Bag_Btn"}}},
      {"/api/set", R"({"path":"Set/Volume_Slider","value":4})", "set", {{"path", "Set/Volume_Slider"}, {"value", 4}}},
      {"/api/tap", R"({"object":"task_npc"})", "tap", {{"object", "task_npc"}}},
      {"/api/tap", R"({"x":1,"y":2.5})", "tap", {{"x", 1.0}, {"y", 2.5}}},
      {"/api/drag", R"({"dx":-3})", "drag", {{"dx", -3.0}}},
      {"/api/dev/advance", R"({"seconds":60})", "dev/advance", {{"seconds", 60.0}}},
      {"/api/dev/give", R"({"id":2001,"count":5})", "dev/give", {{"id", 2001}, {"count", 5}}},
      {"/api/dev/set", R"({"field":"Glod","value":100})", "dev/set", {{"field", "Glod"}, {"value", 100}}},
  };
  for (auto& c : cases) {
    inputs.clear();
    auto a = ask("POST", c.path, c.body);
    EXPECT_EQ(a.status, 200) << c.path << " " << a.body;
    EXPECT_EQ(a.content_type, kJsonType);
    // Stops the test on a missing input, because inputs[0] below would read past the end.
    ASSERT_EQ(inputs.size(), 1u) << c.path;
    EXPECT_EQ(inputs[0].first, c.name);
    EXPECT_EQ(inputs[0].second, c.input) << c.body;
  }
  // Reads and refusals are not inputs.
  inputs.clear();
  EXPECT_EQ(ask("GET", "/api/widget", "", {{"path", "Menu/Bag_Btn"}}).status, 200);
  EXPECT_EQ(ask("POST", "/api/press", "{}").status, 400);
  EXPECT_TRUE(inputs.empty());
}

TEST_F(RouterTest, RefusalsBeforeTheBodyAndAfterItKeepTheirTexts) {
  // Only an uploaded save file may be larger than the usual body.
  EXPECT_EQ(router.body_limit("/api/save/import", 16384), kMaxSaveFileBytes);
  EXPECT_EQ(router.body_limit("/api/press", 16384), 16384u);
  // A game without a save file says so for both.
  EXPECT_EQ(ask("GET", "/api/save/export").status, 404);
  // "x" is no save file either, yet the answer is 404 and not 400: that the game keeps no save
  // comes first.
  EXPECT_EQ(ask("POST", "/api/save/import", "x").status, 404);
  EXPECT_FALSE(router.check("POST", "/api/press"));
  // check() raises nothing against a path outside the API, although handle() answers the same path
  // with 404 below.
  EXPECT_FALSE(router.check("GET", "/index.html"));
  struct Case {
    std::string method, path;
    int status;
    std::string reason;
  };
  for (auto& c : std::vector<Case>{{"GET", "/api/press", 405, "this path does not take that method"},
                                   {"POST", "/api/nowhere", 404, "there is no such request"},
                                   {"PUT", "/index.html", 404, "there is nothing at this path"},
                                   {"GET", "/index.html", 404, "there is nothing at this path"}}) {
    auto a = ask(c.method, c.path);
    EXPECT_EQ(a.status, c.status) << c.method << " " << c.path;
    EXPECT_EQ(json::parse(a.body), json({{"error", c.reason}})) << c.method << " " << c.path;
  }
  auto bad = ask("POST", "/api/drag", R"({"dx":"far"})");
  EXPECT_EQ(bad.status, 400);
  EXPECT_EQ(json::parse(bad.body), json({{"error", "\"dx\" must be a number"}}));
  EXPECT_TRUE(ask("GET", "/api/events").stream);
}

}  // namespace
}  // namespace sky
