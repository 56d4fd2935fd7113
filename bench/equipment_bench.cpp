// Rolling new equipment pieces and recruiting ten heroes at a time, each beside one bare draw of
// the random source measured in the same run (the ratio is what to watch).
#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include <chrono>
#include <vector>

#include "core/data/game_dictionary.h"
#include "core/data/records.h"
#include "core/messages.h"
#include "equipment/set_equip_info.h"
#include "game/game.h"
#include "heroes/recruit.h"

namespace {

using Clock = std::chrono::steady_clock;
const std::string kData = SKYCITY_SOURCE_DIR "/data";

// Nanoseconds of one bare whole-number draw, over a million draws.
double bare_draw_ns(sky::Random& rnd) {
  constexpr int kDraws = 1'000'000;
  auto t0 = Clock::now();
  int sink = 0;
  for (int i = 0; i < kDraws; ++i) sink += rnd.range(1, 101);
  benchmark::DoNotOptimize(sink);
  return std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / kDraws;
}

void BM_BareRandomDraw(benchmark::State& state) {
  sky::Random rnd(7);
  for (auto _ : state) benchmark::DoNotOptimize(rnd.range(1, 101));
}
BENCHMARK(BM_BareRandomDraw)->Iterations(100000);

// 100,000 pieces from every row of the equipment table in turn (suit pieces included).
void BM_RollPiece(benchmark::State& state) {
  try {
    sky::Game game(sky::GameOptions{kData, nullptr, 7, false});
    auto& im = game.im();
    std::vector<EquipClass> rows;
    for (auto& [id, row] : im.gameDictionary->EquipDict) rows.push_back(new_equip_from_row(*row));
    if (rows.empty() || !im.setEquipInfo) {
      state.SkipWithError("no equipment table or no generator");
      return;
    }
    std::size_t i = 0;
    auto t0 = Clock::now();
    for (auto _ : state) {
      EquipClass piece = rows[i++ % rows.size()];
      im.setEquipInfo->UpdateShow(piece);
      benchmark::DoNotOptimize(piece.Z_Equip_Attack);
    }
    double each = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / static_cast<double>(state.iterations());
    double draw = bare_draw_ns(game.platform().random);
    state.counters["piece_ns"] = each;
    state.counters["draw_ns"] = draw;
    state.counters["draws_worth"] = draw > 0 ? each / draw : 0;
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_RollPiece)->Iterations(100000)->Unit(benchmark::kNanosecond);

// 10,000 ten-draws. After the first few every hero is owned, so most draws turn into shards and
// announce them; the notices are cleared every hundred draws outside the timing.
void BM_TenDraw(benchmark::State& state) {
  try {
    sky::Game game(sky::GameOptions{kData, nullptr, 7, false});
    auto& im = game.im();
    // Each draw names its grade in the log; the terminal would be measured instead of the draws.
    auto level = spdlog::get_level();
    spdlog::set_level(spdlog::level::warn);
    struct Restore {
      spdlog::level::level_enum l;
      ~Restore() { spdlog::set_level(l); }
    } restore{level};
    if (!im.recruit_InfoWin) {
      state.SkipWithError("no recruit window");
      return;
    }
    std::int64_t n = 0;
    double ns = 0;
    for (auto _ : state) {
      auto t0 = Clock::now();
      im.recruit_InfoWin->CreatRandom(10);
      ns += std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
      benchmark::DoNotOptimize(im.recruit_InfoWin->Recruit_LS.data());
      if (++n % 100 == 0) {
        state.PauseTiming();
        im.recruit_InfoWin->Recruit_LS.clear();
        game.platform().scheduler.cancel_owner(im.promptMessage_InFoWin);
        im.promptMessage_InFoWin->MessageTrans.clear_cells();
        state.ResumeTiming();
      }
    }
    double each = ns / static_cast<double>(n);
    double draw = bare_draw_ns(game.platform().random);
    state.counters["ten_draw_ns"] = each;
    state.counters["draw_ns"] = draw;
    state.counters["draws_worth"] = draw > 0 ? each / draw : 0;
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_TenDraw)->Iterations(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
