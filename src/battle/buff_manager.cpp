#include "battle/buff_manager.h"

#include <spdlog/spdlog.h>

#include <string_view>

#include "battle/battle_texts.h"
#include "battle/staff_prop.h"
#include "core/data/game_dictionary.h"
#include "platform/platform.h"

namespace bt = sky::battle;

namespace {
constexpr double kBuffStep = 0.3;
constexpr double kBuffCountdownDelay = 0.5;

// The stat change a buff makes when it begins, by its name; the same amounts are taken back when
// it ends.
struct StatRule {
  std::string_view name;
  int sign;
  float share;
  bool attack, magicAttack, defense, magicDefense, speed;
};
constexpr StatRule kStatRules[] = {
    {bt::BuffAddAttack, +1, 0.2f, true, true, false, false, false},
    {bt::BuffAddDefense, +1, 0.2f, false, false, true, true, false},
    {bt::BuffBreakArmor, -1, 0.2f, false, false, true, true, false},
    {bt::BuffCold, -1, 0.3f, false, false, false, false, true},
    {bt::BuffFear, -1, 0.2f, true, true, false, false, false},
};

// What a buff does in every buff phase, by its name: a share of the unit's maximum HP.
struct PhaseRule {
  std::string_view name;
  int sign;
  float share;
  const char* attackType;
  int floatType;
  bool healEffect;
};
constexpr PhaseRule kPhaseRules[] = {
    {bt::BuffRegen, +1, 0.05f, bt::Nothing, 2, true},
    {bt::BuffBleed, -1, 0.05f, bt::TrueDamage, 6, false},
    {bt::BuffBurn, -1, 0.1f, bt::TrueDamage, 3, false},
};

const StatRule* stat_rule(const std::string& name) {
  for (auto& r : kStatRules)
    if (r.name == name) return &r;
  return nullptr;
}
const PhaseRule* phase_rule(const std::string& name) {
  for (auto& r : kPhaseRules)
    if (r.name == name) return &r;
  return nullptr;
}
int share_of(int v, float share) { return static_cast<int>(static_cast<float>(v) * share); }
}  // namespace

Buff_Manager::Buff_Manager(InstanceManager& im, FightFollowFloat& panel) : im(im), panel(panel) { CreateBuffs(); }

Buff_Manager::~Buff_Manager() { im.platform.scheduler.cancel_owner(this); }

void Buff_Manager::CreateBuffs() {
  im.platform.scheduler.cancel_owner(this);
  m_Buffs.clear();
  SurplusNum = 0;
  for (auto& [id, row] : im.gameDictionary->BuffDict) {
    BuffClass b;
    b.Buff_ID = row->Buff_ID;
    b.Buff_Icon = row->Buff_Icon;
    b.Buff_Name = row->Buff_Name;
    b.Buff_Type = row->Buff_Type;
    b.Buff_Time = row->Buff_Time;
    b.Is_Have = false;
    m_Buffs.emplace(id, std::move(b));
  }
}

bool Buff_Manager::IsActive(int buffID) const {
  auto it = m_Buffs.find(buffID);
  return it != m_Buffs.end() && it->second.Is_Have;
}

void Buff_Manager::AddBuff(int buffID, StaffProp& unit) {
  CurrentStaff = &unit;
  auto it = m_Buffs.find(buffID);
  auto row = im.gameDictionary->BuffDict.find(buffID);
  if (it == m_Buffs.end() || row == im.gameDictionary->BuffDict.end()) {
    spdlog::error("battle: no buff {}", buffID);
    return;
  }
  auto& b = it->second;
  if (!b.Is_Have) {
    OnceAddBuffEffect(b, unit);
    if (buffID == bt::BuffStun) unit.SetStunMark(true);
  }
  // Renewing an active buff only resets its time: buffs never stack.
  b.Buff_Time = row->second->Buff_Time;
  b.Is_Have = true;
  UpdateBuffShow();
}

void Buff_Manager::OnceAddBuffEffect(BuffClass& b, StaffProp& u) {
  auto* r = stat_rule(b.Buff_Name);
  if (!r) return;
  if (r->attack) u.attack += r->sign * (b.Buff_AddAttack = share_of(u.attack, r->share));
  if (r->magicAttack) u.magicAttack += r->sign * (b.Buff_AddMagicAttack = share_of(u.magicAttack, r->share));
  if (r->defense) u.defense += r->sign * (b.Buff_AddDefense = share_of(u.defense, r->share));
  if (r->magicDefense) u.magicDefense += r->sign * (b.Buff_AddMagicDefense = share_of(u.magicDefense, r->share));
  if (r->speed) u.speed += r->sign * (b.Buff_AddSpeed = share_of(u.speed, r->share));
}

void Buff_Manager::OnceSubBuffEffect(BuffClass& b, StaffProp& u) {
  auto* r = stat_rule(b.Buff_Name);
  if (!r) return;
  if (r->attack) u.attack -= r->sign * b.Buff_AddAttack;
  if (r->magicAttack) u.magicAttack -= r->sign * b.Buff_AddMagicAttack;
  if (r->defense) u.defense -= r->sign * b.Buff_AddDefense;
  if (r->magicDefense) u.magicDefense -= r->sign * b.Buff_AddMagicDefense;
  if (r->speed) u.speed -= r->sign * b.Buff_AddSpeed;
}

void Buff_Manager::UpdateBuffEffect(StaffProp& unit) {
  CurrentStaff = &unit;
  std::vector<int> ids;
  for (auto& [id, b] : m_Buffs)
    if (b.Is_Have) ids.push_back(id);
  SurplusNum = static_cast<int>(ids.size());
  if (ids.empty()) return;  // nothing to do: no waits, no countdown
  acting_ = std::move(ids);
  act(0);
}

void Buff_Manager::act(std::size_t next) {
  auto& sched = im.platform.scheduler;
  sched.after(this, kBuffStep, [this, next] {
    if (!CurrentStaff || next >= acting_.size()) return;
    auto& unit = *CurrentStaff;
    --SurplusNum;
    auto it = m_Buffs.find(acting_[next]);
    if (it != m_Buffs.end()) {
      if (auto* r = phase_rule(it->second.Buff_Name)) {
        int amount = share_of(unit.MaxHp, r->share);
        // A unit its first buff took down takes nothing more from the next one.
        bool alive = unit.currentHp > 0;
        unit.ChangeHp(r->sign * amount, r->attackType, r->floatType);
        if (r->healEffect && alive) unit.PlayEffect("治疗");
      }
    }
    if (SurplusNum == 0) {
      im.platform.scheduler.after(this, kBuffCountdownDelay, [this] { UpdateBuffTime(); });
      return;
    }
    act(next + 1);
  });
}

void Buff_Manager::UpdateBuffTime() {
  for (auto& [id, b] : m_Buffs) {
    if (!b.Is_Have) continue;
    b.Buff_Time -= 1;
    if (b.Buff_Time > 0) continue;
    b.Is_Have = false;
    if (CurrentStaff) {
      OnceSubBuffEffect(b, *CurrentStaff);
      if (id == bt::BuffStun) CurrentStaff->SetStunMark(false);
    }
  }
  UpdateBuffShow();
}

void Buff_Manager::EndBuff(int buffID, StaffProp& unit) {
  auto it = m_Buffs.find(buffID);
  if (it == m_Buffs.end() || !it->second.Is_Have) return;
  it->second.Is_Have = false;
  OnceSubBuffEffect(it->second, unit);
  if (buffID == bt::BuffStun) unit.SetStunMark(false);
  UpdateBuffShow();
}

void Buff_Manager::UpdateBuffShow() { panel.SetBuffIcons(m_Buffs); }

void Buff_Manager::InitBuffs(StaffProp& unit) {
  im.platform.scheduler.cancel_owner(this);
  unit.SetStunMark(false);
  for (auto& [id, b] : m_Buffs) b.Is_Have = false;
  SurplusNum = 0;
  UpdateBuffShow();
}
