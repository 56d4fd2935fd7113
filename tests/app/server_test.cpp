#include "app/server.h"

#include <arpa/inet.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <thread>

#include "fake_game.h"
#include "served_game.h"
#include "http_client.h"
#include "platform/save_store.h"

namespace sky {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;
using test::FakeGame;

// One request written byte for byte, so nothing normalises the path or the headers on the way.
struct RawAnswer {
  // Stays 0 when the connection fails or the answer doesn't begin as HTTP/1.1, so it never equals
  // a status a test expects.
  int status = 0;
  std::string head;
  std::string body;
};

RawAnswer raw_request(int port, const std::string& request) {
  RawAnswer out;
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return out;
  }
  // Bounds each recv to five seconds. A timeout ends the read loop like a closed connection does,
  // and what has arrived so far is still parsed.
  timeval tv{5, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string text;
  char buf[4096];
  // Reads until the server closes, not until the body is complete, so a request should carry
  // "Connection: close" or it waits for the timeout.
  for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) text.append(buf, static_cast<std::size_t>(n));
  ::close(fd);
  // The first blank line parts the headers from the body. Without one, substr(0, npos) makes the
  // whole text the head and the body stays empty.
  auto split = text.find("\r\n\r\n");
  out.head = text.substr(0, split);
  if (split != std::string::npos) out.body = text.substr(split + 4);
  // In "HTTP/1.1 200 OK" the prefix takes nine characters, so the three from index 9 are "200".
  if (text.rfind("HTTP/1.1 ", 0) == 0) out.status = std::stoi(text.substr(9, 3));
  return out;
}

// Reads an event stream on a thread of its own and keeps every event it saw.
class EventReader {
 public:
  EventReader(int port, const std::string& token) : cli_("127.0.0.1", port) {
    cli_.set_read_timeout(20, 0);
    // Started in the constructor's body and not in an initialiser: thread_ is declared before the
    // mutex and the buffers, which must exist before the thread touches them.
    thread_ = std::thread([this, token] {
      auto res = cli_.Get(("/api/events?token=" + token).c_str(), [this](const char* data, std::size_t n) {
        std::lock_guard lock(mu_);
        buffer_.append(data, n);
        // Chunks needn't end where events do. From "event: quit\ndata: {}\n\nda" one block is
        // taken, its blank line is dropped, and "da" waits for the next chunk.
        for (std::size_t end; (end = buffer_.find("\n\n")) != std::string::npos;) {
          blocks_.push_back(buffer_.substr(0, end));
          buffer_.erase(0, end + 2);
        }
        cv_.notify_all();
        return !stop_;
      });
      std::lock_guard lock(mu_);
      // Reached once the stream is over, for whatever reason; -1 stands for a request that got no
      // answer. done_ also releases a next() that waits for an event which can no longer come.
      status_ = res ? res->status : -1;
      done_ = true;
      cv_.notify_all();
    });
  }
  ~EventReader() {
    {
      // The lock is let go before the join, because the reading thread needs it for its last
      // steps. Setting stop_ ends the read at the next chunk, and cli_.stop() ends one that is
      // waiting for data.
      std::lock_guard lock(mu_);
      stop_ = true;
    }
    cli_.stop();
    if (thread_.joinable()) thread_.join();
  }
  // The data of the next event named `name` ("message": one without a name) after the ones
  // already taken; empty when none came.
  std::string next(const std::string& name, std::chrono::milliseconds limit = 5s) {
    std::unique_lock lock(mu_);
    std::string found;
    // The condition does the work itself: it runs under the lock, moves taken_ past each block it
    // looks at and stops at the first match. Events of other names on the way are lost, so a test
    // must ask in the order it expects them.
    cv_.wait_for(lock, limit, [&] {
      while (taken_ < blocks_.size()) {
        const std::string& b = blocks_[taken_++];
        // A heartbeat is a comment line with no data, so the whole block is compared.
        if (name == "ping" && b == ": ping") return found = "ping", true;
        // For "quit" the head is "event: quit\ndata: ", which leaves "{}" of the block "event:
        // quit\ndata: {}". A named event never passes for a "message", since its block doesn't
        // start with "data: ".
        std::string head = name == "message" ? "data: " : "event: " + name + "\ndata: ";
        if (b.rfind(head, 0) == 0) return found = b.substr(head.size()), true;
      }
      // After the end nothing more can arrive, so the wait stops early and the result is empty.
      return done_;
    });
    return found;
  }
  bool ended(std::chrono::milliseconds limit = 5s) {
    std::unique_lock lock(mu_);
    // False means the stream was still open when the limit ran out.
    return cv_.wait_for(lock, limit, [&] { return done_; });
  }
  int status() {
    // Still 0 while the stream is open: the status is stored when the request returns, so ask
    // after ended().
    std::lock_guard lock(mu_);
    return status_;
  }

 private:
  test::HttpClient cli_;
  std::thread thread_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::string buffer_;
  std::vector<std::string> blocks_;
  std::size_t taken_ = 0;
  bool stop_ = false, done_ = false;
  int status_ = 0;
};

// The game, loop and server come from ServedGame. SetUp makes the files but no server, so that
// each test can choose its options and then call start().
struct ServerTest : ::testing::Test, test::ServedGame {
  fs::path root;

  void SetUp() override {
    // The process id and a running number give each test its own folder, so leftovers of one can't
    // reach the next.
    root = fs::temp_directory_path() / fmt::format("skycity_server_test_{}_{}", ::getpid(), counter()++);
    fs::create_directories(root / "web" / "js");
    fs::create_directories(root / "web" / "empty");
    fs::create_directories(root / "web" / "sub");
    write(root / "web" / "index.html", "<!doctype html><title>天空之城</title>");
    write(root / "web" / "js" / "main.js", "export const a = 1;");
    write(root / "web" / "style.css", "body{}");
    write(root / "web" / "sub" / "index.html", "sub page");
    write(root / "web" / ".hidden", "hidden");
    write(root / "secret.txt", "SECRET");
    // Both links sit inside the web folder and lead out of it: one to the folder above, one
    // straight to the secret file.
    fs::create_directory_symlink(root, root / "web" / "link");
    fs::create_symlink(root / "secret.txt", root / "web" / "secret_link.txt");
  }
  void TearDown() override {
    shut();
    // With an error code remove_all doesn't throw, so a failed clean-up can't fail the test.
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  static int& counter() {
    static int n = 0;
    return n;
  }
  static void write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

  void start(ServerOptions options = {}) {
    // Replaces whatever web_dir the caller passed; the other options go through as given.
    options.web_dir = (root / "web").string();
    serve(std::move(options));
  }
  std::string host() const { return fmt::format("127.0.0.1:{}", port); }
  test::HttpClient client() const {
    // A new client for each call, so no request depends on a connection that an earlier one left
    // open or closed.
    test::HttpClient cli("127.0.0.1", port);
    cli.set_read_timeout(5, 0);
    return cli;
  }
  test::Headers auth(test::Headers extra = {}) const {
    extra.emplace("X-Skycity-Token", token);
    return extra;
  }
  test::HttpResult post(const std::string& path, const std::string& body, test::Headers headers = {}) {
    return client().Post(path.c_str(), auth(std::move(headers)), body, "application/json");
  }
  std::uint64_t version() {
    auto res = client().Get("/api/snapshot", auth());
    // 0 stands for a snapshot that couldn't be read. Tests note game.calls before they call this,
    // so reading the snapshot must not count as a call.
    return res && res->status == 200 ? json::parse(res->body)["version"].get<std::uint64_t>() : 0;
  }
  // A refusal: the status, a JSON reason, and nothing reached the game.
  void expect_refused(const test::HttpResult& res, int status, int calls_before, std::uint64_t version_before,
                      const std::string& what) {
    ASSERT_TRUE(res) << what;
    EXPECT_EQ(res->status, status) << what;
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/json; charset=utf-8") << what;
    // The last argument turns parse errors into a discarded value, which is no object, so a body
    // that isn't JSON fails the check below instead of throwing.
    auto body = json::parse(res->body, nullptr, false);
    EXPECT_TRUE(body.is_object() && body.contains("error") && body["error"].is_string()) << what << ": " << res->body;
    EXPECT_EQ(game.calls, calls_before) << what;
    EXPECT_EQ(version(), version_before) << what;
  }
};

TEST(Token, ComesFromTheRandomSourceAs32HexCharacters) {
  auto a = make_token(), b = make_token();
  EXPECT_EQ(a.size(), 32u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  // Two tokens in a row must differ: a fixed or repeating source would still pass the length and
  // alphabet checks.
  EXPECT_NE(a, b);
}

TEST(ContentTypes, ModulesAreJavascriptAndTheRestByExtension) {
  EXPECT_EQ(content_type_for("a/main.js"), "text/javascript; charset=utf-8");
  // An extension in capitals counts the same.
  EXPECT_EQ(content_type_for("a/b.MJS"), "text/javascript; charset=utf-8");
  EXPECT_EQ(content_type_for("index.html"), "text/html; charset=utf-8");
  EXPECT_EQ(content_type_for("s.css"), "text/css; charset=utf-8");
  EXPECT_EQ(content_type_for("i.png"), "image/png");
  EXPECT_EQ(content_type_for("i.svg"), "image/svg+xml");
  EXPECT_EQ(content_type_for("noext"), "application/octet-stream");
}

TEST_F(ServerTest, TheApiNeedsThisRunsTokenAndTheFilesDoNot) {
  start();
  auto cli = client();
  int calls = game.calls;
  auto v = version();
  expect_refused(cli.Get("/api/snapshot"), 403, calls, v, "no token");
  expect_refused(cli.Get("/api/snapshot", {{"X-Skycity-Token", "0123456789abcdef0123456789abcdef"}}), 403, calls, v,
                 "wrong token");
  // Neither a token with one character too many nor, below, one with its first character cut off
  // may pass: the whole string has to match.
  expect_refused(cli.Get("/api/snapshot", {{"X-Skycity-Token", token + "0"}}), 403, calls, v, "longer token");
  expect_refused(cli.Get(("/api/snapshot?token=" + token.substr(1)).c_str()), 403, calls, v, "shorter token");
  expect_refused(cli.Post("/api/press", R"({"path":"Menu/Bag_Btn"})", "application/json"), 403, calls, v,
                 "press without token");
  // 403 and not 404: the token is checked before the path, so a caller without one doesn't learn
  // which paths exist.
  expect_refused(cli.Get("/api/nowhere"), 403, calls, v, "unknown path without token");

  auto by_header = cli.Get("/api/snapshot", auth());
  ASSERT_TRUE(by_header);
  EXPECT_EQ(by_header->status, 200);
  EXPECT_EQ(json::parse(by_header->body)["text"], "天空之城");
  // The query works as well as the header; EventReader passes its token this way.
  auto by_query = cli.Get(("/api/snapshot?token=" + token).c_str());
  ASSERT_TRUE(by_query);
  EXPECT_EQ(by_query->status, 200);
  auto page = cli.Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
}

TEST_F(ServerTest, TheHostMustBeALoopbackNameWithOurPort) {
  start();
  struct Case {
    std::string host;
    int status;
  };
  std::vector<Case> cases = {
      {host(), 200},
      {fmt::format("localhost:{}", port), 200},
      {fmt::format("LocalHost:{}", port), 200},
      {"evil.example", 403},
      {fmt::format("evil.example:{}", port), 403},
      {fmt::format("127.0.0.1:{}", port + 1), 403},
      {"127.0.0.1", 403},
      {fmt::format("localhost.evil.example:{}", port), 403},
      {fmt::format("127.0.0.2:{}", port), 403},
  };
  for (auto& c : cases) {
    // The rule covers the files as well as the API. The token is right in each request, so a 403
    // can come from the Host alone.
    for (std::string path : {"/api/snapshot", "/"}) {
      auto res = raw_request(port, fmt::format("GET {} HTTP/1.1\r\nHost: {}\r\nX-Skycity-Token: {}\r\n"
                                               "Connection: close\r\n\r\n",
                                               path, c.host, token));
      EXPECT_EQ(res.status, c.status) << c.host << " " << path;
      if (c.status == 403) {
        EXPECT_NE(res.body.find("\"error\""), std::string::npos) << res.body;
      }
    }
  }
  // HTTP/1.1 requires a Host: without one the request is malformed.
  auto no_host = raw_request(port, "GET / HTTP/1.1\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(no_host.status, 400);
}

TEST_F(ServerTest, APresentOriginMustBeThePagesOwn) {
  start();
  struct Case {
    std::string origin;
    int status;
  };
  std::vector<Case> cases = {
      {fmt::format("http://127.0.0.1:{}", port), 200},
      {"http://evil.example", 403},
      {"null", 403},
      {fmt::format("http://localhost:{}", port), 403},  // not the page at 127.0.0.1
      {fmt::format("https://127.0.0.1:{}", port), 403},
      {fmt::format("http://127.0.0.1:{}", port + 1), 403},
  };
  for (auto& c : cases) {
    int calls = game.calls;
    auto v = version();
    auto res = post("/api/press", R"({"path":"Menu/Bag_Btn"})", {{"Origin", c.origin}});
    if (c.status == 200) {
      ASSERT_TRUE(res);
      EXPECT_EQ(res->status, 200) << c.origin;
      // The accepted press must reach the game exactly once.
      EXPECT_EQ(game.calls, calls + 1);
    } else {
      expect_refused(res, c.status, calls, v, c.origin);
    }
  }
}

TEST_F(ServerTest, ABodyOverTheLimitIs413AndChangesNothing) {
  start();
  int calls = game.calls;
  auto v = version();
  // The text around the padding adds 32 characters: 17408 + 32 = 17440 bytes here and 15360 + 32 =
  // 15392 below. The unread "pad" field does no harm by itself, so the size alone decides.
  std::string big = R"({"path":"Menu/Bag_Btn","pad":")" + std::string(17 * 1024, 'x') + "\"}";
  expect_refused(post("/api/press", big), 413, calls, v, "17 KiB");
  // Just under the limit is fine.
  std::string fits = R"({"path":"Menu/Bag_Btn","pad":")" + std::string(15 * 1024, 'x') + "\"}";
  auto res = post("/api/press", fits);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
}

// A save file is far larger than any other request: its route alone takes a body up to its own
// limit, read whole; past that limit the header alone is refused.
TEST_F(ServerTest, TheSaveFileRouteAloneTakesALargeBody) {
  game.keeps_save_file = true;
  start();
  // 3145728 equal bytes with the first and the last one marked, so a body that lost its start or
  // its end can't compare equal.
  std::string file(3 * 1024 * 1024, 'S');
  file.front() = 'F';
  file.back() = 'E';
  auto res = client().Post("/api/save/import", auth(), file, "application/octet-stream");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200) << res->body;
  // Compared with == inside EXPECT_TRUE, so a failure prints the size and not three megabytes of
  // text.
  EXPECT_TRUE(game.imported_file() == file) << "the game got " << game.imported_file().size() << " bytes";

  int calls = game.calls;
  auto v = version();
  // Announces one byte more than allowed and sends no body at all, so the 413 has to come from
  // Content-Length.
  auto over = raw_request(port, fmt::format("POST /api/save/import HTTP/1.1\r\nHost: {}\r\nX-Skycity-Token: {}\r\n"
                                            "Content-Type: application/octet-stream\r\nContent-Length: {}\r\n\r\n",
                                            host(), token, kMaxSaveFileBytes + 1));
  EXPECT_EQ(over.status, 413);
  EXPECT_EQ(game.calls, calls);
  // Every other route keeps the usual limit.
  std::string big = R"({"path":"Menu/Bag_Btn","pad":")" + std::string(17 * 1024, 'x') + "\"}";
  expect_refused(post("/api/press", big), 413, calls, v, "a large press");
  // The token check holds on this route too.
  expect_refused(client().Post("/api/save/import", {}, file.substr(0, 4096), "application/octet-stream"), 403, calls, v, "no token");
}

TEST_F(ServerTest, MalformedAndMistypedInputIs400AndChangesNothing) {
  ServerOptions options;
  // Without this the /api/dev cases would be refused with 404 before their bodies are looked at.
  options.dev = true;
  start(options);
  struct Case {
    std::string path, body;
  };
  // 10000 characters, which stays below the body limit: the nesting and the missing object are
  // refused here, not the size.
  std::string deep = std::string(5000, '[') + std::string(5000, ']');
  // Some of these are valid JSON with an unusable value: 1e999 doesn't fit a double, 3000000000 is
  // above the largest 32-bit int, 2147483647, and 1.5 is no whole count. A tap must name an object
  // or give both x and y, not a mix.
  std::vector<Case> cases = {
      {"/api/press", "not json"},
      {"/api/press", ""},
      {"/api/press", R"({"path":"Menu/Bag_Btn")"},
      {"/api/press", R"(["Menu/Bag_Btn"])"},
      {"/api/press", R"("Menu/Bag_Btn")"},
      {"/api/press", deep},
      {"/api/press", "{}"},
      {"/api/press", R"({"path":5})"},
      {"/api/press", R"({"path":null})"},
      {"/api/press", "{\"path\":\"Menu/\xff\xfe\"}"},
      {"/api/set", R"({"path":"Set/Volume_Slider"})"},
      {"/api/set", R"({"value":3})"},
      {"/api/set", R"({"path":"Set/Volume_Slider","value":"loud"})"},  // the game's own type check
      {"/api/tap", "{}"},
      {"/api/tap", R"({"object":"task_npc","x":1,"y":2})"},
      {"/api/tap", R"({"object":7})"},
      {"/api/tap", R"({"x":1})"},
      {"/api/tap", R"({"x":"1","y":2})"},
      {"/api/tap", R"({"x":1,"y":1e999})"},
      {"/api/drag", R"({"dx":"far"})"},
      {"/api/drag", R"({"dy":3})"},
      {"/api/drag", R"({"dx":true})"},
      {"/api/dev/advance", R"({"seconds":-1})"},
      {"/api/dev/advance", R"({"seconds":1e12})"},
      {"/api/dev/advance", R"({"seconds":"10"})"},
      {"/api/dev/give", R"({"id":2001,"count":1.5})"},
      {"/api/dev/give", R"({"id":"2001","count":1})"},
      {"/api/dev/give", R"({"id":2001,"count":3000000000})"},
      {"/api/dev/give", R"({"id":2001})"},
      {"/api/dev/set", R"({"field":"Glod","value":"many"})"},
      {"/api/dev/set", R"({"field":1,"value":1})"},
  };
  for (auto& c : cases) {
    int calls = game.calls;
    auto v = version();
    auto res = post(c.path, c.body);
    // The game's own check counts as a call that changed nothing.
    if (c.body.find("loud") != std::string::npos) ++calls;
    expect_refused(res, 400, calls, v, c.path + " " + c.body.substr(0, 60));
  }
  // The same rule for a query: the widget's path is missing.
  auto res = client().Get("/api/widget", auth());
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 400);
}

TEST_F(ServerTest, WellFormedRequestsReachTheGame) {
  ServerOptions options;
  options.dev = true;
  start(options);
  struct Case {
    std::string path, body;
    int status;
  };
  // The 404, 409 and 500 here are the game's own answers passed on, so these requests count as
  // calls just like the ones that succeed.
  std::vector<Case> cases = {
      {"/api/press", R"({"path":"Menu/Bag_Btn"})", 200},
      {"/api/press", R"({"path":"Menu/Nothing"})", 404},
      {"/api/press", R"({"path":"Menu/Locked_Btn"})", 409},
      {"/api/press", R"({"path":"Menu/Broken_Btn"})", 500},
      {"/api/set", R"({"path":"Set/Volume_Slider","value":4})", 200},
      {"/api/tap", R"({"object":"task_npc"})", 200},
      {"/api/tap", R"({"x":1,"y":2})", 200},
      {"/api/drag", R"({"dx":-12.5})", 200},
      {"/api/dev/advance", R"({"seconds":60})", 200},
      {"/api/dev/give", R"({"id":2001,"count":5})", 200},
      {"/api/dev/set", R"({"field":"Glod","value":100})", 200},
  };
  for (auto& c : cases) {
    int calls = game.calls;
    auto res = post(c.path, c.body);
    ASSERT_TRUE(res) << c.path;
    EXPECT_EQ(res->status, c.status) << c.path << " " << c.body << " -> " << res->body;
    EXPECT_EQ(game.calls, calls + 1) << c.path;
    EXPECT_TRUE(json::parse(res->body).is_object());
  }
  auto tap = json::parse(post("/api/tap", R"({"x":1,"y":2})")->body);
  EXPECT_EQ(tap["hit"], "task_npc");
  // %2F is decoded to a slash before the widget is looked up.
  auto widget = client().Get("/api/widget?path=Menu%2FBag_Btn", auth());
  ASSERT_TRUE(widget);
  EXPECT_EQ(json::parse(widget->body)["text"], "背包");
  auto world = client().Get("/api/world", auth());
  ASSERT_TRUE(world);
  EXPECT_EQ(json::parse(world->body)["scene"], "天空之城");
}

TEST_F(ServerTest, UnknownPathsAre404AndWrongMethods405) {
  start();
  auto cli = client();
  int calls = game.calls;
  auto v = version();
  expect_refused(cli.Get("/api/nowhere", auth()), 404, calls, v, "GET unknown");
  expect_refused(cli.Post("/api/nowhere", auth(), "{}", "application/json"), 404, calls, v, "POST unknown");
  // "/api" without anything behind it is an unknown request too, not a file.
  expect_refused(cli.Get("/api", auth()), 404, calls, v, "/api");
  expect_refused(cli.Get("/nowhere.html"), 404, calls, v, "missing file");
  // A known path with a wrong method is 405; the unknown ones above are 404 for GET and POST
  // alike.
  expect_refused(cli.Post("/api/snapshot", auth(), "{}", "application/json"), 405, calls, v, "POST snapshot");
  expect_refused(cli.Get("/api/press", auth()), 405, calls, v, "GET press");
  expect_refused(cli.Delete("/api/press", auth()), 405, calls, v, "DELETE press");
}

TEST_F(ServerTest, TheDevelopmentRequestsExistOnlyWithDev) {
  start();
  for (std::string path : {"/api/dev/advance", "/api/dev/give", "/api/dev/set"}) {
    int calls = game.calls;
    auto v = version();
    // The body has the fields of all three requests, so the 404 can't be put down to a missing
    // one.
    expect_refused(post(path, R"({"seconds":1,"id":2001,"count":1,"field":"Glod","value":1})"), 404, calls, v, path);
  }
}

TEST_F(ServerTest, FilesAreServedWithTheirTypesAndNoListing) {
  start();
  auto cli = client();
  struct Case {
    std::string path;
    int status;
    std::string type, body;
  };
  // A folder is answered with its index.html, as "/sub/" is. "/js/" and "/empty" have none, so
  // they are 404 and don't show their contents.
  std::vector<Case> cases = {
      {"/", 200, "text/html; charset=utf-8", "<!doctype html><title>天空之城</title>"},
      {"/index.html", 200, "text/html; charset=utf-8", "<!doctype html><title>天空之城</title>"},
      {"/js/main.js", 200, "text/javascript; charset=utf-8", "export const a = 1;"},
      {"/style.css", 200, "text/css; charset=utf-8", "body{}"},
      {"/sub/", 200, "text/html; charset=utf-8", "sub page"},
      {"/js/", 404, "", ""},
      {"/empty", 404, "", ""},
  };
  for (auto& c : cases) {
    auto res = cli.Get(c.path.c_str());
    ASSERT_TRUE(res) << c.path;
    EXPECT_EQ(res->status, c.status) << c.path;
    if (c.status == 200) {
      EXPECT_EQ(res->get_header_value("Content-Type"), c.type) << c.path;
      EXPECT_EQ(res->body, c.body) << c.path;
    } else {
      EXPECT_EQ(res->body.find("main.js"), std::string::npos) << "a listing of " << c.path;
    }
  }
}

TEST_F(ServerTest, NoPathLeavesTheWebFolder) {
  start();
  // The same few ways out in several spellings: dots plain and encoded, encoded slash and
  // backslash, the two links, dot files, a doubled slash and an encoded zero byte. They are sent
  // raw, because a client might tidy the path first.
  for (std::string path : {"/../secret.txt", "/%2e%2e/secret.txt", "/js/../../secret.txt", "/js/%2E%2E/%2e%2e/secret.txt",
                           "/%2e%2e%2fsecret.txt", "/..%5csecret.txt", "/link/secret.txt", "/secret_link.txt",
                           "/.hidden", "/%2ehidden", "//etc/passwd", "/js/main.js%00.html", "/..", "/."}) {
    auto res = raw_request(port, fmt::format("GET {} HTTP/1.1\r\nHost: {}\r\nConnection: close\r\n\r\n", path, host()));
    EXPECT_EQ(res.status, 404) << path;
    EXPECT_EQ(res.body.find("SECRET"), std::string::npos) << path;
    EXPECT_EQ(res.body.find("hidden"), std::string::npos) << path;
    // "root:" would be a line of the system's passwd file.
    EXPECT_EQ(res.body.find("root:"), std::string::npos) << path;
  }
}

TEST_F(ServerTest, APressComesBackAsANewSnapshotOnTheStream) {
  start();
  // Opened before the press, so the change arrives as an event of its own and not inside the first
  // snapshot.
  EventReader events(port, token);
  auto first = events.next("snapshot");
  ASSERT_FALSE(first.empty());
  auto v0 = json::parse(first)["version"].get<std::uint64_t>();

  auto res = post("/api/press", R"({"path":"Menu/Bag_Btn"})");
  ASSERT_TRUE(res);
  EXPECT_EQ(json::parse(res->body), json({{"ok", true}}));
  // The answer comes after the picture: a read right after it already shows the press.
  EXPECT_EQ(json::parse(client().Get("/api/snapshot", auth())->body)["bag"], true);
  EXPECT_GT(json::parse(client().Get("/api/snapshot", auth())->body)["version"].get<std::uint64_t>(), v0);
  // The stream sends only what changed.
  EXPECT_EQ(json::parse(events.next("message")), json({{"bag", true}}));

  // Quitting from the game: the last change, then the quit, then the stream closes.
  ASSERT_EQ(post("/api/press", R"({"path":"Menu/Exit_Btn"})")->status, 200);
  // Asked for before "quit", because next("quit") would skip over it.
  EXPECT_EQ(json::parse(events.next("message")), json({{"quit", true}}));
  EXPECT_EQ(events.next("quit"), "{}");
  EXPECT_TRUE(events.ended());
  EXPECT_TRUE(loop.ended());
  EXPECT_EQ(events.status(), 200);
  auto after = post("/api/press", R"({"path":"Menu/Bag_Btn"})");
  ASSERT_TRUE(after);
  // The server still answers here, but the loop behind it has ended, so the press gets 503.
  EXPECT_EQ(after->status, 503);
}

TEST_F(ServerTest, StreamsGetHeartbeatsAndAreToldWhenTheServerCloses) {
  ServerOptions options;
  // Short enough for two heartbeats to arrive well within the five seconds that next() waits.
  options.heartbeat = 50ms;
  start(options);
  EventReader events(port, token);
  ASSERT_FALSE(events.next("snapshot").empty());
  EXPECT_EQ(events.next("ping"), "ping");
  EXPECT_EQ(events.next("ping"), "ping");
  server->stop();
  EXPECT_EQ(events.next("quit"), "{}");
  EXPECT_TRUE(events.ended());
  EXPECT_EQ(server->open_streams(), 0);
}

TEST_F(ServerTest, EveryOpenStreamIsToldWhenTheServerCloses) {
  start();
  std::vector<std::unique_ptr<EventReader>> readers;
  // Held by pointer, since a reader owns a mutex and a thread that uses its address, and so can't
  // be moved into the vector.
  for (int i = 0; i < 3; ++i) readers.push_back(std::make_unique<EventReader>(port, token));
  for (auto& r : readers) ASSERT_FALSE(r->next("snapshot").empty());
  // Pictures still coming while the server closes.
  std::thread presses([this] {
    // The results are ignored: presses made once the server has closed may fail, and that is fine
    // here.
    for (int i = 0; i < 20; ++i) post("/api/press", R"({"path":"Menu/Bag_Btn"})");
  });
  std::this_thread::sleep_for(20ms);
  server->stop();
  presses.join();
  for (auto& r : readers) {
    // Changes that arrived before the quit are skipped by next(); what counts is that each reader
    // gets the quit and then the end.
    EXPECT_EQ(r->next("quit"), "{}");
    EXPECT_TRUE(r->ended());
  }
  EXPECT_EQ(server->open_streams(), 0);
}

TEST_F(ServerTest, OpenStreamsAreCappedSoRequestsKeepAThread) {
  ServerOptions options;
  options.max_streams = 2;
  start(options);
  EventReader a(port, token), b(port, token);
  // Waiting for both first snapshots makes sure the two places are taken before the third stream
  // asks.
  ASSERT_FALSE(a.next("snapshot").empty());
  ASSERT_FALSE(b.next("snapshot").empty());
  auto third = client().Get(("/api/events?token=" + token).c_str());
  ASSERT_TRUE(third);
  EXPECT_EQ(third->status, 429);
  EXPECT_TRUE(json::parse(third->body).contains("error"));
  // With the streams at their limit an ordinary request must still find a thread to serve it.
  auto res = post("/api/press", R"({"path":"Menu/Bag_Btn"})");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
}

TEST_F(ServerTest, TheSecondServerOnATakenPortFailsToBind) {
  start();
  GameLoop other_loop{game};
  ServerOptions options;
  // The port the running server holds, instead of a free one.
  options.port = port;
  Server other(other_loop, options);
  EXPECT_FALSE(other.bind());
}

// The server run as the program runs it: serving and turning the loop on one thread until the game
// ends.
struct ServerRun : ::testing::Test {
  FakeGame game;
  GameLoop loop{game};
  std::unique_ptr<Server> server;
  std::thread serving;
  // Set on the serving thread and read by the test, hence atomic.
  std::atomic<bool> returned{false};

  // Once the test has set the game up.
  void serve() {
    // Makes the first picture before the server can be asked for one.
    loop.publish();
    server = std::make_unique<Server>(loop, ServerOptions{});
    ASSERT_TRUE(server->bind());
    serving = std::thread([this] {
      server->run();
      returned = true;
    });
  }
  void TearDown() override {
    // Stopping the loop is what lets run() return, so it has to come before the join. The two
    // checks cover a test whose bind failed, where no thread was started.
    loop.stop();
    if (serving.joinable()) serving.join();
    if (server) server->stop();
  }
  bool returns_within(std::chrono::milliseconds limit) {
    // Looks every 5 ms instead of joining, so a run() that doesn't return gives false here.
    for (auto until = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < until;)
      if (returned) return true;
      else std::this_thread::sleep_for(5ms);
    return returned;
  }
  test::HttpResult press(const std::string& path) {
    test::HttpClient cli("127.0.0.1", server->port());
    cli.set_read_timeout(5, 0);
    return cli.Post("/api/press", {{"X-Skycity-Token", server->token()}}, json({{"path", path}}).dump(),
                    "application/json");
  }
};

TEST_F(ServerRun, APressIsRunOnTheServingThreadInOneTurnAndTheLoopSleepsBetween) {
  // No timed frames at all, so each wake that is counted must come from input. Set before serve(),
  // as the loop reads it from then on.
  game.idle = std::numeric_limits<double>::infinity();
  serve();
  EventReader events(server->port(), server->token());
  ASSERT_FALSE(events.next("snapshot").empty());
  // Time enough for an unwanted wake to show up in the count.
  std::this_thread::sleep_for(200ms);
  auto asleep = loop.wakes();
  EXPECT_LE(asleep, 1u);  // the start's one look, then nothing until input
  EXPECT_EQ(game.frames, 0);
  // The press switches the bag, so it is open after presses 1 and 3 and closed after 2, and the
  // wake count goes up by one each time.
  for (int i = 1; i <= 3; ++i) {
    auto res = press("Menu/Bag_Btn");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(loop.wakes(), asleep + i);  // one turn, woken by the press alone
    EXPECT_EQ(json::parse(*loop.latest().json)["bag"], i % 2 == 1);  // pictured before the answer
    EXPECT_EQ(json::parse(events.next("message"))["bag"], i % 2 == 1);
  }
  // Input and frames must both run on the thread inside run(), not on one that handles the
  // connection.
  EXPECT_EQ(game.input_thread.load(), serving.get_id());
  EXPECT_EQ(game.frame_thread.load(), serving.get_id());
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(loop.wakes(), asleep + 3);
  // What a signal does: the loop ends, the streams get the quit, run() returns.
  loop.stop();
  EXPECT_EQ(events.next("quit"), "{}");
  EXPECT_TRUE(events.ended());
  EXPECT_TRUE(returns_within(2s));
  EXPECT_TRUE(loop.ended());
  // Being stopped from outside is an ordinary end, not a failure.
  EXPECT_FALSE(loop.failed());
}

TEST_F(ServerRun, TheGamesQuitGivesTheStreamsTheLastPictureAndEndsRun) {
  serve();
  EventReader events(server->port(), server->token());
  ASSERT_FALSE(events.next("snapshot").empty());
  auto res = press("Menu/Exit_Btn");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(json::parse(events.next("message")), json({{"quit", true}}));
  EXPECT_EQ(events.next("quit"), "{}");
  EXPECT_TRUE(returns_within(2s));
  // A call after the end is answered with 503 at once instead of waiting for a turn that won't
  // come.
  EXPECT_EQ(loop.call([](GameApi& g) { return g.press("Menu/Bag_Btn"); }).status, 503);
}

TEST_F(ServerRun, AFailingFrameEndsRunWithItsReason) {
  serve();
  EventReader events(server->port(), server->token());
  ASSERT_FALSE(events.next("snapshot").empty());
  // Set after the first snapshot has arrived, so the stream is known to be open when the loop
  // breaks.
  game.throw_in_frame = true;  // the next timed frame throws
  // A failure closes the streams like an ordinary end does; the difference shows in failed() and
  // in failure(), which keeps the exception's text.
  EXPECT_EQ(events.next("quit"), "{}");
  EXPECT_TRUE(returns_within(2s));
  EXPECT_TRUE(loop.failed());
  EXPECT_EQ(loop.failure(), "the frame broke");
}

}  // namespace
}  // namespace sky
