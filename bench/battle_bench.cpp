// Battles: whole headless 30-round battles of six heroes against six enemies with skills, buffs
// and items, beside one frame of the idle king city measured in the same run; and the cost of one
// frame of game logic while a battle is animated at 60 frames a second; a headless zone step beside
// the battle, and a climb of the mine cave's hundred layers.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "arena.h"
#include "core/camera_pos.h"
#include "world/zone.h"
#include "battle/fight_anim.h"
#include "battle/headless_battle.h"
#include "app/simulate.h"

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

// The battle log's cost: the rules-only battle above fought twice an iteration from the same
// units and the same seed, once bare and once writing its report, each timed on its own.
void BM_BattleLogCost(benchmark::State& state) {
  Arena a;
  a.start();
  std::vector<BattleUnit> heroes, foes;
  for (auto* u : a.fight().FriendStaffList) heroes.push_back(*u);
  for (auto* u : a.fight().EnemyStaffList) foes.push_back(*u);
  auto& im = a.game->im();
  double bare = 0, logged = 0;
  std::size_t entries = 0;
  std::uint64_t seed = 11;
  auto fight = [&](sky::battle::BattleReport* report) {
    auto h = heroes;
    auto f = foes;
    std::vector<BattleUnit*> hp, fp;
    for (auto& u : h) hp.push_back(&u);
    for (auto& u : f) fp.push_back(&u);
    sky::Random rnd(seed);
    sky::battle::HeadlessBattle battle(im, im.fightAnim->Layout(), rnd, hp, fp);
    battle.report = report;
    auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(battle.Run());
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
  };
  for (auto _ : state) {
    ++seed;
    sky::battle::BattleReport report;
    // Alternate which goes first, so neither always finds the caches warm.
    if (seed % 2) {
      bare += fight(nullptr);
      logged += fight(&report);
    } else {
      logged += fight(&report);
      bare += fight(nullptr);
    }
    entries += report.entries.size();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["bare_us"] = bare / n;
  state.counters["logged_us"] = logged / n;
  state.counters["log_adds_pct"] = 100.0 * (logged - bare) / bare;
  state.counters["entries"] = static_cast<double>(entries) / n;
}
BENCHMARK(BM_BattleLogCost)->Unit(benchmark::kMillisecond);

// The balance simulator: batches of 200 battles of six level-20 starters at lord level 20 against
// the shipped 骷髅墓地 (40010, the first boss) and 天空之门 (40020, the last stage), each battle's
// set-up (the enemies' scale drawn anew) included.
// Read battles_per_s against BM_IdleCityFrame of the same run (target >= 2000 on one core).
void BM_SimulatedBattles(benchmark::State& state) {
  sky::Game game(sky::GameOptions{SKYCITY_SOURCE_DIR "/data", nullptr, 7, false});
  sky::SimulateOptions o;
  o.stage = state.range(0);
  o.formation = {210, 205, 206, 207, 208, 209};
  o.level = 20;
  o.battles = 200;
  double rounds = 0, wins = 0;
  long long battles = 0;
  for (auto _ : state) {
    ++o.seed;
    auto r = sky::simulate(game, o);
    rounds += r["meanRounds"].get<double>() * o.battles;
    wins += r["wins"].get<int>();
    battles += o.battles;
  }
  state.counters["battles_per_s"] = benchmark::Counter(static_cast<double>(battles), benchmark::Counter::kIsRate);
  state.counters["rounds"] = rounds / static_cast<double>(battles);
  state.counters["win_rate"] = wins / static_cast<double>(battles);
}
BENCHMARK(BM_SimulatedBattles)->Arg(40010)->Arg(40020)->Unit(benchmark::kMillisecond);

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

// A zone step beside the headless battle above: the marker tapped, the confirmation, a battle
// of the arena's line-up (about thirty rounds, the enemies falling from the 20th), the result with its
// loot, back to the zone and every drop picked up. Frames of 1 s; the three steps of zone 50001.
// Read ms_per_step against BM_HeadlessBattle/10's time.
void BM_HeadlessZoneStep(benchmark::State& state) {
  Arena a;
  auto& im = a.game->im();
  auto& d = *im.gameDictionary;
  // The zone's monsters fight the arena's six; their own rewards stay.
  auto zone = std::make_shared<ZoneClass>(*d.ZoneDict.at(50001));
  for (auto& [mc, pos] : zone->MonsterDic) {
    auto copy = std::make_shared<MonsterClass>(*mc);
    auto st = std::make_shared<StageClass>(*a.stage);
    st->StageReward = mc->MonsterStageClass->StageReward;
    copy->MonsterStageClass = st;
    mc = copy;
  }
  d.ZoneDict[50001] = zone;
  int steps = 0, frames = 0, drops = 0;
  for (auto _ : state) {
    state.PauseTiming();
    im.gamePlayer_ControlCenter->Stamina(1000);
    im.cameraPos->SetKingCityPos();
    im.zone_InfoWin->Show();
    im.zone_InfoWin->ShowDetail(zone);
    im.zone_InfoWin->EnterZone();
    state.ResumeTiming();
    while (!im.zoneManager->CurrentMc && im.zoneManager->TimeRunning()) {
      auto markers = im.platform.world.with_tag("Monster");
      if (markers.empty()) break;
      a.game->tap_object(markers.front()->id);
      a.game->press("FightConfirm_InfoWin/FightBtn");
      for (auto* u : a.fight().FriendStaffList) u->MaxHp = 1000000000, u->CurrentHp(u->MaxHp);
      for (auto* u : a.fight().EnemyStaffList) u->MaxHp = 1000000000, u->CurrentHp(u->MaxHp);
      while (a.fight().InBattle()) {
        if (a.fight().huihe_Time >= 20 && a.fight().TakesInput())
          for (auto* u : a.fight().EnemyStaffList) u->MaxHp = 1, u->CurrentHp(1);
        a.command();
        // Thirty rounds in 1-s frames outlast the zone's ten minutes: the clock is kept from
        // running out (it still ticks every game second).
        im.zoneManager->FenNum = 9;
        a.game->frame(1.0);
        ++frames;
      }
      a.game->frame(1.0);  // the result's payout
      a.game->press("VictoryOrDeath_InfoWin/ContinueBtn");
      for (auto* o : im.platform.world.with_tag("DropProps")) {
        a.game->tap_object(o->id);
        ++drops;
      }
      ++steps;
      im.zoneManager->CurrentMc.reset();
    }
    if (im.zoneManager->MonsterNum <= zone->ZoneMonsterNum) {
      state.SkipWithError("the zone run did not reach its door");
      break;
    }
  }
  const double n = steps ? static_cast<double>(steps) : 1.0;
  state.counters["steps"] = static_cast<double>(steps);
  state.counters["ms_per_step"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["frames_per_step"] = frames / n;
  state.counters["drops_per_step"] = drops / n;
}
BENCHMARK(BM_HeadlessZoneStep)->Unit(benchmark::kMillisecond);

// The mine cave climbed from layer 1 to 100 with 1-s frames: each layer's battle on auto, the
// enemies falling to the first blows, and the way back into the cave.
void BM_CaveClimb(benchmark::State& state) {
  Arena a;
  auto& im = a.game->im();
  int layers = 0;
  for (auto _ : state) {
    im.gamePlayer_ControlCenter->Player_Level(30);
    a.game->tap_object("mining_npc");
    for (int layer = 1; layer <= 100; ++layer) {
      im.gamePlayer_ControlCenter->Stamina(1000);
      if (a.game->press("MiningCave_InfoWin/NextLayersBtn").status != 200) break;
      for (auto* u : a.fight().FriendStaffList) u->MaxHp = 1000000000, u->CurrentHp(u->MaxHp);
      for (auto* u : a.fight().EnemyStaffList) u->CurrentHp(1);
      a.game->press("Fight_InfoWin/AutoBtn");
      for (int i = 0; i < 600 && a.fight().InBattle(); ++i) a.game->frame(1.0);
      a.game->frame(1.0);
      a.game->press("VictoryOrDeath_InfoWin/ContinueBtn");
      ++layers;
    }
    if (im.cameraPos->CurrentScene() != sky::text::KingCity) {
      state.SkipWithError("the climb did not end at home after layer 100");
      break;
    }
  }
  state.counters["layers"] = benchmark::Counter(static_cast<double>(layers) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_CaveClimb)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
