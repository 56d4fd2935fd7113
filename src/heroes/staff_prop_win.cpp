/*
 * Shows one hero and carries out equipment changes on it. Show stores the hero that the tabs, slot
 * buttons and equip methods then work on. A slot click leads to the piece view or the equipment
 * list, while putting on and taking off go through SetWearBtn and TX_EquipBtn. These keep the
 * slot, the bag piece's worn flag, the totals and the suit bonuses in step, then redraw. The suit
 * step reads the slots afresh, so it has to follow the slot change.
 */
#include "heroes/staff_prop_win.h"

#include <fmt/format.h>

#include <algorithm>

#include "core/data/game_dictionary.h"
#include "core/data/records.h"
#include "core/guide_controller.h"
#include "core/messages.h"
#include "core/texts.h"
#include "heroes/card_info_win.h"
#include "heroes/equip_win.h"
#include "heroes/hero_texts.h"
#include "heroes/staff_class.h"
#include "heroes/staff_growth.h"
#include "heroes/suits.h"
#include "inventory/knapsack.h"

namespace {
// The empty-slot pictures, in the order of sky::kSlotTypes.
constexpr const char* kEmptySlot[] = {"Icon/Other_Icon/An_Wuqi",   "Icon/Other_Icon/An_Yifu", "Icon/Other_Icon/An_Xiezi",
                                      "Icon/Other_Icon/An_Toukui", "Icon/Other_Icon/An_Kuzi", "Icon/Other_Icon/An_Shoutao"};
// Runs parallel to sky::kSlotTypes and kEmptySlot: one index picks the button name, the type and
// the empty picture, so a reordering must touch all three.
constexpr const char* kSlotBtn[] = {"WeaponBtn", "ClothesBtn", "ShoesBtn", "HelmetBtn", "PantsBtn", "GloveBtn"};

// The values rows: field name and label, in the order they are shown.
struct ValueRow {
  const char* name;
  const char* label;
};
// write_values fills these rows by position, so its array has to keep this order and length.
constexpr ValueRow kValues[] = {
    {"AttackText", "物理攻击"},  {"MagicAttackText", "魔法攻击"}, {"HpText", "生命"},
    {"SpeedText", "速度"},       {"DefenseText", "物理防御"},     {"MagicDefenseText", "魔法防御"},
    {"HitText", "暴击"},         {"HitDamageText", "暴击伤害"},   {"PwoerText", "力量"},
    {"IntelligenceText", "智力"}, {"PhysiqueText", "体魄"},        {"EnduranceText", "耐力"},
    {"AgileText", "敏捷"}};

sky::Widget& make_toggle(sky::Widget& tabs, const char* name, const char* label, std::function<void(bool)> fn) {
  auto& t = tabs.add_toggle(name, label, std::move(fn));
  t.set_toggle_group("staff_tab");
  t.set_style("tab");
  return t;
}
}  // namespace

// The header's declaration order decides which initialiser runs first. Icon creates HeadTrans,
// NormalAttackBtn creates SkillTrans and PropertyTog creates TabTrans; the members that look these
// panels up by name must stay declared after them.
StaffProp_InfoWin::StaffProp_InfoWin(InstanceManager& im)
    : WindowBase(im, "StaffProp_InfoWin", sky::Layer::Window),
      Icon(root.add_panel("HeadTrans").add_image("Icon")),
      NameText(root.field("HeadTrans").add_text("NameText")),
      LevelText(root.field("HeadTrans").add_text("LevelText")),
      ExpText(root.field("HeadTrans").add_text("ExpText")),
      ExpSlider(root.field("HeadTrans").add_slider("ExpSlider", 0, 1, 0, {})),
      PropertyTrans(root.add_panel("PropertyTrans")),
      NormalAttackBtn(root.add_panel("SkillTrans").add_button("NormalAttackBtn", "", {})),
      SkillContent(root.field("SkillTrans").add_list("SkillContent")),
      SkillIntroduce(root.field("SkillTrans").add_panel("SkillIntroduce")),
      SkillNameText(SkillIntroduce.add_text("SkillNameText")),
      IntroduceText(SkillIntroduce.add_text("IntroduceText")),
      PropertyTog(make_toggle(root.add_panel("TabTrans"), "PropertyTog", "属性",
                              [this](bool on) {
                                PropertyTrans.set_active(on);
                                root.field("SkillTrans").set_active(on);
                                if (on && CurrentStaff) UpdatePropertyShow(*CurrentStaff);
                                // The skill description is opened by a click, so leaving the tab
                                // closes it and returning does not bring it back.
                                if (!on) SkillIntroduce.set_active(false);
                              })),
      UpGradeTog(make_toggle(root.field("TabTrans"), "UpGradeTog", "升星",
                             [this](bool on) { on ? upGrade->Show(CurrentStaff) : upGrade->Hide(); })),
      AddPointTog(make_toggle(root.field("TabTrans"), "AddPointTog", "加点",
                              [this](bool on) { on ? points->Show(CurrentStaff) : points->Hide(); })),
      CloseBtn(root.add_button("CloseBtn", "关闭", [this] { Hide(); })) {
  root.add_text("TitleText", "英雄属性").set_style("title");
  ExpSlider.set_style("bar");
  ExpSlider.set_interactable(false);
  for (auto& v : kValues) {
    auto& row = PropertyTrans.add_panel(std::string(v.name) + "Row");
    row.add_text(std::string(v.name) + "Label", v.label).set_style("label");
    valueTexts_.push_back(&row.add_text(v.name));
  }
  SkillContent.set_style("grid");
  SkillIntroduce.add_button("IntroduceCloseBtn", "关闭", [this] { SkillIntroduce.set_active(false); });
  SkillIntroduce.set_active(false);
  NormalAttackBtn.add_image("Icon");
  auto& slots = root.add_panel("EquipTrans");
  for (std::size_t i = 0; i < sky::kSlotTypes.size(); ++i) {
    // The piece is looked up at the click, not when the button is made, so the same button serves
    // whichever hero is shown.
    auto& btn = slots.add_button(kSlotBtn[i], "", [this, i] {
      if (!CurrentStaff) return;
      const std::string type = sky::kSlotTypes[i];
      auto piece = *sky::slot_of(*CurrentStaff, type);
      Show_Equips(piece, type);
    });
    btn.set_text(sky::kSlotTypes[i]);
    slotIcons_.push_back(&btn.add_image("Icon", kEmptySlot[i]));
    SlotBtns.push_back(&btn);
  }
  // The callbacks of UpGradeTog and AddPointTog dereference upGrade and points, which are made
  // only in the next two statements, so neither may run before then.
  PropertyTog.set_on_silent(true);
  upGrade = std::make_unique<UpGrade_InfoWin>(im, root.add_panel("UpGrade_InfoWin"));
  points = std::make_unique<PropertyPoints_InfoWin>(im, root.add_panel("PropertyPoints_InfoWin"));
  // Only armour types get a key here and in CompareTZ, so a weapon is not counted towards a suit.
  for (auto* type : sky::kArmourTypes) EquipsPosition_Save[type] = nullptr;
  root.set_active(false);
  im.events.subscribe<sky::HeroExpChanged>(this, [this](const sky::HeroExpChanged& e) {
    if (CurrentStaff && e.hero == CurrentStaff.get()) StaffExpChanged(*CurrentStaff);
  });
}

// The subscribed handler captures this, so it has to be removed before the view is gone.
StaffProp_InfoWin::~StaffProp_InfoWin() { im.events.unsubscribe(this); }


void StaffProp_InfoWin::Show(const std::shared_ptr<StaffClass>& hero) {
  if (!hero) return;
  CurrentStaff = hero;
  SkillIntroduce.set_active(false);
  show_window();
  // Another hero: the star and point tabs close, the values tab shows the new one.
  upGrade->Hide();
  points->Hide();
  // With the tab already on there is no change of state to rely on, so its panels are shown
  // directly; otherwise switching it on runs the callback that shows them.
  if (PropertyTog.is_on()) {
    PropertyTrans.set_active(true);
    root.field("SkillTrans").set_active(true);
  } else {
    PropertyTog.set_on(true);
  }
  UpdateStaffLevel(*hero);
  UpdateEquipImage(*hero);
  UpdatePropertyShow(*hero);
  auto* guide = im.guideController;
  // The guide moves on only from the step that waits for this view, here 7 to 8 with the first
  // slot button as its target. At other steps opening the view leaves it alone.
  if (guide->GuideIndex == 7) guide->SetGuideStep(SlotBtns[0], 8);
}

void StaffProp_InfoWin::Hide() {
  // The list and piece view opened from this view act on its hero: they close with it.
  if (auto* list = im.equip_InfoWin; list && list->is_shown() &&
                                     (list->CurrentScene == sky::text::PropertyScene ||
                                      list->CurrentScene == sky::text::ChangeScene))
    list->Hide();
  // A piece view whose GH_Btn is not active stays open, as does an equipment list showing another
  // scene.
  if (auto* look = im.lookEquip_InfoWin; look && look->is_shown() && look->GH_Btn.active()) look->Hide();
  hide_window();
  auto* guide = im.guideController;
  if (guide->GuideIndex == 11) guide->SetGuideStep(nullptr, 12);
}

void StaffProp_InfoWin::UpdatePropertyShow(StaffClass& sc) {
  write_values(sc);
  write_skills(sc);
}

void StaffProp_InfoWin::write_values(StaffClass& sc) {
  auto& colors = *im.publicFontColor;
  colors.SetIcon(Icon, sky::resource_path("AllTextrue/Staff_T", sc.Icon), sc.Name, sc.Color_Prop);
  NameText.set_text(colors.SetPropColor(sc.Color_Prop, sc.Name));
  // In the order of kValues.
  const int values[] = {sc.Z_Attack, sc.Z_MagicAttack, sc.Z_Hp,    sc.Z_Speed,    sc.Z_Defense,
                        sc.Z_MagicDefense, sc.Z_Hit, sc.Z_HitDamage, sc.Pwoer,   sc.Intelligence,
                        sc.Physique, sc.Endurance, sc.Agile};
  for (std::size_t i = 0; i < std::size(values); ++i) {
    auto t = std::to_string(values[i]);
    // This index is the position of HitDamageText in kValues; a row inserted before it has to move
    // the number too.
    if (i == 7) t += "%";  // the critical damage is a percentage
    valueTexts_[i]->set_text(t);
  }
}

void StaffProp_InfoWin::write_skills(StaffClass& sc) {
  auto& attackIcon = NormalAttackBtn.field("Icon");
  if (auto na = sc.NormalAttack) {
    attackIcon.set_image(sky::resource_path("Icon/Skill_Icon", na->Skill_Icon));
    NormalAttackBtn.set_text(na->Skill_Name);
    // The click handler holds its own shared pointer, so the skill record stays alive for as long
    // as the button may call it, even if the hero's skill changes.
    NormalAttackBtn.set_on_click([this, na] { SkillIntroduceShow(*na); });
    NormalAttackBtn.set_active(true);
  } else {
    NormalAttackBtn.set_active(false);
  }
  // The cells are rebuilt on each call; without clearing, the previous hero's skills would stay in
  // front of the new ones.
  SkillContent.clear_cells();
  for (auto& skill : sc.SkillList) {
    if (!skill) continue;
    auto& btn = SkillContent.add_cell().add_button("SkillBtn", skill->Skill_Name, {});
    btn.add_image("Icon", sky::resource_path("Icon/Skill_Icon", skill->Skill_Icon));
    std::shared_ptr<SkillClass> s = skill;
    btn.set_on_click([this, s] { SkillIntroduceShow(*s); });
  }
}

void StaffProp_InfoWin::SkillIntroduceShow(const SkillClass& skill) {
  SkillIntroduce.set_active(true);
  SkillNameText.set_text(skill.Skill_Name);
  IntroduceText.set_text(skill.Introduce);
}

void StaffProp_InfoWin::UpdateStaffLevel(StaffClass& sc) {
  LevelText.set_text(fmt::format("Lv.{}", sc.Level_Staff));
  ExpText.set_text(fmt::format("{}/{}", sc.Current_StaffExp, sc.Max_StaffExp));
  // The slider runs from 0 to 1, so 50 of 200 gives 0.25. The cast avoids integer division, which
  // would give 0 until the level is full, and a maximum of 0 shows an empty bar.
  ExpSlider.set_value(sc.Max_StaffExp > 0 ? static_cast<double>(sc.Current_StaffExp) / sc.Max_StaffExp : 0.0);
}

void StaffProp_InfoWin::StaffExpChanged(const StaffClass& sc) {
  // Heroes are compared by address, so experience given to another hero redraws nothing. A hidden
  // view can skip the update because Show writes everything again.
  if (!is_shown() || CurrentStaff.get() != &sc) return;
  UpdateStaffLevel(*CurrentStaff);
  UpdatePropertyShow(*CurrentStaff);  // a level also raises the totals
}

void StaffProp_InfoWin::UpdateEquipImage(StaffClass& sc) {
  auto& colors = *im.publicFontColor;
  for (std::size_t i = 0; i < sky::kSlotTypes.size(); ++i) {
    auto& icon = *slotIcons_[i];
    if (auto piece = *sky::slot_of(sc, sky::kSlotTypes[i])) {
      colors.SetIcon(icon, sky::resource_path("Icon/Equip_Icon", piece->Icon), piece->Name, piece->Color_);
    } else {
      // Picture, text and style are reset together so that nothing of an earlier piece's name or
      // quality stays on the empty slot.
      icon.set_image(kEmptySlot[i]);
      icon.set_text("");
      icon.set_style("");
    }
  }
}

void StaffProp_InfoWin::UpdatePropertyAndEquipShow(StaffClass& sc) {
  UpdateEquipImage(sc);
  UpdatePropertyShow(sc);
}

// After a piece went on or off: the slots and the numbers (the skills stay as they are).
void StaffProp_InfoWin::refresh(StaffClass& sc) {
  UpdateEquipImage(sc);
  write_values(sc);
  if (points->is_shown()) points->InitNum();
}

// Opens one of the two views and hides the other, so they do not stand side by side. The type
// matters only for an empty slot; a filled one is described by its piece.
void StaffProp_InfoWin::Show_Equips(const std::shared_ptr<EquipClass>& ec, const std::string& type) {
  auto& list = *im.equip_InfoWin;
  auto& look = *im.lookEquip_InfoWin;
  if (ec) {
    look.ChangeEquipShow(ec);
    list.Hide();
  } else {
    list.Show(type, sky::text::PropertyScene);
    look.Hide();
  }
}

// The hero shown wears `ec` (the same piece, or its loaded copy with the same key).
bool StaffProp_InfoWin::wears(StaffClass& sc, const EquipClass& ec) {
  // Compared by key because the slot and the caller may hold different objects for one piece. A
  // type without a slot, or an empty slot, gives false.
  auto* slot = sky::slot_of(sc, ec.Type_);
  return slot && *slot && (*slot)->EquipsKey == ec.EquipsKey;
}

namespace {
// Searches by pointer, not by key as wears() does: the piece has to be the bag's own object, which
// then also becomes the one in the slot.
bool unworn_in_bag(InstanceManager& im, const std::shared_ptr<EquipClass>& ec) {
  auto& bag = im.knapsack->EquipList;
  return ec && !ec->WearEquip && std::find(bag.begin(), bag.end(), ec) != bag.end();
}
}  // namespace

void StaffProp_InfoWin::SetWearBtn(const std::shared_ptr<EquipClass>& ec) {
  auto sc = CurrentStaff;
  auto& look = *im.lookEquip_InfoWin;
  // A view left open while the piece was worn elsewhere or taken apart changes nothing.
  if (!sc || !unworn_in_bag(im, ec) || !sky::slot_of(*sc, ec->Type_)) return;
  look.Is_SetEquip = true;
  // A level equal to the grade is enough: a grade 20 piece is refused at level 19 and accepted at
  // 20. The test comes before the slot is touched, so a refusal here leaves the worn piece on.
  if (sc->Level_Staff < ec->Grade) {
    im.tip->ShowContent("英雄等级不够!");
  } else {
    auto* slot = sky::slot_of(*sc, ec->Type_);
    // Must happen before the slot is overwritten, because the old piece's contribution can only be
    // subtracted while the slot still leads to it.
    if (*slot) TX_EquipBtn(*slot);  // a filled slot (another hero was shown meanwhile) is emptied first
    *slot = ec;
    ec->WearEquip = true;
    im.card_InfoWin->heroesChanged.mark();
    im.knapsack->equipsChanged.mark();
    SetEquips(*sc, *ec);
    // Comes after the slot is filled, since the suit count is taken from the slots and has to
    // include the new piece.
    UpdateAddSuit(*ec);
    refresh(*sc);
    if (im.equip_InfoWin->is_shown()) im.equip_InfoWin->Hide();
  }
  if (look.is_shown()) look.Hide();
  auto* guide = im.guideController;
  if (guide->GuideIndex == 10) guide->SetGuideStep(&CloseBtn, 11);
}

void StaffProp_InfoWin::TX_EquipBtn(const std::shared_ptr<EquipClass>& ec) {
  auto sc = CurrentStaff;
  if (!sc || !ec || !wears(*sc, *ec)) return;
  auto* slot = sky::slot_of(*sc, ec->Type_);
  // This copy is also needed because ec can be a reference to the slot itself, as when SetWearBtn
  // passes *slot. The reset below then empties ec, while worn keeps the piece alive for the
  // subtraction.
  auto worn = *slot;  // what was added is what comes off
  // The bag may hold a different object from the slot for the same piece, so the flag is cleared
  // by key on the bag's entry.
  for (auto& piece : im.knapsack->EquipList)
    if (piece->EquipsKey == worn->EquipsKey) piece->WearEquip = false;
  // Emptied before UpdateSubSuit, which reads the slots and must no longer find this piece there.
  slot->reset();
  im.card_InfoWin->heroesChanged.mark();
  im.knapsack->equipsChanged.mark();
  TakeEquips(*sc, *worn);
  UpdateSubSuit(*worn);
  refresh(*sc);
  if (im.lookEquip_InfoWin->is_shown()) im.lookEquip_InfoWin->Hide();
  // An open list is shown again with its own type and scene, so it reflects the piece that has
  // just become free.
  if (auto* list = im.equip_InfoWin; list && list->is_shown()) list->Show(list->CurrentType, list->CurrentScene);
}

void StaffProp_InfoWin::ChangeWearBtn(const std::shared_ptr<EquipClass>& old, const std::shared_ptr<EquipClass>& ec) {
  auto sc = CurrentStaff;
  // Everything except the level is checked before anything comes off, so an outdated choice or a
  // piece of another type leaves the old one on. After TX_EquipBtn the slot is empty and
  // SetWearBtn has nothing more to remove.
  if (!sc || !old || !wears(*sc, *old) || !unworn_in_bag(im, ec) || ec->Type_ != old->Type_) return;
  TX_EquipBtn(old);
  SetWearBtn(ec);
}

// Overwrites every armour entry, with null for an empty slot, so no piece of a previously shown
// hero remains in the count.
void StaffProp_InfoWin::CompareTZ(StaffClass& sc) {
  for (auto* type : sky::kArmourTypes) EquipsPosition_Save[type] = *sky::slot_of(sc, type);
}

// Counts in the snapshot made by the last CompareTZ, not in the hero's slots. Pieces without a
// suit share the None name, so it returns 0 for it; otherwise three such pieces would count as a
// suit of three.
int StaffProp_InfoWin::GetNumberOfComponentForSuit(const std::string& name) const {
  if (name == sky::text::None) return 0;
  int n = 0;
  for (auto& [type, piece] : EquipsPosition_Save)
    if (piece && piece->SuitName == name) ++n;
  return n;
}

// Call it once the piece is in its slot: CompareTZ takes the snapshot first, then the bonus is
// worked out on the hero with the suit table.
void StaffProp_InfoWin::UpdateAddSuit(const EquipClass& ec) {
  if (!CurrentStaff) return;
  CompareTZ(*CurrentStaff);
  sky::suit_after_put_on(*CurrentStaff, ec, im.gameDictionary->SuitDict);
}

// The counterpart for a piece already out of its slot. The removed piece is passed along because
// the slots no longer tell which suit lost a part.
void StaffProp_InfoWin::UpdateSubSuit(const EquipClass& ec) {
  if (!CurrentStaff) return;
  CompareTZ(*CurrentStaff);
  sky::suit_after_take_off(*CurrentStaff, ec);
}
