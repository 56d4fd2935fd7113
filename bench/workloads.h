#pragma once
// The same measured work for the game process and the browser build (bench/web_bench.mjs runs
// both in one go): a start to the first snapshot, an idle frame, a 30-round headless battle, and
// a full save and its continue. Times come from the core's own clock on either side.
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "arena.h"
#include "platform/shared_save_backend.h"

namespace bench {

inline nlohmann::json run_workloads(const std::string& data_dir) {
  using Clock = std::chrono::steady_clock;
  auto ms = [](Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); };
  nlohmann::json out;

  auto t0 = Clock::now();
  {
    sky::Game game(sky::GameOptions{data_dir, nullptr, 7, false});
    out["first_snapshot_bytes"] = game.snapshot().dump().size();
  }
  out["start_ms"] = ms(t0);

  Arena arena(data_dir);
  constexpr int kFrames = 600;
  t0 = Clock::now();
  for (int i = 0; i < kFrames; ++i) arena.game->frame(kCityFrame);
  out["frame_ms"] = ms(t0) / kFrames;
  // A turn whose picture changed: the frame and the snapshot's text, as the loop publishes it.
  t0 = Clock::now();
  for (int i = 0; i < kFrames; ++i) {
    arena.game->frame(kCityFrame);
    out["snapshot_bytes"] = arena.game->snapshot().dump().size();
  }
  out["frame_and_snapshot_ms"] = ms(t0) / kFrames;

  constexpr int kBattles = 5;
  int rounds = 0;
  t0 = Clock::now();
  for (int i = 0; i < kBattles; ++i) {
    arena.battle(1.0);
    rounds += arena.rounds_played();
  }
  out["battle_ms"] = ms(t0) / kBattles;
  out["battle_rounds"] = rounds / kBattles;

  // The save NPC's full save in a new game, then a fresh game continuing from those rows.
  auto rows = std::make_shared<sky::MemorySaveBackend>();
  {
    sky::Game game(sky::GameOptions{data_dir, std::make_unique<sky::SharedSaveBackend>(rows), 7, false});
    game.press("GameMain_InfoWin/StartGame_Btn");
    game.press("GameMain_InfoWin/Enter_Btn");
    game.press("Dialog_InfoWin/DialogCloseBtn");
    game.im().guideController->EndGuide();
    game.frame(kCityFrame);
    t0 = Clock::now();
    game.tap_object("save_npc");
    game.frame(kCityFrame);
    out["save_ms"] = ms(t0);
  }
  out["save_rows"] = rows->rows().size();
  t0 = Clock::now();
  {
    sky::Game game(sky::GameOptions{data_dir, std::make_unique<sky::SharedSaveBackend>(rows), 7, false});
    game.press("GameMain_InfoWin/ContinueGame_Btn");
    game.run_game_seconds(1.2);
    out["continued_scene"] = game.snapshot().value("scene", "");
  }
  out["continue_ms"] = ms(t0);
  return out;
}

}  // namespace bench
