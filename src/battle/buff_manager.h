#pragma once
// A unit's buff set: its own copy of every buff of the buff table, each active or not. Buffs
// never stack: switching on an active buff only renews its time.
#include <map>
#include <vector>

#include "core/data/records.h"
#include "core/instance_manager.h"

class StaffProp;
class FightFollowFloat;

class Buff_Manager {
 public:
  Buff_Manager(InstanceManager& im, FightFollowFloat& panel);
  ~Buff_Manager();
  Buff_Manager(const Buff_Manager&) = delete;
  Buff_Manager& operator=(const Buff_Manager&) = delete;

  // Fresh inactive copies of every buff of the table, in table order.
  void CreateBuffs();
  void AddBuff(int buffID, StaffProp& unit);
  // The unit's buff routine for one buff phase: each active buff acts 0.3 s after the one before,
  // then, 0.5 s after the last, the countdown.
  void UpdateBuffEffect(StaffProp& unit);
  void UpdateBuffTime();
  void OnceAddBuffEffect(BuffClass& buff, StaffProp& unit);
  void OnceSubBuffEffect(BuffClass& buff, StaffProp& unit);
  void UpdateBuffShow();
  // Ends an active buff as its running out would (the cure items).
  void EndBuff(int buffID, StaffProp& unit);
  // End of battle: every buff inactive without undoing its change, effect objects removed.
  void InitBuffs(StaffProp& unit);
  bool IsActive(int buffID) const;

  std::map<int, BuffClass> m_Buffs;
  int SurplusNum = 0;
  StaffProp* CurrentStaff = nullptr;

 private:
  void act(std::size_t next);
  std::vector<int> acting_;  // the buffs of the running routine, in table order
  InstanceManager& im;
  FightFollowFloat& panel;
};
