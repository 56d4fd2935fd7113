/*
 * Draws a battle unit: its model, target marker, effect and stun mark as world objects, and a
 * floating panel of widgets. An HP or MP change is first decided as a list of events, which
 * StaffProp::Play then replays on the panel and the world objects. World objects are looked up by
 * id through refs_ when needed and reported with touched() after an edit. The panel's moving parts
 * share one scheduled tick that renews itself while something is still moving. Scheduled callbacks
 * capture `this`, so both destructors cancel them by owner.
 */
#include "battle/staff_prop.h"

#include <fmt/compile.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "battle/battle_texts.h"
#include "battle/buff_manager.h"
#include "core/click_control.h"
#include "core/data/game_dictionary.h"
#include "platform/platform.h"

namespace bt = sky::battle;

// ---- number styles ----

const ChangeHpFloat::Look& ChangeHpFloat::LookOf(int floatType) {
  // Row n - 1 holds style n. The sizes are repeated in the style strings of ShowFloat, so change
  // both together.
  static const Look looks[6] = {{"#FF9900", 50, false}, {"#33DD55", 50, false}, {"#66CCFF", 45, false},
                                {"#FF3030", 65, true},  {"#FF33CC", 50, false}, {"#FFFFFF", 50, false}};
  return looks[floatType >= 1 && floatType <= 6 ? floatType - 1 : 0];
}

std::string ChangeHpFloat::Text(int value, int floatType) {
  std::string out;
  Text(value, floatType, out);
  return out;
}

// Writes into the caller's string so that its capacity is reused from one number to the next.
// Sixteen characters hold any 32-bit int (at most 11 with the sign), so r.size, which counts the
// untruncated length, stays inside `digits`.
void ChangeHpFloat::Text(int value, int floatType, std::string& out) {
  out.assign("<color=");
  out += LookOf(floatType).color;
  out += '>';
  char digits[16];
  auto r = fmt::format_to_n(digits, sizeof digits, FMT_COMPILE("{}"), value);
  out.append(digits, r.size);
  out += "</color>";
}

// ---- the floating panel ----

namespace {
constexpr double kFloatSeconds = 0.5;    // a number stays this long at its final size
constexpr double kFloatGrowSeconds = 0.2;  // and takes this long to grow to it
constexpr double kHpLastStep = 4;        // percentage points the trailing bar drops per step
constexpr double kHpLastDelay = 0.03;
constexpr double kEffectSeconds = 1.0;
constexpr int kFloatPool = 4;
constexpr double kHitSeconds = 0.3;

sky::Widget& bar(sky::Widget& parent, const std::string& name) {
  auto& b = parent.add_slider(name, 0, 100, 100, {});
  b.set_interactable(false);
  b.set_style("bar");
  return b;
}

// Whole percent, rounded down and held to 0-100: 150 of 400 gives 37, and 1 of 200 gives 0
// although the unit still has HP. The product is taken in 64 bits because current × 100 leaves the
// int range above about 21 million.
int percent(int current, int max) {
  if (max <= 0) return 0;
  long long p = static_cast<long long>(current) * 100 / max;
  return static_cast<int>(std::clamp<long long>(p, 0, 100));
}
}  // namespace

// The icons point at the names inside the dictionary's records, so those records must stay in
// place until the panels have been built from the list.
std::vector<FightFollowFloat::BuffIcon> FightFollowFloat::BuffIcons(InstanceManager& im) {
  std::vector<BuffIcon> icons;
  icons.reserve(im.gameDictionary->BuffDict.size());
  for (auto& [id, b] : im.gameDictionary->BuffDict)
    icons.push_back({id, sky::resource_path("Icon/Buff_Icon", b->Buff_Icon), &b->Buff_Name});
  return icons;
}

FightFollowFloat::FightFollowFloat(InstanceManager& im, sky::Widget& c, const std::string& followId,
                                   const std::vector<BuffIcon>& icons)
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
  followStyle_ = "follow:" + followId;
  hitStyle_ = followStyle_ + " hit";
  cell.set_style(followStyle_);
  // A small pool of number popups, reused oldest first.
  floats_.reserve(kFloatPool);
  // Each popup's widgets are created once and only shown or hidden afterwards; ShowFloat walks the
  // slots in a ring.
  for (int i = 0; i < kFloatPool; ++i) {
    auto& f = FloatTrans.add_cell();
    auto& t = f.add_text("FloatText");
    auto& crit = f.add_image("CritMark", "AllTextrue/Fight_T/Critical");
    crit.set_text("暴击");
    f.set_active(false);
    floats_.push_back({&f, &t, &crit, 0.0});
  }
  // One icon per buff of the table, in table order; the active ones are shown.
  buffCells_.reserve(icons.size());
  // SetBuffIcon searches buffCells_ by bisection, so the icons must arrive in ascending id order.
  for (auto& icon : icons) {
    auto& c = BuffTrans.add_cell();
    c.add_image("BuffIcon", icon.picture).set_text(*icon.name);
    c.set_active(false);
    buffCells_.emplace_back(icon.id, &c);
  }
  HpLastSlider.set_style("bar-trail");
  MpSlider.set_style("bar-mp");
  BuffTrans.set_layout(sky::Widget::Layout::Grid);
  FloatTrans.set_style("floats");
  FloatTrans.set_layout(sky::Widget::Layout::Rows);
  TypeImage.set_active(false);
  SelectBtn.set_active(false);
  ActMark.set_style("badge");
  ActMark.set_active(false);
  cell.set_active(false);
}

FightFollowFloat::~FightFollowFloat() { im.platform.scheduler.cancel_owner(this); }

// Clears what the previous user of the panel left moving or showing. The HP and MP texts are not
// emptied, which is why the shownHp_ and shownMp_ caches can stay as they are.
void FightFollowFloat::Attach() {
  stop_tick();
  hide_floats();
  for (auto& [id, c] : buffCells_) c->set_active(false);
  SelectBtn.set_active(false);
  ActMark.set_active(false);
  cell.set_active(true);
}

void FightFollowFloat::Return() {
  stop_tick();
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
  // The badge constant itself or the matching rank word selects the badge. With neither, `badge`
  // stays null and the image is shown with the picture it last had.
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
  // Wrapping one side in std::string compares the characters rather than the pointers.
  TypeImage.set_style(badge == std::string(bt::BadgeBoss)    ? "Wupink_Cheng"
                      : badge == std::string(bt::BadgeElite) ? "Wupink_Zi"
                                                             : "Wupink_Hui");
}

void FightFollowFloat::SetHp(int current, int max) {
  // Skips the formatting and widget updates when nothing changed. The pair starts at -1/-1, so a
  // first real value gets through.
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
  // Only the trailing bar stops; numbers still floating keep their own time.
  hpLastRunning_ = false;
  HpLastValue = HpSlider.value();
  HpLastSlider.set_value(HpLastValue);
}

// Call after SetHp, since the bar's new value decides the case. A rise moves the trailing bar up
// at once; a drop starts the steps. From 100 to 80 it takes five steps of 4 points, about 0.15 s.
void FightFollowFloat::StartHpLast() {
  if (HpSlider.value() >= HpLastValue) {
    HpLastValue = HpSlider.value();
    HpLastSlider.set_value(HpLastValue);
    return;
  }
  if (hpLastRunning_) return;  // the running steps reach the new value on their own
  hpLastRunning_ = true;
  // Steps are counted from this moment, not from when the tick was scheduled, because a tick may
  // already be pending for a popup or a flinch.
  hpLastTime_ = im.platform.scheduler.game_time();
  want_tick();
}

void FightFollowFloat::Flinch() {
  cell.set_style(hitStyle_);
  hitUntil_ = im.platform.scheduler.game_time() + kHitSeconds;
  want_tick();
}

// One timed step per panel keeps its moving parts going: the trailing bar's steps of 4 points
// every 0.03 s, the numbers' time on screen and the flinch. Steps that fell due during a long
// frame are all taken at once.
void FightFollowFloat::want_tick() {
  // A nonzero tickId_ means a tick is already scheduled, so several moving parts asking at once
  // still share one callback.
  if (!tickId_) tickId_ = im.platform.scheduler.after(this, kHpLastDelay, [this] { tick(); });
}

void FightFollowFloat::stop_tick() {
  // The tick is the panel's only scheduled callback, so cancelling by owner stops just that. The
  // id must be cleared too, or want_tick would take it as still pending and never schedule again.
  im.platform.scheduler.cancel_owner(this);
  tickId_ = 0;
  hpLastRunning_ = false;
  hitUntil_ = -1;
  if (cell.style() != followStyle_) cell.set_style(followStyle_);
}

void FightFollowFloat::tick() {
  // Cleared first, because this callback has now been used up and the want_tick at the end must be
  // able to schedule the next.
  tickId_ = 0;
  // The tiny addition keeps a moment that falls exactly on a boundary from counting as just short
  // of it through floating-point rounding.
  const double now = im.platform.scheduler.game_time() + 1e-9;
  bool pending = false;
  if (hpLastRunning_) {
    int steps = static_cast<int>((now - hpLastTime_) / kHpLastDelay);
    if (steps < 1) steps = 1;
    // Advances by whole steps only, so the remainder counts toward the next tick: after 0.1 s,
    // three steps take 12 points and 0.01 s is carried over.
    hpLastTime_ += steps * kHpLastDelay;
    // The target is read anew on each tick, so a further HP change during the run simply moves the
    // end point. The max keeps the last step from passing it: from 32 toward 30 it lands on 30,
    // not 28.
    const double target = HpSlider.value();
    HpLastValue = std::max(target, HpLastValue - kHpLastStep * steps);
    HpLastSlider.set_value(HpLastValue);
    hpLastRunning_ = HpLastValue > target;
    pending = pending || hpLastRunning_;
  }
  for (auto& f : floats_) {
    if (!f.cell->active()) continue;
    if (f.until <= now) f.cell->set_active(false);
    else pending = true;
  }
  if (hitUntil_ >= 0) {
    if (hitUntil_ <= now) {
      hitUntil_ = -1;
      cell.set_style(followStyle_);
    } else {
      pending = true;
    }
  }
  if (pending) want_tick();
}

void FightFollowFloat::hide_floats() {
  for (auto& f : floats_) f.cell->set_active(false);
}

void FightFollowFloat::ShowFloat(int value, int floatType) {
  const int style = floatType >= 1 && floatType <= 6 ? floatType : 1;
  // The next slot in the ring is taken even if it is still showing, so a fifth number within the
  // 0.7 s display time replaces the oldest of four.
  auto& f = floats_[static_cast<std::size_t>(nextFloat_)];
  nextFloat_ = (nextFloat_ + 1) % kFloatPool;
  static const char* const styles[6] = {"float1 size50", "float2 size50", "float3 size45",
                                        "float4 size65", "float5 size50", "float6 size50"};
  ChangeHpFloat::Text(value, style, textBuffer_);
  f.text->set_text(textBuffer_);
  f.text->set_style(styles[style - 1]);
  // The slot may have held another style before, so the critical mark is switched both ways.
  f.crit->set_active(ChangeHpFloat::LookOf(style).critical);
  f.cell->set_active(true);
  f.until = im.platform.scheduler.game_time() + kFloatGrowSeconds + kFloatSeconds;
  want_tick();
}

int FightFollowFloat::FloatsShown() const {
  int n = 0;
  for (std::size_t i = 0; i < FloatTrans.cell_count(); ++i) n += FloatTrans.children()[i]->active();
  return n;
}

void FightFollowFloat::SetBuffIcon(int id, bool on) {
  // lower_bound gives the first id not below the key; the equality test then ignores ids that have
  // no icon.
  auto it = std::lower_bound(buffCells_.begin(), buffCells_.end(), id, [](auto& cell, int key) { return cell.first < key; });
  if (it != buffCells_.end() && it->first == id) it->second->set_active(on);
}

// Sets every icon from the whole set: a buff absent from the map, or present with Is_Have false,
// is hidden.
void FightFollowFloat::SetBuffIcons(const std::map<int, BuffClass>& buffs) {
  for (auto& [id, c] : buffCells_) {
    auto it = buffs.find(id);
    c->set_active(it != buffs.end() && it->second.Is_Have);
  }
}

// ---- the unit ----

namespace {
constexpr double kUnitSize = 2.2;
constexpr double kSelectSize = 2.4;
constexpr int kFrontBoost = 50;
constexpr int kSelectZ = 300;
constexpr int kEffectZ = 250;

// "Staff_E_1_2": the prefix, the side, the column and the row.
std::string cell_id(const char* prefix, int group, int column, int row) {
  std::string id = prefix;
  id += group == 1 ? 'F' : 'E';
  id += '_';
  id += std::to_string(column);
  id += '_';
  id += std::to_string(row);
  return id;
}
}  // namespace

StaffProp::StaffProp(InstanceManager& im, sky::WorldRefs& refs, int group, int column, int row,
                     const sky::BattleCellPlace& place, sky::BattlePoint areaCentre, sky::Widget& panelCell,
                     const std::vector<FightFollowFloat::BuffIcon>& buffIcons)
    : im(im),
      pf(im.platform),
      refs_(refs),
      column_(column),
      row_(row),
      home_{areaCentre.x + place.at.x, areaCentre.y + place.at.y},
      pos_(home_),
      modelId_(cell_id("Staff_", group, column, row)),
      selectId_(cell_id("SelectTrans_", group, column, row)),
      stunId_(cell_id("Stun_", group, column, row)),
      effectId_(cell_id("Effect_", group, column, row)) {
  Group = group;
  StaffStance = place.StaffStance;
  // The panel takes modelId_ for its follow style, and the buff manager takes the panel, so they
  // are built in this order. Being declared later, buffs_ is also destroyed before panel_.
  panel_ = std::make_unique<FightFollowFloat>(im, panelCell, modelId_, buffIcons);
  UiFollow = panel_.get();
  buffs_ = std::make_unique<Buff_Manager>(im, *this, *panel_);
  buff_Manager = buffs_.get();
  panel_->SelectBtn.set_on_click([this] {
    // Pressing the marker on the panel is the same as tapping it.
    auto* o = refs_.get(selectId_, selectRef_);
    // The press is sent on as a click at the marker's own position, and only while the marker's
    // world object is active.
    if (o && o->active && this->im.click_ControlCenter) this->im.click_ControlCenter->ClickCollider(o->x, o->y);
  });
  // The unit's four objects are placed once, all inactive; later code only switches and edits
  // them. Effects sit at z 250 and the marker at 300, while a model has its StaffStance, plus 50
  // when brought to the front.
  sky::WorldObject model;
  model.id = modelId_;
  model.tag = "StaffProp";
  model.x = home_.x, model.y = home_.y, model.w = kUnitSize, model.h = kUnitSize;
  model.z = StaffStance;
  model.active = false;
  pf.world.place(std::move(model));
  sky::WorldObject select;
  select.id = selectId_;
  select.tag = "Staff_Collder";
  select.label = "目标";
  select.image = "AllTextrue/Fight_T/SelectTrans";
  select.x = home_.x, select.y = home_.y, select.w = kSelectSize, select.h = kSelectSize;
  select.z = kSelectZ;
  select.active = false;
  pf.world.place(std::move(select));
  // The unit's effect object (one at a time: a new one replaces the last) and its stun mark.
  sky::WorldObject fx;
  fx.id = effectId_;
  fx.tag = "FightEffect";
  fx.x = home_.x, fx.y = home_.y + 0.4, fx.w = 1.6, fx.h = 1.6;
  fx.z = kEffectZ;
  fx.active = false;
  pf.world.place(std::move(fx));
  sky::WorldObject stun;
  stun.id = stunId_;
  stun.tag = "FightEffect";
  stun.label = "眩晕";
  stun.image = "All_Prefeb/Effect_Prefeb/Stun";
  stun.x = home_.x, stun.y = home_.y + 1.2, stun.w = 1.2, stun.h = 0.6;
  stun.z = kEffectZ;
  stun.active = false;
  pf.world.place(std::move(stun));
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

// MaxHp must be set before this, because the panel shows the value against it. Positive HP also
// lifts the fallen look; reaching 0 here does not set it, as only a `fell` event in Play does.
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
  // A new picture starts the unit standing and without a target marker, whatever the cell's last
  // occupant left.
  dead_ = false;
  refresh_model();
  SetSelect(false);
}

void StaffProp::StaffName(const std::string& v) {
  staffName = v;
  panel_->SetName(v);
  // Reads StaffType, so the rank has to be assigned before the name.
  panel_->SetType(Group, StaffType);
  refresh_model();
}

// Rewrites picture, label and style together from modelImage_, staffName and dead_, so callers
// change those fields first and then call this.
void StaffProp::refresh_model() {
  auto* o = refs_.get(modelId_, modelRef_);
  if (!o) return;
  o->image = modelImage_;
  o->label = dead_ ? staffName + "（倒下）" : staffName;
  o->style = dead_ ? "fallen" : "";
  refs_.touched();
}

void StaffProp::ChangeHp(int hpValue, const std::string& attackType, int floatType) {
  // The rule function fills the list and bt::Play hands each event to the unit named in it, which
  // need not be this one. The qualified name is needed because the member Play hides the free
  // function.
  bt::UnitEvents events;
  bt::ChangeHp(im, *this, hpValue, attackType, floatType, events);
  bt::Play(events);
}

void StaffProp::ChangeMp(int mpValue) {
  bt::UnitEvents events;
  bt::ChangeMp(*this, mpValue, events);
  bt::Play(events);
}

void StaffProp::Play(const bt::UnitEvent& e) {
  using Kind = bt::UnitEvent::Kind;
  switch (e.kind) {
    case Kind::Flinch: HitReaction(); break;
    case Kind::Hp:
      // A heal first ends any trailing run at the old bar value; StartHpLast below then lifts the
      // trailing bar along with the HP bar.
      if (e.heal) panel_->InitHpLastValue();
      // The bar and the trailing bar first meet the change itself, then what it was held to.
      panel_->SetHp(e.hpRaw, e.maxHp);
      panel_->ShowFloat(std::abs(e.change), e.floatType);
      // Must come while the bar holds the changed value. When a revival follows, the tick reads
      // the raised bar: with the trailing bar at 100 and the HP bar finally at 30, it stops at 30
      // instead of running to 0.
      panel_->StartHpLast();
      if (e.revived) {
        panel_->SetHp(e.revivedHp, e.maxHp);
        PlayEffect("复活");
      }
      // A fall overrides e.hp with 0, and the stun mark goes because it is a separate world object
      // that refresh_model does not touch.
      if (e.fell) {
        panel_->SetHp(0, e.maxHp);
        dead_ = true;
        refresh_model();
        SetStunMark(false);
      } else {
        panel_->SetHp(e.hp, e.maxHp);
      }
      break;
    case Kind::Bars: panel_->SetHp(e.hp, e.maxHp); break;
    case Kind::Mp: panel_->SetMp(e.mp, MaxMp); break;
    case Kind::BuffOn:
      // A renewed buff already has its mark, so only a new stun switches it on.
      if (!e.renewed && e.buff == bt::BuffStun) SetStunMark(true);
      panel_->SetBuffIcon(e.buff, true);
      break;
    case Kind::BuffOff:
      if (e.buff == bt::BuffStun) SetStunMark(false);
      panel_->SetBuffIcon(e.buff, false);
      break;
    case Kind::Effect: PlayEffect(e.effect); break;
  }
}

void StaffProp::InitHpLastValue() { panel_->InitHpLastValue(); }

void StaffProp::ResetUnit() {
  Ss_SuitOpen = true;
  IsMove = false;
  buffs_->InitBuffs(*this);
  panel_->Return();
  // This also drops the timer that would have hidden a playing effect, so the effect object is
  // hidden by hand right after.
  pf.scheduler.cancel_owner(this);
  if (auto* fx = refs_.get(effectId_, effectRef_); fx && fx->active) {
    fx->active = false;
    refs_.touched();
  }
  SetSelect(false);
  SetDrawOrderBoost(false);
  // Back to the home point, so the next battle does not start from wherever an attack had moved
  // the model.
  SetPosition(home_);
}

void StaffProp::Show(bool on) {
  if (shown_ != on) {
    shown_ = on;
    if (auto* o = refs_.get(modelId_, modelRef_)) {
      o->active = on;
      refs_.touched();
    }
  }
  // Outside the shown_ test on purpose of state: hiding a unit that is already hidden still clears
  // its marker, stun mark and panel.
  if (!on) {
    SetSelect(false);
    SetStunMark(false);
    panel_->Return();
  }
}

void StaffProp::SetPosition(sky::BattlePoint p) {
  // An unchanged position returns early and so does not report a touched world.
  if (p.x == pos_.x && p.y == pos_.y) return;
  pos_ = p;
  if (auto* o = refs_.get(modelId_, modelRef_)) {
    o->x = p.x;
    o->y = p.y;
    refs_.touched();
  }
}

sky::BattlePoint StaffProp::AttackPositon() const {
  // In front of the unit, on the side facing the other grid.
  return {home_.x, home_.y + (Group == 1 ? 1.2 : -1.2)};
}

void StaffProp::SetDrawOrderBoost(bool front) {
  if (front_ == front) return;
  front_ = front;
  if (auto* o = refs_.get(modelId_, modelRef_)) {
    // Computed from StaffStance each time rather than added to the current z, so the boost cannot
    // pile up: stance 10 gives 60 in front and 10 again after.
    o->z = StaffStance + (front ? kFrontBoost : 0);
    refs_.touched();
  }
}

void StaffProp::SetSelect(bool on, bool now) {
  // A repeated value returns before SyncSelect, even with `now` true. After a call with `now`
  // false, the world object therefore needs its own SyncSelect.
  if (selectShown_ == on) return;
  selectShown_ = on;
  panel_->SelectBtn.set_active(on);
  if (now) SyncSelect();
}

void StaffProp::SyncSelect() {
  auto* o = refs_.get(selectId_, selectRef_);
  // Nothing is reported when the object already agrees, so syncing many units touches the world
  // only for markers that changed.
  if (!o || o->active == selectShown_) return;
  o->active = selectShown_;
  refs_.touched();
}

void StaffProp::HitReaction() {
  // The panel flinches for a moment; the client shakes it and the unit under it.
  panel_->Flinch();
}

void StaffProp::PlayEffect(const std::string& name) {
  auto* fx = refs_.get(effectId_, effectRef_);
  if (!fx) return;
  // The picture path is worked out only when the effect differs from the last one played.
  if (fx->label != name) {
    fx->label = name;
    fx->image = sky::resource_path("All_Prefeb/Effect_Prefeb", name);
  }
  fx->active = true;
  refs_.touched();
  // Each effect gets a new number, and its timer hides the object only if that number is still
  // current. If A starts at 0 s and B at 0.4 s, A's timer at 1.0 s does nothing and B stays until
  // 1.4 s.
  const auto gen = ++effectGen_;
  pf.scheduler.after(this, kEffectSeconds, [this, gen] {
    if (effectGen_ != gen) return;  // a later effect took its place
    if (auto* o = refs_.get(effectId_, effectRef_)) {
      o->active = false;
      refs_.touched();
    }
  });
}

void StaffProp::SetStunMark(bool on) {
  // stunShown_ remembers the state, so repeated calls skip the lookup and the touched report.
  if (stunShown_ == on) return;
  stunShown_ = on;
  if (auto* s = refs_.get(stunId_, stunRef_)) {
    s->active = on;
    refs_.touched();
  }
}
