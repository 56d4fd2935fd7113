/*
 * Shows tutorial dialogs by id and, when one closes, runs its gifts and then points the guide at
 * the next button. ShowDialog looks up the text and hands it with the id to the window, which
 * keeps the id in CurrentID; HideDialog reads it back from there to choose gifts and guide step.
 * The dialog window must exist before Help_ConctrlCenter, which binds its close button. The help
 * panels stand apart: each just switches its own text panel on and off.
 */
#include "core/dialogs.h"

#include <spdlog/spdlog.h>

#include "core/data/game_dictionary.h"
#include "core/guide_controller.h"
#include "core/shrink_menu.h"
#include "core/game_player.h"

Dialog_InfoWin::Dialog_InfoWin(InstanceManager& im)
    : WindowBase(im, "Dialog_InfoWin", sky::Layer::Message),
      Content(root.add_text("Content")),
      DialogCloseBtn(root.add_button("DialogCloseBtn", "继续", {})) {
  root.set_active(false);
}

void Dialog_InfoWin::Show(const std::string& str, int id) {
  Content.set_text(str);
  CurrentID = id;
  show_window();
}

void Dialog_InfoWin::Hide() { hide_window(); }

Help_ConctrlCenter::Help_ConctrlCenter(InstanceManager& im) : DialogCloseBtn(im.dialog_InfoWin->DialogCloseBtn), im(im) {
  DialogCloseBtn.set_on_click([this] { HideDialog(); });
}

void Help_ConctrlCenter::ShowDialog(int id) {
  auto& dict = im.gameDictionary->translateDict;
  auto it = dict.find(id);
  if (it == dict.end()) {
    spdlog::error("dialog {} has no text", id);
    return;
  }
  im.dialog_InfoWin->Show(it->second->Treasure_Content, id);
}

void Help_ConctrlCenter::HideDialog() {
  auto* guide = im.guideController;
  // Copied before the gifts run, so the switch below still goes by the dialog being closed if a
  // gift changes CurrentID.
  int id = im.dialog_InfoWin->CurrentID;
  // Gifts run in the order they were registered and stay in the map, so closing the same dialog
  // again runs them again. An id without gifts goes straight to the guide step.
  if (auto it = gifts_.find(id); it != gifts_.end())
    for (auto& gift : it->second) gift();
  switch (id) {
    case 90001:
      guide->SetGuideStep(&im.shrinkMenu_InfoWin->ShrinkBtn, 1);
      break;
    case 90002:
      guide->SetGuideStep(&im.shrinkMenu_InfoWin->ViewCardBtn, 6);
      break;
    case 90003:
      guide->SetGuideStep(&im.shrinkMenu_InfoWin->KnapsackBtn, 13);
      break;
    case 90004:
      guide->SetGuideStep(&im.gamePlayer_InfoWin->UpLevelBtn, 17);
      break;
    default:
      break;
  }
  im.dialog_InfoWin->Hide();
}

OhterHelpContent_InfoWin::OhterHelpContent_InfoWin(sky::Widget& parent, const std::string& help_text)
    : HelpBtn(parent.add_button("HelpBtn", "？", {})),
      ContentTrans(parent.add_panel("ContentTrans")),
      CloseHelpBtn(ContentTrans.add_button("CloseHelpBtn", "关闭", {})) {
  ContentTrans.add_text("HelpText", help_text);
  ContentTrans.set_active(false);
  HelpBtn.set_on_click([this] { OpenHelpContent(); });
  CloseHelpBtn.set_on_click([this] { CloseHelpContent(); });
}
