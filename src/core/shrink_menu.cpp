/*
 * Folds a panel of menu buttons in and out under one HUD button. Each menu button looks up its
 * action in openers_ when it is clicked, so SetOpener can be called long after construction.
 * ClickShrinkBtn moves between open and closed, with Is_Click as the gate that a scheduled
 * callback lifts again, while Show and Hide both put the menu back to closed with the gate lifted.
 */
#include "core/shrink_menu.h"

#include "core/guide_controller.h"

namespace {
constexpr const char* kClosedPicture = "AllTextrue/Other_T/MenuClose_UI";
constexpr const char* kOpenPicture = "AllTextrue/Other_T/MenuOpen_UI";
}  // namespace

// Members are initialised in the header's order, so AllMenuBtnTrans must stay declared ahead of
// the menu buttons that menu_button adds to it. openers_ is declared last and is not yet
// constructed at that point: menu_button may use it only inside the click handler.
ShrinkMenu_InfoWin::ShrinkMenu_InfoWin(InstanceManager& im)
    : WindowBase(im, "ShrinkMenu_InfoWin", sky::Layer::Hud),
      ShrinkBtn(root.add_button("ShrinkBtn", "菜单", [this] { ClickShrinkBtn(); })),
      AllMenuBtnTrans(root.add_panel("AllMenuBtnTrans")),
      Gem_Btn(menu_button("Gem_Btn", "宝石", false)),
      Equip_Btn(menu_button("Equip_Btn", "装备", false)),
      Recruit_Btn(menu_button("Recruit_Btn", "招募", true)),
      LuckySpin_Btn(menu_button("LuckySpin_Btn", "转盘", true)),
      Arrest_Btn(menu_button("Arrest_Btn", "通缉令", true)),
      GetFish_Btn(menu_button("GetFish_Btn", "钓鱼", true)),
      ForgingFurnaceBtn(menu_button("ForgingFurnaceBtn", "强化", true)),
      ShopMallBtn(menu_button("ShopMallBtn", "商城", true)),
      KnapsackBtn(menu_button("KnapsackBtn", "背包", false)),
      TreasureMapBtn(menu_button("TreasureMapBtn", "藏宝图", true)),
      TaskBtn(menu_button("TaskBtn", "任务", true)),
      ViewCardBtn(menu_button("ViewCardBtn", "英雄", false)),
      FightGroupBtn(menu_button("FightGroupBtn", "布阵", true)),
      GameSetBtn(menu_button("GameSetBtn", "设置", false)) {
  ShrinkBtn.set_image(kClosedPicture);
  AllMenuBtnTrans.set_active(false);
}

sky::Widget& ShrinkMenu_InfoWin::menu_button(const std::string& name, const std::string& label, bool lockable) {
  auto& b = AllMenuBtnTrans.add_button(name, label, {});
  b.set_image("AllTextrue/Menu_T/" + name);
  b.set_on_click([this, w = &b] {
    auto it = openers_.find(w);
    if (it != openers_.end() && it->second) it->second();
  });
  if (lockable) {
    // Locked until the player's level opens it.
    b.add_image("LockImage", "AllTextrue/Other_T/Lock_UI");
    b.set_interactable(false);
  }
  return b;
}

// Keyed by the widget's address; a second call for the same button replaces its first opener.
void ShrinkMenu_InfoWin::SetOpener(sky::Widget& button, std::function<void()> open) { openers_[&button] = std::move(open); }

void ShrinkMenu_InfoWin::Show() {
  show_window();
  ShrinkBtn.set_active(true);
  ShrinkBtn.set_image(kClosedPicture);
  AllMenuBtnTrans.set_active(false);
  Is_Open = false;
  // A toggle cut short by hiding the menu must not leave the button blocked for good.
  Is_Click = true;
}

void ShrinkMenu_InfoWin::Hide() {
  ShrinkBtn.set_active(false);
  AllMenuBtnTrans.set_active(false);
  Is_Open = false;
  hide_window();
  Is_Click = true;
}

void ShrinkMenu_InfoWin::ClickShrinkBtn() {
  // Runs ahead of the Is_Click test, so even a click that is then ignored sets the guide step.
  im.guideController->SetGuideStep(&KnapsackBtn, 2);
  if (!Is_Click) return;
  Is_Click = false;
  if (Is_Open) {
    ShrinkBtn.set_image(kClosedPicture);
    AllMenuBtnTrans.set_style("closing");
    Is_Open = false;
    // Is_Open is already false here, but the panel stays active for another 0.3 s under the
    // "closing" style.
    scheduler().after(this, 0.3, [this] {
      AllMenuBtnTrans.set_active(false);
      Is_Click = true;
    });
  } else {
    ShrinkBtn.set_image(kOpenPicture);
    AllMenuBtnTrans.set_style("opening");
    AllMenuBtnTrans.set_active(true);
    Is_Open = true;
    scheduler().after(this, 0.3, [this] { Is_Click = true; });
  }
}
