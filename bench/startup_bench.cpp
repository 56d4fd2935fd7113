// Start-up: reading every shipped table and scene file, assembling the game and building the first
// snapshot, beside just reading the same bytes from disk.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "game/game.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The macro must expand to a string literal, because the path is formed by joining adjacent
// literals at compile time.
const std::string kData = SKYCITY_SOURCE_DIR "/data";

std::vector<fs::path> data_files() {
  std::vector<fs::path> files;
  for (auto sub : {"tables", "scenes"}) {
    // With an error_code, a folder that cannot be opened yields an end iterator instead of an
    // exception, so it simply adds no files.
    std::error_code ec;
    for (auto& e : fs::recursive_directory_iterator(fs::path(kData) / sub, ec))
      if (e.is_regular_file()) files.push_back(e.path());
  }
  // Directory iteration order is unspecified; sorting gives each run the same read order.
  std::sort(files.begin(), files.end());
  return files;
}

std::size_t read_all(const std::vector<fs::path>& files) {
  std::size_t bytes = 0;
  for (auto& f : files) {
    std::ifstream in(f, std::ios::binary);
    std::string text(static_cast<std::size_t>(fs::file_size(f)), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // Counts what the read delivered, not the size asked for, so a short read lowers the total.
    bytes += static_cast<std::size_t>(in.gcount());
    benchmark::DoNotOptimize(text.data());
  }
  return bytes;
}

// The median time of reading the data files, for the ratio beside the start-up.
double read_seconds(const std::vector<fs::path>& files) {
  std::vector<double> t;
  for (int i = 0; i < 21; ++i) {
    auto t0 = Clock::now();
    read_all(files);
    t.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
  }
  // Only the middle element needs its sorted place: with 21 samples that is index 10, with ten on
  // either side.
  std::nth_element(t.begin(), t.begin() + t.size() / 2, t.end());
  return t[t.size() / 2];
}

void BM_ReadDataFiles(benchmark::State& state) {
  auto files = data_files();
  std::size_t bytes = 0;
  for (auto _ : state) bytes = read_all(files);
  // `bytes` holds one pass, while the library expects the total over all iterations.
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes * state.iterations()));
  state.counters["files"] = static_cast<double>(files.size());
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ReadDataFiles)->Unit(benchmark::kMicrosecond);

void BM_StartUp(benchmark::State& state) {
  auto files = data_files();
  std::size_t snapshot_bytes = 0;
  // Up to the first snapshot; the game's teardown that follows is timed apart (no player waits
  // for it at the start).
  double started = 0, torn_down = 0;
  try {
    for (auto _ : state) {
      auto t0 = Clock::now();
      auto game = std::make_unique<sky::Game>(sky::GameOptions{kData, nullptr, 7, false});
      std::string first = game->snapshot().dump();
      auto t1 = Clock::now();
      snapshot_bytes = first.size();
      benchmark::DoNotOptimize(first.data());
      // Destroyed here, not at the end of the scope, so that the teardown falls between t1 and the
      // clock reading below. The benchmark's own time per iteration covers both parts; start_ms
      // covers only the first.
      game.reset();
      started += std::chrono::duration<double>(t1 - t0).count();
      torn_down += std::chrono::duration<double>(Clock::now() - t1).count();
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  double each = started / static_cast<double>(state.iterations());
  // Runs after the timed loop, so its 21 passes stay out of the benchmark's own time.
  double read = read_seconds(files);
  state.counters["data_bytes"] = static_cast<double>(read_all(files));
  state.counters["snapshot_bytes"] = static_cast<double>(snapshot_bytes);
  state.counters["start_ms"] = each * 1e3;
  state.counters["teardown_ms"] = torn_down / static_cast<double>(state.iterations()) * 1e3;
  state.counters["read_ms"] = read * 1e3;
  // A start of 0.05 s beside a read of 0.01 s gives 5; a zero read time gives 0 instead of a
  // division by zero.
  state.counters["times_the_read"] = read > 0 ? each / read : 0;
}
BENCHMARK(BM_StartUp)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
