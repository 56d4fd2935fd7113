#include "core/guide_controller.h"

#include <algorithm>
#include <cstring>

#include "core/dialogs.h"
#include "core/texts.h"

namespace {
// What a refused press answers while the mask is up.
constexpr const char* kWaitRefusal = "新手指引：请等高亮框停下后再点";
constexpr const char* kOutsideRefusal = "新手指引：现在只能点高亮的控件";
}  // namespace

// ---- the mask ----

RectGuide::RectGuide(InstanceManager& im)
    : WindowBase(im, "RectGuide", sky::Layer::Guide),
      RectTarget(root.add_text("RectTarget")),
      HelpAnimationTrans(root.add_image("HelpAnimationTrans")) {
  HelpAnimationTrans.set_active(false);
  root.set_active(false);
}

void RectGuide::InitGuideData() {
  IsScaling = true;
  ScaleTimer = 0;
  ticks_ = 0;
  root.set_style("wide");  // the hole covers the whole screen
}

void RectGuide::Guide(sky::Widget* target) {
  scheduler().cancel_owner(this);  // a new target starts its shrink again
  show_window();
  InitGuideData();
  RectTarget.set_text(target ? target->path() : "");
  scheduler().after(this, 0.5, [this] {
    root.set_style("shrink");
    SetRectScale();
  });
}

void RectGuide::SetRectScale() {
  // The first tick comes 0.05 s after the wait, the tenth ends the shrink.
  scheduler().after(this, 0.05, [this] {
    ++ticks_;
    ScaleTimer = std::clamp(ticks_ / static_cast<double>(kScaleTicks), 0.0, 1.0);
    if (ticks_ < kScaleTicks) return SetRectScale();
    IsScaling = false;
    ScaleTimer = 0;
    root.set_style("open");
  });
}

void RectGuide::Hide() {
  IsScaling = false;
  ScaleTimer = 0;
  ticks_ = 0;
  RectTarget.set_text("");
  HelpAnimationTrans.set_active(false);
  hide_window();
}

// ---- the tutorial ----

GuideController::GuideController(InstanceManager& im) : rectGuide(im), im(im) {}

void GuideController::SetGuideStep(sky::Widget* target, int index) {
  if (!OpenGuide) return;
  ++GuideIndex;  // every call counts, whatever its index
  if (index < 1 || index > 27) return;
  if (index == 27) return EndGuide();  // any world-map fight ends the tutorial
  if (GuideIndex != index || LastStep != index - 1) return;  // off the path
  LastStep = index;
  switch (index) {
    case 3: case 7: case 9: case 14: case 20: case 21:
      ShowMaskGuide(target, sky::text::GuideNoAnimation);
      break;
    case 5: case 12: case 16:
      HideMaskGuide();
      break;
    case 23: case 25:
      break;  // the step's window comes from its action below
    default:
      ShowMaskGuide(target, sky::text::GuidePlayAnimation);
      break;
  }
  if (auto it = stepActions_.find(index); it != stepActions_.end())
    for (auto& action : it->second) action();
  switch (index) {
    case 5: im.help_ConctrlCenter->ShowDialog(90002); break;
    case 12: im.help_ConctrlCenter->ShowDialog(90003); break;
    case 16: im.help_ConctrlCenter->ShowDialog(90004); break;
    default: break;
  }
}

void GuideController::ShowMaskGuide(sky::Widget* target, const char* isPlayAnim) {
  RectTarget = target;
  CloseHelpAnimation();
  rectGuide.Guide(target);
  if (std::strcmp(isPlayAnim, sky::text::GuidePlayAnimation) == 0)
    im.platform.scheduler.after(&rectGuide.HelpAnimationTrans, 0.7, [this, target] { SetShowHelpAnimation(target); });
}

void GuideController::HideMaskGuide() {
  CloseHelpAnimation();
  rectGuide.Hide();
}

void GuideController::CloseHelpAnimation() {
  im.platform.scheduler.cancel_owner(&rectGuide.HelpAnimationTrans);
  rectGuide.HelpAnimationTrans.set_active(false);
}

void GuideController::SetShowHelpAnimation(sky::Widget* trans) {
  // The hand points at the hole; the client places it from the mask's target.
  if (trans && rectGuide.is_shown()) rectGuide.HelpAnimationTrans.set_active(true);
}

bool GuideController::IsRaycastLocationValid(const sky::Widget& w) const {
  if (!rectGuide.is_shown()) return false;
  if (rectGuide.IsScaling || !RectTarget) return true;
  for (const sky::Widget* p = &w; p; p = p->parent())
    if (p == RectTarget) return false;  // the target, or a control inside it (a cell of a list)
  return true;
}

const char* GuideController::TouchRefusal(const sky::Widget& w) const {
  if (!IsRaycastLocationValid(w)) return nullptr;
  if (rectGuide.IsScaling) return kWaitRefusal;
  return kOutsideRefusal;
}

void GuideController::EndGuide() {
  HideMaskGuide();
  RectTarget = nullptr;
  OpenGuide = false;
  im.platform.scheduler.cancel_owner(this);  // the tutorial is over
}

void GuideController::GoToStep(int index) {
  GuideIndex = index;
  LastStep = index;
}
