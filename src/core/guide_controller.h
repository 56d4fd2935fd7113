#pragma once
// The tutorial: windows call SetGuideStep at fixed points; a step puts the highlight mask on the
// next control to use, and while the mask is up only that control takes a touch. The calls do
// nothing once the tutorial is over.
#include <functional>
#include <map>
#include <vector>

#include "core/window_base.h"

// The highlight mask: the screen dimmed but for a hole over one control. Right after a step the
// hole covers the whole screen, waits 0.5 s, then shrinks onto its target in ten ticks of 0.05 s;
// until then no touch goes through. Where the target lies on the screen is the client's to
// measure: the window publishes the target's path (`RectTarget`), its phase as its style
// ("wide", "shrink", "open") and, while the pointing hand shows, the `HelpAnimationTrans` child.
class RectGuide : public sky::WindowBase {
 public:
  explicit RectGuide(InstanceManager& im);
  void Guide(sky::Widget* target);
  void Hide();
  void InitGuideData();
  // Waits one tick (0.05 s) of the shrink, then narrows the hole; the tenth tick opens it.
  void SetRectScale();

  sky::Widget& RectTarget;          // text: the highlighted control's path
  sky::Widget& HelpAnimationTrans;  // the pointing hand, shown at the hole
  double ScaleTimer = 0;
  bool IsScaling = false;

 private:
  static constexpr int kScaleTicks = 10;
  int ticks_ = 0;  // counted whole, so the end does not hang on adding up tenths
};

class GuideController {
 public:
  explicit GuideController(InstanceManager& im);
  void SetGuideStep(sky::Widget* target, int index);
  // What a part of the game does at a step (close its window, open the next one), before the
  // step's own dialog. Registered when the game is assembled.
  void OnStep(int index, std::function<void()> action) { stepActions_[index].push_back(std::move(action)); }

  void ShowMaskGuide(sky::Widget* target, const char* isPlayAnim);
  void HideMaskGuide();
  void CloseHelpAnimation();
  void SetShowHelpAnimation(sky::Widget* trans);
  // True when the mask takes a touch of `w` (the control under it gets nothing): while the hole
  // shrinks, with no target, or outside the target. Always false with the mask down.
  bool IsRaycastLocationValid(const sky::Widget& w) const;
  // Why a press or set of `w` is refused by the mask, or nullptr when it may go through.
  const char* TouchRefusal(const sky::Widget& w) const;
  bool MaskShown() const { return rectGuide.is_shown(); }

  // Ends the tutorial where it is: the mask and the hand go, nothing acts any more.
  void EndGuide();
  // A test or the development API starts the tutorial at a step, as if the steps up to it were made.
  void GoToStep(int index);

  RectGuide rectGuide;
  sky::Widget* RectTarget = nullptr;
  int GuideIndex = 0;
  bool OpenGuide = true;
  // The step that acted last. A step acts only right after the one before it, so calls made off
  // the path (a continued game counts from 0) never raise a mask or hand out a gift again.
  int LastStep = 0;

 private:
  InstanceManager& im;
  std::map<int, std::vector<std::function<void()>>> stepActions_;
};
