#include "core/guide_controller.h"

#include "platform/platform.h"

void GuideController::SetGuideStep(sky::Widget* target, int index) {
  if (!OpenGuide) return;
  ++GuideIndex;  // every call counts, whatever its index
  if (index < 1 || index > 27) return;
  RectTarget = target;
  if (index == 27) {
    RectTarget = nullptr;
    OpenGuide = false;
    im.platform.scheduler.cancel_owner(this);
  }
}
