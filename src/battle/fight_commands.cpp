// The battle screen's controls and the command phase: what the player chooses for each hero,
// the automatic commands, and the enemies' choices.
#include <fmt/format.h>

#include <algorithm>

#include "battle/battle_grid.h"
#include "battle/battle_texts.h"
#include "battle/buff_manager.h"
#include "battle/fight.h"
#include "battle/fight_knapsack.h"
#include "battle/staff_prop.h"
#include "core/messages.h"
#include "core/texts.h"
#include "inventory/knapsack.h"
#include "platform/platform.h"

namespace bt = sky::battle;

namespace {
bool alive(const StaffProp* u) { return u && u->currentHp > 0; }
}  // namespace

// ---- controls ----

void Fight::show_skill_button(sky::Widget& btn, const SkillClass& skill, const StaffProp& hero) {
  btn.set_active(true);
  // The button's text doubles as the cache key: icon and MP cost are redone only when the skill
  // name changes. The check on the hero's MP below runs each time, since MP changes between
  // rounds.
  if (btn.text() != skill.Skill_Name) {
    btn.set_image(sky::resource_path("Icon/Skill_Icon", skill.Skill_Icon));
    btn.set_text(skill.Skill_Name);
    btn.field("MpText").set_text(fmt::format("MP {}", skill.Skill_Mp));
  }
  // A cost equal to the MP left is still affordable: 20 of 20 passes, 21 of 20 disables the button
  // and shows the hint.
  const bool affordable = skill.Skill_Mp <= hero.currentMp;
  btn.set_interactable(affordable);
  btn.field("Hint").set_active(!affordable);
}

void Fight::PlayerSkill_UI() {
  EscapeBtn.set_active(true);
  // The old mark goes first, before the early return, so no hero keeps it once the panel is
  // hidden.
  if (actMarked_) actMarked_->UiFollow->ActMark.set_active(false);
  actMarked_ = nullptr;
  auto* hero = first_waiting();
  // The count is 0 when the last hero has a command and -1 once StartAnim has closed the phase;
  // both hide the panel, as does automatic play.
  if (FriendOperate_Num <= 0 || AutoFight_State != ByHand || !hero) {
    EscapeBtn.set_active(false);
    SkillTrans.set_active(false);
    AutoBtn.set_active(false);
    PropBtn.set_active(false);
    return;
  }
  SkillTrans.set_active(true);
  AutoBtn.set_active(true);
  PropBtn.set_active(true);
  StaffNameText.set_text(hero->staffName);
  hero->UiFollow->ActMark.set_active(true);
  actMarked_ = hero;
  if (hero->current_NormalAttack && attackIcon_ != hero->current_NormalAttack->Skill_Icon) {
    attackIcon_ = hero->current_NormalAttack->Skill_Icon;
    AttackBtn.set_image(sky::resource_path("Icon/Skill_Icon", attackIcon_));
  }
  // The panel offers the first two skills; a hero without skills shows none.
  auto& skills = hero->current_SkillList;
  if (skills.empty()) {
    Skill1Btn.set_active(false);
    Skill2Btn.set_active(false);
    return;
  }
  show_skill_button(Skill1Btn, *skills[0], *hero);
  if (skills.size() >= 2) show_skill_button(Skill2Btn, *skills[1], *hero);
  else Skill2Btn.set_active(false);
}

// Only prepares the command in BC and opens the target choice; nothing is queued until
// ChooseTarget runs.
void Fight::HandAttack() {
  auto* hero = first_waiting();
  if (!hero || !hero->current_NormalAttack) return;
  CurrentSkill = hero->current_NormalAttack;
  BC.SkillName = CurrentSkill->Skill_Name;
  BC.AttackType = bt::NormalAttack;
  BC.AnimType = CurrentSkill->Skill_AnimType;
  OpenSelectTrans(CurrentSkill->Grounp);
  SkillTrans.set_active(false);
  ExitPropBtn.set_active(false);
  ExitSkillBtn.set_active(true);
}

void Fight::HandSkill_1() {
  auto* hero = first_waiting();
  if (!hero) return;
  if (!hero->current_SkillList.empty()) {
    CurrentSkill = hero->current_SkillList[0];
    BC.SkillName = CurrentSkill->Skill_Name;
    BC.AnimType = CurrentSkill->Skill_AnimType;
    OpenSelectTrans(CurrentSkill->Grounp);
  }
  // The attack type later selects the strike clip and sound, so it has to match the skill slot
  // that was pressed.
  BC.AttackType = bt::Skill1;
  SkillTrans.set_active(false);
  ExitPropBtn.set_active(false);
  ExitSkillBtn.set_active(true);
}

void Fight::HandSkill_2() {
  auto* hero = first_waiting();
  if (!hero) return;
  if (hero->current_SkillList.size() >= 2) {
    CurrentSkill = hero->current_SkillList[1];
    BC.SkillName = CurrentSkill->Skill_Name;
    BC.AnimType = CurrentSkill->Skill_AnimType;
    OpenSelectTrans(CurrentSkill->Grounp);
  }
  BC.AttackType = bt::Skill2;
  SkillTrans.set_active(false);
  ExitPropBtn.set_active(false);
  ExitSkillBtn.set_active(true);
}

// The hero is still first in Friend_OperateList because nothing was queued, so the panel can
// simply be shown again.
void Fight::ExitSkill() {
  SkillTrans.set_active(true);
  CloseSelectTrans();
  ExitSkillBtn.set_active(false);
}

void Fight::ShowFightKnapsack_UI() {
  SkillTrans.set_active(false);
  // A target choice still open for an attack is dropped: the item decides the side.
  CloseSelectTrans();
  ExitSkillBtn.set_active(false);
  im.fightKnapsack_InfoWin->Show();
}

void Fight::ExitProp() {
  // Goes back to the item window, one step, and not to the command panel.
  im.fightKnapsack_InfoWin->Show();
  ExitPropBtn.set_active(false);
  CloseSelectTrans();
}

void Fight::NextAutoFight() {
  // Must be set before Leftover_Prop, which returns early unless the state is OnAuto.
  AutoFight_State = OnAuto;
  ExitAutoBtn.set_active(true);
  AutoBtn.set_active(false);
  CloseSelectTrans();
  ExitSkillBtn.set_active(false);
  ExitPropBtn.set_active(false);
  Leftover_Prop();
}

void Fight::NextExitAutoFight() {
  // Commands already queued stay queued; AutoBtn comes back when PlayerSkill_UI next shows the
  // panel for a waiting hero.
  AutoFight_State = ByHand;
  ExitAutoBtn.set_active(false);
}

void Fight::EscapeFight() {
  // Set before EndFight, so the flag already holds while the defeat is handled.
  escaped_ = true;
  EndFight(bt::Defeat);
}

void Fight::OpenSelectTrans(const std::string& grounp) {
  TargetSelectGroup = grounp;
  const bool own = grounp == bt::OwnSide;
  // Both sides are written, so markers of an earlier choice on the other side disappear. Units
  // with no HP left can't be chosen.
  for (auto* u : FriendStaffList) u->SetSelect(own && alive(u), false);
  for (auto* u : EnemyStaffList) u->SetSelect(!own && alive(u), false);
  im.battleGrid->SyncSelect();
}

void Fight::CloseSelectTrans() {
  bool any = false;
  for (auto* side : {&FriendStaffList, &EnemyStaffList})
    for (auto* u : *side) {
      // Read before the marker is cleared; the grid is synced only if at least one was showing.
      any = any || u->SelectShown();
      u->SetSelect(false, false);
    }
  if (any) im.battleGrid->SyncSelect();
}

void Fight::Click_UseBtn(const std::shared_ptr<KnapsackClass>& item) {
  if (!item) return;
  // Choosing an item doesn't spend it; ChooseTarget takes it from the knapsack once a target is
  // tapped.
  CurrentKnapsack = item;
  BC.SkillName = item->Name;
  BC.AttackType = bt::UseItem;
  BC.AnimType = item->AnimType;
  UpdatePropID();
  OpenSelectTrans(item->Grounp);
  im.fightKnapsack_InfoWin->Hide();
}

void Fight::UpdatePropID() {
  ExitPropBtn.set_active(true);
  ExitSkillBtn.set_active(false);
  SkillTrans.set_active(false);
}

// ---- command phase ----

void Fight::ChooseTarget(StaffProp& unit) {
  auto* hero = first_waiting();
  // SelectShown ties the tap to the side opened by OpenSelectTrans, so a unit without a marker
  // can't become a target.
  if (!TakesInput() || FifhtState != Fighting || FriendOperate_Num <= 0 || !hero || !unit.SelectShown()) return;
  if (BC.AttackType == bt::UseItem && CurrentKnapsack) {
    // The item chosen may have been used up since its window opened.
    auto& items = im.knapsack->KnapsackPropDict;
    auto it = items.find(CurrentKnapsack->Id);
    if (it == items.end() || it->second->Count_Int <= 0) {
      im.tip->ShowContent(sky::text::ItemShort);
      // Leaves the hero waiting with nothing queued, so the player can still go back and choose
      // something else.
      return;
    }
  }
  CurrentActUnit = hero;
  BC.TargetDraw = BC.SkillDraw = -1;  // the player chose: nothing drawn
  auto a = bt::QueueAction(hero, &unit, BC, pf.random);
  if (a->AttackType == bt::UseItem && CurrentKnapsack) {
    // The item is paid for when the command is queued, not when its action plays, so a later hero
    // in the same round sees the reduced count.
    im.knapsack->AddKnapsackList(CurrentKnapsack->Id, -1);
    im.events.emit(sky::ItemUsed{CurrentKnapsack->Id});
  }
  AnimClassList.push_back(std::move(a));
  // The count and the list go down together; StartAnim waits for the count to reach 0.
  --FriendOperate_Num;
  Friend_OperateList.erase(Friend_OperateList.begin());
  ExitSkillBtn.set_active(false);
  ExitPropBtn.set_active(false);
  // Runs after the erase, so the panel shows the next hero, or hides if this was the last one.
  PlayerSkill_UI();
  CloseSelectTrans();
}

void Fight::stop_input() {
  if (inputId_) pf.scheduler.cancel(inputId_);
  // TakesInput reads this id, so clearing it also makes ChooseTarget refuse further taps.
  inputId_ = 0;
}

void Fight::StartAnim() {
  // Zero means the heroes' commands are complete. The enemies then add theirs, and setting the
  // count to -1 keeps them from being added a second time.
  if (FriendOperate_Num == 0) {
    for (auto* e : Enemy_Live) {
      // Leaves its result in EnemyTarget and BC, which are shared by all enemies, so each action
      // must be queued before the next enemy chooses.
      EnemyAutoAttackWay(*e);
      AnimClassList.push_back(bt::QueueAction(e, EnemyTarget, BC, pf.random));
    }
    FriendOperate_Num = -1;
    // Sorted only once both sides' actions are in the list, so heroes and enemies are ordered
    // together.
    bt::OrderBySpeed(AnimClassList);
    Is_AnimClassPlay = true;
    stop_input();
    PlayAnim();
  } else if (Is_AnimClassPlay) {
    stop_input();
    PlayAnim();
  }
}

void Fight::Leftover_Prop() {
  PlayerSkill_UI();
  if (AutoFight_State != OnAuto) return;
  // If three heroes wait and three commands are reported, the count drops to 0 and StartAnim can
  // go on to the enemies. Heroes who already got a command by hand are no longer in the list and
  // keep it.
  FriendOperate_Num -= bt::AutoCommands(Friend_OperateList, EnemyStaffList, BC, pf.random, AnimClassList);
  Friend_OperateList.clear();
  PlayerSkill_UI();
}

void Fight::EnemyAutoAttackWay(StaffProp& enemy) {
  EnemyTarget = bt::EnemyCommand(enemy, FriendStaffList, BC, CurrentSkill, LS_SkillList, pf.random);
}

StaffProp* Fight::GetDamageCard(const BattleUnit& actor) {
  // Draws from the side opposite the actor: Group 1 gets a target from EnemyStaffList, any other
  // group one from FriendStaffList.
  return bt::PickTarget(actor.Group == 1 ? EnemyStaffList : FriendStaffList, pf.random);
}
