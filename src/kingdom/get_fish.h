#pragma once
// Fishing: cast, wait for the bite, pull in time, then take while the marker sweeping the force
// bar stands inside the target zone. The window is made before the tables are read, so the fish
// table reader fills its fish map.
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>

#include "core/window_base.h"

struct FishClass;

// How the force bar is authored: the slider's values and where its handle stands on the bar.
struct ForceBarLayout {
  int SliderMin = 0;
  int SliderMax = 20;
  int HandleMin = -100;
  int HandleMax = 100;
  int ZoneWidth = 110;  // the widest target zone; each pull draws between 40 and this
};

// The force bar and the catch panel, inside the fishing window.
class ForceBar_Slider {
 public:
  ForceBar_Slider(InstanceManager& im, sky::Widget& parent);
  ~ForceBar_Slider();
  void PullGetFish();
  void SetRangImage();
  void LeftRightMove();
  // The take: true when the fish is landed.
  bool DoSomething(const std::shared_ptr<FishClass>& fc);
  void Stop();
  // The handle's place on the bar for the slider's value.
  int HandlePosition() const;

  ForceBarLayout Layout;
  int RangMin = 0;
  int RangMax = 0;
  int Style = 0;  // 0 rising, 1 falling
  bool IsClick = false;

  sky::Widget& ForceTrans;
  sky::Widget& ForceSlider;
  sky::Widget& CatchTrans;
  sky::Widget& FishNameText;
  sky::Widget& FishIcon;
  sky::Widget& CatchCloseBtn;

 private:
  InstanceManager& im;
};

class GetFish_InfoWin : public sky::WindowBase {
 public:
  explicit GetFish_InfoWin(InstanceManager& im);
  ~GetFish_InfoWin() override;

  void Show();
  void InitThrowData();
  void UpdateThrow();
  // The index of the weight the draw falls in (0 when it falls past them all).
  int Rand_Odds(std::initializer_list<int> rate, int total);
  void UpdateFishData();
  void InitPullData();
  void SetFishAnim(const char* state);
  void Take();
  void Hide();

  std::map<int, std::shared_ptr<FishClass>> SaveFishDic;
  int WaitTime = 0;
  int OperateTime = 0;
  int GetFishState = 0;
  bool IsPull = true;
  std::shared_ptr<FishClass> CurrentFc;

  sky::Widget& TitleText;
  sky::Widget& RodImage;
  sky::Widget& TipText;
  sky::Widget& ThrowBtn;
  sky::Widget& PullBtn;
  sky::Widget& TakeBtn;
  sky::Widget& CloseBtn;
  std::unique_ptr<ForceBar_Slider> forceBar_Slider;

 private:
  void bite();
  void reel_in();
  std::shared_ptr<FishClass> fish_between(int lo, int hi);
};
