#pragma once
// The lord's purse, stamina, experience and level, the status window, and the menu unlocking.
#include <climits>
#include <cstdint>
#include <string>

#include "core/window_base.h"

namespace sky {
// a + b worked out in 64 bits and held to the 32-bit range, so a purse or a count never wraps.
inline int add_capped(int a, std::int64_t b) {
  std::int64_t sum = static_cast<std::int64_t>(a) + b;
  return static_cast<int>(sum > INT_MAX ? INT_MAX : sum < INT_MIN ? INT_MIN : sum);
}
}  // namespace sky

class GamePlayer_InfoWin : public sky::WindowBase {
 public:
  explicit GamePlayer_InfoWin(InstanceManager& im);
  ~GamePlayer_InfoWin() override;
  void UpdateGlodUI();
  void UpdateDiamondUI();
  void UpdateStaminaUI();
  void UpdatePlayerLevel(int level, int current_exp, int max_exp);
  void Show();
  void Hide();
  void OpenChangeNameUI();
  void SetPlayerName();
  void EnterUpPlayerLevel();

  sky::Widget& NameText;
  sky::Widget& NameBtn;
  sky::Widget& Prop_LevelText;
  sky::Widget& Prop_CurrentExpText;
  sky::Widget& Prop_MaxExpText;
  sky::Widget& ExpSlide;
  sky::Widget& UpLevelBtn;
  sky::Widget& GlodText;
  sky::Widget& AddGlodBtn;
  sky::Widget& DiamondText;
  sky::Widget& AddDiamondBtn;
  sky::Widget& StaminaText;
  sky::Widget& StaminaMaxText;
  sky::Widget& UpLevelTipTrans;
  sky::Widget& EnterUpBtn;
  sky::Widget& CloseTipBtn;
  sky::Widget& InputTextTrans;
  sky::Widget& NameField;
  sky::Widget& NameEnterBtn;
  sky::Widget& CloseInputBtn;
  // 消息: shown while the feed holds entries, with their count (the feed binds it).
  sky::Widget& FeedBtn;
  sky::Widget& FeedCount;
};

class GamePlayer_ControlCenter {
 public:
  explicit GamePlayer_ControlCenter(InstanceManager& im);

  int Glod() const { return glod; }
  void Glod(int v);
  int Diamond() const { return diamond; }
  void Diamond(int v);
  int Stamina() const { return stamina; }
  void Stamina(int v);
  int Player_Level() const { return player_Level; }
  void Player_Level(int v) { player_Level = v; }

  // Earnings and costs go through these: the sum stops at the largest 32-bit value.
  void AddGlod(std::int64_t num) { Glod(sky::add_capped(glod, num)); }
  void AddDiamond(std::int64_t num) { Diamond(sky::add_capped(diamond, num)); }
  void AddStamina(int num);
  void AddExp(std::int64_t value);
  void UpPlayerLevel();
  void UnLockMenu(int level);
  void LoadGameUnLockMenu();
  // Gold price of the next land plot.
  int Price() const;
  // Redraws the status window's level line from the current values.
  void RefreshLevelLine();

  // The nine lockable buttons of the main menu (the same controls).
  sky::Widget* TreasureMapBtn = nullptr;
  sky::Widget* LuckySpin_Btn = nullptr;
  sky::Widget* ShopBtn = nullptr;
  sky::Widget* FightGroupBtn = nullptr;
  sky::Widget* RecruitBtn = nullptr;
  sky::Widget* GetFish_Btn = nullptr;
  sky::Widget* Arrest_Btn = nullptr;
  sky::Widget* TaskBtn = nullptr;
  sky::Widget* ForgingFurnaceBtn = nullptr;

  int glod = 0;
  int diamond = 0;
  int stamina = 0;
  int StaminaMax = 1000;
  int Current_Exp = 0;
  int Max_exp = 60;
  int player_Level = 0;
  int GroundCount = 0;

 private:
  void unlock(sky::Widget* button);
  InstanceManager& im;
};
