// The game loop and the server: one idle frame of the city, the snapshot of a busy screen, a press
// coming back as a new snapshot over loopback and an empty request, each beside the same on a
// minimal Beast server in the same run, and 200 kept-alive clients pressing at once.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "app/game_api.h"
#include "app/game_loop.h"
#include "app/server.h"
#include "core/guide_controller.h"
#include "core/texts.h"
#include "game/game.h"
#include "platform/picture.h"
#include "../tests/app/raw_http.h"

namespace {

using Clock = std::chrono::steady_clock;
const std::string kData = SKYCITY_SOURCE_DIR "/data";

std::unique_ptr<sky::Game> make_game() {
  return std::make_unique<sky::Game>(sky::GameOptions{kData, nullptr, 7, true});
}

bool press(sky::Game& game, const std::string& path) { return game.press(path).status == 200; }

// A new game, past the title, with the clock running in the king city.
bool enter_city(sky::Game& game) {
  if (!press(game, "GameMain_InfoWin/StartGame_Btn") || !press(game, "GameMain_InfoWin/Enter_Btn")) return false;
  game.run_real_seconds(2.0);
  return true;
}

// Counters for a list of round-trip times in seconds.
void report(benchmark::State& state, std::vector<double> t, double frame_seconds) {
  if (t.empty()) return;
  std::sort(t.begin(), t.end());
  state.counters["median_ms"] = t[t.size() / 2] * 1e3;
  state.counters["p90_ms"] = t[t.size() * 9 / 10] * 1e3;
  state.counters["p99_ms"] = t[t.size() * 99 / 100] * 1e3;
  if (frame_seconds > 0) {
    state.counters["frame_ms"] = frame_seconds * 1e3;
    // The promise: at most one frame + 5 ms at the median.
    state.counters["median_of_budget"] = t[t.size() / 2] / (frame_seconds + 0.005);
  }
}

void BM_IdleCityFrame(benchmark::State& state) {
  auto game = make_game();
  if (!enter_city(*game)) return state.SkipWithError("cannot start a new game");
  double dt = game->frame_seconds();
  double clock_before = game->platform().scheduler.game_time();
  auto t0 = Clock::now();
  for (auto _ : state) game->frame(dt);
  double each = std::chrono::duration<double>(Clock::now() - t0).count() / static_cast<double>(state.iterations());
  state.counters["frame_ms"] = dt * 1e3;
  state.counters["share_of_frame"] = each / dt;
  state.counters["game_seconds_run"] = game->platform().scheduler.game_time() - clock_before;
}
BENCHMARK(BM_IdleCityFrame)->Unit(benchmark::kMicrosecond);

// Counts the widgets a snapshot carries, to show how busy the screen was.
std::size_t widgets(const nlohmann::json& j) {
  std::size_t n = 0;
  if (j.is_object() && j.contains("c")) {
    for (auto& c : j["c"]) n += 1 + widgets(c);
  }
  return n;
}

// A full bag, open: the longest list the city shows. With `burst` the 899 gain notices of filling it
// are still on screen too (they last three seconds). Each time the whole snapshot's text, made
// from its tree, or with `parts` joined from the picture's parts as the game loop publishes it.
void snapshot_busy_screen(benchmark::State& state, bool burst, bool parts = false) {
  auto game = make_game();
  if (!enter_city(*game)) return state.SkipWithError("cannot start a new game");
  for (int id = 2001; id <= 2899; ++id) game->dev_give(id, 3);
  game->frame(0);
  press(*game, "ShrinkMenu_InfoWin/ShrinkBtn");
  press(*game, "ShrinkMenu_InfoWin/KnapsackBtn");
  game->run_real_seconds(burst ? 1.0 : 4.0);
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = parts ? sky::picture_text(game->picture()) : game->snapshot().dump();
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  auto snap = game->snapshot();
  std::size_t count = 0;
  for (auto& w : snap["windows"]) count += 1 + widgets(w);
  state.counters["json_bytes"] = static_cast<double>(bytes);
  state.counters["windows"] = static_cast<double>(snap["windows"].size());
  state.counters["widgets"] = static_cast<double>(count);
  state.counters["objects"] = static_cast<double>(snap["objects"].size());
}
void BM_SnapshotBusyScreen(benchmark::State& state) { snapshot_busy_screen(state, false); }
void BM_SnapshotBusyScreenWithNotices(benchmark::State& state) { snapshot_busy_screen(state, true); }
BENCHMARK(BM_SnapshotBusyScreen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SnapshotBusyScreenWithNotices)->Unit(benchmark::kMicrosecond);
void BM_PictureTextBusyScreen(benchmark::State& state) { snapshot_busy_screen(state, false, true); }
void BM_PictureTextBusyScreenWithNotices(benchmark::State& state) { snapshot_busy_screen(state, true, true); }
BENCHMARK(BM_PictureTextBusyScreen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PictureTextBusyScreenWithNotices)->Unit(benchmark::kMicrosecond);

// Counts the pictures of one event stream (the whole snapshot first, then each change), read raw
// on a thread of its own. Each event is one chunk; changes sent together follow one another.
class StreamCounter {
 public:
  StreamCounter(int port, const std::string& path) : conn_(port) {
    conn_.send(fmt::format("GET {} HTTP/1.1\r\nHost: 127.0.0.1:{}\r\n\r\n", path, port));
    thread_ = std::thread([this] {
      static const std::string marks[] = {"event: snapshot\n", "\r\ndata: ", "\n\ndata: "};
      constexpr std::size_t kTail = 15;  // one less than the longest mark
      std::string seen;
      char buf[65536];
      while (!stop_) {
        long n = conn_.read_some(buf, sizeof buf, std::chrono::milliseconds(100));
        if (n == 0) break;
        if (n < 0) continue;
        std::size_t old = seen.size();
        seen.append(buf, static_cast<std::size_t>(n));
        int found = 0;
        // Only marks that end in the new bytes: the ones inside the kept tail were counted.
        for (auto& mark : marks)
          for (std::size_t at = old >= mark.size() ? old - mark.size() + 1 : 0;
               (at = seen.find(mark, at)) != std::string::npos; at += mark.size())
            ++found;
        // Keep a tail so that a mark cut between two reads is still found.
        seen.erase(0, seen.size() > kTail ? seen.size() - kTail : 0);
        if (found) {
          std::lock_guard lock(mu_);
          snapshots_ += found;
          cv_.notify_all();
        }
      }
    });
  }
  ~StreamCounter() {
    stop_ = true;
    thread_.join();
  }
  int count() {
    std::lock_guard lock(mu_);
    return snapshots_;
  }
  bool wait_above(int n) {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, std::chrono::seconds(5), [&] { return snapshots_ > n; });
  }

 private:
  sky::test::RawConn conn_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mu_;
  std::condition_variable cv_;
  int snapshots_ = 0;
};

std::string post_text(int port, const std::string& path, const std::string& token, const std::string& body) {
  return fmt::format("POST {} HTTP/1.1\r\nHost: 127.0.0.1:{}\r\nX-Skycity-Token: {}\r\nContent-Type: application/json\r\n"
                     "Content-Length: {}\r\n\r\n{}",
                     path, port, token, body.size(), body);
}

// The press round trip on one kept-alive connection: the answer, then the snapshot on the stream.
void press_round_trip(benchmark::State& state, int port, const std::string& token, const std::string& press_path,
                      const std::string& events_path, double frame) {
  StreamCounter stream(port, events_path);
  stream.wait_above(0);  // the first picture
  sky::test::RawConn cli(port);
  // The title's new-game question, shown and hidden in turn: each press changes the picture.
  const std::string requests[2] = {post_text(port, press_path, token, R"({"path":"GameMain_InfoWin/StartGame_Btn"})"),
                                   post_text(port, press_path, token, R"({"path":"GameMain_InfoWin/Close_Btn"})")};
  std::vector<double> times;
  int i = 0;
  for (auto _ : state) {
    // A player's press falls anywhere in a frame; without this every press would come right
    // after the last picture, at the start of a frame, and wait the whole frame.
    double phase = std::fmod(i * 0.6180339887, 1.0);
    if (frame > 0) std::this_thread::sleep_for(std::chrono::duration<double>(phase * frame));
    int seen = stream.count();
    auto t0 = Clock::now();
    cli.send(requests[i++ % 2]);
    auto res = cli.read_reply(std::chrono::seconds(5));
    if (res.status != 200 || !stream.wait_above(seen)) {
      state.SkipWithError("the press did not come back as a new snapshot");
      break;
    }
    times.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
  }
  report(state, times, frame);
}

// The game's server on the real game, on a thread of its own that also turns the game's loop,
// as in the program.
struct RunningGame {
  std::unique_ptr<sky::Game> game = make_game();
  sky::GameAdapter api{*game};
  sky::GameLoop loop{api};
  std::unique_ptr<sky::Server> server;
  // `setup` runs on the game before its loop starts.
  explicit RunningGame(const std::function<void(sky::Game&)>& setup = {}) {
    if (setup) setup(*game);
    loop.publish();
    server = std::make_unique<sky::Server>(loop, sky::ServerOptions{});
    if (server->bind()) server->start();
  }
  ~RunningGame() { server->stop(); }
  bool ok() const { return server->port() > 0; }
};

void BM_PressRoundTrip(benchmark::State& state) {
  RunningGame g;
  if (!g.ok()) return state.SkipWithError("cannot listen");
  press_round_trip(state, g.server->port(), g.server->token(), "/api/press", "/api/events?token=" + g.server->token(),
                   g.game->frame_seconds());
}
BENCHMARK(BM_PressRoundTrip)->UseRealTime()->MinTime(2.0)->Unit(benchmark::kMicrosecond);

// The same presses under the tutorial's mask, open over the title window: every press first walks
// from the button up to the highlighted window. Compare with BM_PressRoundTrip of the same run.
void BM_PressRoundTripUnderMask(benchmark::State& state) {
  RunningGame g([](sky::Game& game) {
    auto& guide = *game.im().guideController;
    guide.ShowMaskGuide(game.platform().ui.window("GameMain_InfoWin"), sky::text::GuideNoAnimation);
    game.run_game_seconds(1.05);  // the hole settles
  });
  if (!g.ok()) return state.SkipWithError("cannot listen");
  press_round_trip(state, g.server->port(), g.server->token(), "/api/press", "/api/events?token=" + g.server->token(),
                   g.game->frame_seconds());
}
BENCHMARK(BM_PressRoundTripUnderMask)->UseRealTime()->MinTime(2.0)->Unit(benchmark::kMicrosecond);

// The least a Beast server can do for the same round trips, one thread per connection: /empty
// answers nothing, /press answers and pushes an event to every open /events stream.
class MinimalBeastServer {
 public:
  MinimalBeastServer() : acceptor_(io_, {boost::asio::ip::make_address_v4("127.0.0.1"), 0}) {
    port_ = acceptor_.local_endpoint().port();
    thread_ = std::thread([this] {
      for (;;) {
        boost::system::error_code ec;
        tcp::socket s(io_);
        acceptor_.accept(s, ec);
        if (ec || stop_) return;
        s.set_option(tcp::no_delay(true));
        auto shared = std::make_shared<tcp::socket>(std::move(s));
        std::lock_guard lock(mu_);
        workers_.emplace_back([this, shared] { serve(shared); });
      }
    });
  }
  ~MinimalBeastServer() {
    stop_ = true;
    {
      // Wakes the accept, then every connection's read.
      sky::test::RawConn wake(port_);
    }
    thread_.join();
    {
      std::lock_guard lock(mu_);
      for (auto& s : all_) s->shutdown(tcp::socket::shutdown_both);
    }
    for (auto& w : workers_) w.join();
  }
  int port() const { return port_; }

 private:
  using tcp = boost::asio::ip::tcp;
  void serve(std::shared_ptr<tcp::socket> s) {
    namespace http = boost::beast::http;
    {
      std::lock_guard lock(mu_);
      all_.insert(s);
    }
    boost::beast::flat_buffer buffer;
    for (;;) {
      http::request<http::string_body> req;
      boost::system::error_code ec;
      http::read(*s, buffer, req, ec);
      if (ec) break;
      if (req.target() == "/events") {
        static const std::string head =
            "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nTransfer-Encoding: chunked\r\n\r\n";
        std::lock_guard lock(mu_);
        boost::asio::write(*s, boost::asio::buffer(head), ec);
        streams_.insert(s);
        push(*s, ec);
        continue;
      }
      http::response<http::string_body> res{http::status::ok, req.version()};
      res.set(http::field::content_type, "application/json");
      if (req.target() == "/press") {
        res.body() = R"({"ok":true})";
        std::lock_guard lock(mu_);
        for (auto& st : streams_) push(*st, ec);
      }
      res.prepare_payload();
      http::write(*s, res, ec);
      if (ec) break;
    }
    std::lock_guard lock(mu_);
    streams_.erase(s);
    all_.erase(s);
  }
  static void push(tcp::socket& s, boost::system::error_code& ec) {
    static const std::string event = "event: snapshot\ndata: {}\n\n";
    std::string chunk = fmt::format("{:x}\r\n{}\r\n", event.size(), event);
    boost::asio::write(s, boost::asio::buffer(chunk), ec);
  }

  boost::asio::io_context io_;
  tcp::acceptor acceptor_;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mu_;
  std::vector<std::thread> workers_;
  std::set<std::shared_ptr<tcp::socket>> streams_, all_;
};

void BM_PressRoundTripMinimalBeast(benchmark::State& state) {
  MinimalBeastServer bare;
  // Pressed at the same moments in a 60 Hz frame as the game is, so both servers' threads wake
  // from the same sleeps: back to back, only the bare server would always find them awake.
  press_round_trip(state, bare.port(), "", "/press", "/events", 1.0 / 60);
}
BENCHMARK(BM_PressRoundTripMinimalBeast)->UseRealTime()->MinTime(1.0)->Unit(benchmark::kMicrosecond);

// A request the game need not see (an unknown API path: token, route, a JSON refusal) on one
// kept-alive connection.
void empty_round_trip(benchmark::State& state, int port, const std::string& request, int status) {
  sky::test::RawConn cli(port);
  std::vector<double> times;
  for (auto _ : state) {
    auto t0 = Clock::now();
    cli.send(request);
    if (cli.read_reply(std::chrono::seconds(5)).status != status) {
      state.SkipWithError("no answer");
      break;
    }
    times.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
  }
  report(state, times, 0);
}

void BM_EmptyRoundTrip(benchmark::State& state) {
  RunningGame g;
  if (!g.ok()) return state.SkipWithError("cannot listen");
  int port = g.server->port();
  empty_round_trip(state, port,
                   fmt::format("GET /api/nowhere HTTP/1.1\r\nHost: 127.0.0.1:{}\r\nX-Skycity-Token: {}\r\n\r\n", port,
                               g.server->token()),
                   404);
}
BENCHMARK(BM_EmptyRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_EmptyRoundTripMinimalBeast(benchmark::State& state) {
  MinimalBeastServer bare;
  empty_round_trip(state, bare.port(), fmt::format("GET /empty HTTP/1.1\r\nHost: 127.0.0.1:{}\r\n\r\n", bare.port()),
                   200);
}
BENCHMARK(BM_EmptyRoundTripMinimalBeast)->UseRealTime()->Unit(benchmark::kMicrosecond);

// 200 clients, each on its own kept-alive connection, pressing as fast as they are answered for
// 10 s. An error is a press without an answer or with a server failure; 409 (the question was
// already hidden by another client) is an answer.
void BM_TwoHundredClientsPressing(benchmark::State& state) {
  RunningGame g;
  if (!g.ok()) return state.SkipWithError("cannot listen");
  int port = g.server->port();
  const std::string requests[2] = {
      post_text(port, "/api/press", g.server->token(), R"({"path":"GameMain_InfoWin/StartGame_Btn"})"),
      post_text(port, "/api/press", g.server->token(), R"({"path":"GameMain_InfoWin/Close_Btn"})")};
  for (auto _ : state) {
    std::uint64_t turns_before = g.loop.wakes();
    std::atomic<int> errors{0};
    std::mutex mu;
    std::vector<double> all;
    auto until = Clock::now() + std::chrono::seconds(10);
    std::vector<std::thread> clients;
    for (int c = 0; c < 200; ++c)
      clients.emplace_back([&, c] {
        sky::test::RawConn conn(port);
        std::vector<double> mine;
        for (int i = c; Clock::now() < until; ++i) {
          auto t0 = Clock::now();
          auto r = conn.send(requests[i % 2]) ? conn.read_reply(std::chrono::seconds(5)) : sky::test::RawReply{};
          if (r.status == 0 || r.status >= 500) {
            ++errors;
            break;
          }
          mine.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
        }
        std::lock_guard lock(mu);
        all.insert(all.end(), mine.begin(), mine.end());
      });
    for (auto& t : clients) t.join();
    std::sort(all.begin(), all.end());
    if (all.empty()) return state.SkipWithError("no press was answered");
    double p50 = all[all.size() / 2], p99 = all[all.size() * 99 / 100];
    state.counters["presses"] = static_cast<double>(all.size());
    state.counters["errors"] = errors.load();
    state.counters["p50_ms"] = p50 * 1e3;
    state.counters["p99_ms"] = p99 * 1e3;
    state.counters["p99_over_p50"] = p99 / p50;
    state.counters["frame_ms"] = g.game->frame_seconds() * 1e3;
    // How many presses shared a turn of the loop (its command, frame and picture).
    state.counters["presses_per_turn"] = static_cast<double>(all.size()) / static_cast<double>(g.loop.wakes() - turns_before);
  }
}
BENCHMARK(BM_TwoHundredClientsPressing)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);


// The game thread's part of one press, with no server: the command, its frame and the picture
// (the snapshot, its text and the change for the streams), as one wake of the loop. The same
// title presses as BM_PressRoundTrip.
void BM_PressOnGameThread(benchmark::State& state) {
  auto game = make_game();
  sky::GameAdapter api{*game};
  sky::GameLoop loop{api};
  sky::FramePacer pacer;
  loop.turn(pacer, 0);
  const std::string paths[2] = {"GameMain_InfoWin/StartGame_Btn", "GameMain_InfoWin/Close_Btn"};
  double now = 0;
  int i = 0;
  for (auto _ : state) {
    now += 0.5;  // well apart, so no timed grid frame joins the press
    int status = 0;
    const std::string& path = paths[i++ % 2];
    loop.call_async([&path](sky::GameApi& g) { return g.press(path); }, [&](sky::ApiResult r) { status = r.status; });
    loop.turn(pacer, now);
    if (status != 200) return state.SkipWithError("the press failed");
  }
  state.counters["snapshots"] = static_cast<double>(loop.snapshots_built());
}
BENCHMARK(BM_PressOnGameThread)->Unit(benchmark::kMicrosecond);


}  // namespace

BENCHMARK_MAIN();
