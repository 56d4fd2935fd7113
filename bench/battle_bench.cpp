// Battles: whole headless 30-round battles of six heroes against six enemies with skills, buffs
// and items, beside one frame of the idle king city measured in the same run; and the cost of one
// frame of game logic while a battle is animated at 60 frames a second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "battle/battle_grid.h"
#include "battle/battle_texts.h"
#include "battle/fight.h"
#include "battle/fight_group.h"
#include "battle/staff_prop.h"
#include "battle/victory_or_death.h"
#include "core/data/game_dictionary.h"
#include "core/game_player.h"
#include "core/guide_controller.h"
#include "core/texts.h"
#include "game/game.h"
#include "heroes/card_info_win.h"
#include "inventory/knapsack.h"

namespace {

namespace bt = sky::battle;

constexpr double kCityFrame = 1.0 / 60;
constexpr int kPotion = 2201;  // 药草泥, a heal for the own side
const int kEnemies[6] = {1003, 1005, 1010, 1013, 1021, 1023};  // each with a skill

// A started game on the shipped data with six heroes in the formation and potions in the bag.
struct Arena {
  std::unique_ptr<sky::Game> game;
  std::shared_ptr<StageClass> stage = std::make_shared<StageClass>();
  StaffClassList enemies;
  StaffPropList units;
  int commands = 0;

  Arena() {
    game = std::make_unique<sky::Game>(sky::GameOptions{SKYCITY_SOURCE_DIR "/data", nullptr, 7, false});
    game->press("GameMain_InfoWin/StartGame_Btn");
    game->press("GameMain_InfoWin/Enter_Btn");
    game->press("Dialog_InfoWin/DialogCloseBtn");
    auto& im = game->im();
    im.guideController->OpenGuide = false;
    im.gamePlayer_ControlCenter->Player_Level(30);
    for (int id = 1; id <= 6; ++id) {
      auto& h = im.card_InfoWin->StaffClassDict.at(id);
      h->Is_Have = true;
      im.fightGroup_InfoWin->AddGroupStaff(h, id);
    }
    im.fightGroup_InfoWin->GetFriendStaffPropAndClass();
    im.knapsack->AddKnapsackList(kPotion, 1000000);
    stage->StageID = 40001;
    stage->StageScence = "Grassland";
    for (int i = 0; i < 6; ++i) {
      MonsterInt m;
      m.MonsterType = i == 4 ? bt::RankBoss : bt::RankClear;
      m.Monster_Id = kEnemies[i];
      m.Monster_Location = {i / 3, i % 3};
      stage->MonsterIDAndVec2.push_back(m);
    }
    game->frame(kCityFrame);
  }

  Fight& fight() { return *game->im().fight; }

  void start() {
    auto& im = game->im();
    im.battleGrid->GetEnemyStaffPropAndClass(*stage, enemies, units);
    fight().StartBattle(sky::text::WorldMap, stage, enemies, units);
    // Nobody falls: the battle lasts its thirty rounds.
    for (auto* list : {&fight().FriendStaffList, &fight().EnemyStaffList})
      for (auto* u : *list) {
        u->MaxHp = 1000000000;
        u->CurrentHp(u->MaxHp);
      }
  }

  // The player's commands: a skill when it is affordable, every fourth command a potion,
  // otherwise the normal attack.
  void command() {
    auto& f = fight();
    auto& im = game->im();
    if (f.TakesInput() && f.FriendOperate_Num > 0) {
      // Burns and bleeds take a share of the maximum each phase: everyone is healed up at every
      // round's commands so that the battle runs its thirty rounds.
      for (auto* list : {&f.FriendStaffList, &f.EnemyStaffList})
        for (auto* u : *list) u->CurrentHp(u->MaxHp);
    }
    while (f.TakesInput() && f.FriendOperate_Num > 0 && !f.Friend_OperateList.empty()) {
      auto* hero = f.Friend_OperateList.front();
      StaffProp* target = nullptr;
      auto first_enemy = [&]() -> StaffProp* {
        for (auto* e : f.EnemyStaffList)
          if (e->currentHp > 0) return e;
        return nullptr;
      };
      ++commands;
      const auto& skills = hero->current_SkillList;
      if (commands % 4 == 0) {
        f.Click_UseBtn(im.knapsack->KnapsackPropDict.at(kPotion));
        target = hero;
      } else if (!skills.empty() && skills[0]->Skill_Mp <= hero->currentMp) {
        f.HandSkill_1();
        target = skills[0]->Grounp == bt::OwnSide ? hero : first_enemy();
      } else {
        f.HandAttack();
        target = first_enemy();
      }
      if (!target) return;
      f.ChooseTarget(*target);
    }
  }

  // One whole battle in frames of `dt`; the number of frames it took.
  int battle(double dt) {
    start();
    int frames = 0;
    lastRound = 0;
    while (fight().InBattle()) {
      command();
      game->frame(dt);
      ++frames;
      lastRound = std::max(lastRound, fight().huihe_Time);
    }
    game->press("VictoryOrDeath_InfoWin/BackKingScenceBtn");
    return frames;
  }
  // The rounds the last battle played: a 31st round is never played.
  int rounds_played() const { return lastRound > 30 ? 30 : lastRound; }
  int lastRound = 0;
};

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
