// The worker's framing against the HTTP server's: the same requests give the same statuses and
// bodies over both, and the worker sends a turn's snapshot before that turn's answers.
#include "wasm/web_front.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>

#include "app/server.h"
#include "fake_game.h"
#include "http_client.h"
#include "wasm/web_save_backend.h"

namespace sky {
namespace {

using nlohmann::json;
using test::FakeGame;

// One reply in a form both fronts can give. Status 0 stands for no reply at all, which no HTTP
// status can be mistaken for.
struct Answer {
  int status = 0;
  std::string body;
  bool operator==(const Answer&) const = default;
};
// Lets a failed comparison print the status and body.
std::ostream& operator<<(std::ostream& os, const Answer& a) { return os << a.status << " " << a.body; }

// Each front has its own game and loop, so a request sent over one cannot change what the other
// answers. The member order matters: the router is built on web_loop, and the front on both.
struct WebFrontTest : ::testing::Test {
  FakeGame http_game;
  GameLoop http_loop{http_game};
  std::unique_ptr<Server> server;

  FakeGame web_game;
  GameLoop web_loop{web_game};
  Router router{web_loop, "", true};
  WebFront front{web_loop, router};
  int next_id = 1;
  double now = 0;  // the worker's clock, in seconds
  // Moves the clock on by a sixtieth of a second before running the turn, so time never stands
  // still between calls. An empty result means the loop has ended.
  std::optional<double> tick() { return front.tick(now += 1.0 / 60); }

  void SetUp() override {
    // Both loops publish once before the first request, so both fronts start with a picture to
    // show.
    http_loop.publish();
    ServerOptions options;
    options.dev = true;
    server = std::make_unique<Server>(http_loop, options);
    ASSERT_TRUE(server->bind());
    server->start();
    web_loop.publish();
  }
  void TearDown() override {
    server->stop();
  }

  // The query is appended as it stands, so it must bring its own question mark and percent
  // escapes. Any method other than GET is posted.
  Answer over_http(const std::string& method, const std::string& path, const std::string& query,
                   const std::string& body) {
    test::HttpClient cli("127.0.0.1", server->port());
    cli.set_read_timeout(5, 0);
    test::Headers auth{{"X-Skycity-Token", server->token()}};
    auto res = method == "GET" ? cli.Get(path + query, auth) : cli.Post(path + query, auth, body, "application/json");
    // A failed connection or a read past five seconds gives the empty Answer with status 0.
    return res ? Answer{res->status, res->body} : Answer{};
  }
  // The query as the page's worker gives it: the address's parameters as a JSON object.
  Answer over_worker(const std::string& method, const std::string& path, const json& query, const std::string& body) {
    int id = next_id++;
    // The request only queues an input; the tick after it runs the turn that produces the answer.
    // Taking the messages empties the queue, so snapshots and answers to other ids are dropped
    // here.
    front.request(id, method, path, query.dump(), body);
    tick();
    for (auto& m : front.take())
      if (m.kind == WebMessage::Kind::Answer && m.id == id) return {m.status, m.body};
    return {};
  }
};

TEST_F(WebFrontTest, EveryRouteAnswersTheSameOverBothFronts) {
  // The query is written twice, escaped for the address and plain as JSON: Menu%2FBag_Btn and
  // Menu/Bag_Btn must reach the route as the same path.
  struct Case {
    std::string method, path, query;
    json query_json;
    std::string body;
  };
  std::vector<Case> cases = {
      {"GET", "/api/snapshot", "", json::object(), ""},
      {"POST", "/api/press", "", json::object(), R"({"path":"Menu/Bag_Btn"})"},
      {"POST", "/api/press", "", json::object(), R"({"path":"Menu/Locked_Btn"})"},
      {"POST", "/api/press", "", json::object(), R"({"path":"Menu/Broken_Btn"})"},
      {"POST", "/api/press", "", json::object(), R"({"nopath":1})"},
      {"POST", "/api/press", "", json::object(), "not json"},
      {"POST", "/api/press", "", json::object(), "[1]"},
      {"POST", "/api/set", "", json::object(), R"({"path":"Set/Volume_Slider","value":0.5})"},
      {"POST", "/api/set", "", json::object(), R"({"path":"Set/Volume_Slider"})"},
      {"POST", "/api/tap", "", json::object(), R"({"x":1,"y":2})"},
      {"POST", "/api/tap", "", json::object(), R"({"object":"task_npc","x":1})"},
      {"POST", "/api/drag", "", json::object(), R"({"dx":"far"})"},
      {"GET", "/api/widget", "?path=Menu%2FBag_Btn", {{"path", "Menu/Bag_Btn"}}, ""},
      {"GET", "/api/widget", "", json::object(), ""},
      {"GET", "/api/world", "", json::object(), ""},
      {"POST", "/api/dev/advance", "", json::object(), R"({"seconds":90000})"},
      {"POST", "/api/dev/give", "", json::object(), R"({"id":2001,"count":1.5})"},
      {"POST", "/api/nowhere", "", json::object(), "{}"},
      {"GET", "/api/press", "", json::object(), ""},
      {"GET", "/index.html", "", json::object(), ""},
  };
  // Both games get the same requests in the same order, so state left by one case is the same on
  // both sides for the next.
  for (auto& c : cases) {
    auto http = over_http(c.method, c.path, c.query, c.body);
    auto web = over_worker(c.method, c.path, c.query_json, c.body);
    // Without this check, two missing replies would both be status 0 with an empty body and would
    // compare equal.
    EXPECT_NE(http.status, 0) << c.method << " " << c.path << " " << c.body;
    EXPECT_EQ(web, http) << c.method << " " << c.path << " " << c.body;
  }
}

TEST_F(WebFrontTest, ATurnSendsItsSnapshotBeforeItsAnswersAndTheQuitAtTheEnd) {
  front.subscribe();
  // Subscribing queues the current snapshot at once, with no turn needed.
  auto first = front.take();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].kind, WebMessage::Kind::Event);
  EXPECT_EQ(first[0].body.rfind("event: snapshot\ndata: {", 0), 0u) << first[0].body;

  front.request(7, "POST", "/api/press", "{}", R"({"path":"Menu/Bag_Btn"})");
  EXPECT_TRUE(front.take().empty()) << "an input is answered only after its turn";
  EXPECT_TRUE(tick());
  auto turn = front.take();
  ASSERT_EQ(turn.size(), 2u);
  EXPECT_EQ(turn[0].kind, WebMessage::Kind::Event);
  // The marker is six characters long, so the JSON starts six past where it is found; the parser
  // skips the line breaks that end the event.
  auto data = json::parse(turn[0].body.substr(turn[0].body.find("data: ") + 6));
  // The snapshot already shows what the press did, so the page has the new picture before it hears
  // that the press succeeded.
  EXPECT_EQ(data["bag"], true);
  EXPECT_EQ(turn[1].kind, WebMessage::Kind::Answer);
  EXPECT_EQ(turn[1].id, 7);
  EXPECT_EQ(turn[1].status, 200);

  // A turn that shows nothing new sends nothing.
  EXPECT_TRUE(tick());
  EXPECT_TRUE(front.take().empty());

  // A failing frame ends the game: the stream's quit, and requests after it are refused.
  web_game.throw_in_frame = true;
  EXPECT_FALSE(tick());
  auto end = front.take();
  ASSERT_FALSE(end.empty());
  // Only the last message is checked, as others may come before the quit.
  EXPECT_EQ(end.back().body, "event: quit\ndata: {}\n\n");
  front.request(8, "POST", "/api/press", "{}", R"({"path":"Menu/Bag_Btn"})");
  // The refusal is there without a tick, since no further turn will run to answer it.
  auto refused = front.take();
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0].status, 503);
  EXPECT_EQ(json::parse(refused[0].body), json({{"error", "the game has ended"}}));
}

TEST_F(WebFrontTest, TheGameAskingToQuitEndsTheLoopAfterItsLastPicture) {
  front.subscribe();
  front.take();
  front.request(1, "POST", "/api/press", "{}", R"({"path":"Menu/Exit_Btn"})");
  EXPECT_FALSE(tick());
  auto end = front.take();
  // The order is last picture, quit, answer. The press that ended the game still gets its 200,
  // after the quit event.
  ASSERT_EQ(end.size(), 3u);
  EXPECT_EQ(end[0].kind, WebMessage::Kind::Event);
  EXPECT_EQ(end[1].body, "event: quit\ndata: {}\n\n");
  EXPECT_EQ(end[2].id, 1);
  EXPECT_EQ(end[2].status, 200);
}

TEST_F(WebFrontTest, TurnsPlanTheNextWakeAndCapAStallAsTheGameProcessDoes) {
  // A game with nothing due until input sleeps; one that frames asks for its next grid frame.
  web_game.idle = std::numeric_limits<double>::infinity();
  // The result is a time on the worker's clock, not a delay, and infinity means no wake is
  // planned.
  EXPECT_EQ(front.tick(0.0), std::numeric_limits<double>::infinity());
  web_game.idle = 0;
  auto next = front.tick(0.5);
  ASSERT_TRUE(next);
  // The next frame must lie after 0.5 and at most one period later; the 1e-9 allows for rounding.
  EXPECT_GT(*next, 0.5);
  EXPECT_LE(*next, 0.5 + web_game.period + 1e-9);
  // Woken long after: the frame is given no more than a stall's worth.
  front.tick(30.0);
  EXPECT_GT(web_game.last_dt.load(), 0);
  // 29.5 seconds passed since the turn at 0.5, but the frame is given at most kMaxStallSeconds.
  EXPECT_LE(web_game.last_dt.load(), FramePacer::kMaxStallSeconds + 1e-9);
}

TEST(WebSaveRows, WritesAndRowsCrossToTheWorkerAndBack) {
  // A name without a value is a removal, and it crosses as a row holding the name alone.
  std::vector<std::pair<std::string, std::optional<StoredValue>>> writes = {
      {"Glod", StoredValue{"int", "120", 1}}, {"Name", StoredValue{"text", "\"领主\"", 2}}, {"Old", std::nullopt}};
  EXPECT_EQ(json::parse(writes_to_json(writes)),
            json::parse(R"([["Glod","int",1,"120"],["Name","text",2,"\"领主\""],["Old"]])"));
  // A row read back has no name in front, and its number comes before the text, while StoredValue
  // takes the text first.
  EXPECT_EQ(row_from_json(R"(["text",2,"\"领主\""])"), (StoredValue{"text", "\"领主\"", 2}));
  // A null is an ordinary result, no stored value, and is kept apart from the malformed rows
  // below, which throw.
  EXPECT_EQ(row_from_json("null"), std::nullopt);
  // In turn: no JSON at all, a number where the type's text belongs, a number given as text, a row
  // too short, and an object in place of a list.
  for (const char* bad : {"", "[1,2,3]", R"(["int","1","2"])", R"(["int",1])", "{}"})
    EXPECT_THROW(row_from_json(bad), SaveStoreError) << bad;
}

}  // namespace
}  // namespace sky
