/*
 * Keeps the lord's gold, diamonds, stamina, experience and level, and draws them in the status
 * window. The two halves meet through events: a setter in GamePlayer_ControlCenter writes the
 * save, stores the value and emits, and GamePlayer_InfoWin redraws in its handler. Levelling up
 * starts at the window's confirm button, and UpPlayerLevel then takes the experience, opens menu
 * buttons, saves and announces the level. The control center takes its button pointers from the
 * shrink menu, so that window has to exist first.
 */
#include "core/game_player.h"

#include <fmt/format.h>
#include <utility>

#include <algorithm>
#include <spdlog/spdlog.h>

#include "core/camera_pos.h"
#include "core/data/game_dictionary.h"
#include "core/dialogs.h"
#include "core/guide_controller.h"
#include "core/messages.h"
#include "core/save_keys.h"
#include "core/save_steps.h"
#include "core/shrink_menu.h"
#include "core/texts.h"

// ---- status window ----

GamePlayer_InfoWin::GamePlayer_InfoWin(InstanceManager& im)
    : WindowBase(im, "GamePlayer_InfoWin", sky::Layer::Hud),
      NameText(root.add_text("NameText", "领主")),
      NameBtn(root.add_button("NameBtn", "改名", [this] { OpenChangeNameUI(); })),
      Prop_LevelText(root.add_text("Prop_LevelText", "0")),
      Prop_CurrentExpText(root.add_text("Prop_CurrentExpText", "0")),
      Prop_MaxExpText(root.add_text("Prop_MaxExpText", "60")),
      ExpSlide(root.add_slider("ExpSlide", 0, 1, 0, {})),
      UpLevelBtn(root.add_button("UpLevelBtn", "升级", {})),
      GlodText(root.add_text("GlodText", "0")),
      AddGlodBtn(root.add_button("AddGlodBtn", "+", {})),
      DiamondText(root.add_text("DiamondText", "0")),
      AddDiamondBtn(root.add_button("AddDiamondBtn", "+", {})),
      StaminaText(root.add_text("StaminaText", "0")),
      StaminaMaxText(root.add_text("StaminaMaxText", "1000")),
      UpLevelTipTrans(root.add_panel("UpLevelTipTrans")),
      EnterUpBtn(UpLevelTipTrans.add_button("EnterUpBtn", "确定升级", [this] { EnterUpPlayerLevel(); })),
      CloseTipBtn(UpLevelTipTrans.add_button("CloseTipBtn", "取消", [this] { UpLevelTipTrans.set_active(false); })),
      InputTextTrans(root.add_panel("InputTextTrans")),
      NameField(InputTextTrans.add_input("NameField")),
      NameEnterBtn(InputTextTrans.add_button("NameEnterBtn", "确定", [this] { SetPlayerName(); })),
      CloseInputBtn(InputTextTrans.add_button("CloseInputBtn", "取消", [this] { InputTextTrans.set_active(false); })),
      FeedBtn(root.add_button("FeedBtn", "消息", {})),
      FeedCount(FeedBtn.add_text("FeedCount", "0")) {
  FeedCount.set_style("badge");
  FeedBtn.set_active(false);
  ExpSlide.set_interactable(false);  // a bar, not a control
  UpLevelTipTrans.add_text("UpLevelTipText", "确定提升领主等级吗？");
  InputTextTrans.add_text("InputTipText", "请输入新的领主名字");
  UpLevelTipTrans.set_active(false);
  InputTextTrans.set_active(false);
  UpLevelBtn.set_on_click([this] {
    UpLevelTipTrans.set_active(true);
    // Plain im would name the constructor's parameter, which the lambda does not capture, so the
    // member is reached through this. Step 18 follows step 17, which closing dialog 90004 sets on
    // UpLevelBtn; confirming sets 19.
    this->im.guideController->SetGuideStep(&EnterUpBtn, 18);
  });
  // The status bar shows the purse: it redraws whenever the purse changes.
  im.events.subscribe<sky::GoldChanged>(this, [this](const sky::GoldChanged&) { UpdateGlodUI(); });
  im.events.subscribe<sky::DiamondChanged>(this, [this](const sky::DiamondChanged&) { UpdateDiamondUI(); });
  im.events.subscribe<sky::StaminaChanged>(this, [this](const sky::StaminaChanged&) { UpdateStaminaUI(); });
  im.events.subscribe<sky::ExpChanged>(this, [this](const sky::ExpChanged& e) { UpdatePlayerLevel(e.level, e.exp, e.maxExp); });
  // A gain of stamina away from a battle gets a notice of what was really added.
  im.events.subscribe<sky::StaminaGained>(this, [this](const sky::StaminaGained& e) {
    // The fight scene is left out, so stamina gained during a battle changes the number without a
    // notice.
    if (this->im.cameraPos->CurrentScene() != sky::text::FightScene) this->im.promptMessage_InFoWin->ShowMessages(2904, e.added);
  });
}

// The handlers hold this, so without the unsubscribe a later emit would call into a destroyed
// window.
GamePlayer_InfoWin::~GamePlayer_InfoWin() { im.events.unsubscribe(this); }

void GamePlayer_InfoWin::UpdateGlodUI() { GlodText.set_text(std::to_string(im.gamePlayer_ControlCenter->glod)); }
void GamePlayer_InfoWin::UpdateDiamondUI() { DiamondText.set_text(std::to_string(im.gamePlayer_ControlCenter->diamond)); }
void GamePlayer_InfoWin::UpdateStaminaUI() {
  StaminaText.set_text(std::to_string(im.gamePlayer_ControlCenter->stamina));
  StaminaMaxText.set_text("1000");
}

void GamePlayer_InfoWin::UpdatePlayerLevel(int level, int current_exp, int max_exp) {
  Prop_LevelText.set_text(std::to_string(level));
  Prop_CurrentExpText.set_text(std::to_string(current_exp));
  Prop_MaxExpText.set_text(std::to_string(max_exp));
  // The bar runs from 0 to 1, so 30 of 60 gives 0.5; without the cast the integer division would
  // give 0. A maximum of 0 shows an empty bar instead of dividing by zero.
  ExpSlide.set_value(max_exp != 0 ? static_cast<double>(current_exp) / max_exp : 0.0);
}

void GamePlayer_InfoWin::Show() { show_window(); }
void GamePlayer_InfoWin::Hide() { hide_window(); }

void GamePlayer_InfoWin::OpenChangeNameUI() {
  NameField.set_text("");
  InputTextTrans.set_active(true);
}

void GamePlayer_InfoWin::SetPlayerName() {
  NameText.set_text(NameField.text());  // any text, also an empty one
  InputTextTrans.set_active(false);
}

void GamePlayer_InfoWin::EnterUpPlayerLevel() {
  im.gamePlayer_ControlCenter->UpPlayerLevel();
  // The question closes whether or not the level rose; UpPlayerLevel tells the player itself when
  // the experience is short or the top is reached.
  UpLevelTipTrans.set_active(false);
  im.guideController->SetGuideStep(&im.shrinkMenu_InfoWin->FightGroupBtn, 19);
}

// ---- purse ----

GamePlayer_ControlCenter::GamePlayer_ControlCenter(InstanceManager& im) : im(im) {
  auto& m = *im.shrinkMenu_InfoWin;
  TreasureMapBtn = &m.TreasureMapBtn;
  LuckySpin_Btn = &m.LuckySpin_Btn;
  ShopBtn = &m.ShopMallBtn;
  FightGroupBtn = &m.FightGroupBtn;
  RecruitBtn = &m.Recruit_Btn;
  GetFish_Btn = &m.GetFish_Btn;
  Arrest_Btn = &m.Arrest_Btn;
  TaskBtn = &m.TaskBtn;
  ForgingFurnaceBtn = &m.ForgingFurnaceBtn;
  // A locked button says which level opens it, on its lock and when pressed.
  for (auto [button, level] : {std::pair{FightGroupBtn, 1}, {RecruitBtn, 1}, {TaskBtn, 2}, {ShopBtn, 5},
                               {LuckySpin_Btn, 5}, {ForgingFurnaceBtn, 10}, {TreasureMapBtn, 15}, {Arrest_Btn, 15},
                               {GetFish_Btn, 30}}) {
    std::string opens = fmt::format("{}级开启", level);
    button->set_hint(opens);
    // A button without a LockImage field still gets its hint.
    if (auto* lock = button->find_field("LockImage")) lock->set_text(opens);
  }
}

void GamePlayer_ControlCenter::Glod(int v) {
  // Written at once on every change (an unchanged value would only make an empty commit).
  if (v != glod) im.platform.save.set_int(sky::save_key::Glod, v);
  glod = v;
  // Emitted even when the value did not change, so setting the current value again still redraws
  // the status window.
  im.events.emit(sky::GoldChanged{glod});
}

void GamePlayer_ControlCenter::Diamond(int v) {
  // Written at once on every change (an unchanged value would only make an empty commit).
  if (v != diamond) im.platform.save.set_int(sky::save_key::Diamond, v);
  diamond = v;
  im.events.emit(sky::DiamondChanged{diamond});
}

void GamePlayer_ControlCenter::Stamina(int v) {
  // Written at once on every change (an unchanged value would only make an empty commit).
  if (v != stamina) im.platform.save.set_int(sky::save_key::Stamina, v);
  stamina = v;
  im.events.emit(sky::StaminaChanged{stamina});
}

void GamePlayer_ControlCenter::AddStamina(int num) {
  // Widened so a huge gain cannot wrap around before the cap applies.
  const int before = stamina;
  // With a cap of 1000, 995 + 10 is stored as 1000, and the 5 really added is what gets announced
  // below.
  Stamina(static_cast<int>(std::min<long long>(static_cast<long long>(stamina) + num, StaminaMax)));
  // What was really added: nothing at the cap, the rest when the cap cut it short.
  const int added = stamina - before;
  // A cost or a gain at the cap emits no StaminaGained, but Stamina() above has already sent
  // StaminaChanged for the redraw.
  if (added > 0) im.events.emit(sky::StaminaGained{added});
}

void GamePlayer_ControlCenter::AddExp(std::int64_t value) {
  // Level 60 still collects experience, because it can rise once more to 61. From 61 on the value
  // stays put, and only the line is redrawn.
  if (player_Level <= 60) Current_Exp = sky::add_capped(Current_Exp, value);
  RefreshLevelLine();
}

void GamePlayer_ControlCenter::RefreshLevelLine() {
  im.events.emit(sky::ExpChanged{player_Level, Current_Exp, Max_exp});
}

void GamePlayer_ControlCenter::UpPlayerLevel() {
  if (player_Level > 60) {
    im.tip->ShowContent("恭喜达到最高等级，无法升级!");
    return;
  }
  if (Current_Exp < Max_exp) {
    im.tip->ShowContent("经验值不够，请努力获得经验值！");
    return;
  }
  int old = player_Level;
  auto& levels = im.gameDictionary->LevelDict;
  // The key is 230000 plus the new level: going from 1 to 2 reads row 230002. It is looked up
  // before anything changes, so a missing row leaves level and experience as they were.
  auto row = levels.find(230001 + old);
  if (row == levels.end()) {
    spdlog::error("no player level row {}", 230001 + old);
    return;
  }
  player_Level = old + 1;
  // Has to come before Max_exp is replaced, since the price is the old level's maximum: 75 of 60
  // leaves 15. One call raises one level, so a surplus that covers the next level as well waits
  // for another press.
  Current_Exp -= Max_exp;  // surplus carries over
  Max_exp = row->second->Max_Exp;
  UnLockMenu(player_Level);
  RefreshLevelLine();
  // Saved once level, experience and maximum are all updated, and before LevelUp, so its handlers
  // run after the save call and see the new values.
  im.game_Save->Save(sky::save_key::PlayerLevel);
  im.events.emit(sky::LevelUp{player_Level});
  // HideDialog has no guide step for 90005, so closing it runs only the gifts registered for it.
  if (player_Level == 2) im.help_ConctrlCenter->ShowDialog(90005);
}

void GamePlayer_ControlCenter::unlock(sky::Widget* button) {
  // Lets UnLockMenu run while a button pointer is still null.
  if (!button) return;
  button->set_interactable(true);
  if (auto* lock = button->find_field("LockImage")) lock->set_active(false);
}

void GamePlayer_ControlCenter::UnLockMenu(int level) {
  // Opens just what this exact level brings, which is enough because UpPlayerLevel climbs one
  // level at a time. A jump over a level would leave that level's buttons locked; a loaded game
  // uses LoadGameUnLockMenu instead.
  switch (level) {
    case 1: unlock(FightGroupBtn), unlock(RecruitBtn); break;
    case 2: unlock(TaskBtn); break;
    case 5: unlock(ShopBtn), unlock(LuckySpin_Btn); break;
    case 10: unlock(ForgingFurnaceBtn); break;
    case 15: unlock(TreasureMapBtn), unlock(Arrest_Btn); break;
    case 30: unlock(GetFish_Btn); break;
    default: break;
  }
}

void GamePlayer_ControlCenter::LoadGameUnLockMenu() {
  int l = player_Level;
  // A loaded level was not climbed step by step here, so the checks below add up: a higher level
  // also opens what the lower ones do. At level 0 nothing is opened, and nothing is ever locked
  // again.
  if (l <= 0) return;
  unlock(FightGroupBtn), unlock(RecruitBtn);
  if (l >= 2) unlock(TaskBtn);
  if (l >= 4) unlock(ForgingFurnaceBtn), unlock(ShopBtn), unlock(LuckySpin_Btn);
  if (l >= 11) unlock(TreasureMapBtn), unlock(Arrest_Btn);
  if (l >= 26) unlock(GetFish_Btn);
}

// The first plot costs 1000; after that the price grows by 2000 with each plot counted, so 1 gives
// 2000 and 3 gives 6000. The guard keeps a count of 0 from making the plot free.
int GamePlayer_ControlCenter::Price() const { return GroundCount <= 0 ? 1000 : GroundCount * 2000; }
