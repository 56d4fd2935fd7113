#pragma once
// One fuzz input against the save loader: a real save made by playing the test data set, with the
// JSON of one key replaced by the input. The game continues from it, plays a few seconds and
// saves in full. Whatever the file holds, no exception may escape a frame: the loader refuses a
// save it cannot read, and a save it took must play and save again. Shared by the libFuzzer entry
// and the corpus replay test.
//
// An input is "<key>\n<JSON text>"; without a known key first, the whole input replaces the key
// its length picks.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/game_player.h"
#include "game/game.h"
#include "game/game_save.h"
#include "platform/save_store.h"

namespace sky::fuzz {

inline std::unique_ptr<Game> fuzz_game(std::map<std::string, StoredValue> rows) {
  auto backend = std::make_unique<MemorySaveBackend>();
  backend->rows() = std::move(rows);
  return std::make_unique<Game>(GameOptions{std::string(SKYCITY_TEST_DATA), std::move(backend), 7, true});
}

// The rows of a game played a little and saved through the save NPC, made once.
inline const std::map<std::string, StoredValue>& seed_save() {
  static const std::map<std::string, StoredValue> rows = [] {
    auto game = fuzz_game({});
    game->press("GameMain_InfoWin/StartGame_Btn");
    game->press("GameMain_InfoWin/Enter_Btn");
    game->frame(0);
    game->press("Dialog_InfoWin/DialogCloseBtn");
    game->dev_set("OpenGuide", 0);  // its mask would take the presses below
    auto& gp = *game->im().gamePlayer_ControlCenter;
    gp.UnLockMenu(1);
    gp.Diamond(1000);
    gp.Glod(5000);
    for (int id : {2004, 2016, 2401}) game->dev_give(id, 3);
    game->press("ShrinkMenu_InfoWin/ShrinkBtn");
    game->run_game_seconds(0.5);
    game->press("ShrinkMenu_InfoWin/Recruit_Btn");
    game->press("RecruitConfirm_InfoWin/Cost20000Btn");
    game->run_game_seconds(65);
    game->im().game_Save->SaveGame();
    game->frame(0);
    return static_cast<MemorySaveBackend&>(game->platform().save.backend()).rows();
  }();
  return rows;
}

// True when the loader took the save (the title went), false when it refused it.
inline bool run_save_loader_input(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  auto rows = seed_save();
  std::string key, json = input;
  if (auto nl = input.find('\n'); nl != std::string::npos && rows.count(input.substr(0, nl))) {
    key = input.substr(0, nl);
    json = input.substr(nl + 1);
  } else {
    auto it = rows.begin();
    std::advance(it, static_cast<long>(size % rows.size()));
    key = it->first;
  }
  rows[key].json = json;

  auto game = fuzz_game(std::move(rows));
  game->press("GameMain_InfoWin/ContinueGame_Btn");
  game->run_game_seconds(1.05);
  bool continued = !game->platform().ui.window("GameMain_InfoWin")->active();
  // A few seconds of play, through the windows that show what was loaded.
  game->press("Tip/CloseBtn");
  game->press("ShrinkMenu_InfoWin/ShrinkBtn");
  game->run_game_seconds(0.5);
  for (const char* open : {"ShrinkMenu_InfoWin/KnapsackBtn", "KnapsackWin/ContentTrans/0/Current_ClikBtn",
                           "LookKnapsack_InfoWin/Use_Btn", "LookKnapsack_InfoWin/CloseBtn", "KnapsackWin/CloseBtn",
                           "ShrinkMenu_InfoWin/ViewCardBtn", "Card_InfoWin/CloseBtn", "ShrinkMenu_InfoWin/TaskBtn",
                           "TaskManager/CloseBtn"}) {
    game->press(open);
    game->frame(game->frame_seconds());
  }
  game->run_game_seconds(65);  // past a minute: stamina, production and the market's restock
  game->im().game_Save->SaveGame();
  game->frame(0);
  return continued;
}

}  // namespace sky::fuzz
