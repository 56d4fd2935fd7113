#include "heroes/cdkey_win.h"

#include "core/game_player.h"
#include "heroes/card_info_win.h"
#include "core/data/records.h"
#include "heroes/staff_class.h"

namespace {
std::string stars(const std::string& t) {
  std::size_t n = 0;
  for (unsigned char c : t)
    if ((c & 0xC0) != 0x80) ++n;
  return std::string(n, '*');
}
}  // namespace

InputCDkey_InfoWin::InputCDkey_InfoWin(InstanceManager& im, std::string code)
    : WindowBase(im, "InputCDkey_InfoWin", sky::Layer::Window),
      TitleText(root.add_text("TitleText", "礼包兑换")),
      // What is typed is kept here only: the field itself shows one star a character, so the
      // typed text is never sent back in a snapshot.
      CDkeyInputField(root.add_input("CDkeyInputField", [this](const std::string& t) {
        typed_ = t;
        CDkeyInputField.set_text(stars(t));
      })),
      EnterBtn(root.add_button("EnterBtn", "兑换", [this] { GetReward(); })),
      CloseBtn(root.add_button("CloseBtn", "关闭", [this] { Hide(); })),
      CDkey_Str(std::move(code)) {
  TitleText.set_style("title");
  root.set_active(false);
}

void InputCDkey_InfoWin::Show() {
  typed_.clear();
  CDkeyInputField.set_text("");
  show_window();
}

void InputCDkey_InfoWin::GetReward() {
  // The typed text is only compared; an empty configured code grants nothing.
  if (!CDkey_Str.empty() && typed_ == CDkey_Str) {
    auto& gp = *im.gamePlayer_ControlCenter;
    gp.AddGlod(1000000);
    gp.AddDiamond(1000000);
    gp.AddStamina(500);
    if (auto* card = im.card_InfoWin) {
      for (auto& [id, hero] : card->StaffClassDict) hero->Is_Have = true;
      card->heroesChanged.mark();
      for (auto& [id, chip] : card->StaffChip_Save) card->AddStaffChips(id, 1000);
    }
  }
  Hide();
}

void InputCDkey_InfoWin::Hide() {
  typed_.clear();
  CDkeyInputField.set_text("");
  hide_window();
}
