#include "heroes/change_name.h"

#include <string_view>

#include "core/data/records.h"
#include "core/messages.h"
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

namespace {
// Nothing but spaces (also the full-width one) is no name.
bool blank(std::string_view s) {
  while (!s.empty()) {
    if (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r') s.remove_prefix(1);
    else if (s.starts_with("\u3000")) s.remove_prefix(3);
    else return false;
  }
  return true;
}
}  // namespace

void ChangeName_InfoWin::EnterName() {
  if (blank(NameInput.text())) {
    im.tip->ShowContent("名字不能为空！");  // the window stays open for another try
    return;
  }
  if (CurrentSc) CurrentSc->Name = NameInput.text();
  im.card_InfoWin->heroesChanged.mark();
  Hide();
  // The roster shows names; redraw it if it is open.
  if (auto& roster = *im.card_InfoWin; roster.is_shown() && roster.StaffContent.active()) roster.Staff_UpdateWin();
}

void ChangeName_InfoWin::Hide() { hide_window(); }
