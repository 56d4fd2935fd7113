// The game loop and the server: one idle frame of the city, the snapshot of a busy screen, and a
// press coming back as a new snapshot over loopback beside an empty HTTP round trip.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "app/game_api.h"
#include "app/game_loop.h"
#include "app/server.h"
#include "core/game.h"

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
// are still on screen too (they last three seconds).
void snapshot_busy_screen(benchmark::State& state, bool burst) {
  auto game = make_game();
  if (!enter_city(*game)) return state.SkipWithError("cannot start a new game");
  for (int id = 2001; id <= 2899; ++id) game->dev_give(id, 3);
  game->frame(0);
  press(*game, "ShrinkMenu_InfoWin/ShrinkBtn");
  press(*game, "ShrinkMenu_InfoWin/KnapsackBtn");
  game->run_real_seconds(burst ? 1.0 : 4.0);
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = game->snapshot().dump();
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

// Counts the pictures of one event stream: the whole snapshot first, then each change.
class StreamCounter {
 public:
  StreamCounter(int port, const std::string& token) : cli_("127.0.0.1", port) {
    cli_.set_read_timeout(60, 0);
    thread_ = std::thread([this, token] {
      cli_.Get(("/api/events?token=" + token).c_str(), [this](const char* data, std::size_t n) {
        std::lock_guard lock(mu_);
        buffer_.append(data, n);
        for (std::size_t end; (end = buffer_.find("\n\n")) != std::string::npos; buffer_.erase(0, end + 2))
          if (buffer_.rfind("event: snapshot", 0) == 0 || buffer_.rfind("data: ", 0) == 0) ++snapshots_;
        cv_.notify_all();
        return true;
      });
    });
  }
  ~StreamCounter() {
    cli_.stop();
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
  httplib::Client cli_;
  std::thread thread_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::string buffer_;
  int snapshots_ = 0;
};

void BM_PressRoundTrip(benchmark::State& state) {
  std::unique_ptr<sky::Game> game;
  try {
    game = make_game();
  } catch (const std::exception& e) {
    return state.SkipWithError(e.what());
  }
  sky::GameAdapter api(*game);
  sky::GameLoop loop(api);
  double frame = game->frame_seconds();
  loop.publish();
  std::thread game_thread([&] { loop.run(); });
  {
    sky::Server server(loop, sky::ServerOptions{});
    if (!server.bind()) {
      loop.stop();
      game_thread.join();
      return state.SkipWithError("cannot listen");
    }
    server.start();
    StreamCounter stream(server.port(), server.token());
    stream.wait_above(0);  // the first picture
    httplib::Client cli("127.0.0.1", server.port());
    cli.set_tcp_nodelay(true);
    cli.set_keep_alive(true);
    httplib::Headers headers = {{"X-Skycity-Token", server.token()}};
    // The title's new-game question, shown and hidden in turn: each press changes the picture.
    const std::string bodies[2] = {R"({"path":"GameMain_InfoWin/StartGame_Btn"})",
                                   R"({"path":"GameMain_InfoWin/Close_Btn"})"};
    std::vector<double> times;
    int i = 0;
    for (auto _ : state) {
      // A player's press falls anywhere in a frame; without this every press would come right
      // after the last picture, at the start of a frame, and wait the whole frame.
      double phase = std::fmod(i * 0.6180339887, 1.0);
      std::this_thread::sleep_for(std::chrono::duration<double>(phase * frame));
      int seen = stream.count();
      auto t0 = Clock::now();
      auto res = cli.Post("/api/press", headers, bodies[i++ % 2], "application/json");
      if (!res || res->status != 200 || !stream.wait_above(seen)) {
        state.SkipWithError("the press did not come back as a new snapshot");
        break;
      }
      times.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
    }
    report(state, times, frame);
    server.stop();
  }
  loop.stop();
  game_thread.join();
}
BENCHMARK(BM_PressRoundTrip)->UseRealTime()->MinTime(2.0)->Unit(benchmark::kMicrosecond);

void BM_EmptyHttpRoundTrip(benchmark::State& state) {
  httplib::Server bare;
  bare.set_tcp_nodelay(true);
  bare.set_keep_alive_max_count(1000);
  bare.Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.set_content("", "text/plain"); });
  int port = bare.bind_to_any_port("127.0.0.1");
  std::thread t([&] { bare.listen_after_bind(); });
  while (!bare.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  httplib::Client cli("127.0.0.1", port);
  cli.set_tcp_nodelay(true);
  cli.set_keep_alive(true);
  std::vector<double> times;
  for (auto _ : state) {
    auto t0 = Clock::now();
    auto res = cli.Get("/empty");
    if (!res) {
      state.SkipWithError("no answer");
      break;
    }
    times.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
  }
  report(state, times, 0);
  bare.stop();
  t.join();
}
BENCHMARK(BM_EmptyHttpRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
