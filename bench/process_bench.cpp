// The whole program as a player runs it, each figure beside its baseline in the same run:
//  - start to the printed address, beside a program that reads the same data files;
//  - the idle game on the title and in the city at x1: how often its threads wake and how much
//    CPU it takes, beside an idle minimal Beast server.
// Usage: process_bench [--seconds S] [--game PATH] [--starts N] [--beside PATH]: the game built
// beside this bench by default; N starts of each (15); --beside another build of the program,
// started in turn with this one in the same run.
#ifndef SKYCITY_GAME_BINARY
#define SKYCITY_GAME_BINARY "skycity"
#define SKYCITY_READ_BASELINE "read_data_baseline"
#endif

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>  // before Asio: its coroutine header uses std::exchange unannounced
#include <vector>

#include <boost/asio.hpp>

#include "../tests/app/child_process.h"
#include "../tests/app/http_client.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kData = SKYCITY_SOURCE_DIR "/data";

using sky::test::Child;

double median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

// Milliseconds from the start of a process to its first line.
double ms_to_first_line(const std::vector<std::string>& args, bool wait_exit) {
  auto t0 = Clock::now();
  Child c(args);
  std::string first = c.line();
  double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  if (first.empty()) throw std::runtime_error(args[0] + " printed nothing");
  if (wait_exit) c.wait();
  return ms;
}

// Wakeups (context switches) and CPU time of a process, summed over its threads; the main
// thread's wakeups apart (the game's own thread).
struct Usage {
  long long wakes = 0, main_wakes = 0;
  double cpu_s = 0;
};

long long switches(const fs::path& status) {
  std::ifstream in(status);
  std::string line;
  long long n = 0;
  while (std::getline(in, line))
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
      n += std::atoll(line.substr(line.find(':') + 1).c_str());
  return n;
}

Usage usage(pid_t pid) {
  Usage u;
  fs::path task = fs::path("/proc") / std::to_string(pid) / "task";
  for (auto& t : fs::directory_iterator(task)) {
    long long n = switches(t.path() / "status");
    u.wakes += n;
    if (t.path().filename() == std::to_string(pid)) u.main_wakes = n;
    std::ifstream sched(t.path() / "schedstat");
    long long ns = 0;
    sched >> ns;
    u.cpu_s += static_cast<double>(ns) * 1e-9;
  }
  return u;
}

struct Idle {
  double wakes_per_s, main_wakes_per_s, cpu_percent;
};

Idle measure_idle(pid_t pid, double seconds) {
  Usage a = usage(pid);
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  Usage b = usage(pid);
  return {static_cast<double>(b.wakes - a.wakes) / seconds, static_cast<double>(b.main_wakes - a.main_wakes) / seconds,
          100.0 * (b.cpu_s - a.cpu_s) / seconds};
}

void row(const char* figure, const std::string& now, const std::string& baseline, const std::string& ratio) {
  std::printf("| %s | %s | %s | %s |\n", figure, now.c_str(), baseline.c_str(), ratio.c_str());
}

std::string fmt(const char* f, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, f, v);
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 10;
  std::string game = SKYCITY_GAME_BINARY, beside;
  int starts = 15;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--seconds") seconds = std::atof(argv[i + 1]);
    else if (a == "--game") game = argv[i + 1];
    else if (a == "--starts") starts = std::max(1, std::atoi(argv[i + 1]));
    else if (a == "--beside") beside = argv[i + 1];
  }
  signal(SIGPIPE, SIG_IGN);
  auto tmp = fs::temp_directory_path() / ("process_bench_" + std::to_string(getpid()));
  fs::create_directories(tmp);
  try {
    std::vector<std::string> game_args = {game, "--port", "0", "--seed", "7", "--data", kData, "--save", ""};
    auto fresh_save = [&](int n) {
      game_args.back() = (tmp / ("save" + std::to_string(n) + ".db")).string();
      return game_args;
    };

    // Start-up, each beside the baseline, interleaved so the machine's moods hit both alike.
    std::vector<double> start, read, other;
    for (int i = 0; i < starts; ++i) {
      start.push_back(ms_to_first_line(fresh_save(2 * i), false));
      read.push_back(ms_to_first_line({SKYCITY_READ_BASELINE, kData}, true));
      if (!beside.empty()) {
        auto args = fresh_save(2 * i + 1);
        args[0] = beside;
        other.push_back(ms_to_first_line(args, false));
      }
    }
    double s = median(start), r = median(read);
    std::printf("| figure | game | baseline | ratio |\n|---|---|---|---|\n");
    std::string of = " (median of " + std::to_string(starts) + ")";
    row(("start to the printed address" + of).c_str(), fmt("%.2f ms", s), fmt("reading the data files %.2f ms", r),
        fmt("%.2f×", s / r));
    if (!beside.empty()) {
      double b = median(other);
      row(("the other build's start, in turn with it" + of).c_str(), fmt("%.2f ms", b),
          fmt("reading the data files %.2f ms", r), fmt("%.2f×", b / r));
    }

    // The idle baseline: a minimal Beast server (an Asio acceptor on one thread) listening, with
    // nobody asking.
    Idle base{};
    {
      pid_t pid = fork();
      if (pid == 0) {
        boost::asio::io_context io;
        boost::asio::ip::tcp::acceptor acceptor(io, {boost::asio::ip::make_address_v4("127.0.0.1"), 0});
        acceptor.async_accept([](boost::system::error_code, boost::asio::ip::tcp::socket) {});
        io.run();
        _exit(0);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      base = measure_idle(pid, seconds);
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }

    Child g(fresh_save(-1));
    std::string address = g.line();  // http://127.0.0.1:PORT/?token=TOKEN
    auto colon = address.rfind(':');
    int port = std::atoi(address.c_str() + colon + 1);
    std::string token = address.substr(address.find("token=") + 6);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Idle title = measure_idle(g.pid, seconds);

    sky::test::HttpClient cli("127.0.0.1", port);
    sky::test::Headers h = {{"X-Skycity-Token", token}};
    for (auto* b : {"GameMain_InfoWin/StartGame_Btn", "GameMain_InfoWin/Enter_Btn"}) {
      auto res = cli.Post("/api/press", h, std::string("{\"path\":\"") + b + "\"}", "application/json");
      if (!res || res->status != 200) throw std::runtime_error(std::string("press ") + b + " failed");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Idle city = measure_idle(g.pid, seconds);

    auto wakes = [](const Idle& i) { return fmt("%.1f", i.main_wakes_per_s) + fmt(" (all threads %.1f)", i.wakes_per_s); };
    std::string base_wakes = fmt("idle minimal Beast server: %.1f wakeups/s", base.wakes_per_s);
    row("game-thread wakeups per s, idle title", wakes(title), base_wakes, "—");
    row("game-thread wakeups per s, idle city at ×1", wakes(city), base_wakes, "—");
    std::string base_cpu = fmt("idle minimal Beast server: %.3f %%", base.cpu_percent);
    auto ratio = [&](double v) { return base.cpu_percent > 0 ? fmt("%.2f×", v / base.cpu_percent) : std::string("—"); };
    row("CPU of a core, idle title", fmt("%.3f %%", title.cpu_percent), base_cpu, ratio(title.cpu_percent));
    row("CPU of a core, idle city at ×1", fmt("%.3f %%", city.cpu_percent), base_cpu, ratio(city.cpu_percent));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    fs::remove_all(tmp);
    return 1;
  }
  fs::remove_all(tmp);
  return 0;
}
