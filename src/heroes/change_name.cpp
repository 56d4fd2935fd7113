#include "heroes/change_name.h"

#include "core/data/records.h"
#include "heroes/card_info_win.h"

ChangeName_InfoWin::ChangeName_InfoWin(InstanceManager& im)
    : WindowBase(im, "ChangeName_InfoWin", sky::Layer::Popup),
      NameInput(root.add_input("NameInput")),
      Yes(root.add_button("Yes", "确定", [this] { EnterName(); })),
      CloseBtn(root.add_button("CloseBtn", "取消", [this] { Hide(); })) {
  root.add_text("TitleText", "英雄改名").set_style("title");
  root.set_active(false);
}

void ChangeName_InfoWin::Show(std::shared_ptr<StaffClass> sc) {
  CurrentSc = std::move(sc);
  NameInput.set_text(CurrentSc ? CurrentSc->Name : "");
  show_window();
}

void ChangeName_InfoWin::EnterName() {
  if (CurrentSc) CurrentSc->Name = NameInput.text();
  Hide();
  // The roster shows names; redraw it if it is open.
  if (auto* roster = im.card_InfoWin; roster && roster->is_shown() && roster->StaffContent.active())
    roster->Staff_UpdateWin();
}

void ChangeName_InfoWin::Hide() { hide_window(); }
