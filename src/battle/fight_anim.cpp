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
constexpr double kStrikeRest = 0.3;
constexpr double kStandingActionSeconds = 1.5;  // single heals and items
constexpr int kNormalAttackMp = 20;
constexpr int kSingleHealNormalMp = 30;

bool alive(const StaffProp* u) { return u && u->currentHp > 0; }

double distance(sky::BattlePoint a, sky::BattlePoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

// One step toward `to`, never past it.
sky::BattlePoint step_toward(sky::BattlePoint from, sky::BattlePoint to, double step) {
  double d = distance(from, to);
  if (d <= step || d == 0) return to;
  return {from.x + (to.x - from.x) * step / d, from.y + (to.y - from.y) * step / d};
}

const char* clip_of(const std::string& attackType) {
  if (attackType == bt::NormalAttack) return "Attack";
  if (attackType == bt::Skill1) return "Skill1";
  if (attackType == bt::Skill2) return "Skill2";
  return nullptr;
}

int times(int a, float m) { return m == 1.0f ? a : static_cast<int>(static_cast<float>(a) * m); }
}  // namespace

AnimationEvent::AnimationEvent(InstanceManager& im, FightAnim& anim)
    : Attack_Source(im.platform.audio.player("Attack_Source")),
      Skill1_Source(im.platform.audio.player("Skill1_Source")),
      Skill2_Source(im.platform.audio.player("Skill2_Source")),
      im(im),
      anim(anim) {}

void AnimationEvent::HitEvent() { anim.HitAnimationEvent(); }

void AnimationEvent::PlaySourceEvent() {
  double volume = im.gameSet_InfoWin->GameSoundEffectsVolume;
  anim.PlayStaffSource(Attack_Source, Skill1_Source, Skill2_Source, volume);
}

FightAnim::FightAnim(InstanceManager& im, const sky::BattleLayout& layout)
    : animationEvent(im, *this), im(im), layout_(layout) {
  GroupAttackTrans = im.battleGrid->AreaPoint(layout.GroupAttackTrans);
  FriendShortGroupAttackTrans = im.battleGrid->AreaPoint(layout.FriendShortGroupAttackTrans);
  EnemyShortGroupAttackTrans = im.battleGrid->AreaPoint(layout.EnemyShortGroupAttackTrans);
  FlotType = 1;
}

FightAnim::~FightAnim() { im.platform.scheduler.cancel_owner(this); }

void FightAnim::Stop() {
  im.platform.scheduler.cancel_owner(this);
  frameId_ = 0;
  if (CurrentBac && CurrentBac->SelfStaff) {
    CurrentBac->SelfStaff->SetDrawOrderBoost(false);
    CurrentBac->SelfStaff->SetPosition(CurrentBac->SelfStaff->Home());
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
  auto it = routines.find(a->AnimType);
  if (it == routines.end()) return;
  skill_ = fight->Skill(a->SkillName);
  skillFor_ = a.get();
  (this->*(it->second))(a);
}

void FightAnim::routine_done() {
  skillFor_ = nullptr;
  for (auto* p : {&animationEvent.Attack_Source, &animationEvent.Skill1_Source, &animationEvent.Skill2_Source}) p->stop();
}

void FightAnim::SingleAttack_Anim(const std::shared_ptr<BattleAnimClass>& a) { move_routine(a, false, false, Aim::Target); }
void FightAnim::SingleColumnAttack_Anim(const std::shared_ptr<BattleAnimClass>& a) { move_routine(a, true, false, Aim::Line); }
void FightAnim::GroupAttack_Anim(const std::shared_ptr<BattleAnimClass>& a) {
  move_routine(a, false, true, Aim::GroupCentre);
}
void FightAnim::ShortGroupAttack_Anim(const std::shared_ptr<BattleAnimClass>& a) {
  move_routine(a, false, true, Aim::TargetSideFront);
}
void FightAnim::GroupGain(const std::shared_ptr<BattleAnimClass>& a) { move_routine(a, false, true, Aim::ActorSideFront); }
void FightAnim::SubGroupGain(const std::shared_ptr<BattleAnimClass>& a) { move_routine(a, false, true, Aim::GroupCentre); }
void FightAnim::TreatMent(const std::shared_ptr<BattleAnimClass>& a) { move_routine(a, false, true, Aim::ActorSideFront); }

std::vector<StaffProp*> FightAnim::living_of_side(int group) const {
  std::vector<StaffProp*> out;
  for (auto* u : group == 1 ? fight->FriendStaffList : fight->EnemyStaffList)
    if (alive(u)) out.push_back(u);
  return out;
}

const std::string& FightAnim::attack_type(const BattleAnimClass& a) const {
  static const std::string none;
  // The running routine's action has its skill at hand; any other is looked up.
  auto* s = &a == skillFor_ ? skill_ : fight->Skill(a.SkillName);
  return s ? s->Skill_AttackType : none;
}

// ---- the moving routine ----

void FightAnim::move_routine(const std::shared_ptr<BattleAnimClass>& a, bool lineTargets, bool groupTargets, Aim aim) {
  CurrentBac = a;
  State = 1;
  a->Anim_Num += 1;
  CurrentAttack = CalculateAttack(*a);
  auto* actor = a->SelfStaff;
  auto* target = a->TargetStaff;
  actor->SetDrawOrderBoost(true);
  auto& grid = *im.battleGrid;
  if (lineTargets) a->nTargetList = grid.GetColumn_H(target->grid_Vec.x, target->grid_Vec.y, target->Group);
  if (groupTargets) a->nTargetList = living_of_side(target->Group);
  switch (aim) {
    case Aim::Line: aim_ = grid.TargetTrans; break;
    case Aim::GroupCentre: aim_ = GroupAttackTrans; break;
    case Aim::TargetSideFront:
      aim_ = target->Group == 1 ? FriendShortGroupAttackTrans : EnemyShortGroupAttackTrans;
      break;
    case Aim::ActorSideFront: aim_ = actor->Group == 1 ? FriendShortGroupAttackTrans : EnemyShortGroupAttackTrans; break;
    case Aim::Target: aim_ = target->AttackPositon(); break;
  }
  auto& s = im.platform.scheduler;
  lastTime_ = s.game_time();
  if (frameId_) s.cancel(frameId_);
  frameId_ = s.every_frame(this, [this] { frame(); });
}

void FightAnim::frame() {
  auto& s = im.platform.scheduler;
  double now = s.game_time();
  double dt = now - lastTime_;
  lastTime_ = now;
  if (!CurrentBac) return;
  auto* actor = CurrentBac->SelfStaff;
  double step = MoveSpeed * dt;
  if (State == 1) {
    actor->SetPosition(step_toward(actor->Position(), aim_, step));
    if (distance(actor->Position(), aim_) < kArriveDistance) {
      State = 0;
      strike();
    }
  } else if (State == 2) {
    actor->SetPosition(step_toward(actor->Position(), actor->Home(), step));
    if (distance(actor->Position(), actor->Home()) < kHomeDistance) {
      actor->SetPosition(actor->Home());
      actor->SetDrawOrderBoost(false);
      s.cancel(frameId_);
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
  for (double h : clip->hits) s.after(this, h, [this] { animationEvent.HitEvent(); });
  if (clip->sound >= 0) s.after(this, clip->sound, [this] { animationEvent.PlaySourceEvent(); });
  return clip;
}

void FightAnim::strike() {
  auto& a = *CurrentBac;
  auto* actor = a.SelfStaff;
  const char* clipName = clip_of(a.AttackType);
  if (a.AttackType == bt::NormalAttack) {
    actor->ChangeMp(kNormalAttackMp);
  } else if (a.AttackType == bt::Skill1 || a.AttackType == bt::Skill2) {
    auto* skill = &a == skillFor_ ? skill_ : fight->Skill(a.SkillName);
    actor->ChangeMp(-(skill ? skill->Skill_Mp : 0));
  }
  const sky::StrikeClip* clip = play_clip(*actor, clipName ? clipName : "");
  double wait = (clip ? clip->length : 0) + kStrikeRest;
  im.platform.scheduler.after(this, wait, [this] { State = 2; });
}

// ---- the standing routines ----

void FightAnim::SingleTreatMent(const std::shared_ptr<BattleAnimClass>& a) {
  CurrentBac = a;
  State = 1;
  a->Anim_Num += 1;
  CurrentAttack = CalculateAttack(*a);
  auto* actor = a->SelfStaff;
  std::string clipName;
  if (a->AttackType == bt::NormalAttack) {
    clipName = "Attack";
    actor->ChangeMp(kSingleHealNormalMp);
  } else if (a->AttackType == bt::Skill1 || a->AttackType == bt::Skill2) {
    clipName = a->AttackType == bt::Skill1 ? "Skill1" : "Skill2";
    auto* skill = fight->Skill(a->SkillName);
    actor->ChangeMp(-(skill ? skill->Skill_Mp : 0));
  }
  play_clip(*actor, clipName);
  im.platform.scheduler.after(this, kStandingActionSeconds, [this] {
    routine_done();
    if (CurrentBac) CurrentBac->Anim_Num -= 1;
  });
}

void FightAnim::UsePropAnim(const std::shared_ptr<BattleAnimClass>& a) {
  CurrentBac = a;
  a->Anim_Num += 1;
  auto& t = *a->TargetStaff;
  const auto& shape = a->AnimType;
  // Effects that a unit takes once per battle, however many items of the kind it gets.
  auto once = [&](const std::function<void()>& apply) {
    auto& done = t.saveKnapsackList;
    if (std::find(done.begin(), done.end(), shape) != done.end()) return;
    done.push_back(shape);
    apply();
  };
  auto fifth = [](int v) { return static_cast<int>(static_cast<float>(v) * 0.2f); };
  if (shape == bt::PropHeal) {
    static const std::map<std::string_view, float> shares{
        {"药草泥", 0.1f}, {"小瓶生命试剂", 0.2f}, {"中瓶生命药水", 0.3f}, {"大瓶生命药水", 0.5f}, {"特级生命药水", 0.8f}};
    auto it = shares.find(a->SkillName);
    if (it != shares.end()) t.ChangeHp(static_cast<int>(it->second * static_cast<float>(t.MaxHp)), bt::Heal, 2);
  } else if (shape == bt::PropUnCold) {
    t.buff_Manager->EndBuff(bt::BuffColdId, t);
  } else if (shape == bt::PropUnStun) {
    t.buff_Manager->EndBuff(bt::BuffStun, t);
  } else if (shape == bt::PropBreakArmor) {
    once([&] {
      t.defense -= fifth(t.defense);
      t.magicDefense -= fifth(t.magicDefense);
    });
  } else if (shape == bt::PropSturdy) {
    once([&] {
      t.defense += fifth(t.defense);
      t.magicDefense += fifth(t.magicDefense);
    });
  } else if (shape == bt::PropSpeed) {
    once([&] { t.speed += fifth(t.speed); });
  } else if (shape == bt::PropAttack) {
    once([&] {
      t.attack += fifth(t.attack);
      t.magicAttack += fifth(t.magicAttack);
    });
  } else if (shape == bt::PropHp) {
    once([&] {
      t.MaxHp += static_cast<int>(static_cast<float>(t.MaxHp) * 0.5f);
      t.CurrentHp(t.currentHp);  // the bar shows the new maximum; HP itself is not raised
    });
  } else if (shape == bt::PropStun) {
    add_buff(t, bt::BuffStun);
    t.HitReaction();
  }
  if (shape != bt::PropStun) t.PlayEffect(a->SkillName);
  im.platform.scheduler.after(this, kStandingActionSeconds, [this] {
    routine_done();
    if (CurrentBac) CurrentBac->Anim_Num -= 1;
  });
}

// ---- values ----

int FightAnim::CalculateAttack(const BattleAnimClass& a) {
  const auto& type = attack_type(a);
  auto& u = *a.SelfStaff;
  if (type == bt::Physical) return CriticalNum(u);
  if (type == bt::Magic || type == bt::MagicPierce) {
    FlotType = 3;
    return u.magicAttack;
  }
  if (type == bt::Mixed) {
    FlotType = 5;
    return u.attack + u.magicAttack;
  }
  if (type == bt::Heal) {
    FlotType = 2;
    return u.magicAttack;
  }
  return 0;
}

int FightAnim::CriticalNum(StaffProp& unit) {
  int roll = CurrentBac ? CurrentBac->HitNumber1 : 0;
  if (unit.hit < roll) {
    FlotType = 1;
    return unit.attack;
  }
  FlotType = 4;
  return static_cast<int>(static_cast<float>(unit.attack * unit.hitDamage) * 0.01f);
}

bool FightAnim::SetSkillRandomNum(int n) {
  Random_Open = CurrentBac && CurrentBac->HitNumber2 < n + 1;
  return Random_Open;
}

void FightAnim::SuckHp(BattleAnimClass& a, float fraction) {
  a.SelfStaff->ChangeHp(static_cast<int>(static_cast<float>(FightAttack) * fraction), bt::Heal, 2);
}

void FightAnim::add_buff(StaffProp& u, int id) { u.buff_Manager->AddBuff(id, u); }

// ---- hit moments ----

void FightAnim::named_hit(const char* shape, const std::vector<StaffProp*>& targets) {
  auto& a = *CurrentBac;
  auto* actor = a.SelfStaff;
  const bt::NamedSkill* row = bt::find_named_skill(shape, a.SkillName);
  // A name outside its shape's table deals its attack value.
  if (!row) {
    FightAttack = CurrentAttack;
    return;
  }
  switch (row->rule) {
    case bt::DamageRule::Multiply: FightAttack = times(CurrentAttack, row->multiplier); break;
    case bt::DamageRule::TargetDefensePlus: {
      int def = a.TargetStaff ? a.TargetStaff->defense : 0;
      FightAttack = static_cast<int>(static_cast<float>(def) + static_cast<float>(CurrentAttack) * row->multiplier);
      break;
    }
    case bt::DamageRule::Spread:
      FightAttack = static_cast<int>((static_cast<float>(a.HitNumber3) * 0.01f) * static_cast<float>(CurrentAttack));
      break;
  }
  auto& living = living_;
  living.clear();
  for (auto* t : targets)
    if (alive(t)) living.push_back(t);
  for (auto& e : row->effects) {
    switch (e.kind) {
      case bt::EffectKind::None: break;
      case bt::EffectKind::Stun:
      case bt::EffectKind::ChanceBuff:
        // One chance roll for the whole action: every target or none.
        if (SetSkillRandomNum(e.chance))
          for (auto* t : living) add_buff(*t, e.buff);
        break;
      case bt::EffectKind::Buff:
        for (auto* t : living) add_buff(*t, e.buff);
        break;
      case bt::EffectKind::Weaken:
        for (auto* t : living)
          if (bt::OpenSkillEffect(*t, a.SkillName, e.stats, -1, e.share, e.fixed)) t->PlayEffect("削弱");
        break;
      case bt::EffectKind::Boost:
        if (bt::OpenSkillEffect(*actor, a.SkillName, e.stats, +1, e.share, e.fixed)) actor->PlayEffect("强化");
        break;
      case bt::EffectKind::LifeSteal: SuckHp(a, e.steal); break;
      case bt::EffectKind::LifeStealPerTarget:
        for (auto* t : living) {
          (void)t;
          SuckHp(a, e.steal);
        }
        break;
      case bt::EffectKind::DirectMp:
        for (auto* t : living) t->CurrentMp(t->currentMp + e.mp);
        break;
    }
  }
}

void FightAnim::HitAnimationEvent() {
  if (!CurrentBac) return;
  auto& a = *CurrentBac;
  const auto& shape = a.AnimType;
  const auto& type = attack_type(a);
  auto* target = a.TargetStaff;
  if (shape == bt::Single) {
    one_.assign(1, target);
    named_hit(bt::Single, one_);
    if (alive(target)) target->HitReaction();
    target->ChangeHp(-FightAttack, type, FlotType);
  } else if (shape == bt::SingleColumn || shape == bt::Group || shape == bt::ShortGroup) {
    const char* table = shape == bt::SingleColumn ? bt::SingleColumn : shape == bt::Group ? bt::Group : bt::ShortGroup;
    named_hit(table, a.nTargetList);
    for (auto* t : a.nTargetList) {
      if (!alive(t)) continue;
      t->HitReaction();
      t->ChangeHp(-FightAttack, type, FlotType);
    }
  } else if (shape == bt::SingleHeal) {
    CurrentAttack = static_cast<int>(static_cast<float>(CurrentAttack) * 1.8f);
    if (alive(target)) {
      target->ChangeHp(CurrentAttack, type, FlotType);
      add_buff(*target, bt::BuffHealOverTime);
      target->PlayEffect("治疗");
    }
  } else if (shape == bt::GroupHeal) {
    named_hit(bt::GroupHeal, a.nTargetList);
    for (auto* t : a.nTargetList) {
      if (!alive(t)) continue;
      t->ChangeHp(FightAttack, type, FlotType);
      t->PlayEffect("治疗");
    }
  } else if (shape == bt::GroupGainShape) {
    for (auto* t : a.nTargetList) {
      if (!alive(t)) continue;
      add_buff(*t, bt::BuffDefenseUp);
      t->PlayEffect("防御提升");
    }
  } else if (shape == bt::GroupSubShape) {
    for (auto* t : a.nTargetList) {
      if (!alive(t)) continue;
      add_buff(*t, bt::BuffArmorCrack);
      t->PlayEffect("碎甲");
    }
  }
  PassiveSuit();
}

void FightAnim::PassiveSuit() {
  auto& a = *CurrentBac;
  auto* actor = a.SelfStaff;
  if (!actor->saveSuitDict) return;
  for (auto& [name, suit] : *actor->saveSuitDict) {
    if (!suit.Suit5_Open) continue;
    if (name == bt::SuitFlame) {
      if (!a.nTargetList.empty()) {
        for (auto* t : a.nTargetList)
          if (t->Group == 2 && alive(t)) add_buff(*t, bt::BuffBurnId);
      } else if (a.TargetStaff && a.TargetStaff->Group == 2 && alive(a.TargetStaff)) {
        add_buff(*a.TargetStaff, bt::BuffBurnId);
      }
    } else if (name == bt::SuitNecro) {
      SuckHp(a, 0.1f);
    } else if (name == bt::SuitFearless) {
      // This hit is already dealt: the raise acts on the later hit moments of the action.
      if (actor->currentHp <= static_cast<int>(static_cast<float>(actor->MaxHp) * 0.2f))
        CurrentAttack = static_cast<int>(static_cast<float>(CurrentAttack) * 1.8f);
    }
  }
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
  std::string clip = a.SelfStaff->icon + "_" + kind;
  if (p->clip != clip) p->clip = std::move(clip);
  p->volume = volume;
  p->play();  // it stops when the action is over
}
