// A save written by an earlier build (the first hour of tests/replays/new_player, kept as it was
// written) must go on: the title's continue button brings back the player, the heroes and the land,
// and the next save keeps every key.
#include <gtest/gtest.h>

#include <fstream>

#include "game/game.h"
#include "platform/shared_save_backend.h"

namespace sky {
namespace {

const std::string kData = SKYCITY_SOURCE_DIR "/data";

std::map<std::string, StoredValue> old_rows() {
  std::ifstream in(SKYCITY_SOURCE_DIR "/tests/data/saves/first_hour.json");
  auto j = nlohmann::json::parse(in);
  std::map<std::string, StoredValue> rows;
  for (auto& [key, v] : j.items()) rows[key] = {v.at("type"), v.at("value").dump(), v.at("layout")};
  return rows;
}

TEST(OldSave, AFirstHourSaveContinues) {
  auto shared = std::make_shared<MemorySaveBackend>();
  auto& rows = *shared;
  rows.rows() = old_rows();
  auto before = rows.rows();
  Game game(GameOptions{kData, std::make_unique<SharedSaveBackend>(shared), 5, true});
  auto& ui = game.platform().ui;
  ASSERT_EQ(game.press("GameMain_InfoWin/ContinueGame_Btn").status, 200);
  game.run_game_seconds(4);
  EXPECT_FALSE(ui.find("GameMain_InfoWin/ContinueGame_Btn")->shown());
  EXPECT_EQ(ui.find("GamePlayer_InfoWin/GlodText")->text(), "18500");
  EXPECT_EQ(ui.find("GamePlayer_InfoWin/Prop_LevelText")->text(), "2");

  // The farm still stands on the first plot.
  ASSERT_EQ(game.tap_object("space_ship").status, 200);
  ASSERT_EQ(game.press("Transfer_InfoWin/BuildScenceBtn").status, 200);
  game.run_game_seconds(1.5);
  auto objects = game.world_json()["objects"];
  EXPECT_TRUE(std::any_of(objects.begin(), objects.end(), [](auto& o) { return o["id"] == "ground_1/Build"; }))
      << objects.dump();
  ASSERT_EQ(game.press("CameraPos/ReturnBtn").status, 200);
  game.run_game_seconds(1.5);

  // Saved again: the same keys, of the same types and layouts, and the parts this save did not
  // have yet, as a new game has them: the market's stalls and the practice levels.
  ASSERT_EQ(game.tap_object("save_npc").status, 200);
  game.frame(0);
  ASSERT_EQ(rows.rows().size(), before.size() + 2);
  EXPECT_EQ(rows.rows().count("市场属性"), 1u);
  ASSERT_FALSE(before.count("人物修炼"));
  ASSERT_TRUE(rows.rows().count("人物修炼"));
  auto practice = nlohmann::json::parse(rows.rows().at("人物修炼").json);
  ASSERT_TRUE(practice.contains("物攻强化"));
  EXPECT_EQ(practice["物攻强化"].value("Level", 0), 0);
  for (auto& [key, v] : before) {
    ASSERT_TRUE(rows.rows().count(key)) << key;
    EXPECT_EQ(rows.rows().at(key).type, v.type) << key;
    EXPECT_EQ(rows.rows().at(key).layout, v.layout) << key;
  }
  // The heroes come back as they were.
  EXPECT_TRUE(nlohmann::json::parse(rows.rows().at("英雄").json) == nlohmann::json::parse(before.at("英雄").json));
}

}  // namespace
}  // namespace sky
