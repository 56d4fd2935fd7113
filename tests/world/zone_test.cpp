// Dungeon zones: the list's level locks, entering, the countdown, the monsters step by step,
// their loot and the door home.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "battle/battle_texts.h"
#include "battle/fight.h"
#include "battle/fight_confirm.h"
#include "battle/fight_group.h"
#include "battle/victory_or_death.h"
#include "core/camera_pos.h"
#include "core/data/game_dictionary.h"
#include "core/game_player.h"
#include "core/guide_controller.h"
#include "fixtures/game_fixture.h"
#include "heroes/card_info_win.h"
#include "inventory/knapsack.h"
#include "world/zone.h"

namespace sky::test {
namespace {

// Plays dungeon zones through the same taps and button presses a player makes, with the clock
// advanced by hand and the random draws scripted where loot depends on them. SetUp leaves a level
// 30 player with the tutorial ended and collects reported task events in `events`. Tests that need
// a running zone go through enter(), which walks from the city through the zone list into the
// dungeon, and win_fight_at() then plays one monster to a victory and returns. The zone manager
// holds the run's state between those calls: the clock, the current step, the monsters and the
// uncollected drops.
class ZoneTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    new_game();
    press("Dialog_InfoWin/DialogCloseBtn");
    im().guideController->EndGuide();
    // Level 30 is the lowest at which zone 50001 opens, so enter() with its default index works
    // without further setup.
    gp().Player_Level(30);
    // Every task event the run reports.
    im().sceneHooks.monitor_task = [this](const std::string& type, int id) { events.emplace_back(type, id); };
  }
  void open_list() {
    // The list is opened by tapping an object in the city, so this goes back there first and can
    // be called from any scene, even from inside a zone.
    im().cameraPos->SetKingCityPos();
    ASSERT_EQ(game->tap_object("zone_npc").status, 200);
    ASSERT_TRUE(shown("Zone_InfoWin/CloseBtn"));
  }
  // Opens zone `index` of the list and enters it with a hero and the stamina it costs.
  void enter(std::size_t index = 0) {
    // Entering checks stamina and then the formation, so both are filled before the button is
    // pressed. 100 is exactly the cost, which leaves 0 after a successful entry.
    place_strong_hero();
    gp().Stamina(100);
    open_list();
    press("Zone_InfoWin/ZoneList/" + std::to_string(index) + "/ZoneBtn");
    press("Zone_InfoWin/EnterBtn");
    ASSERT_EQ(im().cameraPos->CurrentScene(), "副本");
  }
  // Looks at visible objects alone, so an empty result means nothing with that tag can be seen.
  // The ids keep the order of the world's list, and callers compare them as ordered vectors.
  std::vector<std::string> ids_with_tag(const std::string& tag) {
    std::vector<std::string> out;
    for (auto* o : pf().world.visible())
      if (o->tag == tag) out.push_back(o->id);
    return out;
  }
  // The fight of the marker tapped, run on automatic to its result.
  void win_fight_at(const std::string& marker) {
    ASSERT_EQ(game->tap_object(marker).status, 200);
    press("FightConfirm_InfoWin/FightBtn");
    ASSERT_TRUE(im().fight->InBattle());
    press("Fight_InfoWin/AutoBtn");
    // Runs at most 600 steps of half a second, 300 seconds in all, so a battle that never finishes
    // fails the test instead of hanging it.
    for (int i = 0; i < 600 && !shown("VictoryOrDeath_InfoWin/ContinueBtn"); ++i) game->run_real_seconds(0.5);
    ASSERT_EQ(text("VictoryOrDeath_InfoWin/ResultText"), "胜利");
    press("VictoryOrDeath_InfoWin/ContinueBtn");
  }
  GamePlayer_ControlCenter& gp() { return *im().gamePlayer_ControlCenter; }
  ZoneManager& zm() { return *im().zoneManager; }
  std::vector<std::pair<std::string, int>> events;
};

TEST_F(ZoneTest, LocksFollowThePlayersLevel) {
  struct Case {
    int level;
    std::vector<int> open;
  };
  // Each threshold is tried at or just below its edge: 29 opens nothing and 30 opens the first
  // zone. 59 still gives three zones, while 60 opens 50004 and 50005 together.
  const Case cases[] = {{29, {}},
                        {30, {50001}},
                        {39, {50001}},
                        {40, {50001, 50002}},
                        {50, {50001, 50002, 50003}},
                        {59, {50001, 50002, 50003}},
                        {60, {50001, 50002, 50003, 50004, 50005}}};
  for (auto& c : cases) {
    for (int zone = 50001; zone <= 50005; ++zone) {
      bool open = std::find(c.open.begin(), c.open.end(), zone) != c.open.end();
      EXPECT_EQ(Zone_InfoWin::IsLocked(c.level, zone), !open) << "level " << c.level << " zone " << zone;
    }
  }
  // The window on the test zones (50001 Lv.30, 50002 Lv.40).
  for (auto [level, second_open] : {std::pair{29, false}, {39, false}, {40, true}}) {
    gp().Player_Level(level);
    open_list();
    auto& cell = pf().ui.find("Zone_InfoWin/ZoneList")->cell(1);
    EXPECT_EQ(cell.field("ZoneBtn").interactable(), second_open) << level;
    EXPECT_EQ(cell.field("LockText").shown(), !second_open);
    if (!second_open) {
      EXPECT_EQ(cell.field("LockText").text(), "( 解锁  Lv.40 )");
    }
    EXPECT_EQ(pf().ui.find("Zone_InfoWin/ZoneList")->cell(0).field("ZoneBtn").interactable(), level >= 30);
    // A locked cell's button refuses the press.
    if (!second_open) {
      // Goes through game->press directly so the refusal's status can be compared: the lock must
      // hold in the input path as well as in the cell's look.
      EXPECT_EQ(game->press("Zone_InfoWin/ZoneList/1/ZoneBtn").status, 409);
    }
    press("Zone_InfoWin/CloseBtn");
  }
}

TEST_F(ZoneTest, TheDetailShowsStrategyLevelTimeStarsAndRewards) {
  open_list();
  // The enter button stays hidden until a zone has been picked from the list.
  EXPECT_FALSE(shown("Zone_InfoWin/EnterBtn"));
  press("Zone_InfoWin/ZoneList/0/ZoneBtn");
  EXPECT_EQ(text("Zone_InfoWin/StrategyText"), "先清理小怪，再挑战巨龙。");
  EXPECT_EQ(text("Zone_InfoWin/LevelText"), "Lv.30");
  EXPECT_EQ(text("Zone_InfoWin/TimeText"), "10 m");
  EXPECT_TRUE(shown("Zone_InfoWin/Star1"));
  EXPECT_FALSE(shown("Zone_InfoWin/Star2"));  // StarNum 1
  EXPECT_EQ(pf().ui.find("Zone_InfoWin/RewardTrans")->cell_count(), 3u);
}

TEST_F(ZoneTest, EnteringChecksStaminaThenTheFormationAndCostsAHundred) {
  // One short of the cost while the formation is also empty, so both checks would refuse; the tip
  // shown tells which one runs first.
  gp().Stamina(99);
  open_list();
  press("Zone_InfoWin/ZoneList/0/ZoneBtn");
  press("Zone_InfoWin/EnterBtn");
  EXPECT_EQ(text("Tip/Content"), "体力不足！");  // before the empty formation
  EXPECT_TRUE(shown("Zone_InfoWin/EnterBtn"));
  press("Tip/CloseBtn");
  gp().Stamina(100);
  press("Zone_InfoWin/EnterBtn");
  EXPECT_EQ(text("Tip/Content"), "战斗队列中没有发现英雄！");
  EXPECT_TRUE(shown("Zone_InfoWin/EnterBtn"));
  // A refusal over the formation charges nothing, so stamina is taken only once both checks have
  // passed.
  EXPECT_EQ(gp().Stamina(), 100);
  press("Tip/CloseBtn");
  press("Zone_InfoWin/CloseBtn");

  enter();
  EXPECT_EQ(gp().Stamina(), 0);
  EXPECT_FALSE(shown("Zone_InfoWin/EnterBtn"));
  EXPECT_EQ(pf().world.area("副本")->background, "All_Prefeb/Scence_Prefeb/Zone_Forest");
  // A fresh ten-minute clock reads 9m 60s, not 10m 0s: the first minute is already broken into
  // seconds.
  EXPECT_EQ(text("ZoneManager/MinuteText"), "9m");
  EXPECT_EQ(text("ZoneManager/SecondText"), "60s");
  EXPECT_EQ(ids_with_tag("Monster"), std::vector<std::string>{"zone_monster_60001"});
  EXPECT_TRUE(ids_with_tag("TransferDoor").empty());
  EXPECT_EQ(zm().CurrentMonsterCount, 3);
  // Step 1's monster at the origin plus (1, 2), counted from the area's camera (0, 40).
  auto* m = pf().world.object("zone_monster_60001");
  // The zone's origin lies at (-5, 31.25), so the marker stands at (-4, 33.25).
  EXPECT_DOUBLE_EQ(m->x, -5 + 1);
  EXPECT_DOUBLE_EQ(m->y, 40 - 8.75 + 2);
}

TEST_F(ZoneTest, TheRunIsLostAt601SecondsNot600) {
  enter();
  advance(1);
  EXPECT_EQ(text("ZoneManager/SecondText"), "59s");
  // 61 seconds have now passed, leaving 539, which is 8m 59s.
  advance(60);
  EXPECT_EQ(text("ZoneManager/MinuteText"), "8m");
  EXPECT_EQ(text("ZoneManager/SecondText"), "59s");
  // Brings the total to exactly 600. The clock reads zero but the run goes on; the loss comes with
  // the next second.
  advance(600 - 61);
  EXPECT_EQ(text("ZoneManager/MinuteText"), "0m");
  EXPECT_EQ(text("ZoneManager/SecondText"), "0s");
  EXPECT_FALSE(shown("VictoryOrDeath_InfoWin/ContinueBtn"));
  advance(1);
  ASSERT_TRUE(shown("VictoryOrDeath_InfoWin/ContinueBtn"));
  EXPECT_EQ(text("VictoryOrDeath_InfoWin/ResultText"), "失败");
  EXPECT_FALSE(zm().TimeRunning());
  EXPECT_FALSE(shown("ZoneManager/MinuteText"));
  press("VictoryOrDeath_InfoWin/ContinueBtn");
  EXPECT_EQ(im().cameraPos->CurrentScene(), "天空之城");
}

TEST_F(ZoneTest, TheClockRunningOutMidBattleEndsThatBattleWithOneResult) {
  enter();
  // Leaves 11 seconds before the loss at 601, enough to get into a battle that is then still
  // undecided.
  advance(590);
  ASSERT_EQ(game->tap_object("zone_monster_60001").status, 200);
  press("FightConfirm_InfoWin/FightBtn");
  ASSERT_TRUE(im().fight->InBattle());  // by hand: it waits for the player's commands
  int shows = 0;
  auto& result = im().victoryOrDeath_InfoWin->root_widget();
  bool was = false;
  // 400 steps of 0.05 cover 20 seconds, past the end of the clock and some way beyond, so a second
  // result would be seen too. Only a change from hidden to shown is counted: a window that stays
  // open counts once, one that reopens counts twice.
  for (int i = 0; i < 400; ++i) {
    advance(0.05);
    if (result.active() && !was) ++shows;
    was = result.active();
  }
  EXPECT_EQ(shows, 1);
  EXPECT_EQ(text("VictoryOrDeath_InfoWin/ResultText"), "失败");
  EXPECT_FALSE(im().fight->InBattle());
  EXPECT_TRUE(im().fight->FriendStaffList.empty());  // torn down as any battle ends
  EXPECT_TRUE(ids_with_tag("DropProps").empty());
  advance(30);
  // Kill would have moved the step from 1 to 2, so an unchanged 1 after another 30 seconds shows
  // that it did not run late either.
  EXPECT_EQ(zm().MonsterNum, 1);  // no Kill for the lost run
  press("VictoryOrDeath_InfoWin/ContinueBtn");
  EXPECT_EQ(im().cameraPos->CurrentScene(), "天空之城");
}

TEST_F(ZoneTest, AZoneFightStartsOnlyWhileTheClockRuns) {
  enter();
  ASSERT_EQ(game->tap_object("zone_monster_60001").status, 200);
  ASSERT_TRUE(shown("FightConfirm_InfoWin/FightBtn"));
  // The clock is stopped with the confirmation already open and the fight is then started by a
  // direct call, so the refusal has to come from the start itself and not from a hidden button.
  zm().CloseZoneTime();
  im().fightConfirm_InfoWin->StartFighting();
  EXPECT_FALSE(im().fight->InBattle());
}

TEST_F(ZoneTest, KillDropsTheEntriesWhoseOddsReachTheDraw) {
  // Stage 10003: gold 200 at odds 100, item 2054 × 2 at odds 60; level 30.
  struct Case {
    int r;
    int k;
    std::vector<std::pair<int, int>> drops;
  };
  // An entry drops when its odds are at least r: the item at odds 60 falls for r 60 but not for
  // 61, and gold at 100 falls for every r here. k multiplies the gold before the level does, so k
  // 2 gives 400 × 30 = 12000.
  const Case cases[] = {{60, 1, {{2901, 200 * 30}, {2054, 2}}},
                        {61, 2, {{2901, 400 * 30}}},
                        {0, 1, {{2901, 200 * 30}, {2054, 2}}},
                        {99, 1, {{2901, 200 * 30}}}};
  for (auto& c : cases) {
    enter();
    // Kill takes no argument, so the monster it pays for has to be chosen first; here that happens
    // without a battle.
    zm().GetMonsterGridAndClass("zone_monster_60001");
    pf().random.script({c.r, c.k});
    // Each drop uses two real draws, its x and y offset from the monster. The first lands at
    // (-3.5, 33). A second pair is scripted only when two drops are expected, because the check
    // below wants no scripted draw left over.
    pf().random.script_real({0.5, -0.25});
    if (c.drops.size() == 2) pf().random.script_real({1.0, -1.0});
    zm().Kill();
    std::vector<std::pair<int, int>> got;
    for (auto& d : zm().SaveDropProp_List) got.emplace_back(d.PropId, d.Count);
    EXPECT_EQ(got, c.drops) << "r " << c.r;
    auto* first = pf().world.object(zm().SaveDropProp_List.at(0).ObjectId);
    EXPECT_DOUBLE_EQ(first->x, -5 + 1 + 0.5);
    EXPECT_DOUBLE_EQ(first->y, 40 - 8.75 + 2 - 0.25);
    EXPECT_EQ(zm().MonsterNum, 2);
    EXPECT_EQ(ids_with_tag("Monster"), std::vector<std::string>{"zone_monster_60002"});
    EXPECT_EQ(pf().random.scripted_left(), 0u);
    im().cameraPos->SetKingCityPos();
  }
}

TEST_F(ZoneTest, PickingUpLootPaysItAndReentryClearsWhatWasLeft) {
  enter();
  zm().CreateDropProp(2901, 500, -4, 33);
  zm().CreateDropProp(2902, 7, -2, 33);
  zm().CreateDropProp(2903, 10, 0, 33);
  zm().CreateDropProp(2054, 3, 2, 33);
  const int gold = gp().Glod(), diamonds = gp().Diamond(), exp = gp().Current_Exp;
  // A reference to the live count, so it follows the pickup, while `held` keeps the value from
  // before.
  auto& essence = im().knapsack->KnapsackPropDict.at(2054)->Count_Int;
  const int held = essence;
  // Picking up removes objects from the world, so the loop walks a list of ids copied beforehand.
  for (auto& id : ids_with_tag("DropProps")) ASSERT_EQ(game->tap_object(id).status, 200);
  EXPECT_EQ(gp().Glod(), gold + 500);
  EXPECT_EQ(gp().Diamond(), diamonds + 7);
  EXPECT_EQ(gp().Current_Exp, exp + 10);
  EXPECT_EQ(essence, held + 3);
  EXPECT_TRUE(ids_with_tag("DropProps").empty());
  EXPECT_TRUE(zm().SaveDropProp_List.empty());

  zm().CreateDropProp(2901, 1, 0, 33);
  // Leaving stops the clock, but the drop list is checked only after the next entry, which has to
  // start with none.
  im().cameraPos->SetKingCityPos();
  EXPECT_FALSE(zm().TimeRunning());
  enter();
  EXPECT_TRUE(zm().SaveDropProp_List.empty());
  EXPECT_TRUE(ids_with_tag("DropProps").empty());
}

TEST_F(ZoneTest, TheDoorOpensAfterTheLastStepAndReportsOnce) {
  enter();
  for (int step = 1; step <= 3; ++step) {
    EXPECT_TRUE(ids_with_tag("TransferDoor").empty()) << step;
    auto markers = ids_with_tag("Monster");
    ASSERT_EQ(markers.size(), 1u);
    win_fight_at(markers[0]);
    ASSERT_EQ(im().cameraPos->CurrentScene(), "副本");
  }
  EXPECT_TRUE(ids_with_tag("Monster").empty());
  EXPECT_EQ(ids_with_tag("TransferDoor"), std::vector<std::string>{ZoneManager::DoorId});
  EXPECT_FALSE(zm().TimeRunning());
  EXPECT_FALSE(shown("ZoneManager/MinuteText"));
  // Drops what the three fights reported, so the comparison below sees the door's event alone.
  events.clear();
  ASSERT_EQ(game->tap_object(ZoneManager::DoorId).status, 200);
  EXPECT_EQ(im().cameraPos->CurrentScene(), "天空之城");
  EXPECT_EQ(events, (std::vector<std::pair<std::string, int>>{{"副本", 50001}}));
  // Goes straight back into the same zone, past the list and the stamina cost, to show that the
  // door from the finished run is gone.
  im().cameraPos->SetZone(*zm().CurrentZc);
  EXPECT_TRUE(ids_with_tag("TransferDoor").empty());
}

TEST_F(ZoneTest, TwoMonstersOnOneStepEitherWinMovesTheRunOn) {
  auto& d = *im().gameDictionary;
  // Works on a copy so the record of zone 50001 stays as it was. The new id puts it third in the
  // list, where its lock opens at level 50.
  auto twin = std::make_shared<ZoneClass>(*d.ZoneDict.at(50001));
  twin->ZoneID = 50003;
  // Counts steps, not monsters: 60001 and 60004 share the first step and 60002 is the second, so
  // three monsters make a run of two.
  twin->ZoneMonsterNum = 2;
  twin->MonsterDic = {{d.MonsterDict.at(60001), {1, 2}}, {d.MonsterDict.at(60004), {5, 2}}, {d.MonsterDict.at(60002), {3, 6}}};
  d.ZoneDict[50003] = twin;
  gp().Player_Level(60);
  enter(2);
  auto step1 = ids_with_tag("Monster");
  EXPECT_EQ(step1, (std::vector<std::string>{"zone_monster_60001", "zone_monster_60004"}));
  win_fight_at("zone_monster_60004");
  // Beating 60004 also takes its unbeaten neighbour 60001 off the map; only the next step's marker
  // remains.
  EXPECT_EQ(ids_with_tag("Monster"), std::vector<std::string>{"zone_monster_60002"});
  win_fight_at("zone_monster_60002");
  EXPECT_EQ(ids_with_tag("TransferDoor").size(), 1u);
}

}  // namespace
}  // namespace sky::test
