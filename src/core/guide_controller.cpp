#include "core/guide_controller.h"

#include "core/dialogs.h"
#include "heroes/card_info_win.h"
#include "inventory/knapsack_win.h"
#include "platform/platform.h"
#include "world/transfer.h"
#include "world/world_map.h"

void GuideController::SetGuideStep(sky::Widget* target, int index) {
  if (!OpenGuide) return;
  ++GuideIndex;  // every call counts, whatever its index
  if (index < 1 || index > 27) return;
  RectTarget = target;
  switch (index) {
    case 5:
      if (im.knapsackWin) im.knapsackWin->Hide();
      im.help_ConctrlCenter->ShowDialog(90002);
      break;
    case 12:
      if (im.card_InfoWin) im.card_InfoWin->Hide();
      im.help_ConctrlCenter->ShowDialog(90003);
      break;
    case 16:
      if (im.knapsackWin) im.knapsackWin->Hide();
      im.help_ConctrlCenter->ShowDialog(90004);
      break;
    case 23:
      if (im.transfer_InfoWin) im.transfer_InfoWin->Show();
      break;
    case 25:
      if (im.worldMapConfirm_InfoWin) im.worldMapConfirm_InfoWin->GuideShow();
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
