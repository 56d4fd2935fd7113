#pragma once
// A unit's buffs on the screen: the rules decide (battle_rules.h) and this plays what they
// decided: the icons, the stun mark, and the buff phase one buff at a time. The buffs themselves
// are the unit's (`BattleUnit::m_Buffs`): buffs never stack, switching on an active buff only
// renews its time.
#include <vector>

#include "battle/battle_rules.h"
#include "core/instance_manager.h"

class StaffProp;
class FightFollowFloat;

class Buff_Manager {
 public:
  Buff_Manager(InstanceManager& im, StaffProp& unit, FightFollowFloat& panel);
  ~Buff_Manager();
  Buff_Manager(const Buff_Manager&) = delete;
  Buff_Manager& operator=(const Buff_Manager&) = delete;

  // Fresh inactive copies of every buff of the table, in table order.
  void CreateBuffs();
  // Switched on (or renewed) and shown at once.
  void AddBuff(int buffID, StaffProp& unit);
  // The unit's buff phase, decided now and shown over time: each active buff acts 0.3 s after
  // the one before, then, 0.5 s after the last, the countdown.
  void UpdateBuffEffect(StaffProp& unit);
  // The countdown, decided and shown at once.
  void UpdateBuffTime();
  // Ends an active buff as its running out would (the cure items).
  void EndBuff(int buffID, StaffProp& unit);
  // End of battle: every buff inactive without undoing its change, effect objects removed.
  void InitBuffs(StaffProp& unit);
  bool IsActive(int buffID) const;
  void UpdateBuffShow();

  // Buffs of the running phase still to act.
  int SurplusNum = 0;
  // What the running (or last) buff phase was decided to do.
  const sky::battle::BuffPhaseRecord& Phase() const { return phase_; }

 private:
  void act(std::size_t next);
  InstanceManager& im;
  StaffProp& unit_;
  FightFollowFloat& panel;
  sky::battle::BuffPhaseRecord phase_;
};
