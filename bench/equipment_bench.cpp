// Rolling new equipment pieces and recruiting ten heroes at a time, each beside one bare draw of
// the random source measured in the same run (the ratio is what to watch); the furnaces' presses,
// listing the equipment and a put-on/take-off pair, each beside an idle frame of the king city.
#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "core/data/game_dictionary.h"
#include "core/data/records.h"
#include "core/game_player.h"
#include "core/guide_controller.h"
#include "core/messages.h"
#include "equipment/set_equip_info.h"
#include "game/game.h"
#include "heroes/card_info_win.h"
#include "heroes/equip_win.h"
#include "heroes/recruit.h"
#include "heroes/staff_prop_win.h"
#include "inventory/forging_furnace.h"
#include "inventory/knapsack.h"
#include "inventory/strengthen_furnace.h"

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

// ---- the furnaces, by press ----

// A new game in the king city, the tutorial off and its first dialog closed.
struct City {
  sky::Game game{sky::GameOptions{kData, nullptr, 7, false}};
  InstanceManager& im = game.im();
  City() {
    game.press("GameMain_InfoWin/StartGame_Btn");
    game.press("GameMain_InfoWin/Enter_Btn");
    game.frame(0);
    game.press("Dialog_InfoWin/DialogCloseBtn");
    im.guideController->EndGuide();
    game.frame(0);
  }
  // Nanoseconds of one frame of the idle city, over ten thousand frames.
  double idle_frame_ns() {
    constexpr int kFrames = 10'000;
    double dt = game.frame_seconds();
    auto t0 = Clock::now();
    for (int i = 0; i < kFrames; ++i) game.frame(dt);
    return std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / kFrames;
  }
  // The notices and the message box a press left, cleared outside the timing.
  void clear_messages() {
    game.platform().scheduler.cancel_owner(im.promptMessage_InFoWin);
    im.promptMessage_InFoWin->MessageTrans.clear_cells();
    if (im.tip->is_shown()) im.tip->Hide();
  }
  std::shared_ptr<EquipClass> piece() {
    auto ec = im.knapsack->AddEquips(3002);
    clear_messages();
    return ec;
  }
  void report(benchmark::State& state, const char* name, double each) {
    double draw = bare_draw_ns(game.platform().random);
    double frame = idle_frame_ns();
    state.counters[name] = each;
    state.counters["draw_ns"] = draw;
    state.counters["idle_frame_ns"] = frame;
    state.counters["draws_worth"] = draw > 0 ? each / draw : 0;
    state.counters["frames_worth"] = frame > 0 ? each / frame : 0;
  }
  // Times `press` alone; `prepare(n)` runs before the n-th press, outside the timing. `press`
  // answers whether the game took it; a refused press ends the bench with `refused`.
  template <class Prepare, class Press>
  void time_presses(benchmark::State& state, const char* counter, const char* refused, Prepare prepare, Press press) {
    std::int64_t n = 0;
    double ns = 0;
    for (auto _ : state) {
      state.PauseTiming();
      prepare(n);
      state.ResumeTiming();
      auto t0 = Clock::now();
      const bool taken = press();
      ns += std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
      if (!taken) {
        state.SkipWithError(refused);
        return;
      }
      ++n;
    }
    report(state, counter, ns / static_cast<double>(n));
  }
};

// One attempt at level 6 (52 %), the piece put back to level 6 between attempts; the draws are
// scripted to succeed every other time.
void BM_StrengthenPress(benchmark::State& state) {
  try {
    City c;
    auto& gp = *c.im.gamePlayer_ControlCenter;
    auto& furnace = *c.im.strengthenFurnace_InfoWin;
    auto ec = c.piece();
    furnace.Show();
    furnace.PutEquip(ec);
    const auto base = *ec;
    c.time_presses(
        state, "attempt_ns", "the strengthen button was refused",
        [&](std::int64_t n) {
          *ec = base;
          ec->StrengLevel = 6;
          gp.Glod(1'000'000);
          for (auto& [id, count] : c.im.gameDictionary->StrengthenDict.at(100001 + 6)->MaterialDic) c.im.knapsack->AddKnapsackList(id, count);
          c.clear_messages();
          c.game.platform().random.script({n % 2 == 0 ? 0 : 99});
        },
        [&] { return c.game.press("StrengthenFurnace_InfoWin/StrengthenBtn").status == 200; });
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_StrengthenPress)->Iterations(20000)->Unit(benchmark::kMicrosecond);

// One forge of the tier-0 weapon; the bag is emptied every hundred pieces outside the timing.
void BM_ForgePress(benchmark::State& state) {
  try {
    City c;
    auto& gp = *c.im.gamePlayer_ControlCenter;
    c.im.forgingFurnace_InfoWin->Show();
    c.im.forgingFurnace_InfoWin->GetDropdown(0);
    c.time_presses(
        state, "forge_ns", "the make button was refused",
        [&](std::int64_t n) {
          gp.Glod(1'000'000);
          for (auto& [id, count] : c.im.forgingFurnace_InfoWin->CurrentFc->ConsumeDic) c.im.knapsack->AddKnapsackList(id, count);
          if (n % 100 == 0) c.im.knapsack->EquipList.clear();
          c.clear_messages();
        },
        [&] { return c.game.press("ForgingFurnace_InfoWin/MakeBtn").status == 200; });
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_ForgePress)->Iterations(20000)->Unit(benchmark::kMicrosecond);

// One re-roll and its keep, pressed on the re-roll tab.
void BM_ReRollAndKeep(benchmark::State& state) {
  try {
    City c;
    auto& gp = *c.im.gamePlayer_ControlCenter;
    auto& furnace = *c.im.strengthenFurnace_InfoWin;
    auto ec = c.piece();
    furnace.Show();
    furnace.PutEquip(ec);
    furnace.EquipXLTog.set_on(true);
    c.time_presses(
        state, "reroll_keep_ns", "the re-roll or keep button was refused",
        [&](std::int64_t) {
          gp.Glod(1'000'000);
          c.clear_messages();
        },
        [&] {
          auto a = c.game.press("StrengthenFurnace_InfoWin/Xl_Btn");
          auto b = c.game.press("StrengthenFurnace_InfoWin/Save_Btn");
          return a.status == 200 && b.status == 200;
        });
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_ReRollAndKeep)->Iterations(20000)->Unit(benchmark::kMicrosecond);

// The menu's list over a bag of 200 unworn and 100 worn pieces: the sort and one cell per unworn piece.
void BM_ListEquipment(benchmark::State& state) {
  try {
    City city;
    auto& im = city.im;
    auto level = spdlog::get_level();
    spdlog::set_level(spdlog::level::warn);
    std::vector<int> rows;
    for (auto& [id, row] : im.gameDictionary->EquipDict) rows.push_back(id);
    for (int i = 0; i < 100; ++i)
      if (auto ec = im.knapsack->AddEquips(rows[i % rows.size()])) ec->WearEquip = true;
    for (int i = 0; i < 200; ++i) im.knapsack->AddEquips(rows[(i * 7) % rows.size()]);
    spdlog::set_level(level);
    city.clear_messages();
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
    const double idle = city.idle_frame_ns() / 1000;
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
    City city;
    auto& im = city.im;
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
    const double idle = city.idle_frame_ns() / 1000;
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
