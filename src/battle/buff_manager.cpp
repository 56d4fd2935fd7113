/*
 * Turns the buff rules' decisions into timed play on one unit. UpdateBuffEffect has the rules fill
 * phase_ at once, and act then walks its ticks by index, so phase_ must stay unchanged until the
 * countdown has played. The waits are owned by this object and are cancelled on rebuild, reset and
 * destruction.
 */
#include "battle/buff_manager.h"

#include "battle/staff_prop.h"
#include "platform/platform.h"

namespace bt = sky::battle;

namespace {
constexpr double kBuffStep = 0.3;
constexpr double kBuffCountdownDelay = 0.5;
}  // namespace

Buff_Manager::Buff_Manager(InstanceManager& im, StaffProp& unit, FightFollowFloat& panel)
    : im(im), unit_(unit), panel(panel) {
  CreateBuffs();
}

Buff_Manager::~Buff_Manager() { im.platform.scheduler.cancel_owner(this); }

void Buff_Manager::CreateBuffs() {
  im.platform.scheduler.cancel_owner(this);
  bt::CreateBuffs(im, unit_);
  SurplusNum = 0;
}

bool Buff_Manager::IsActive(int buffID) const { return unit_.BuffActive(buffID); }

void Buff_Manager::AddBuff(int buffID, StaffProp& unit) {
  bt::UnitEvents events;
  bt::AddBuff(im, unit, buffID, events);
  bt::Play(events);
}

void Buff_Manager::UpdateBuffEffect(StaffProp& unit) {
  bt::BuffPhase(im, unit, phase_);
  SurplusNum = static_cast<int>(phase_.ticks.size());
  if (phase_.ticks.empty()) return;  // nothing to do: no waits, no countdown
  act(0);
}

void Buff_Manager::act(std::size_t next) {
  im.platform.scheduler.after(this, kBuffStep, [this, next] {
    if (next >= phase_.ticks.size()) return;
    // Reaches 0 with the last tick, before the countdown plays. Three ticks play at 0.3, 0.6 and
    // 0.9 s and the countdown at 1.4 s.
    --SurplusNum;
    bt::Play(phase_.ticks[next].events);
    if (SurplusNum == 0) {
      im.platform.scheduler.after(this, kBuffCountdownDelay, [this] { bt::Play(phase_.countdown); });
      return;
    }
    act(next + 1);
  });
}

void Buff_Manager::UpdateBuffTime() {
  bt::UnitEvents events;
  bt::CountDownBuffs(unit_, events);
  bt::Play(events);
}

void Buff_Manager::EndBuff(int buffID, StaffProp& unit) {
  bt::UnitEvents events;
  bt::EndBuff(unit, buffID, events);
  bt::Play(events);
}

void Buff_Manager::UpdateBuffShow() { panel.SetBuffIcons(unit_.m_Buffs); }

void Buff_Manager::InitBuffs(StaffProp& unit) {
  // Cancelled first, so no waiting tick can play on a unit whose buffs were just cleared.
  im.platform.scheduler.cancel_owner(this);
  unit.SetStunMark(false);
  bt::ClearBuffs(unit);
  SurplusNum = 0;
  UpdateBuffShow();
}
