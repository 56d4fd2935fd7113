#include "battle/staff_prop.h"

#include <fmt/compile.h>
#include <fmt/format.h>

#include <cmath>
#include <cstdlib>

#include "battle/battle_texts.h"
#include "battle/buff_manager.h"
#include "core/click_control.h"
#include "core/data/game_dictionary.h"
#include "core/scene_hooks.h"
#include "platform/platform.h"

namespace bt = sky::battle;

// ---- number styles ----

const ChangeHpFloat::Look& ChangeHpFloat::LookOf(int floatType) {
  static const Look looks[6] = {{"#FF9900", 50, false}, {"#33DD55", 50, false}, {"#66CCFF", 45, false},
                                {"#FF3030", 65, true},  {"#FF33CC", 50, false}, {"#FFFFFF", 50, false}};
  return looks[floatType >= 1 && floatType <= 6 ? floatType - 1 : 0];
}

std::string ChangeHpFloat::Text(int value, int floatType) {
  return fmt::format(FMT_COMPILE("<color={}>{}</color>"), LookOf(floatType).color, value);
}

// ---- the floating panel ----

namespace {
constexpr double kFloatSeconds = 0.5;    // a number stays this long at its final size
constexpr double kFloatGrowSeconds = 0.2;  // and takes this long to grow to it
constexpr double kHpLastStep = 4;        // percentage points the trailing bar drops per step
constexpr double kHpLastDelay = 0.03;
constexpr double kEffectSeconds = 1.0;
constexpr int kFloatPool = 4;

sky::Widget& bar(sky::Widget& parent, const std::string& name) {
  auto& b = parent.add_slider(name, 0, 100, 100, {});
  b.set_interactable(false);
  b.set_style("bar");
  return b;
}

int percent(int current, int max) {
  if (max <= 0) return 0;
  long long p = static_cast<long long>(current) * 100 / max;
  return static_cast<int>(std::clamp<long long>(p, 0, 100));
}
}  // namespace

FightFollowFloat::FightFollowFloat(InstanceManager& im, sky::Widget& c, const std::string& followId)
    : cell(c),
      NameText(c.add_text("NameText")),
      TypeImage(c.add_image("TypeImage")),
      HpText(c.add_text("HpText")),
      HpSlider(bar(c, "HpSlider")),
      HpLastSlider(bar(c, "HpLastSlider")),
      MpText(c.add_text("MpText")),
      MpSlider(bar(c, "MpSlider")),
      BuffTrans(c.add_list("BuffTrans")),
      FloatTrans(c.add_list("FloatTrans")),
      SelectBtn(c.add_button("SelectBtn", "目标", {})),
      ActMark(c.add_text("ActMark", "行动中")),
      im(im) {
  // The client places the panel over the world object it names.
  cell.set_style("follow:" + followId);
  // A small pool of number popups, reused oldest first.
  for (int i = 0; i < kFloatPool; ++i) {
    auto& f = FloatTrans.add_cell();
    f.add_text("FloatText");
    f.add_image("CritMark", "AllTextrue/Fight_T/Critical").set_text("暴击");
    f.set_active(false);
  }
  floatGen_.assign(kFloatPool, 0);
  // One icon per buff of the table, in table order; the active ones are shown.
  if (im.gameDictionary)
    for (auto& [id, b] : im.gameDictionary->BuffDict) {
      auto& c = BuffTrans.add_cell();
      c.add_image("BuffIcon", sky::resource_path("Icon/Buff_Icon", b->Buff_Icon)).set_text(b->Buff_Name);
      c.set_active(false);
      buffCells_[id] = &c;
    }
  HpLastSlider.set_style("bar-trail");
  MpSlider.set_style("bar-mp");
  BuffTrans.set_style("grid");
  FloatTrans.set_style("floats");
  TypeImage.set_active(false);
  SelectBtn.set_active(false);
  ActMark.set_style("badge");
  ActMark.set_active(false);
  cell.set_active(false);
}

FightFollowFloat::~FightFollowFloat() { im.platform.scheduler.cancel_owner(this); }

void FightFollowFloat::Attach() {
  im.platform.scheduler.cancel_owner(this);
  hpLastRunning_ = false;
  hpLastId_ = 0;
  hide_floats();
  SetBuffIcons({});
  SelectBtn.set_active(false);
  ActMark.set_active(false);
  cell.set_active(true);
}

void FightFollowFloat::Return() {
  im.platform.scheduler.cancel_owner(this);
  hpLastRunning_ = false;
  hpLastId_ = 0;
  hide_floats();
  SelectBtn.set_active(false);
  ActMark.set_active(false);
  cell.set_active(false);
}

void FightFollowFloat::SetName(const std::string& name) { NameText.set_text(name); }

void FightFollowFloat::SetType(int group, const std::string& staffType) {
  if (group == 1) {
    TypeImage.set_active(false);
    return;
  }
  // The stages write the ranks in English ("Clear", "Elite", "Boss"); the Chinese rank words
  // select the same badges.
  const char* badge = nullptr;
  if (staffType == bt::BadgeClear || staffType == bt::RankClear) badge = bt::BadgeClear;
  else if (staffType == bt::BadgeElite || staffType == bt::RankElite) badge = bt::BadgeElite;
  else if (staffType == bt::BadgeBoss || staffType == bt::RankBoss) badge = bt::BadgeBoss;
  TypeImage.set_active(true);
  if (!badge) return;
  static const std::map<std::string, std::string> pictures{
      {bt::BadgeClear, "AllTextrue/Fight_T/Type_Clear"},
      {bt::BadgeElite, "AllTextrue/Fight_T/Type_Elite"},
      {bt::BadgeBoss, "AllTextrue/Fight_T/Type_Boss"}};
  TypeImage.set_image(pictures.at(badge));
  TypeImage.set_text(badge);
  TypeImage.set_style(badge == std::string(bt::BadgeBoss)    ? "Wupink_Cheng"
                      : badge == std::string(bt::BadgeElite) ? "Wupink_Zi"
                                                             : "Wupink_Hui");
}

void FightFollowFloat::SetHp(int current, int max) {
  if (current == shownHp_[0] && max == shownHp_[1]) return;
  shownHp_[0] = current, shownHp_[1] = max;
  HpText.set_text(fmt::format(FMT_COMPILE("{}/{}"), current, max));
  HpSlider.set_value(percent(current, max));
}

void FightFollowFloat::SetMp(int current, int max) {
  if (current == shownMp_[0] && max == shownMp_[1]) return;
  shownMp_[0] = current, shownMp_[1] = max;
  MpText.set_text(fmt::format(FMT_COMPILE("{}/{}"), current, max));
  MpSlider.set_value(percent(current, max));
}

void FightFollowFloat::InitHpLastValue() {
  // Only the trailing bar's steps stop; numbers still floating keep their own removal.
  if (hpLastId_) im.platform.scheduler.cancel(hpLastId_);
  hpLastId_ = 0;
  hpLastRunning_ = false;
  HpLastValue = HpSlider.value();
  HpLastSlider.set_value(HpLastValue);
}

void FightFollowFloat::StartHpLast() {
  if (HpSlider.value() >= HpLastValue) {
    HpLastValue = HpSlider.value();
    HpLastSlider.set_value(HpLastValue);
    return;
  }
  if (hpLastRunning_) return;  // the running steps reach the new value on their own
  hpLastRunning_ = true;
  hpLastId_ = im.platform.scheduler.after(this, kHpLastDelay, [this] { step_hp_last(); });
}

void FightFollowFloat::step_hp_last() {
  double target = HpSlider.value();
  HpLastValue = std::max(target, HpLastValue - kHpLastStep);
  HpLastSlider.set_value(HpLastValue);
  if (HpLastValue <= target) {
    hpLastRunning_ = false;
    hpLastId_ = 0;
    return;
  }
  hpLastId_ = im.platform.scheduler.after(this, kHpLastDelay, [this] { step_hp_last(); });
}

void FightFollowFloat::hide_floats() {
  for (std::size_t i = 0; i < FloatTrans.cell_count(); ++i) FloatTrans.cell(i).set_active(false);
}

void FightFollowFloat::ShowFloat(int value, int floatType) {
  const int slot = nextFloat_;
  nextFloat_ = (nextFloat_ + 1) % kFloatPool;
  auto& c = FloatTrans.cell(static_cast<std::size_t>(slot));
  const auto& look = ChangeHpFloat::LookOf(floatType);
  auto& t = c.field("FloatText");
  t.set_text(ChangeHpFloat::Text(value, floatType));
  static const char* const styles[6] = {"float1 size50", "float2 size50", "float3 size45",
                                        "float4 size65", "float5 size50", "float6 size50"};
  t.set_style(styles[floatType >= 1 && floatType <= 6 ? floatType - 1 : 0]);
  c.field("CritMark").set_active(look.critical);
  c.set_active(true);
  const auto gen = ++floatGen_[slot];
  im.platform.scheduler.after(this, kFloatGrowSeconds + kFloatSeconds, [this, slot, gen] {
    if (floatGen_[slot] == gen) FloatTrans.cell(static_cast<std::size_t>(slot)).set_active(false);
  });
}

int FightFollowFloat::FloatsShown() const {
  int n = 0;
  for (std::size_t i = 0; i < FloatTrans.cell_count(); ++i) n += FloatTrans.children()[i]->active();
  return n;
}

void FightFollowFloat::SetBuffIcons(const std::vector<const BuffClass*>& active) {
  for (auto& [id, c] : buffCells_) c->set_active(false);
  for (auto* b : active) {
    auto it = buffCells_.find(b->Buff_ID);
    if (it != buffCells_.end()) it->second->set_active(true);
  }
}

// ---- the unit ----

namespace {
constexpr double kUnitSize = 2.2;
constexpr double kSelectSize = 2.4;
constexpr int kFrontBoost = 50;
constexpr int kSelectZ = 300;
constexpr int kEffectZ = 250;

std::string cell_key(int group, int column, int row) {
  return fmt::format("{}_{}_{}", group == 1 ? "F" : "E", column, row);
}
}  // namespace

StaffProp::StaffProp(InstanceManager& im, int group, int column, int row, const sky::BattleCellPlace& place,
                     sky::BattlePoint areaCentre, sky::Widget& panelCell)
    : Group(group),
      StaffStance(place.StaffStance),
      im(im),
      pf(im.platform),
      column_(column),
      row_(row),
      home_{areaCentre.x + place.at.x, areaCentre.y + place.at.y},
      pos_(home_),
      modelId_("Staff_" + cell_key(group, column, row)),
      selectId_("SelectTrans_" + cell_key(group, column, row)),
      stunId_("Stun_" + cell_key(group, column, row)),
      effectId_("Effect_" + cell_key(group, column, row)) {
  panel_ = std::make_unique<FightFollowFloat>(im, panelCell, modelId_);
  UiFollow = panel_.get();
  buffs_ = std::make_unique<Buff_Manager>(im, *panel_);
  buff_Manager = buffs_.get();
  panel_->SelectBtn.set_on_click([this] {
    // Pressing the marker on the panel is the same as tapping it.
    auto* o = pf.world.object(selectId_);
    if (o && o->active && this->im.click_ControlCenter) this->im.click_ControlCenter->ClickCollider(o->x, o->y);
  });
  sky::WorldObject model;
  model.id = modelId_;
  model.tag = "StaffProp";
  model.x = home_.x, model.y = home_.y, model.w = kUnitSize, model.h = kUnitSize;
  model.z = StaffStance;
  model.active = false;
  pf.world.place(model);
  sky::WorldObject select;
  select.id = selectId_;
  select.tag = "Staff_Collder";
  select.label = "目标";
  select.image = "AllTextrue/Fight_T/SelectTrans";
  select.x = home_.x, select.y = home_.y, select.w = kSelectSize, select.h = kSelectSize;
  select.z = kSelectZ;
  select.active = false;
  pf.world.place(select);
  // The unit's effect object (one at a time: a new one replaces the last) and its stun mark.
  sky::WorldObject fx;
  fx.id = effectId_;
  fx.tag = "FightEffect";
  fx.x = home_.x, fx.y = home_.y + 0.4, fx.w = 1.6, fx.h = 1.6;
  fx.z = kEffectZ;
  fx.active = false;
  pf.world.place(fx);
  sky::WorldObject stun;
  stun.id = stunId_;
  stun.tag = "FightEffect";
  stun.label = "眩晕";
  stun.image = "All_Prefeb/Effect_Prefeb/Stun";
  stun.x = home_.x, stun.y = home_.y + 1.2, stun.w = 1.2, stun.h = 0.6;
  stun.z = kEffectZ;
  stun.active = false;
  pf.world.place(stun);
}

StaffProp::~StaffProp() { pf.scheduler.cancel_owner(this); }

void StaffProp::Current_StaffClass(std::shared_ptr<StaffClass> sc) {
  current_StaffClass = std::move(sc);
  // A fresh panel and buff set from the pool.
  IsMove = true;
  panel_->Attach();
  UiFollow = panel_.get();
  buffs_->CreateBuffs();
  buff_Manager = buffs_.get();
}

void StaffProp::CurrentHp(int v) {
  currentHp = v;
  panel_->SetHp(currentHp, MaxHp);
  if (currentHp > 0 && dead_) {
    dead_ = false;
    refresh_model();
  }
}

void StaffProp::CurrentMp(int v) {
  currentMp = v;
  panel_->SetMp(currentMp, MaxMp);
}

void StaffProp::Icon(const std::string& v) {
  icon = v;
  modelImage_ = sky::resource_path("All_Prefeb/Staff_Prefeb", icon);
  dead_ = false;
  refresh_model();
  SetSelect(false);
}

void StaffProp::StaffName(const std::string& v) {
  staffName = v;
  panel_->SetName(v);
  panel_->SetType(Group, StaffType);
  refresh_model();
}

void StaffProp::refresh_model() {
  auto* o = pf.world.object(modelId_);
  if (!o) return;
  o->image = modelImage_;
  o->label = dead_ ? staffName + "（倒下）" : staffName;
  pf.world.touch();
}

bool StaffProp::HasSuit5(const char* name) const {
  if (!saveSuitDict) return false;
  auto it = saveSuitDict->find(name);
  return it != saveSuitDict->end() && it->second.Suit5_Open;
}

void StaffProp::ChangeHp(int hpValue, const std::string& attackType, int floatType) {
  // A unit already down takes nothing more: its fall was reported once, when it fell.
  if (currentHp <= 0) return;
  if (attackType == bt::Physical) {
    hpValue = std::min(hpValue + defense, -1);
  } else if (attackType == bt::Magic) {
    hpValue = std::min(hpValue + magicDefense, -1);
  } else if (attackType == bt::MagicPierce) {
    hpValue = std::min(hpValue + static_cast<int>(static_cast<float>(magicDefense) * 0.5f), -1);
  } else if (attackType == bt::Mixed) {
    hpValue = std::min(hpValue + defense + magicDefense, -1);
  } else if (attackType == bt::Heal) {
    if (HasSuit5(bt::SuitPope)) hpValue += static_cast<int>(static_cast<float>(hpValue) * 0.5f);
    panel_->InitHpLastValue();
  }
  CurrentHp(currentHp + hpValue);
  panel_->ShowFloat(std::abs(hpValue), floatType);
  panel_->StartHpLast();
  if (currentHp > 0) {
    if (currentHp > MaxHp) CurrentHp(MaxHp);
    return;
  }
  if (Ss_SuitOpen && HasSuit5(bt::SuitHoly)) {
    CurrentHp(static_cast<int>(static_cast<float>(MaxHp) * 0.2f));
    PlayEffect("复活");
    Ss_SuitOpen = false;
  }
  if (currentHp <= 0) {
    sky::hooks::monitor_task(im, bt::TaskKill, current_StaffClass ? current_StaffClass->Id : 0);
    CurrentHp(0);
    dead_ = true;
    refresh_model();
    SetStunMark(false);
    return;
  }
  if (currentHp > MaxHp) CurrentHp(MaxHp);
}

void StaffProp::ChangeMp(int mpValue) {
  int v = currentMp + mpValue;
  if (v < 0) v = 0;
  if (v > MaxMp) v = MaxMp;
  CurrentMp(v);
}

void StaffProp::InitHpLastValue() { panel_->InitHpLastValue(); }

void StaffProp::ResetUnit() {
  Ss_SuitOpen = true;
  IsMove = false;
  buffs_->InitBuffs(*this);
  panel_->Return();
  pf.scheduler.cancel_owner(this);
  if (auto* fx = pf.world.object(effectId_); fx && fx->active) {
    fx->active = false;
    pf.world.touch();
  }
  SetSelect(false);
  SetDrawOrderBoost(false);
  SetPosition(home_);
}

void StaffProp::Show(bool on) {
  if (shown_ != on) {
    shown_ = on;
    if (auto* o = pf.world.object(modelId_)) {
      o->active = on;
      pf.world.touch();
    }
  }
  if (!on) {
    SetSelect(false);
    SetStunMark(false);
    panel_->Return();
  }
}

void StaffProp::SetPosition(sky::BattlePoint p) {
  if (p.x == pos_.x && p.y == pos_.y) return;
  pos_ = p;
  if (auto* o = pf.world.object(modelId_)) {
    o->x = p.x;
    o->y = p.y;
    pf.world.touch();
  }
}

sky::BattlePoint StaffProp::AttackPositon() const {
  // In front of the unit, on the side facing the other grid.
  return {home_.x, home_.y + (Group == 1 ? 1.2 : -1.2)};
}

void StaffProp::SetDrawOrderBoost(bool front) {
  if (front_ == front) return;
  front_ = front;
  if (auto* o = pf.world.object(modelId_)) {
    o->z = StaffStance + (front ? kFrontBoost : 0);
    pf.world.touch();
  }
}

void StaffProp::SetSelect(bool on) {
  if (selectShown_ == on) return;
  selectShown_ = on;
  panel_->SelectBtn.set_active(on);
  if (auto* o = pf.world.object(selectId_)) {
    o->active = on;
    pf.world.touch();
  }
}

void StaffProp::HitReaction() {
  // A short knock back, away from the other side.
  sky::BattlePoint knocked{pos_.x, pos_.y + (Group == 1 ? -0.15 : 0.15)};
  SetPosition(knocked);
  pf.scheduler.after(this, 0.15, [this, knocked] {
    if (pos_.x == knocked.x && pos_.y == knocked.y) SetPosition(home_);
  });
}

void StaffProp::PlayEffect(const std::string& name) {
  auto* fx = pf.world.object(effectId_);
  if (!fx) return;
  fx->label = name;
  fx->image = sky::resource_path("All_Prefeb/Effect_Prefeb", name);
  fx->active = true;
  pf.world.touch();
  const auto gen = ++effectGen_;
  pf.scheduler.after(this, kEffectSeconds, [this, gen] {
    if (effectGen_ != gen) return;  // a later effect took its place
    if (auto* o = pf.world.object(effectId_)) {
      o->active = false;
      pf.world.touch();
    }
  });
}

void StaffProp::SetStunMark(bool on) {
  if (stunShown_ == on) return;
  stunShown_ = on;
  if (auto* s = pf.world.object(stunId_)) {
    s->active = on;
    pf.world.touch();
  }
}
