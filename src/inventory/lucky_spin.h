#pragma once
// The prize wheel: 20000 gold a spin, one of the wheel's prizes with equal chance.
#include <optional>
#include <utility>
#include <vector>

#include "core/window_base.h"

struct LuckySpinReward {
  int RewardID = 0;
  int RewardCount = 0;
};
// An easing curve: (time, value) keys from (0, 0) to (1, 1), read between keys in a straight line.
using SpinCurve = std::vector<std::pair<double, double>>;

class LuckySpin_InfoWin : public sky::WindowBase {
 public:
  static constexpr int FULL_CIRCLE = 360;
  static constexpr int nbSpinTime = 5;
  static constexpr double nbAnimationTime = 3;
  static constexpr int Cost = 20000;

  LuckySpin_InfoWin(InstanceManager& im, std::vector<LuckySpinReward> rewards, std::vector<SpinCurve> curves);
  ~LuckySpin_InfoWin() override;

  void Show();
  void OpenVideoUI();
  void TurnWheel();
  void SpinTheWheel(double time, double maxAngle);
  void ShowReward(int index);
  void Hide();
  static double Evaluate(const SpinCurve& curve, double t);
  // The prize a spin lands on: each place of the wheel alike.
  int DrawPrize();
  // The chance of each place of the wheel, as DrawPrize gives it.
  std::vector<double> PrizeOdds() const;

  std::vector<LuckySpinReward> RewardList;
  std::vector<SpinCurve> animationCurves;
  int anglePerItem = 0;
  bool spinning = false;
  int itemNumber = 0;
  double Angle = 0;  // the wheel's angle in degrees, as drawn

  sky::Widget& TitleText;
  sky::Widget& WheelImage;
  sky::Widget& PrizeContent;
  sky::Widget& Highlight;
  sky::Widget& ClikeButton;
  sky::Widget& CloseBtn;
  sky::Widget& RewardTrans;
  sky::Widget& RewardIcon;
  sky::Widget& RewardCountText;
  sky::Widget& EnterButton;
  sky::Widget& OddsBtn;
  sky::Widget& OddsTrans;  // 概率公示
  sky::Widget& OddsList;
  sky::Widget& OddsCloseBtn;

 private:
  void set_angle(double a);
  void pay(int index);
  void ShowOdds();
  // The prize drawn and not paid yet (from the spin's start until the payout).
  std::optional<int> pending_;
};
