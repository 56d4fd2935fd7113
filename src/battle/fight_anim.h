#pragma once
// An action on the screen: the rules decide the whole action when it starts (battle_rules.h),
// then the actor runs to its aim point, strikes (the clip's hit moments call HitAnimationEvent,
// each showing the next decided hit) and runs back.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/battle_layout.h"
#include "battle/battle_rules.h"
#include "battle/battle_types.h"
#include "core/data/records.h"
#include "core/instance_manager.h"

namespace sky {
struct AudioPlayer;
}
class StaffProp;
class FightAnim;

// The calls a battle figure's strike clip makes at its hit and sound moments, with the figure's
// sound players.
class AnimationEvent {
 public:
  AnimationEvent(InstanceManager& im, FightAnim& anim);
  void HitEvent();
  void PlaySourceEvent();
  sky::AudioPlayer& Attack_Source;
  sky::AudioPlayer& Skill1_Source;
  sky::AudioPlayer& Skill2_Source;

 private:
  InstanceManager& im;
  FightAnim& anim;
};

class FightAnim {
 public:
  FightAnim(InstanceManager& im, const sky::BattleLayout& layout);
  ~FightAnim();
  FightAnim(const FightAnim&) = delete;
  FightAnim& operator=(const FightAnim&) = delete;

  // Starts the routine of the action's shape (none for a shape without one).
  void Play(const std::shared_ptr<BattleAnimClass>& a);
  void SingleAttack_Anim(const std::shared_ptr<BattleAnimClass>& a);
  void SingleColumnAttack_Anim(const std::shared_ptr<BattleAnimClass>& a);
  void GroupAttack_Anim(const std::shared_ptr<BattleAnimClass>& a);
  void ShortGroupAttack_Anim(const std::shared_ptr<BattleAnimClass>& a);
  void GroupGain(const std::shared_ptr<BattleAnimClass>& a);
  void SubGroupGain(const std::shared_ptr<BattleAnimClass>& a);
  void TreatMent(const std::shared_ptr<BattleAnimClass>& a);
  void SingleTreatMent(const std::shared_ptr<BattleAnimClass>& a);
  void UsePropAnim(const std::shared_ptr<BattleAnimClass>& a);

  // A hit moment of the actor's strike clip.
  void HitAnimationEvent();
  // The sound moment of the strike clip: the actor's attack, skill-1 or skill-2 sound.
  void PlayStaffSource(sky::AudioPlayer& attackSource, sky::AudioPlayer& skill1Source, sky::AudioPlayer& skill2Source,
                       double volume);

  const sky::BattleLayout& Layout() const { return layout_; }
  // The battle is over: every running routine stops where it is.
  void Stop();

  int State = 0;  // 1 running to the target, 0 striking, 2 running back
  int MoveSpeed = 40;
  std::string AnimatorName;
  sky::BattlePoint GroupAttackTrans;
  sky::BattlePoint FriendShortGroupAttackTrans;
  sky::BattlePoint EnemyShortGroupAttackTrans;
  Fight* fight = nullptr;
  std::shared_ptr<BattleAnimClass> CurrentBac;
  // The running action's decided outcome, and what each action leaves to the next.
  sky::battle::ActionRecord Record;
  sky::battle::ActionCarry Carry;

  // The figures' clip callbacks.
  AnimationEvent animationEvent;

 private:
  enum class Aim { Line, GroupCentre, TargetSideFront, ActorSideFront, Target };
  void move_routine(const std::shared_ptr<BattleAnimClass>& a, Aim aim);
  void frame();
  void strike();
  // Plays a strike clip's moments; the clip, or null when the figure has none of that name.
  const sky::StrikeClip* play_clip(StaffProp& actor, const std::string& clipName);
  void routine_done();

  InstanceManager& im;
  const sky::BattleLayout& layout_;
  sky::BattlePoint aim_;
  std::size_t nextHit_ = 0;  // the decided hit the next hit moment shows
  double lastTime_ = 0;
  std::uint64_t frameId_ = 0;
};
