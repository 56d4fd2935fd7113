/*
 * Shows one battle action at a time, with its outcome settled before anything moves. Play decides
 * targets and results into Record, then starts the routine for the action's shape. A moving
 * routine is driven by frame() through State: run to the aim, strike, run home; a standing one
 * only waits on a timer. The clip's timed hit moments come back through AnimationEvent and show
 * Record's hits in order. Anim_Num goes up when a routine starts and down when it ends, which
 * marks the action as finished.
 */
#include "battle/fight_anim.h"

#include <spdlog/spdlog.h>

#include <cmath>
#include <functional>
#include <map>
#include <string_view>

#include "battle/battle_grid.h"
#include "battle/battle_texts.h"
#include "battle/buff_manager.h"
#include "battle/fight.h"
#include "battle/named_skills.h"
#include "battle/skill_effect.h"
#include "battle/staff_prop.h"
#include "core/game_set.h"
#include "platform/platform.h"

namespace bt = sky::battle;

namespace {
constexpr double kArriveDistance = 0.5;
constexpr double kHomeDistance = 0.1;
// Added to the clip's length before the run home; it is the whole pause for a figure without a
// clip.
constexpr double kStrikeRest = 0.3;
constexpr double kStandingActionSeconds = 1.5;  // single heals and items

// Every unit of a shown battle is a screen unit.
StaffProp& shown(BattleUnit* u) { return static_cast<StaffProp&>(*u); }

double distance(sky::BattlePoint a, sky::BattlePoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

// One step toward `to`, never past it.
sky::BattlePoint step_toward(sky::BattlePoint from, sky::BattlePoint to, double step) {
  // From (0,0) to (30,40) the distance is 50, so a step of 10 gives (6,8), while a step of 60
  // lands exactly on the target.
  double d = distance(from, to);
  if (d <= step || d == 0) return to;
  return {from.x + (to.x - from.x) * step / d, from.y + (to.y - from.y) * step / d};
}

// Null for an attack type that is none of the three, such as an item; callers pass that on as an
// empty name, which plays no clip.
const char* clip_of(const std::string& attackType) {
  if (attackType == bt::NormalAttack) return "Attack";
  if (attackType == bt::Skill1) return "Skill1";
  if (attackType == bt::Skill2) return "Skill2";
  return nullptr;
}
}  // namespace

// Only keeps the reference to anim: FightAnim passes *this while it is still being built, so
// nothing may be called on it here.
AnimationEvent::AnimationEvent(InstanceManager& im, FightAnim& anim)
    : Attack_Source(im.platform.audio.player("Attack_Source")),
      Skill1_Source(im.platform.audio.player("Skill1_Source")),
      Skill2_Source(im.platform.audio.player("Skill2_Source")),
      im(im),
      anim(anim) {}

void AnimationEvent::HitEvent() { anim.HitAnimationEvent(); }

void AnimationEvent::PlaySourceEvent() {
  // Read at each sound moment, so a changed setting applies from the next sound on.
  double volume = im.gameSet_InfoWin->GameSoundEffectsVolume;
  anim.PlayStaffSource(Attack_Source, Skill1_Source, Skill2_Source, volume);
}

FightAnim::FightAnim(InstanceManager& im, const sky::BattleLayout& layout)
    : animationEvent(im, *this), im(im), layout_(layout) {
  // The grid must exist before this object, since the three shared aim points are worked out once
  // here and reused by each action.
  GroupAttackTrans = im.battleGrid->AreaPoint(layout.GroupAttackTrans);
  FriendShortGroupAttackTrans = im.battleGrid->AreaPoint(layout.FriendShortGroupAttackTrans);
  EnemyShortGroupAttackTrans = im.battleGrid->AreaPoint(layout.EnemyShortGroupAttackTrans);
}

// The scheduled callbacks capture this, so none may outlive the object.
FightAnim::~FightAnim() { im.platform.scheduler.cancel_owner(this); }

void FightAnim::Stop() {
  // Drops the frame callback together with pending hit, sound and end timers, as all are scheduled
  // with this as owner.
  im.platform.scheduler.cancel_owner(this);
  frameId_ = 0;
  if (CurrentBac && CurrentBac->SelfStaff) {
    auto& actor = shown(CurrentBac->SelfStaff);
    actor.SetDrawOrderBoost(false);
    // The actor may be halfway through a run, so it is put back on its own place at once.
    actor.SetPosition(actor.Home());
  }
  CurrentBac.reset();
  routine_done();
  State = 0;
}

// ---- which routine a shape plays ----

void FightAnim::Play(const std::shared_ptr<BattleAnimClass>& a) {
  using Routine = void (FightAnim::*)(const std::shared_ptr<BattleAnimClass>&);
  static const std::map<std::string_view, Routine> routines{
      {bt::Single, &FightAnim::SingleAttack_Anim},
      {bt::SingleColumn, &FightAnim::SingleColumnAttack_Anim},
      {bt::Group, &FightAnim::GroupAttack_Anim},
      {bt::ShortGroup, &FightAnim::ShortGroupAttack_Anim},
      {bt::GroupGainShape, &FightAnim::GroupGain},
      {bt::GroupSubShape, &FightAnim::SubGroupGain},
      {bt::GroupHeal, &FightAnim::TreatMent},
      {bt::SingleHeal, &FightAnim::SingleTreatMent},
      {bt::PropHeal, &FightAnim::UsePropAnim},
      {bt::PropUnCold, &FightAnim::UsePropAnim},
      {bt::PropUnStun, &FightAnim::UsePropAnim},
      {bt::PropBreakArmor, &FightAnim::UsePropAnim},
      {bt::PropSturdy, &FightAnim::UsePropAnim},
      {bt::PropSpeed, &FightAnim::UsePropAnim},
      {bt::PropAttack, &FightAnim::UsePropAnim},
      {bt::PropHp, &FightAnim::UsePropAnim},
      {bt::PropStun, &FightAnim::UsePropAnim},
  };
  // An unknown shape leaves before anything is resolved, so it changes neither Record nor
  // Anim_Num.
  auto it = routines.find(a->AnimType);
  if (it == routines.end()) return;
  // The whole action is decided now; the routine shows it.
  bt::SetTargets(*a, fight->FriendStaffList, fight->EnemyStaffList);
  const int hitMoments = bt::HitMoments(layout_, *a);
  // Has to come before the routine, because the standing routines play Record.opening immediately.
  // Carry lives on from action to action, while nextHit_ starts again at the first hit.
  bt::Resolve(im, *a, fight->Skill(a->SkillName), hitMoments, Carry, Record);
  nextHit_ = 0;
  (this->*(it->second))(a);
}

void FightAnim::routine_done() {
  for (auto* p : {&animationEvent.Attack_Source, &animationEvent.Skill1_Source, &animationEvent.Skill2_Source}) p->stop();
}

// The seven moving shapes differ only in where the actor runs; the effects are already in Record.
void FightAnim::SingleAttack_Anim(const std::shared_ptr<BattleAnimClass>& a) { move_routine(a, Aim::Target); }
void FightAnim::SingleColumnAttack_Anim(const std::shared_ptr<BattleAnimClass>& a) { move_routine(a, Aim::Line); }
void FightAnim::GroupAttack_Anim(const std::shared_ptr<BattleAnimClass>& a) { move_routine(a, Aim::GroupCentre); }
void FightAnim::ShortGroupAttack_Anim(const std::shared_ptr<BattleAnimClass>& a) { move_routine(a, Aim::TargetSideFront); }
void FightAnim::GroupGain(const std::shared_ptr<BattleAnimClass>& a) { move_routine(a, Aim::ActorSideFront); }
void FightAnim::SubGroupGain(const std::shared_ptr<BattleAnimClass>& a) { move_routine(a, Aim::GroupCentre); }
void FightAnim::TreatMent(const std::shared_ptr<BattleAnimClass>& a) { move_routine(a, Aim::ActorSideFront); }

// ---- the moving routine ----

void FightAnim::move_routine(const std::shared_ptr<BattleAnimClass>& a, Aim aim) {
  CurrentBac = a;
  State = 1;
  a->Anim_Num += 1;
  auto* actor = &shown(a->SelfStaff);
  // Dereferenced whatever the aim is, so even an action on the actor's own side needs a
  // TargetStaff.
  auto* target = &shown(a->TargetStaff);
  actor->SetDrawOrderBoost(true);
  auto& grid = *im.battleGrid;
  // The targets were decided with the action; a line is aimed at its front cell.
  if (aim == Aim::Line)
    if (auto* front = grid.Unit(target->Group, 0, target->grid_Vec.y)) grid.TargetTrans = front->AttackPositon();
  switch (aim) {
    case Aim::Line: aim_ = grid.TargetTrans; break;
    case Aim::GroupCentre: aim_ = GroupAttackTrans; break;
    case Aim::TargetSideFront:
      // The side is the target's here and the actor's in ActorSideFront: a Group 1 actor striking
      // the other side runs to the enemy point, but with ActorSideFront it stays at the friend
      // point.
      aim_ = target->Group == 1 ? FriendShortGroupAttackTrans : EnemyShortGroupAttackTrans;
      break;
    case Aim::ActorSideFront: aim_ = actor->Group == 1 ? FriendShortGroupAttackTrans : EnemyShortGroupAttackTrans; break;
    case Aim::Target: aim_ = target->AttackPositon(); break;
  }
  auto& s = im.platform.scheduler;
  // Starts the clock now; otherwise the first frame would count the idle time since the previous
  // action and make the actor jump.
  lastTime_ = s.game_time();
  // Two frame callbacks at once would move the actor twice per frame.
  if (frameId_) s.cancel(frameId_);
  frameId_ = s.every_frame(this, [this] { frame(); });
}

void FightAnim::frame() {
  auto& s = im.platform.scheduler;
  double now = s.game_time();
  double dt = now - lastTime_;
  // Kept up to date during the strike as well, so the run home begins with one frame's step and
  // not with the whole clip's duration.
  lastTime_ = now;
  if (!CurrentBac) return;
  auto* actor = &shown(CurrentBac->SelfStaff);
  // With MoveSpeed 40 and a dt of 0.05 the step is 2.
  double step = MoveSpeed * dt;
  if (State == 1) {
    actor->SetPosition(step_toward(actor->Position(), aim_, step));
    if (distance(actor->Position(), aim_) < kArriveDistance) {
      // Leaves state 1 before striking, so the following frames neither move the actor nor strike
      // again.
      State = 0;
      strike();
    }
  } else if (State == 2) {
    actor->SetPosition(step_toward(actor->Position(), actor->Home(), step));
    if (distance(actor->Position(), actor->Home()) < kHomeDistance) {
      // Removes the remainder below kHomeDistance, so small offsets don't add up over many
      // actions.
      actor->SetPosition(actor->Home());
      actor->SetDrawOrderBoost(false);
      s.cancel(frameId_);
      // Zero means no frame callback is running; move_routine relies on it to know whether there
      // is one to cancel.
      frameId_ = 0;
      routine_done();
      CurrentBac->Anim_Num -= 1;
    }
  }
}

const sky::StrikeClip* FightAnim::play_clip(StaffProp& actor, const std::string& clipName) {
  AnimatorName = clipName;
  auto& s = im.platform.scheduler;
  const sky::StrikeClip* clip = clipName.empty() ? nullptr : layout_.clip(actor.icon, clipName);
  if (!clip) return nullptr;
  // Each hit time counts from the start of the clip and shows one entry of Record.hits.
  for (double h : clip->hits) s.after(this, h, [this] { animationEvent.HitEvent(); });
  // A negative sound time means the clip has no sound moment.
  if (clip->sound >= 0) s.after(this, clip->sound, [this] { animationEvent.PlaySourceEvent(); });
  return clip;
}

void FightAnim::strike() {
  auto& a = *CurrentBac;
  auto& actor = shown(a.SelfStaff);
  const char* clipName = clip_of(a.AttackType);
  bt::Play(Record.opening);  // the MP paid or regained
  const sky::StrikeClip* clip = play_clip(actor, clipName ? clipName : "");
  // A clip of length 1.2 gives a wait of 1.5; without a clip it is 0.3.
  double wait = (clip ? clip->length : 0) + kStrikeRest;
  // Changing State is enough: the frame callback is still running and starts the way home on its
  // next call.
  im.platform.scheduler.after(this, wait, [this] { State = 2; });
}

// ---- the standing routines ----

void FightAnim::SingleTreatMent(const std::shared_ptr<BattleAnimClass>& a) {
  CurrentBac = a;
  State = 1;
  a->Anim_Num += 1;
  const char* clipName = clip_of(a->AttackType);
  bt::Play(Record.opening);  // the MP paid or regained
  play_clip(shown(a->SelfStaff), clipName ? clipName : "");
  // The duration is fixed and doesn't follow the clip's length. The actor stays in place, so no
  // frame callback is needed to end the action.
  im.platform.scheduler.after(this, kStandingActionSeconds, [this] {
    routine_done();
    if (CurrentBac) CurrentBac->Anim_Num -= 1;
  });
}

void FightAnim::UsePropAnim(const std::shared_ptr<BattleAnimClass>& a) {
  CurrentBac = a;
  // Items play no strike clip and so get no hit moments; what they show comes from Record.opening.
  a->Anim_Num += 1;
  bt::Play(Record.opening);  // an item acts at once
  im.platform.scheduler.after(this, kStandingActionSeconds, [this] {
    routine_done();
    if (CurrentBac) CurrentBac->Anim_Num -= 1;
  });
}

// ---- hit moments ----

void FightAnim::HitAnimationEvent() {
  // Surplus hit moments are ignored: with two decided hits, a third moment in the clip shows
  // nothing.
  if (!CurrentBac || nextHit_ >= Record.hits.size()) return;
  bt::Play(Record.hits[nextHit_++].events);
}

void FightAnim::PlayStaffSource(sky::AudioPlayer& attackSource, sky::AudioPlayer& skill1Source,
                                sky::AudioPlayer& skill2Source, double volume) {
  if (!CurrentBac) return;
  auto& a = *CurrentBac;
  sky::AudioPlayer* p = nullptr;
  const char* kind = clip_of(a.AttackType);
  if (a.AttackType == bt::NormalAttack) p = &attackSource;
  else if (a.AttackType == bt::Skill1) p = &skill1Source;
  else if (a.AttackType == bt::Skill2) p = &skill2Source;
  if (!p || !kind) return;
  // An icon "Wolf" using its first skill gives the clip name "Wolf_Skill1".
  std::string clip = a.SelfStaff->icon + "_" + kind;
  if (p->clip != clip) p->clip = std::move(clip);
  p->volume = volume;
  p->play();  // it stops when the action is over
}
