/*
 * Runs one battle on the screen, from setting up both sides to clearing them away. StartBattle
 * gathers the units, and StartFight gives them their stats, begins the log and opens the choice of
 * commands. The actions queued in AnimClassList then play one at a time, a buff phase follows, and
 * Next_HuiHe leads into the next round. Each step schedules the next with this object as owner, so
 * cancelling by owner stops the whole chain. FifhtState halts the phases once a side has won, and
 * battleOn_ lets EndFight act once per battle.
 */
#include "battle/fight.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <algorithm>

#include "battle/battle_grid.h"
#include "battle/battle_rules.h"
#include "battle/battle_texts.h"
#include "battle/buff_manager.h"
#include "battle/fight_anim.h"
#include "battle/fight_group.h"
#include "battle/fight_knapsack.h"
#include "battle/skill_effect.h"
#include "battle/staff_prop.h"
#include "battle/victory_or_death.h"
#include "core/camera_pos.h"
#include "core/game_player.h"
#include "core/texts.h"
#include "heroes/card_info_win.h"
#include "heroes/staff_class.h"
#include "platform/platform.h"

namespace bt = sky::battle;

namespace {
constexpr double kActionPoll = 0.2;
constexpr double kMaskDelay = 0.3;
constexpr double kBuffPoll = 1.0;
constexpr double kRoundStep = 0.5;
constexpr double kDecidedDelay = 1.5;  // real seconds
constexpr double kTeardownDelay = 1.0;
constexpr int kHeroExpPerLevel = 80;

bool alive(const StaffProp* u) { return u && u->currentHp > 0; }

sky::Widget& skill_button(sky::Widget& panel, const std::string& name, const std::string& label) {
  auto& b = panel.add_button(name, label, {});
  b.add_text("MpText");
  b.add_image("Hint", "AllTextrue/Fight_T/Hint").set_text("魔法不足");
  return b;
}
}  // namespace

Fight::Fight(InstanceManager& im, BattlePlaces& places)
    : root(im.platform.ui.add_window("Fight_InfoWin", sky::Layer::Hud)),
      HuiHeText(root.add_text("HuiHeText")),
      HelpTrans(root.add_text("HelpTrans", "点选行动后，再点击目标头上的标记")),
      MaskTrans(root.add_panel("MaskTrans")),
      SkillTrans(root.add_panel("SkillTrans")),
      StaffNameText(SkillTrans.add_text("StaffNameText")),
      AttackBtn(SkillTrans.add_button("AttackBtn", "攻击", [this] { HandAttack(); })),
      Skill1Btn(skill_button(SkillTrans, "Skill1Btn", "技能一")),
      Skill2Btn(skill_button(SkillTrans, "Skill2Btn", "技能二")),
      PropBtn(root.add_button("PropBtn", "物品", [this] { ShowFightKnapsack_UI(); })),
      ExitSkillBtn(root.add_button("ExitSkillBtn", "取消", [this] { ExitSkill(); })),
      ExitPropBtn(root.add_button("ExitPropBtn", "取消物品", [this] { ExitProp(); })),
      AutoBtn(root.add_button("AutoBtn", "自动", [this] { NextAutoFight(); })),
      ExitAutoBtn(root.add_button("ExitAutoBtn", "停止自动", [this] { NextExitAutoFight(); })),
      EscapeBtn(root.add_button("EscapeBtn", "逃跑", [this] { EscapeFight(); })),
      LogBtn(SkillTrans.add_button("LogBtn", "战斗记录", {})),
      im(im),
      pf(im.platform),
      places(places) {
  // The helper that builds the two skill buttons has no Fight to call, so their clicks are tied
  // here.
  Skill1Btn.set_on_click([this] { HandSkill_1(); });
  Skill2Btn.set_on_click([this] { HandSkill_2(); });
  // The battle's own skill table, by name.
  SaveSkillDict = im.gameDictionary->SkillDict;
  HuiHeText.set_style("title");
  HelpTrans.set_style("hint");
  MaskTrans.set_style("mask");
  SkillTrans.set_style("command-panel");
  EscapeBtn.set_ask("确定逃跑？");
  for (auto* w : {&HelpTrans, &ExitAutoBtn, &HuiHeText, &ExitSkillBtn, &ExitPropBtn, &EscapeBtn, &MaskTrans, &SkillTrans,
                  &AutoBtn, &PropBtn})
    w->set_active(false);
  root.set_active(false);
  // -1 stands for no battle; during one this starts as the number of heroes still to be given a
  // command.
  FriendOperate_Num = -1;
  AutoFight_State = NoBattle;
}

// Waiting callbacks hold a pointer to this object, so they must go with it.
Fight::~Fight() { pf.scheduler.cancel_owner(this); }

// Gives null for a name the table lacks. The table keeps ownership of the skill.
const SkillClass* Fight::Skill(const std::string& name) const {
  auto it = SaveSkillDict.find(name);
  return it == SaveSkillDict.end() ? nullptr : it->second.get();
}

// ---- set-up ----

void Fight::SetScenceState(const std::string& scene, std::shared_ptr<StageClass> stage) {
  CurrentScence = scene;
  CurrentStage = std::move(stage);
}

void Fight::SetFightScence(const std::string& scenceName) { im.battleGrid->SetBackdrop(scenceName); }

void Fight::StartBattle(const std::string& scene, std::shared_ptr<StageClass> stage, const StaffClassList& enemyClasses,
                        const StaffPropList& enemyUnits) {
  if (battleOn_) {
    spdlog::error("battle: a battle was started while another one runs");
    return;
  }
  // The last battle's units go before this one's are added.
  if (teardownPending_) finish_teardown();
  SetScenceState(scene, stage);
  // Only the address is kept, so the caller's list must stay alive while the battle uses it.
  EnemyFightGroup = &enemyClasses;
  EnemyStaffList.insert(EnemyStaffList.end(), enemyUnits.begin(), enemyUnits.end());
  auto& group = *im.fightGroup_InfoWin;
  FriendFightGroup = &group.FriendStaffClass_List;
  FriendStaffList.insert(FriendStaffList.end(), group.FriendStaffProp_List.begin(), group.FriendStaffProp_List.end());
  for (auto* u : EnemyStaffList) u->Show(true);
  for (auto* u : FriendStaffList) u->Show(true);
  SetFightScence(CurrentStage ? CurrentStage->StageScence : std::string());
  // Comes after the scene, the stage and both lists are set, since StartFight reads them all for
  // the enemies' scale and the log.
  StartFight();
  im.cameraPos->SetFightPos();
}

void Fight::StartFight() {
  im.battleGrid->Init_Default();
  battleOn_ = true;
  Is_AnimClassPlay = false;
  AutoFight_State = ByHand;
  FifhtState = Fighting;
  root.set_active(true);
  im.battleGrid->ShowPanels(true);
  HelpTrans.set_active(true);
  HuiHeText.set_active(true);
  HuiHeText.set_text(fmt::format("回合数：{}", huihe_Time));
  ExitAutoBtn.set_active(false);
  ExitPropBtn.set_active(false);
  ExitSkillBtn.set_active(false);
  MaskTrans.set_active(false);

  // Units and records are paired by index, so both lists must be in the same order. The loops end
  // with the shorter list.
  if (FriendFightGroup)
    for (std::size_t i = 0; i < FriendFightGroup->size() && i < FriendStaffList.size(); ++i)
      init_friend(*FriendStaffList[i], (*FriendFightGroup)[i]);
  if (EnemyFightGroup)
    for (std::size_t i = 0; i < EnemyFightGroup->size() && i < EnemyStaffList.size(); ++i)
      init_enemy(*EnemyStaffList[i], (*EnemyFightGroup)[i]);

  escaped_ = false;
  {
    // The log begins after both sides are set up, so it sees the stats the enemies drew.
    std::vector<BattleUnit*> heroes(FriendStaffList.begin(), FriendStaffList.end());
    std::vector<BattleUnit*> enemies(EnemyStaffList.begin(), EnemyStaffList.end());
    log_.Start().Begin(CurrentScence, CurrentStage ? CurrentStage->StageName : std::string(), heroes, enemies);
    log_.Changed();
  }

  // The old frame callback is stopped before a new one is stored, as inputId_ can hold just one.
  stop_input();
  inputId_ = pf.scheduler.every_frame(this, [this] { StartAnim(); });
  rebuild_live();
  All_LiveStaffList.clear();
  for (auto* u : Friend_Live) All_LiveStaffList.push_back(u);
  for (auto* u : Enemy_Live) All_LiveStaffList.push_back(u);
  Friend_OperateList = Friend_Live;
  FriendOperate_Num = static_cast<int>(Friend_OperateList.size());
  AnimClassList.clear();
  PlayerSkill_UI();
}

// SetUpHero writes the plain stats. The setters after it are handed those same values so that the
// unit's display follows them.
void Fight::init_friend(StaffProp& u, const std::shared_ptr<StaffClass>& h) {
  u.Current_StaffClass(h);
  bt::SetUpHero(u, h);
  u.StaffName(h->Name);
  u.Icon(h->Icon);
  u.CurrentHp(u.currentHp);
  u.CurrentMp(u.currentMp);
  u.InitHpLastValue();
}

void Fight::init_enemy(StaffProp& u, const std::shared_ptr<StaffClass>& e) {
  u.Current_StaffClass(e);
  bt::SetUpEnemy(u, e);
  u.StaffName(e->Name);
  u.Icon(e->Icon);
  // Must follow SetUpEnemy, because the scaling works on the unit it has filled. The HP setter is
  // called in there and not here.
  SetEnemyProperty(u, *e);
  u.CurrentMp(u.currentMp);
  u.InitHpLastValue();
}

void Fight::SetEnemyProperty(StaffProp& u, const StaffClass& e) {
  bt::EnemyScale scale;
  scale.scene = CurrentScence;
  scale.level = im.gamePlayer_ControlCenter->Player_Level();
  // Only the place the battle is fought at is asked.
  if (scale.scene == bt::Arrest) scale.arrestDifficulty = BattlePlaces::value(places.ArrestDifficultyNumber);
  else if (scale.scene == sky::text::ZoneScene) scale.zoneStars = BattlePlaces::value(places.ZoneStarNum);
  else if (scale.scene == sky::text::MiningCave) scale.caveDifficulty = BattlePlaces::value(places.MiningCaveDifficultyNumber);
  // When scaling reports true the unit starts at full HP by its new maximum; otherwise the HP from
  // SetUpEnemy stands.
  if (bt::ScaleEnemy(u, e, scale, CurrentStageNum, pf.random)) u.CurrentHp(u.MaxHp);
}

void Fight::rebuild_live() {
  Friend_Live.clear();
  Enemy_Live.clear();
  for (auto* u : FriendStaffList)
    if (alive(u)) Friend_Live.push_back(u);
  for (auto* u : EnemyStaffList)
    if (alive(u)) Enemy_Live.push_back(u);
}

// ---- action phase ----

void Fight::PlayAnim() {
  if (FifhtState != Fighting) return;
  MaskTrans.set_active(true);
  play_next();
}

// Plays the first action that can still be carried out. Those whose turn has come to nothing are
// logged as skipped and dropped in the same pass, without a wait. An empty queue ends the action
// phase.
void Fight::play_next() {
  while (!AnimClassList.empty()) {
    auto a = AnimClassList.front();
    // Takes the generator because a new target may be drawn when the chosen one has fallen, so it
    // should be asked once per action.
    if (!bt::ReadyToAct(*a, FriendStaffList, EnemyStaffList, pf.random)) {
      report()->Skipped(huihe_Time, *a);
      log_.Changed();
      AnimClassList.erase(AnimClassList.begin());
      continue;
    }
    im.fightAnim->Play(a);
    // Play decided the whole action at once; the log takes its record before the screen plays it.
    if (bt::HasRoutine(a->AnimType)) report()->Action(huihe_Time, im.fightAnim->Record);
    else report()->Skipped(huihe_Time, *a);
    log_.Changed();
    // The action also stays at the head of AnimClassList until it has finished; waiting_ marks it
    // as the one already logged, which EndFight relies on.
    waiting_ = std::move(a);
    wait_action();
    return;
  }
  end_action_phase();
}

// Looks every 0.2 s whether the routine's running parts have come down to 0. Only then is the
// action taken off the queue and the outcome checked.
void Fight::wait_action() {
  auto a = waiting_;
  if (!a) return;
  if (a->Anim_Num != 0) {
    pf.scheduler.after(this, kActionPoll, [this] { wait_action(); });
    return;
  }
  waiting_.reset();
  auto it = std::find(AnimClassList.begin(), AnimClassList.end(), a);
  if (it != AnimClassList.end()) AnimClassList.erase(it);
  Check_LoseOrWin();
  // A battle decided here leaves the remaining actions in the queue, so that EndFight can log them
  // as skipped.
  if (FifhtState != Fighting) {
    end_action_phase();
    return;
  }
  play_next();
}

void Fight::end_action_phase() {
  pf.scheduler.after(this, kMaskDelay, [this] {
    MaskTrans.set_active(false);
    // Once the battle is decided no buff phase runs, and the chain waits for the EndFight that
    // Check_LoseOrWin scheduled.
    if (FifhtState == Fighting) ExecuteAllBuff();
  });
}

// ---- buff phase and round advance ----

void Fight::ExecuteAllBuff() {
  // This list stays fixed for the whole buff phase: count_buffs compares its count with the same
  // list, even if a buff fells one of the units meanwhile.
  All_LiveStaffList.clear();
  for (auto* u : FriendStaffList)
    if (alive(u)) All_LiveStaffList.push_back(u);
  for (auto* u : EnemyStaffList)
    if (alive(u)) All_LiveStaffList.push_back(u);
  for (auto* u : All_LiveStaffList) {
    // Read before ChangeMp, so the log gets the MP the unit had before the phase's gain.
    const int mp = u->currentMp;
    u->buff_Manager->UpdateBuffEffect(*u);
    u->ChangeMp(bt::kBuffPhaseMp);
    report()->Phase(huihe_Time, *u, u->buff_Manager->Phase(), mp);
  }
  log_.Changed();
  pf.scheduler.after(this, kBuffPoll, [this] { count_buffs(); });
}

// Waits until no unit has ticks left, looking once a second. Units without active buffs count as
// done from the start. With three ticks the last plays at 0.9 s, this look at 1.0 s finds 0, and
// the countdown at 1.4 s still comes before NextRound at 1.5 s.
void Fight::count_buffs() {
  ClearBuffNum = 0;
  for (auto* u : All_LiveStaffList)
    if (u->buff_Manager->SurplusNum == 0) ++ClearBuffNum;
  if (ClearBuffNum == static_cast<int>(All_LiveStaffList.size())) {
    // Buffs can fell the last unit of a side, so the outcome is checked again before a new round
    // opens.
    Check_LoseOrWin();
    if (FifhtState == Fighting) Next_HuiHe();
    return;
  }
  ClearBuffNum = 0;
  pf.scheduler.after(this, kBuffPoll, [this] { count_buffs(); });
}

// Four steps of 0.5 s: the round counter moves at 0.5 s, the limit is checked at 1.0 s, leftover
// items are handled at 1.5 s and commands open at 2.0 s.
void Fight::Next_HuiHe() {
  auto& s = pf.scheduler;
  s.after(this, kRoundStep, [this] {
    NextRound();
    pf.scheduler.after(this, kRoundStep, [this] {
      // The counter has already moved on, so round kMaxRounds itself is still fought, and the
      // battle is lost on reaching the one after it.
      if (huihe_Time > bt::kMaxRounds) {
        EndFight(bt::Defeat);
        return;
      }
      pf.scheduler.after(this, kRoundStep, [this] {
        Is_AnimClassPlay = false;
        Leftover_Prop();
        pf.scheduler.after(this, kRoundStep, [this] {
          stop_input();
          inputId_ = pf.scheduler.every_frame(this, [this] { StartAnim(); });
        });
      });
    });
  });
}

void Fight::NextRound() {
  ++huihe_Time;
  HuiHeText.set_text(fmt::format("回合数：{}", huihe_Time));
  AnimClassList.clear();
  // Gathered anew, so a hero felled in the buff phase gets no command. All_LiveStaffList is still
  // the list taken before that phase.
  Friend_OperateList.clear();
  for (auto* u : FriendStaffList)
    if (alive(u)) Friend_OperateList.push_back(u);
  FriendOperate_Num = static_cast<int>(Friend_OperateList.size());
  bt::RoundStart(All_LiveStaffList, Friend_OperateList);
}

void Fight::Check_LoseOrWin() {
  rebuild_live();
  std::string result = bt::Outcome(FriendStaffList, EnemyStaffList);
  // An empty result means both sides can fight on.
  if (result.empty()) return;
  // Set at once, while EndFight follows 1.5 s later, so no new action or buff phase starts in
  // between.
  FifhtState = FightOver;
  pf.scheduler.after(this, kDecidedDelay, [this, result] { EndFight(result); }, sky::WaitKind::Real);
}

// ---- the end ----

void Fight::EndFight(const std::string& result) {
  // A second call does nothing, so experience and rewards are not given twice for one battle.
  if (!battleOn_) return;
  battleOn_ = false;
  // At player level 5 each hero gets 5 * 80 = 400, in full and not shared out among the party.
  const int exp = im.gamePlayer_ControlCenter->Player_Level() * kHeroExpPerLevel;
  // The actions still queued drew their rolls too.
  for (auto& a : AnimClassList)
    if (a != waiting_) report()->Skipped(huihe_Time, *a, escaped_ ? "已逃跑" : bt::kDecidedBefore);
  // Written before the result window pays the rewards, which it adds to the log as it pays them.
  report()->End(std::min(huihe_Time, bt::kMaxRounds), result, escaped_, result != bt::Defeat ? exp : 0);
  log_.Changed();
  im.victoryOrDeath_InfoWin->Show(result, CurrentScence, CurrentStage);
  if (result != bt::Defeat) {
    im.events.emit(sky::StageCleared{CurrentScence, CurrentStage.get()});
    if (FriendFightGroup)
      for (auto& h : *FriendFightGroup)
        if (h) {
          Add_StaffExp(*h, exp);
          im.events.emit(sky::HeroExpChanged{h.get()});
        }
    im.card_InfoWin->heroesChanged.mark();
  }
  // Comes last because it clears the queue and the round number that the log lines above still
  // read.
  IntFightScence();
}

void Fight::IntFightScence() {
  // Whatever was still running for this battle stops with it.
  pf.scheduler.cancel_owner(this);
  stop_input();
  im.fightAnim->Stop();
  SetFightScence("");
  FifhtState = FightOver;
  AutoFight_State = ByHand;
  Is_AnimClassPlay = true;
  // StartFight shows this number without setting it, so it has to be back at 1 before the next
  // battle.
  huihe_Time = 1;
  for (auto* w : {&HelpTrans, &HuiHeText, &ExitAutoBtn, &SkillTrans, &EscapeBtn, &AutoBtn, &PropBtn, &ExitSkillBtn,
                  &ExitPropBtn, &MaskTrans})
    w->set_active(false);
  CloseSelectTrans();
  im.fightKnapsack_InfoWin->Hide();
  All_LiveStaffList.clear();
  Friend_Live.clear();
  Enemy_Live.clear();
  AnimClassList.clear();
  waiting_.reset();
  Friend_OperateList.clear();
  FriendOperate_Num = -1;
  // Units are reset now, but both lists stay filled until finish_teardown.
  for (auto* u : FriendStaffList) u->ResetUnit();
  for (auto* u : EnemyStaffList) u->ResetUnit();
  teardownPending_ = true;
  // Scheduled after the cancelling above, which would otherwise have removed this wait too.
  teardownId_ = pf.scheduler.after(this, kTeardownDelay, [this] { finish_teardown(); });
}

void Fight::finish_teardown() {
  // When StartBattle calls this early the timer is still waiting; left alone, it would clear the
  // new battle's units a moment later.
  if (teardownId_) pf.scheduler.cancel(teardownId_);
  teardownId_ = 0;
  teardownPending_ = false;
  // StartBattle appends to these lists, so they must be empty before the next battle adds its
  // units.
  FriendStaffList.clear();
  EnemyStaffList.clear();
  im.battleGrid->HideAllUnits();
  im.battleGrid->ShowPanels(false);
  root.set_active(false);
}
