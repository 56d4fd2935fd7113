#pragma once
// Attack resolution: one queued action turned into effects. The actor runs to its aim point,
// strikes (the clip's hit moments call HitAnimationEvent) and runs back; the named-skill table
// of the action's shape gives the damage value and the extra effects; the actor's suits act.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/battle_layout.h"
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

  int CalculateAttack(const BattleAnimClass& a);
  int CriticalNum(StaffProp& unit);
  void SuckHp(BattleAnimClass& a, float fraction);
  bool SetSkillRandomNum(int n);
  // The battle is over: every running routine stops where it is.
  void Stop();

  int CurrentAttack = 0;
  int FightAttack = 0;
  int State = 0;  // 1 running to the target, 0 striking, 2 running back
  int MoveSpeed = 40;
  int FlotType = 1;
  std::string AnimatorName;
  sky::BattlePoint GroupAttackTrans;
  sky::BattlePoint FriendShortGroupAttackTrans;
  sky::BattlePoint EnemyShortGroupAttackTrans;
  Fight* fight = nullptr;
  std::shared_ptr<BattleAnimClass> CurrentBac;
  SkillEffectClass SecClass;
  bool Random_Open = false;

  // The figures' clip callbacks.
  AnimationEvent animationEvent;

 private:
  enum class Aim { Line, GroupCentre, TargetSideFront, ActorSideFront, Target };
  void move_routine(const std::shared_ptr<BattleAnimClass>& a, bool lineTargets, bool groupTargets, Aim aim);
  void frame();
  void strike();
  // Plays a strike clip's moments; the clip, or null when the figure has none of that name.
  const sky::StrikeClip* play_clip(StaffProp& actor, const std::string& clipName);
  void routine_done();
  // The named-skill table of `shape` for this hit: the damage value, then the row's effects.
  void named_hit(const char* shape, const std::vector<StaffProp*>& targets);
  void PassiveSuit();
  void add_buff(StaffProp& u, int id);
  const std::string& attack_type(const BattleAnimClass& a) const;
  std::vector<StaffProp*> living_of_side(int group) const;

  InstanceManager& im;
  const sky::BattleLayout& layout_;
  sky::BattlePoint aim_;
  // The skill of the action whose routine runs, looked up once when it starts.
  const SkillClass* skill_ = nullptr;
  const BattleAnimClass* skillFor_ = nullptr;
  std::vector<StaffProp*> one_, living_;  // scratch lists of a hit
  double lastTime_ = 0;
  std::uint64_t frameId_ = 0;
};
