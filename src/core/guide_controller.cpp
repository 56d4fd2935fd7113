#include "core/guide_controller.h"

#include "core/dialogs.h"
#include "platform/platform.h"

void GuideController::SetGuideStep(sky::Widget* target, int index) {
  if (!OpenGuide) return;
  ++GuideIndex;  // every call counts, whatever its index
  if (index < 1 || index > 27) return;
  RectTarget = target;
  if (auto it = stepActions_.find(index); it != stepActions_.end())
    for (auto& action : it->second) action();
  switch (index) {
    case 5:
      im.help_ConctrlCenter->ShowDialog(90002);
      break;
    case 12:
      im.help_ConctrlCenter->ShowDialog(90003);
      break;
    case 16:
      im.help_ConctrlCenter->ShowDialog(90004);
      break;
    case 27:
      RectTarget = nullptr;
      OpenGuide = false;
      im.platform.scheduler.cancel_owner(this);  // the tutorial is over
      break;
    default:
      // The highlight mask over `target` arrives with the tutorial's own window.
      break;
  }
}
