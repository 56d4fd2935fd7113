// Rolling new equipment pieces and recruiting ten heroes at a time, each beside one bare draw of
// the random source measured in the same run (the ratio is what to watch); listing the equipment
// and a put-on/take-off pair, each beside an idle city frame of the same run.
#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "core/data/game_dictionary.h"
#include "core/data/records.h"
#include "core/messages.h"
#include "equipment/set_equip_info.h"
#include "game/game.h"
#include "heroes/card_info_win.h"
#include "heroes/equip_win.h"
#include "heroes/recruit.h"
#include "heroes/staff_prop_win.h"
#include "inventory/knapsack.h"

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

// A new game in the city, the first dialog closed and the tutorial off.
void city(sky::Game& game) {
  game.press("GameMain_InfoWin/StartGame_Btn");
  game.press("GameMain_InfoWin/Enter_Btn");
  game.frame(0);
  game.press("Dialog_InfoWin/DialogCloseBtn");
  game.dev_set("OpenGuide", 0);
  game.frame(0);
}

// Microseconds of one idle frame in the city, over 20,000 frames.
double idle_frame_us(sky::Game& game) {
  constexpr int kFrames = 20'000;
  auto t0 = Clock::now();
  for (int i = 0; i < kFrames; ++i) game.frame(0);
  return std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / kFrames;
}

// The menu's list over a bag of 200 unworn and 100 worn pieces: the sort and one cell per unworn piece.
void BM_ListEquipment(benchmark::State& state) {
  try {
    sky::Game game(sky::GameOptions{kData, nullptr, 7, false});
    auto& im = game.im();
    city(game);
    auto level = spdlog::get_level();
    spdlog::set_level(spdlog::level::warn);
    std::vector<int> rows;
    for (auto& [id, row] : im.gameDictionary->EquipDict) rows.push_back(id);
    for (int i = 0; i < 100; ++i)
      if (auto ec = im.knapsack->AddEquips(rows[i % rows.size()])) ec->WearEquip = true;
    for (int i = 0; i < 200; ++i) im.knapsack->AddEquips(rows[(i * 7) % rows.size()]);
    spdlog::set_level(level);
    game.platform().scheduler.cancel_owner(im.promptMessage_InFoWin);
    im.promptMessage_InFoWin->MessageTrans.clear_cells();
    if (im.knapsack->EquipList.size() != 300) {
      state.SkipWithError("the bag did not take 300 pieces");
      return;
    }
    double us = 0;
    for (auto _ : state) {
      // Shuffled between runs so every listing sorts for real.
      state.PauseTiming();
      auto& bag = im.knapsack->EquipList;
      std::rotate(bag.begin(), bag.begin() + 37, bag.end());
      state.ResumeTiming();
      auto t0 = Clock::now();
      im.equip_InfoWin->Show("无", "默认场景");
      us += std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
      benchmark::DoNotOptimize(im.equip_InfoWin->grids.size());
    }
    const double each = us / static_cast<double>(state.iterations());
    const double idle = idle_frame_us(game);
    state.counters["listing_us"] = each;
    state.counters["cells"] = static_cast<double>(im.equip_InfoWin->grids.size());
    state.counters["idle_frame_us"] = idle;
    state.counters["idle_frames_worth"] = idle > 0 ? each / idle : 0;
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_ListEquipment)->Iterations(500)->Unit(benchmark::kMicrosecond);

// Putting a fifth suit piece on a shown hero and taking it off again: the five-piece bonus opens
// and closes each time, the view refreshes both times.
void BM_WearTakeOffPair(benchmark::State& state) {
  try {
    sky::Game game(sky::GameOptions{kData, nullptr, 7, false});
    auto& im = game.im();
    city(game);
    auto hero = im.card_InfoWin->StaffClassDict.begin()->second;
    hero->Is_Have = true;
    hero->Level_Staff = 60;
    std::vector<std::shared_ptr<EquipClass>> suit;
    for (const char* type : {"衣服", "鞋子", "头盔", "裤子", "手套"})
      for (auto& [id, row] : im.gameDictionary->EquipDict)
        if (row->SuitName == "幽暗" && row->Type_ == type) {
          suit.push_back(im.knapsack->AddEquips(id));
          break;
        }
    if (suit.size() != 5 || !suit.back()) {
      state.SkipWithError("no five-piece suit in the tables");
      return;
    }
    im.staffProp_InfoWin->Show(hero);
    for (int i = 0; i < 4; ++i) im.staffProp_InfoWin->SetWearBtn(suit[i]);
    auto last = suit[4];
    double us = 0;
    for (auto _ : state) {
      auto t0 = Clock::now();
      im.staffProp_InfoWin->SetWearBtn(last);
      im.staffProp_InfoWin->TX_EquipBtn(last);
      us += std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
    }
    if (!hero->SaveStaffSuit.count("幽暗") || hero->SaveStaffSuit.at("幽暗").Suit5_Open || hero->Clothes != suit[0]) {
      state.SkipWithError("the pair did not open and close the five-piece bonus");
      return;
    }
    const double each = us / static_cast<double>(state.iterations());
    const double idle = idle_frame_us(game);
    state.counters["pair_us"] = each;
    state.counters["idle_frame_us"] = idle;
    state.counters["idle_frames_worth"] = idle > 0 ? each / idle : 0;
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_WearTakeOffPair)->Iterations(20000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
