// Game start, the title window, scene switches.
#include <gtest/gtest.h>

#include "core/camera_pos.h"
#include "core/game_main.h"
#include "core/game_player.h"
#include "core/time_and_weather.h"
#include "core/dialogs.h"
#include "fixtures/game_fixture.h"

namespace sky::test {
namespace {

// Presses controls and moves time forward through the shared game fixture, then checks which
// controls show, what the save rows hold and which music plays. Each test begins at the title
// window, and those that need a running game call new_game() or new_game_without_tutorial() first.
// Scene changes then go through the CameraPos setters, which switch the scene name, the view, the
// return button and the music together.
class StartTest : public GameTest {};

TEST_F(StartTest, TheTitleOffersThreeButtonsAndHidesTheGameWindows) {
  for (auto* p : {"GameMain_InfoWin/StartGame_Btn", "GameMain_InfoWin/ContinueGame_Btn", "GameMain_InfoWin/ExitGame_Btn",
                  "GameMain_InfoWin/OldText", "GameMain_InfoWin/Age_Icon"})
    EXPECT_TRUE(shown(p)) << p;
  EXPECT_FALSE(shown("GamePlayer_InfoWin/GlodText"));
  EXPECT_FALSE(shown("GameTime_InfoWin/TimeText"));
  EXPECT_FALSE(shown("ShrinkMenu_InfoWin/ShrinkBtn"));
  EXPECT_FALSE(shown("GameMain_InfoWin/Enter_Btn"));
  EXPECT_TRUE(pf().audio.player("Main_Music").playing);
}

// The start checks the names only in development: here every window of the game is checked.
TEST_F(StartTest, EveryControlOfEveryWindowIsFoundByItsOwnPath) {
  // Checked at the title and again after a new game, so a path that breaks only once the game has
  // started is caught too.
  EXPECT_NO_THROW(pf().ui.check_names());
  new_game();
  EXPECT_NO_THROW(pf().ui.check_names());
}

TEST_F(StartTest, ContinueWithoutASaveSaysSoAndChangesNothing) {
  press("GameMain_InfoWin/ContinueGame_Btn");
  EXPECT_EQ(text("Tip/Content"), "没有发现保存的数据!");
  EXPECT_TRUE(shown("GameMain_InfoWin/StartGame_Btn"));
  EXPECT_FALSE(im().timeAndWeather->Is_OpenTime);
}

TEST_F(StartTest, ANewGameDeletesTheOldSaveFirstAndLandsInTheKingCity) {
  // Seeds an old save with its flag and some gold, so that the missing rows further down prove a
  // deletion and not merely an empty store.
  pf().save.set_bool("保存游戏", true);
  pf().save.set_int("金币", 999);
  commit();
  // Start only opens a confirmation with its own Enter button. Closing it must lead back to the
  // title without starting anything.
  press("GameMain_InfoWin/StartGame_Btn");
  EXPECT_TRUE(shown("GameMain_InfoWin/Enter_Btn"));
  press("GameMain_InfoWin/Close_Btn");
  EXPECT_FALSE(shown("GameMain_InfoWin/Enter_Btn"));
  new_game();
  EXPECT_FALSE(rows->rows().count("保存游戏"));
  EXPECT_FALSE(rows->rows().count("金币"));
  EXPECT_EQ(im().cameraPos->CurrentScene(), "天空之城");
  EXPECT_TRUE(shown("GamePlayer_InfoWin/GlodText"));
  EXPECT_TRUE(shown("GameTime_InfoWin/TimeText"));
  EXPECT_TRUE(shown("ShrinkMenu_InfoWin/ShrinkBtn"));
  EXPECT_FALSE(shown("GameMain_InfoWin/StartGame_Btn"));
  EXPECT_TRUE(shown("Dialog_InfoWin/Content"));
  EXPECT_EQ(im().dialog_InfoWin->CurrentID, 90001);
  EXPECT_FALSE(pf().audio.player("Main_Music").playing);
  EXPECT_TRUE(pf().audio.player("King_Music").playing);
  // The next start finds no save to continue.
  restart();
  press("GameMain_InfoWin/ContinueGame_Btn");
  EXPECT_EQ(text("Tip/Content"), "没有发现保存的数据!");
}

TEST_F(StartTest, TheClockRunsAndStaminaRisesEveryMinute) {
  new_game();
  advance(1);
  EXPECT_EQ(text("GameTime_InfoWin/TimeText"), "0 天    0 : 0 : 1");
  // 1 + 59 seconds complete the first minute and give 10 stamina. The 120 seconds after that add
  // two more tens, hence 30.
  advance(59);
  EXPECT_EQ(text("GamePlayer_InfoWin/StaminaText"), "10");
  EXPECT_EQ(text("GamePlayer_InfoWin/StaminaMaxText"), "1000");
  advance(120);
  EXPECT_EQ(im().gamePlayer_ControlCenter->Stamina(), 30);
}

TEST_F(StartTest, ReturnButtonAndMusicFollowTheScene) {
  new_game_without_tutorial();
  auto& cam = *im().cameraPos;
  struct Case {
    // A pointer to a CameraPos setter lets one loop drive all the scene changes. The setters must
    // therefore share this signature.
    void (CameraPos::*enter)();
    const char* scene;
    bool return_btn;
    const char* music;
  };
  const Case cases[] = {
      {&CameraPos::SetBulidPos, "农场", true, "Other_Music"},
      {&CameraPos::SetMarketPos, "集贸市场", true, "Other_Music"},
      {&CameraPos::SetWorldMapPos, "世界地图", true, "Evil_Music"},
      {&CameraPos::SetMiningCavePos, "无尽矿洞", false, "Evil_Music"},
      {&CameraPos::SetFightPos, "战斗", false, "Fifht_Music"},
      {&CameraPos::SetKingCityPos, "天空之城", false, "King_Music"},
  };
  for (auto& c : cases) {
    (cam.*c.enter)();
    EXPECT_EQ(cam.CurrentScene(), c.scene);
    EXPECT_EQ(shown("CameraPos/ReturnBtn"), c.return_btn) << c.scene;
    auto playing = pf().audio.playing();
    // Exactly one player may be running, so a switch that starts the new track without stopping
    // the old one fails here. Neighbouring rows with the same track also check that it isn't
    // doubled.
    ASSERT_EQ(playing.size(), 1u) << c.scene;
    EXPECT_EQ(playing[0]->name, c.music) << c.scene;
    auto* area = pf().world.area(c.scene);
    ASSERT_NE(area, nullptr);
    // The world map opens on the player's newest stage instead (its own test says where).
    if (std::string(c.scene) != "世界地图") {
      EXPECT_EQ(pf().world.view_x(), area->camera_x) << c.scene;
    }
    // The cave comes with its window, the way out of it.
    if (c.scene == std::string("无尽矿洞")) press("MiningCave_InfoWin/CloseBtn");
  }
  // The loop ends in the king city. A fight hides the player and menu controls, and going straight
  // on to the world map has to bring the menu button back.
  cam.SetFightPos();
  EXPECT_FALSE(shown("GamePlayer_InfoWin/GlodText"));
  EXPECT_FALSE(shown("ShrinkMenu_InfoWin/ShrinkBtn"));
  cam.SetWorldMapPos();
  EXPECT_TRUE(shown("ShrinkMenu_InfoWin/ShrinkBtn"));
  EXPECT_TRUE(cam.cameraMove.Is_CameraMove);
  press("CameraPos/ReturnBtn");
  EXPECT_EQ(cam.CurrentScene(), "天空之城");
  EXPECT_FALSE(cam.cameraMove.Is_CameraMove);
}

TEST_F(StartTest, TheBannerShowsTheSceneFor26GameSecondsStretchedByTheTimeScale) {
  new_game();
  im().cameraPos->SetBulidPos();
  EXPECT_EQ(text("ChangeSceneEffect/ScenceName"), "农场");
  // The scale changes while the banner is already up, so the wait in progress must follow it. At
  // scale 2, 1.2 real seconds make 2.4 game seconds and the banner still shows; another 0.2 makes
  // 2.8 and it is gone.
  pf().scheduler.set_time_scale(2);
  game->run_real_seconds(1.2);  // 2.4 game seconds
  EXPECT_TRUE(shown("ChangeSceneEffect/ScenceName"));
  game->run_real_seconds(0.2);
  EXPECT_FALSE(shown("ChangeSceneEffect/ScenceName"));
}

}  // namespace
}  // namespace sky::test
