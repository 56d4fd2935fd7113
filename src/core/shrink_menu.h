#pragma once
// The collapsible main menu.
#include <functional>
#include <map>
#include <string>

#include "core/window_base.h"

class ShrinkMenu_InfoWin : public sky::WindowBase {
 public:
  explicit ShrinkMenu_InfoWin(InstanceManager& im);
  void Show();
  void Hide();
  // Opens or closes the button panel; a toggle blocks further toggles for 0.3 s.
  void ClickShrinkBtn();
  // What a menu button opens; the windows of later parts register here when they exist.
  void SetOpener(sky::Widget& button, std::function<void()> open);

  sky::Widget& ShrinkBtn;
  sky::Widget& AllMenuBtnTrans;
  sky::Widget& Gem_Btn;
  sky::Widget& Equip_Btn;
  sky::Widget& Recruit_Btn;
  sky::Widget& LuckySpin_Btn;
  sky::Widget& Arrest_Btn;
  sky::Widget& GetFish_Btn;
  sky::Widget& ForgingFurnaceBtn;
  sky::Widget& ShopMallBtn;
  sky::Widget& KnapsackBtn;
  sky::Widget& TreasureMapBtn;
  sky::Widget& TaskBtn;
  sky::Widget& ViewCardBtn;
  sky::Widget& FightGroupBtn;
  sky::Widget& GameSetBtn;
  bool Is_Open = false;
  bool Is_Click = true;

 private:
  sky::Widget& menu_button(const std::string& name, const std::string& label, bool lockable);
  std::map<const sky::Widget*, std::function<void()>> openers_;
};
