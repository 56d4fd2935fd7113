// Battles: whole headless 30-round battles of six heroes against six enemies with skills, buffs
// and items, beside one frame of the idle king city measured in the same run; and the cost of one
// frame of game logic while a battle is animated at 60 frames a second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "arena.h"
#include "battle/fight_anim.h"
#include "battle/headless_battle.h"

namespace {

using bench::Arena;
constexpr double kCityFrame = bench::kCityFrame;

void BM_IdleCityFrame(benchmark::State& state) {
  Arena a;
  for (auto _ : state) a.game->frame(kCityFrame);
}
BENCHMARK(BM_IdleCityFrame);

// Headless: long frames (1 s or 5 s), so every timed step of the battle takes one frame.
void BM_HeadlessBattle(benchmark::State& state) {
  Arena a;
  int frames = 0;
  int rounds = 0;
  for (auto _ : state) {
    frames += a.battle(state.range(0) / 10.0);
    rounds += a.rounds_played();
  }
  state.counters["battles_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["frames_per_battle"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
  state.counters["rounds"] = static_cast<double>(rounds) / static_cast<double>(state.iterations());
}
// The argument is the frame length in tenths of a second.
BENCHMARK(BM_HeadlessBattle)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

// The rules alone: the arena's battle set up on the screen once, then fought again and again from
// copies of its units with no screen and no frames, on automatic fight.
void BM_RulesOnlyBattle(benchmark::State& state) {
  Arena a;
  a.start();
  std::vector<BattleUnit> heroes, foes;
  for (auto* u : a.fight().FriendStaffList) heroes.push_back(*u);
  for (auto* u : a.fight().EnemyStaffList) foes.push_back(*u);
  auto& im = a.game->im();
  sky::Random rnd(11);
  int rounds = 0;
  long long actions = 0;
  for (auto _ : state) {
    auto h = heroes;
    auto f = foes;
    std::vector<BattleUnit*> hp, fp;
    for (auto& u : h) hp.push_back(&u);
    for (auto& u : f) fp.push_back(&u);
    sky::battle::HeadlessBattle battle(im, im.fightAnim->Layout(), rnd, hp, fp);
    battle.onAction = [&](const sky::battle::ActionRecord&) { ++actions; };
    benchmark::DoNotOptimize(battle.Run());
    rounds += std::min(battle.Rounds(), 30);
  }
  state.counters["battles_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["rounds"] = static_cast<double>(rounds) / static_cast<double>(state.iterations());
  state.counters["actions"] = static_cast<double>(actions) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RulesOnlyBattle)->Unit(benchmark::kMillisecond);

// Animated: the game logic of one frame at 60 frames a second while a battle plays.
void BM_AnimatedBattleFrame(benchmark::State& state) {
  Arena a;
  a.start();
  double worst = 0;
  for (auto _ : state) {
    if (!a.fight().InBattle()) {
      state.PauseTiming();
      a.game->press("VictoryOrDeath_InfoWin/BackKingScenceBtn");
      a.start();
      state.ResumeTiming();
    }
    auto t0 = std::chrono::steady_clock::now();
    a.command();
    a.game->frame(kCityFrame);
    worst = std::max(worst, std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
  }
  state.counters["worst_frame_us"] = worst;
}
BENCHMARK(BM_AnimatedBattleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
