// The game's picture in parts beside its whole snapshot, over the states a player goes through:
// the text joined from the parts and the change between two pictures are the whole snapshot's,
// and a window that did not move, or the world's objects, are the pieces they were.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "app/snapshot_delta.h"
#include "fixtures/game_fixture.h"
#include "platform/picture.h"

namespace sky::test {
namespace {

using nlohmann::json;

class PictureTest : public GameTest {};

TEST_F(PictureTest, PartsGiveTheWholeSnapshotsTextAndChanges) {
  struct Step {
    const char* what;
    std::function<void()> act;
  } steps[] = {
      {"the title", [] {}},
      {"the new-game question", [&] { press("GameMain_InfoWin/StartGame_Btn"); }},
      {"the question closed", [&] { press("GameMain_InfoWin/Close_Btn"); }},
      {"the city", [&] { new_game_without_tutorial(), place_strong_hero(), advance(3); }},
      {"a second of the clock", [&] { advance(1); }},
      {"the bag open", [&] { press("ShrinkMenu_InfoWin/ShrinkBtn"), press("ShrinkMenu_InfoWin/KnapsackBtn"), advance(0.5); }},
      {"the bag closed", [&] { press("KnapsackWin/CloseBtn"), press("ShrinkMenu_InfoWin/ShrinkBtn"), commit(); }},
      {"the world map", [&] {
         ASSERT_EQ(game->tap_object("ship").status, 200);
         press("Transfer_InfoWin/WorldMapScenceBtn"), commit();
       }},
      {"a battle", [&] {
         game->dev_set("Stamina", 100);
         ASSERT_EQ(game->tap_object("world_monster_65001").status, 200);
         press("WorldMapConfirm_InfoWin/FightBtn"), press("Fight_InfoWin/AutoBtn"), advance(2);
       }},
      {"the battle going on", [&] { advance(2); }},
  };
  Picture parts_before;
  json whole_before = json::object();
  SentClock clock_parts, clock_whole;
  int kept = 0;
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(steps[i].what);
    steps[i].act();
    Picture parts = game->picture();
    json whole = game->snapshot();
    ASSERT_TRUE(parts.windows);
    EXPECT_EQ(picture_text(parts), compact_text(whole));

    json change = snapshot_delta(parts_before, parts);
    EXPECT_EQ(change, snapshot_delta(whole_before, whole));
    double now = static_cast<double>(i);
    EXPECT_EQ(stream_change(parts_before, parts, now, clock_parts), stream_change(whole_before, whole, now, clock_whole));
    EXPECT_EQ(clock_parts.reading, clock_whole.reading);
    apply_delta(whole_before, change);
    whole_before["version"] = whole["version"];
    EXPECT_EQ(whole_before, whole);

    // The world's objects too, while they all look the same.
    ASSERT_TRUE(parts.objects);
    if (parts_before.objects && parts_before.objects->tree == parts.objects->tree) {
      EXPECT_EQ(parts_before.objects.get(), parts.objects.get());
      ++kept;
    }
    if (parts_before.windows) {
      std::map<json, const Piece*> was;
      for (auto& p : *parts_before.windows) was[p->tree["n"]] = p.get();
      for (auto& p : *parts.windows) {
        auto it = was.find(p->tree["n"]);
        if (it == was.end() || it->second->tree["r"] != p->tree["r"]) continue;
        EXPECT_EQ(it->second, p.get()) << p->tree["n"];
        ++kept;
      }
    }
    parts_before = std::move(parts);
    whole_before = std::move(whole);
  }
  EXPECT_GT(kept, 0);
}

}  // namespace
}  // namespace sky::test
