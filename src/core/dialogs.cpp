#include "core/dialogs.h"

#include <spdlog/spdlog.h>

#include "core/data/game_dictionary.h"
#include "core/guide_controller.h"
#include "core/shrink_menu.h"
#include "core/game_player.h"
#include "heroes/card_info_win.h"
#include "inventory/knapsack.h"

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
  auto& kn = *im.knapsack;
  auto* guide = im.guideController;
  switch (im.dialog_InfoWin->CurrentID) {
    case 90001:
      kn.AddKnapsackList(2062, 1);
      guide->SetGuideStep(&im.shrinkMenu_InfoWin->ShrinkBtn, 1);
      break;
    case 90002:
      if (im.card_InfoWin) {
        auto& roster = im.card_InfoWin->StaffClassDict;
        if (auto it = roster.find(210); it != roster.end()) it->second->Is_Have = true;
        else spdlog::error("dialog 90002: the roster has no hero 210");
      }
      guide->SetGuideStep(&im.shrinkMenu_InfoWin->ViewCardBtn, 6);
      break;
    case 90003:
      kn.AddKnapsackList(2428, 10);
      guide->SetGuideStep(&im.shrinkMenu_InfoWin->KnapsackBtn, 13);
      break;
    case 90004:
      guide->SetGuideStep(&im.gamePlayer_InfoWin->UpLevelBtn, 17);
      break;
    case 90005:
      for (int id : {2019, 2029, 2045}) kn.AddKnapsackList(id, 100);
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
