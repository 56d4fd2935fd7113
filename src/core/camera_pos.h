#pragma once
// Moving between the areas of the world: the current scene's name, the side windows, the music,
// the return button and the scene banner.
#include <string>

#include "core/window_base.h"

struct ZoneClass;

class ChangeSceneEffect : public sky::WindowBase {
 public:
  explicit ChangeSceneEffect(InstanceManager& im);
  // Shows the banner with `name` for 2.6 s of game time.
  void Show(const std::string& name);
  sky::Widget& ScenceName;
};

// The world-map drag.
class CameraMove {
 public:
  explicit CameraMove(InstanceManager& im) : im(im) {}
  void OpenCameraMove();
  void CloseCameraMove();
  // One drag of the first touch by dx screen pixels (applied while the drag is on).
  void Drag(double dx);

  double MoveSpeed = 0.02;
  bool Is_CameraMove = false;
  static constexpr double MinX = -50, MaxX = -32, FixedY = 60;

 private:
  InstanceManager& im;
};

class CameraPos : public sky::WindowBase {
 public:
  explicit CameraPos(InstanceManager& im);

  void SetKingCityPos();
  void SetBulidPos();
  void SetMarketPos();
  void SetWorldMapPos();
  void SetZone(const ZoneClass& zc);
  void SetMiningCavePos();
  void SetFightPos();
  void SetReturnBtn();
  void SetMusic();
  void SetCamera(double x, double y);

  const std::string& CurrentScene() const { return currentScene; }
  void CurrentScene(const std::string& scene);

  CameraMove cameraMove;
  sky::Widget& ReturnBtn;
  sky::AudioPlayer& King_Music;
  sky::AudioPlayer& Other_Music;
  sky::AudioPlayer& Fifht_Music;
  sky::AudioPlayer& Evil_Music;

 private:
  // The steps every switch shares: banner, view, scene name, return button, music.
  void enter(const std::string& scene, const std::string& banner);
  void side_windows(bool menu, bool player, bool time);
  std::string currentScene = "天空之城";
};
