// Local processes that misbehave: bodies that never end, trickled headers, half requests, piles of
// idle connections. Each gets its answer in time, memory stays flat, and a player's press keeps
// answering meanwhile.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <future>
#include <thread>

#include "app/server.h"
#include "served_game.h"
#include "raw_http.h"

namespace sky {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test::RawConn;
using test::RawReply;

// Gives the highest resident memory the test process has reached so far, in kB, or -1 when the
// file or the line can't be read. A peak doesn't fall when memory is freed, so a short burst
// between two calls still shows in their difference.
long peak_rss_kb() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// What one exchange came to. Besides the codes below, status is -1 when the wait ran out with no
// status read, which no case accepts.
struct Outcome {
  int status = 0;  // 0: closed without an answer
  double ms = 0;
  std::string body;
};

struct HostileTest : ::testing::Test, test::ServedGame {
  ServerOptions options;

  // Hands the options to the server, so a test that wants other limits sets them before this call.
  void start() { serve(options); }
  void TearDown() override { shut(); }
  std::string host() const { return fmt::format("127.0.0.1:{}", port); }
  // There is no Connection header, so HTTP/1.1 keeps the connection open and the same text can be
  // sent over it again and again.
  std::string press_request() const {
    std::string body = R"({"path":"Menu/Bag_Btn"})";
    return fmt::format("POST /api/press HTTP/1.1\r\nHost: {}\r\nX-Skycity-Token: {}\r\nContent-Type: application/json\r\n"
                       "Content-Length: {}\r\n\r\n{}",
                       host(), token, body.size(), body);
  }
  // Sends the head, then feeds `body` (called until it gives false) on a thread of its own while
  // the answer is awaited.
  Outcome exchange(const std::string& head, std::function<bool(RawConn&)> body = {},
                   std::chrono::milliseconds wait = 12s) {
    RawConn c(port);
    Outcome o;
    if (!c.ok()) return o;
    auto t0 = Clock::now();
    std::atomic<bool> done{false};
    std::thread feeder;
    // The body goes out on a second thread so that an answer given in the middle of it is read at
    // once, not after the last byte.
    if (c.send(head) && body) {
      feeder = std::thread([&] {
        while (!done && body(c)) {
        }
      });
    }
    RawReply r = c.read_reply(wait);
    o.ms = ms_since(t0);
    o.status = r.timed_out && r.status == 0 ? -1 : r.status;
    o.body = r.body;
    // Must come before the join: a trickling body would otherwise go on for as long as its sends
    // succeed. The thread also uses c, done and body by reference, so it has to end before this
    // function returns.
    done = true;
    if (feeder.joinable()) feeder.join();
    return o;
  }
};

// A well-behaved client pressing a button over one kept-alive connection, every 50 ms.
class Presser {
 public:
  Presser(int port, std::string request) : conn_(port), request_(std::move(request)) {
    thread_ = std::thread([this] {
      while (!stop_) {
        auto t0 = Clock::now();
        bool ok = conn_.send(request_, 10s);
        RawReply r = ok ? conn_.read_reply(10s) : RawReply{};
        double ms = ms_since(t0);
        // Only this thread writes worst_ms_, so the separate load and store can't lose an update;
        // the atomic is for the test thread that reads it.
        worst_ms_ = std::max(worst_ms_.load(), ms);
        ++count_;
        if (r.status != 200) ++failed_;
        // The first reply other than 200 ends the loop, so failed_ is never above 1. A 200 that
        // closes the connection also ends it without counting as failed; a low count() is then the
        // only sign.
        if (r.status != 200 || r.closed) break;
        std::this_thread::sleep_for(50ms);
      }
    });
  }
  ~Presser() { finish(); }
  // Waits for the press in flight, after which the counters are final. A second call, as from the
  // destructor, finds nothing left to join.
  void finish() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  int count() const { return count_; }
  int failed() const { return failed_; }
  double worst_ms() const { return worst_ms_; }

 private:
  RawConn conn_;
  std::string request_;
  std::atomic<bool> stop_{false};
  std::atomic<int> count_{0}, failed_{0};
  std::atomic<double> worst_ms_{0};
  std::thread thread_;
};

// Feeds chunks of 1 MiB until `total` bytes went or the server stops taking them.
std::function<bool(RawConn&)> chunks(std::size_t total) {
  // The count and the piece are shared because std::function copies its target, and every copy
  // must go on from the same count. A single 1 MiB piece sent repeatedly also keeps the test's own
  // buffers out of the peak memory it measures. Its size line is 100000, hex for 1048576; no
  // closing zero chunk is ever sent.
  auto sent = std::make_shared<std::size_t>(0);
  auto piece = std::make_shared<std::string>(fmt::format("{:x}\r\n{}\r\n", 1 << 20, std::string(1 << 20, 'x')));
  return [=](RawConn& c) {
    if (*sent >= total) return false;
    *sent += 1 << 20;
    return c.send(*piece, 2s);
  };
}

// One byte every 200 ms, for as long as the server listens.
std::function<bool(RawConn&)> trickle(std::string text) {
  // Position in the text, shared by all copies of the function. Past the end it sends 'x' without
  // stopping, so only a failed send ends the feed.
  auto at = std::make_shared<std::size_t>(0);
  return [=](RawConn& c) {
    std::this_thread::sleep_for(200ms);
    char ch = (*at)++ < text.size() ? text[*at - 1] : 'x';
    return c.send(std::string_view(&ch, 1), 1s);
  };
}

TEST_F(HostileTest, EachHostileRequestGetsItsAnswerInTimeWhileAPressStillAnswers) {
  start();
  // Every event stream the server allows is open for the whole table.
  std::vector<std::unique_ptr<RawConn>> streams;
  for (int i = 0; i < 8; ++i) {
    streams.push_back(std::make_unique<RawConn>(port));
    streams.back()->send(fmt::format("GET /api/events?token={} HTTP/1.1\r\nHost: {}\r\n\r\n", token, host()));
  }
  // Taken once the streams are open and before the large bodies start, so the difference covers
  // the table and the presses.
  long rss_before = peak_rss_kb();
  Presser presser(port, press_request());

  std::string ours = host();
  std::string auth = "X-Skycity-Token: " + token + "\r\n";
  struct Case {
    std::string name;
    std::string head;
    std::function<bool(RawConn&)> body;
    std::vector<int> statuses;  // any of these; 0 is a close without an answer
    double limit_ms;
  };
  // Both limits lie below the 12 s that exchange waits, so a late answer is still reported with
  // its real time.
  const double quick = 2000, timeout = 5000 + 3000;
  std::vector<Case> cases = {
      {"chunked 256 MiB, no token, foreign Host",
       "POST /api/press HTTP/1.1\r\nHost: evil.example\r\nTransfer-Encoding: chunked\r\n\r\n", chunks(256 << 20), {403},
       quick},
      {"chunked 256 MiB with the token",
       fmt::format("POST /api/press HTTP/1.1\r\nHost: {}\r\n{}Transfer-Encoding: chunked\r\n\r\n", ours, auth),
       chunks(256 << 20), {413}, quick},
      {"Content-Length 200 MiB with the token",
       fmt::format("POST /api/press HTTP/1.1\r\nHost: {}\r\n{}Content-Length: {}\r\n\r\n", ours, auth, 200 << 20),
       chunks(200 << 20), {413}, quick},
      {"a 1 MiB path", fmt::format("GET /{} HTTP/1.1\r\nHost: {}\r\n\r\n", std::string(1 << 20, 'a'), ours), {},
       {414, 431}, quick},
      {"half-sent body",
       fmt::format("POST /api/press HTTP/1.1\r\nHost: {}\r\n{}Content-Length: 100\r\n\r\n{{\"path\":", ours, auth), {},
       {408, 0}, timeout},
      {"two Host headers, ours first",
       fmt::format("GET /api/snapshot HTTP/1.1\r\nHost: {}\r\nHost: evil.example\r\n{}\r\n", ours, auth), {}, {400},
       quick},
      {"two Origin headers, both ours",
       fmt::format("GET /api/snapshot HTTP/1.1\r\nHost: {0}\r\nOrigin: http://{0}\r\nOrigin: http://{0}\r\n{1}\r\n", ours,
                   auth),
       {}, {400}, quick},
      {"HTTP/1.1 without Host", fmt::format("GET /api/snapshot HTTP/1.1\r\n{}\r\n", auth), {}, {400}, quick},
      {"POST without a length", fmt::format("POST /api/press HTTP/1.1\r\nHost: {}\r\n{}\r\n", ours, auth), {}, {411},
       quick},
      {"PUT without a length", fmt::format("PUT /api/press HTTP/1.1\r\nHost: {}\r\n{}\r\n", ours, auth), {}, {411},
       quick},
      {"PATCH without a length", fmt::format("PATCH / HTTP/1.1\r\nHost: {}\r\n\r\n", ours), {}, {411}, quick},
  };
  // The head is the "G" and the feed supplies the rest. The text has no blank line, so the headers
  // never end, however long the server listens.
  for (int i = 0; i < 10; ++i)
    cases.push_back({fmt::format("trickled headers {}", i + 1), "G",
                     trickle(fmt::format("ET /api/snapshot HTTP/1.1\r\nHost: {}\r\n{}", ours, auth)), {408, 0}, timeout});

  std::vector<std::future<Outcome>> running;
  // Each task keeps a reference to its case, so the vector must not grow from here on. The async
  // policy starts every exchange at once instead of at get().
  for (auto& c : cases) running.push_back(std::async(std::launch::async, [&] { return exchange(c.head, c.body); }));
  // Each time was measured inside exchange, so waiting here for an earlier case adds nothing to a
  // later one.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    Outcome o = running[i].get();
    auto& c = cases[i];
    std::printf("  %-40s -> %4d in %7.0f ms\n", c.name.c_str(), o.status, o.ms);
    EXPECT_TRUE(std::find(c.statuses.begin(), c.statuses.end(), o.status) != c.statuses.end()) << c.name << ": " << o.status;
    EXPECT_LE(o.ms, c.limit_ms) << c.name;
    // A refusal says why in a few words and never repeats what was sent.
    EXPECT_LT(o.body.size(), 200u) << c.name;
    EXPECT_EQ(o.body.find("aaaaaaaa"), std::string::npos) << c.name;
  }
  presser.finish();
  long rss_after = peak_rss_kb();
  std::printf("  presses %d, failed %d, slowest %.0f ms; peak RSS +%ld KB\n", presser.count(), presser.failed(),
              presser.worst_ms(), rss_after - rss_before);
  EXPECT_GT(presser.count(), 10);
  EXPECT_EQ(presser.failed(), 0);
  EXPECT_LE(presser.worst_ms(), 2000);
  // 64 MiB, far below the 256 and 200 MiB bodies: holding even one of them in memory would break
  // this.
  EXPECT_LT(rss_after - rss_before, 64 * 1024);
}

TEST_F(HostileTest, IdleConnectionsBeyondTheCapGet503AtOnceAndTheRestAreClosedInTime) {
  start();
  Presser presser(port, press_request());
  // Lets the presser connect and take its place before the idle connections fill the rest.
  std::this_thread::sleep_for(100ms);
  const int cap = ServerOptions{}.max_connections, over = 36, total = cap + over;
  // One start for all, taken before the first connection opens, so the time spent opening them
  // counts against the limits too.
  auto t0 = Clock::now();
  std::vector<std::unique_ptr<RawConn>> idle;
  for (int i = 0; i < total; ++i) idle.push_back(std::make_unique<RawConn>(port));
  std::vector<std::future<Outcome>> answers;
  for (auto& c : idle)
    answers.push_back(std::async(std::launch::async, [&c, t0] {
      RawReply r = c->read_reply(12s);
      return Outcome{r.timed_out ? -1 : r.status, ms_since(t0), r.body};
    }));
  int refused_at_once = 0, closed_in_time = 0;
  double slowest = 0;
  for (auto& f : answers) {
    Outcome o = f.get();
    slowest = std::max(slowest, o.ms);
    // A 503 later than 2 s, or no answer at all, falls in neither count, and the sum checked below
    // then misses total.
    if (o.status == 503 && o.ms <= 2000) ++refused_at_once;
    else if ((o.status == 0 || o.status == 408) && o.ms <= 8000) ++closed_in_time;
  }
  presser.finish();
  std::printf("  %d idle: %d got 503 at once, %d closed in time, last after %.0f ms; presses %d, failed %d, "
              "slowest %.0f ms\n",
              total, refused_at_once, closed_in_time, slowest, presser.count(), presser.failed(), presser.worst_ms());
  // The presser holds one of the places.
  EXPECT_GE(refused_at_once, over + 1);
  EXPECT_EQ(refused_at_once + closed_in_time, total);
  EXPECT_EQ(presser.failed(), 0);
  EXPECT_LE(presser.worst_ms(), 2000);
  // The places are free again.
  RawConn again(port);
  // The idle clients still hold their ends open, so a free place here means that the server itself
  // let go of them.
  again.send(press_request());
  EXPECT_EQ(again.read_reply(2s).status, 200);
}

TEST_F(HostileTest, AKeptAliveConnectionIsClosedOnlyAfterItsIdleTime) {
  options.idle_timeout = 400ms;
  start();
  RawConn c(port);
  auto t0 = Clock::now();
  // Requests closer together than the idle time keep it open well past it.
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(c.send(press_request()));
    ASSERT_EQ(c.read_reply(2s).status, 200) << i;
    std::this_thread::sleep_for(200ms);
  }
  // Six rounds of at least 200 ms make 1200 ms, three times the idle time.
  EXPECT_GT(ms_since(t0), 1000);
  auto quiet = Clock::now();
  EXPECT_TRUE(c.wait_closed(3s));
  // The last answer came about 200 ms before quiet was taken, so some 200 of the 400 ms remain;
  // 150 leaves room for timing.
  EXPECT_GE(ms_since(quiet), 150);
}

}  // namespace
}  // namespace sky
