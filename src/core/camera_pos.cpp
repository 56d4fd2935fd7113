/*
 * Moves the game between its areas. The switching methods of CameraPos go through enter(), which
 * shows the banner, places the view, stores the scene name and derives the return button and the
 * music from it; they then add their own side windows and hooks. CameraMove keeps the world-map
 * drag, which SetWorldMapPos() turns on and entering another scene turns off.
 */
#include "core/camera_pos.h"

#include <algorithm>

#include "core/data/game_dictionary.h"
#include "core/game_player.h"
#include "core/guide_controller.h"
#include "core/scene_hooks.h"
#include "core/shrink_menu.h"
#include "core/texts.h"
#include "core/time_and_weather.h"

using namespace sky::text;

ChangeSceneEffect::ChangeSceneEffect(InstanceManager& im)
    : WindowBase(im, "ChangeSceneEffect", sky::Layer::Notice), ScenceName(root.add_text("ScenceName")) {
  root.set_active(false);
}

void ChangeSceneEffect::Show(const std::string& name) {
  show_window();
  ScenceName.set_text(name);
  // Each switch runs its own banner; an earlier one may hide a later banner early.
  scheduler().after(this, 2.6, [this] { root.set_active(false); });
}

void CameraMove::OpenCameraMove() {
  Is_CameraMove = true;
  im.platform.multi_touch = true;
  MoveSpeed = 0.02;
}

void CameraMove::CloseCameraMove() {
  Is_CameraMove = false;
  im.platform.multi_touch = false;
}

void CameraMove::Drag(double dx) {
  if (!Is_CameraMove) return;
  auto& w = im.platform.world;
  // The view moves against the finger: at speed 0.02 a drag of 100 pixels takes x from -40 to -42.
  // The clamp holds x within MinX and MaxX, and y stays at FixedY.
  double x = std::clamp(w.view_x() - dx * MoveSpeed, MinX, MaxX);
  w.set_view(x, FixedY);
}

CameraPos::CameraPos(InstanceManager& im)
    : WindowBase(im, "CameraPos", sky::Layer::Hud),
      cameraMove(im),
      ReturnBtn(root.add_button("ReturnBtn", "返回主城", [this] { SetKingCityPos(); })),
      King_Music(im.platform.audio.player("King_Music", "Music/King")),
      Other_Music(im.platform.audio.player("Other_Music", "Music/Other")),
      Fifht_Music(im.platform.audio.player("Fifht_Music", "Music/Fight")),
      Evil_Music(im.platform.audio.player("Evil_Music", "Music/Evil")) {
  SetReturnBtn();
}

// Updates the name and the return button but leaves the music alone; enter() calls SetMusic() for
// that.
void CameraPos::CurrentScene(const std::string& scene) {
  currentScene = scene;
  SetReturnBtn();
}

void CameraPos::SetReturnBtn() {
  bool on = currentScene == ZoneScene || currentScene == Farm || currentScene == Market || currentScene == WorldMap;
  ReturnBtn.set_active(on);
}

// Each player is told to play or stop on every call, so the previous scene's music needs no
// separate stop. A scene in none of the lists silences all four.
void CameraPos::SetMusic() {
  const auto& s = currentScene;
  auto play = [](sky::AudioPlayer& p, bool on) { on ? p.play() : p.stop(); };
  play(King_Music, s == KingCity);
  play(Other_Music, s == Farm || s == Market);
  play(Fifht_Music, s == FightScene || s == NetFight);
  play(Evil_Music, s == WorldMap || s == MiningCave || s == ZoneScene);
}

void CameraPos::SetCamera(double x, double y) { pf.world.set_view(x, y); }

void CameraPos::enter(const std::string& scene, const std::string& banner) {
  im.changeSceneEffect->Show(banner);
  // A scene without an area keeps the present view, while the rest of the switch still happens.
  if (auto* area = pf.world.area(scene)) SetCamera(area->camera_x, area->camera_y);
  // The name has to be stored before SetMusic(), which reads it.
  CurrentScene(scene);
  SetMusic();
  if (scene != WorldMap) cameraMove.CloseCameraMove();
}

void CameraPos::side_windows(bool menu, bool player, bool time) {
  menu ? im.shrinkMenu_InfoWin->Show() : im.shrinkMenu_InfoWin->Hide();
  player ? im.gamePlayer_InfoWin->Show() : im.gamePlayer_InfoWin->Hide();
  time ? im.gameTime_InfoWin->Show() : im.gameTime_InfoWin->Hide();
}

void CameraPos::SetKingCityPos() {
  sky::hooks::close_zone_time(im);
  enter(KingCity, KingCity);
  side_windows(true, true, true);
}

// Unlike most switches, this one and the market leave the side windows as they were.
void CameraPos::SetBulidPos() {
  enter(Farm, Farm);
  sky::hooks::open_land_click(im);
}

void CameraPos::SetMarketPos() {
  sky::hooks::monitor_task(im, "其他", 200007);
  enter(Market, Market);
}

void CameraPos::SetWorldMapPos() {
  enter(WorldMap, WorldMap);
  sky::hooks::world_map_opened(im);
  side_windows(true, true, true);
  im.guideController->SetGuideStep(sky::hooks::world_map_guide_target(im), 25);
  cameraMove.OpenCameraMove();
}

void CameraPos::SetZone(const ZoneClass& zc) {
  // The banner carries the zone's own name, but the scene name is shared, so all zones get the
  // same music and return button.
  enter(ZoneScene, zc.ZoneName);
  side_windows(false, true, false);
}

void CameraPos::SetMiningCavePos() {
  enter(MiningCave, MiningCave);
  side_windows(false, false, false);
  sky::hooks::show_mining_cave(im);
}

void CameraPos::SetFightPos() {
  enter(FightScene, FightScene);
  side_windows(false, false, false);
}
