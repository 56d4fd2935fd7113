// The main menu, world taps, the world-map drag and the settings window.
#include <gtest/gtest.h>

#include "core/camera_pos.h"
#include "core/game_player.h"
#include "core/game_set.h"
#include "core/guide_controller.h"
#include "core/shrink_menu.h"
#include "fixtures/game_fixture.h"

namespace sky::test {
namespace {

// Every test here begins in a new game without the tutorial, so button presses meet the plain menu
// and not a guide step.
class MenuTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    new_game_without_tutorial();
  }
  ShrinkMenu_InfoWin& menu() { return *im().shrinkMenu_InfoWin; }
};

// The times run from the opening press: a press at 0.1 s is ignored, one at 0.35 s is accepted, so
// the guard ends somewhere between the two. Keep the steps on either side of it if its length
// changes.
TEST_F(MenuTest, TheMenuTogglesOnceWithinItsGuard) {
  EXPECT_FALSE(shown("ShrinkMenu_InfoWin/KnapsackBtn"));
  press("ShrinkMenu_InfoWin/ShrinkBtn");
  EXPECT_TRUE(shown("ShrinkMenu_InfoWin/KnapsackBtn"));
  EXPECT_EQ(pf().ui.find("ShrinkMenu_InfoWin/ShrinkBtn")->image(), "AllTextrue/Other_T/MenuOpen_UI");
  advance(0.1);
  press("ShrinkMenu_InfoWin/ShrinkBtn");  // still guarded
  EXPECT_TRUE(menu().Is_Open);
  advance(0.25);
  press("ShrinkMenu_InfoWin/ShrinkBtn");
  // Is_Open turns false with the press itself, while the buttons stay visible until the closing
  // has played. That is why the flag and the visibility are checked separately.
  EXPECT_FALSE(menu().Is_Open);
  EXPECT_TRUE(shown("ShrinkMenu_InfoWin/KnapsackBtn"));  // the closing plays for 0.3 s
  advance(0.35);
  EXPECT_FALSE(shown("ShrinkMenu_InfoWin/KnapsackBtn"));
}

TEST_F(MenuTest, AllFifteenButtonsExistAndLockedOnesShowTheirLock) {
  const char* names[] = {"Gem_Btn", "Equip_Btn", "Recruit_Btn", "LuckySpin_Btn", "Arrest_Btn", "GetFish_Btn",
                         "ForgingFurnaceBtn", "ShopMallBtn", "KnapsackBtn", "TreasureMapBtn", "TaskBtn",
                         "ViewCardBtn", "FightGroupBtn", "GameSetBtn", "ShrinkBtn"};
  for (auto* n : names) EXPECT_NE(pf().ui.find(std::string("ShrinkMenu_InfoWin/") + n), nullptr) << n;
  press("ShrinkMenu_InfoWin/ShrinkBtn");
  EXPECT_TRUE(shown("ShrinkMenu_InfoWin/TaskBtn/LockImage"));
  // The refusal is the thing under test, so the route is called directly for its status: a locked
  // button is visible but answers 409.
  EXPECT_EQ(game->press("ShrinkMenu_InfoWin/TaskBtn").status, 409);
  // A button that is open from the start has no LockImage field at all, rather than a hidden one.
  EXPECT_FALSE(pf().ui.find("ShrinkMenu_InfoWin/KnapsackBtn")->find_field("LockImage"));
}

// A locked button names the level that opens it, on its lock and (for the page) as its hint while locked.
TEST_F(MenuTest, ALockedButtonSaysWhichLevelOpensIt) {
  struct Case { const char* button; const char* opens; };
  for (auto c : {Case{"TaskBtn", "2级开启"}, Case{"ForgingFurnaceBtn", "10级开启"}, Case{"GetFish_Btn", "30级开启"}}) {
    auto* b = pf().ui.find(std::string("ShrinkMenu_InfoWin/") + c.button);
    // Stops the test here because the next lines dereference b.
    ASSERT_NE(b, nullptr) << c.button;
    EXPECT_EQ(b->find_field("LockImage")->text(), c.opens) << c.button;
    // The empty default turns a missing hint into a failed comparison that still names the button.
    EXPECT_EQ(b->to_json().value("hint", ""), c.opens) << c.button;
  }
  // Once open, no hint travels.
  im().gamePlayer_ControlCenter->UnLockMenu(2);
  // The key itself has to be gone, since contains() would also find an empty hint.
  EXPECT_FALSE(pf().ui.find("ShrinkMenu_InfoWin/TaskBtn")->to_json().contains("hint"));
}

TEST_F(MenuTest, SettingsOpenFromTheMenuAndStoreTheChosenFrameRate) {
  press("ShrinkMenu_InfoWin/ShrinkBtn");
  press("ShrinkMenu_InfoWin/GameSetBtn");
  EXPECT_TRUE(shown("GameSet_InfoWin/FpsToggle30"));
  ASSERT_EQ(game->set("GameSet_InfoWin/FpsToggle30", true).status, 200);
  commit();
  EXPECT_EQ(pf().scheduler.target_frame_rate(), 30);
  EXPECT_EQ(rows->rows().at("游戏帧率").json, "30");
  // Going 30, 60, 30 shows that each choice replaces the stored row in both directions, and leaves
  // 30 in the rows for the restart below.
  ASSERT_EQ(game->set("GameSet_InfoWin/FpsToggle60", true).status, 200);
  commit();
  EXPECT_EQ(pf().scheduler.target_frame_rate(), 60);
  EXPECT_EQ(rows->rows().at("游戏帧率").json, "60");
  ASSERT_EQ(game->set("GameSet_InfoWin/FpsToggle30", true).status, 200);
  commit();
  EXPECT_EQ(rows->rows().at("游戏帧率").json, "30");
  // The next start switches on the stored choice.
  restart();
  // No continue button is pressed after the restart, so the choice must be applied by the start
  // itself and not by loading a save.
  EXPECT_TRUE(pf().ui.find("GameSet_InfoWin/FpsToggle30")->is_on());
  EXPECT_EQ(pf().scheduler.target_frame_rate(), 30);
}

// 文字大小 is stored with the frame rate, comes back at the next start and reaches the page as a factor.
TEST_F(MenuTest, TheTextSizeIsStoredAndScalesThePagesTexts) {
  im().gameSet_InfoWin->Show();
  // The factor before anything is chosen; the third size, index 2, gives 1.3 below.
  EXPECT_EQ(game->snapshot()["ui"]["text_scale"], 1.0);
  ASSERT_EQ(game->set("GameSet_InfoWin/TextSizeDropdown", 2).status, 200);
  commit();
  EXPECT_EQ(rows->rows().at("文字大小").json, "2");
  EXPECT_EQ(game->snapshot()["ui"]["text_scale"], 1.3);
  // An index outside the list is refused, and the checks after the restart still find 2, so the
  // refused value replaced nothing.
  EXPECT_EQ(game->set("GameSet_InfoWin/TextSizeDropdown", 5).status, 400);
  restart();
  EXPECT_EQ(pf().ui.find("GameSet_InfoWin/TextSizeDropdown")->selected(), 2);
  EXPECT_EQ(game->snapshot()["ui"]["text_scale"], 1.3);
}

TEST_F(MenuTest, SlidersSetTheVolumes) {
  im().gameSet_InfoWin->Show();
  // Slider positions count in tenths of the volume: 4 becomes 0.4 and 3 becomes 0.3.
  ASSERT_EQ(game->set("GameSet_InfoWin/BackGroudMusicSlider", 4).status, 200);
  EXPECT_DOUBLE_EQ(pf().audio.player("King_Music").volume, 0.4);
  ASSERT_EQ(game->set("GameSet_InfoWin/GameSoundEffectsSlider", 3).status, 200);
  EXPECT_DOUBLE_EQ(im().gameSet_InfoWin->GameSoundEffectsVolume, 0.3);
  // A value of the wrong type is refused with a status of its own and does not reach the slider as
  // a number.
  EXPECT_EQ(game->set("GameSet_InfoWin/GameSoundEffectsSlider", "loud").status, 400);
  press("GameSet_InfoWin/WarningBtn");
  EXPECT_EQ(text("Tip/Content"), "60帧率可以使游戏更丝滑流畅，但可能会导致设备过热卡顿!");
  press("Tip/CloseBtn");
  // The page asks this once before the press; the press itself quits as before.
  EXPECT_EQ(pf().ui.find("GameSet_InfoWin/ExitGameBtn")->to_json().value("ask", ""), "确定退出游戏？");
  press("GameSet_InfoWin/ExitGameBtn");
  EXPECT_TRUE(game->quit_requested());
}

TEST_F(MenuTest, WorldTapsDispatchOnTheTagAndNotThroughAWindow) {
  // The player of a new game is below level 20, so the tap reaches the NPC and is reported as a
  // hit, yet ends in the refusal text.
  EXPECT_EQ(game->tap_object("mining_npc").body["hit"], "mining_npc");
  EXPECT_EQ(text("Tip/Content"), "需要玩家级别 >= 20");
  press("Tip/CloseBtn");
  im().gameSet_InfoWin->Show();
  auto r = game->tap_object("ad_npc");
  EXPECT_TRUE(r.body["hit"].is_null());  // the window takes the touch
  EXPECT_FALSE(shown("AD_InfoWin/Look_Btn"));
  im().gameSet_InfoWin->Hide();
  // The same tap as before, now with the window hidden, proves that the window alone had stopped
  // it.
  game->tap_object("ad_npc");
  EXPECT_TRUE(shown("AD_InfoWin/Look_Btn"));
  press("AD_InfoWin/Close_Btn");
  // A tag nobody handles yet, and empty ground, do nothing.
  EXPECT_EQ(game->tap_object("ship").body["hit"], "ship");
  EXPECT_TRUE(game->tap_point(100, 100).body["hit"].is_null());
  EXPECT_EQ(game->tap_object("no_such_thing").status, 404);
}

TEST_F(MenuTest, TheWorldMapDragsSidewaysWithinItsSpan) {
  game->drag(100);  // no drag in the king city
  EXPECT_EQ(pf().world.view_x(), 0);
  im().cameraPos->SetWorldMapPos();
  double x0 = pf().world.view_x();
  game->drag(100);
  // A drag of 100 moves the view by 2 the other way, which is 0.02 for each unit. The max() covers
  // a start closer than 2 to the left end at -50.
  EXPECT_DOUBLE_EQ(pf().world.view_x(), std::max(-50.0, x0 - 2));
  // Unclamped, this drag would carry the view 2000 to the right, so it must stop at the right end,
  // -32; the opposite drag below stops at -50.
  game->drag(-100000);
  EXPECT_DOUBLE_EQ(pf().world.view_x(), -32);
  game->drag(100000);
  EXPECT_DOUBLE_EQ(pf().world.view_x(), -50);
  // The height is the same after all drags, because only the sideways part of the view follows
  // them.
  EXPECT_DOUBLE_EQ(pf().world.view_y(), 60);
}

}  // namespace
}  // namespace sky::test
