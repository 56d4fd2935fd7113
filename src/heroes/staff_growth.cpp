/*
 * Runs two panels that change the hero they were last shown with. The star panel compares the
 * shards held with the cost of the next star, takes them and adds a fixed bonus to the totals. The
 * point panel collects clicks as pending amounts and a working count of free points, and the hero
 * changes only on saving or on taking all points back. Both mark the roster as changed after
 * writing to the hero.
 */
#include "heroes/staff_growth.h"

#include <array>

#include "core/data/records.h"
#include "core/messages.h"
#include "heroes/card_info_win.h"
#include "heroes/staff_class.h"

// ---- stars ----

int UpGrade_InfoWin::NeedYuanGod(int starNum) {
  // Indexed by stars already held: a hero with 2 stars pays 80 for the third. Outside 0-4 the cost
  // is 0.
  constexpr std::array<int, 5> kCost = {30, 50, 80, 150, 300};
  return starNum >= 0 && starNum < 5 ? kCost[starNum] : 0;
}

// Members are initialised in the order the header declares them: ChipIcon creates ChipTrans, which
// HaveText and NeedText then look up by name. Keep ChipIcon declared before them.
UpGrade_InfoWin::UpGrade_InfoWin(InstanceManager& im, sky::Widget& panel)
    : root(panel),
      Icon(panel.add_image("Icon")),
      StarTrans(panel.add_panel("StarTrans")),
      ChipIcon(panel.add_panel("ChipTrans").add_image("ChipIcon")),
      HaveText(panel.field("ChipTrans").add_text("HaveText")),
      NeedText(panel.field("ChipTrans").add_text("NeedText")),
      Up_Btn(panel.add_button("Up_Btn", "升星", [this] { InspectMaterial(); })),
      FullStarsImage(panel.add_image("FullStarsImage", "AllTextrue/Other_T/FullStars_UI")),
      NoUpGradeTrans(panel.add_panel("NoUpGradeTrans")),
      UpEffect(panel.add_image("UpEffect", "AllTextrue/Other_T/UpStar_UI")),
      im(im) {
  for (int i = 0; i < 5; ++i) StarTrans.add_image("Star" + std::to_string(i + 1), "AllTextrue/Other_T/StarOff_UI");
  FullStarsImage.set_text("已满星");
  NoUpGradeTrans.add_text("NoUpGradeText", "该品质的英雄无法升星");
  UpEffect.set_style("effect");
  root.set_active(false);
}

void UpGrade_InfoWin::Show(const std::shared_ptr<StaffClass>& hero) {
  if (!hero) return;
  CurrentStaff = hero;
  root.set_active(true);
  UpEffect.set_active(false);
  UpdateShow();
}

void UpGrade_InfoWin::Hide() { root.set_active(false); }

void UpGrade_InfoWin::UpdateShow() {
  if (!CurrentStaff) return;
  auto& sc = *CurrentStaff;
  // InspectMaterial charges this stored amount, so it has to be refreshed whenever the star count
  // or the hero changes.
  if (sc.Star_Num <= 4) NeedCount = NeedYuanGod(sc.Star_Num);
  auto& colors = *im.publicFontColor;
  colors.SetIcon(Icon, sky::resource_path("Icon/Staff_Icon", sc.Icon), sc.Name, sc.Color_Prop);
  for (int i = 0; i < 5; ++i)
    StarTrans.field("Star" + std::to_string(i + 1))
        .set_image(i < sc.Star_Num ? "AllTextrue/Other_T/StarOn_UI" : "AllTextrue/Other_T/StarOff_UI");
  int held = 0;
  auto& chips = im.card_InfoWin->StaffChip_Save;
  // A hero whose shard id has no entry counts as holding 0.
  if (auto it = chips.find(sc.StaffChipsID); it != chips.end()) {
    held = it->second->Chips_Count;
    colors.SetIcon(ChipIcon, sky::resource_path("AllTextrue/StaffChip_T", it->second->Icon), it->second->Name,
                   it->second->StaffColor);
  }
  HaveText.set_text(std::to_string(held));
  NeedText.set_text(std::to_string(NeedCount));
  // Exactly one of the three shows: the notice below quality 2, the button up to 4 stars, or the
  // full-stars picture at 5.
  const bool can = sc.Color_Prop >= 2;
  NoUpGradeTrans.set_active(!can);
  Up_Btn.set_active(can && sc.Star_Num <= 4);
  FullStarsImage.set_active(can && sc.Star_Num > 4);
}

// Quality and the star limit are not tested here; the method relies on UpdateShow hiding Up_Btn
// when no star can be bought.
void UpGrade_InfoWin::InspectMaterial() {
  if (!CurrentStaff) return;
  auto& sc = *CurrentStaff;
  auto& chips = im.card_InfoWin->StaffChip_Save;
  auto it = chips.find(sc.StaffChipsID);
  if (it == chips.end() || it->second->Chips_Count < NeedCount) {
    im.tip->ShowContent("英雄碎片不够！");
    return;
  }
  // Every star gives the same bonus, whatever the quality or the star number, and it goes straight
  // into the totals.
  sc.Star_Num += 1;
  im.card_InfoWin->heroesChanged.mark();
  // Has to come before UpdateShow, which moves NeedCount on to the next star: after the third star
  // is bought for 80 it becomes 150.
  im.card_InfoWin->AddStaffChips(sc.StaffChipsID, -NeedCount);
  // AddStarsStaffProperty
  sc.Z_Attack += 200;
  sc.Z_MagicAttack += 200;
  sc.Z_Hp += 400;
  sc.Z_Defense += 100;
  sc.Z_MagicDefense += 100;
  sc.Z_Speed += 60;
  UpdateShow();
  // The effect stays on after an upgrade, so it is switched off first to start again when stars
  // are bought in a row.
  UpEffect.set_active(false);
  UpEffect.set_active(true);
}

// ---- attribute points ----

namespace {
struct PointRow {
  const char* name;
  const char* label;
};
// Row order fixes the ids: id 1 is the first row. pending() and attribute() use the same
// numbering, and the names are also the prefixes of the widgets text() looks up, so all of them
// change together.
constexpr PointRow kPointRows[] = {
    {"Pwoer", "力量"}, {"Intelligence", "智力"}, {"Physique", "体魄"}, {"Endurance", "耐力"}, {"Agile", "敏捷"}};
}  // namespace

PropertyPoints_InfoWin::PropertyPoints_InfoWin(InstanceManager& im, sky::Widget& panel)
    : root(panel),
      SurplusNum(panel.add_panel("SurplusTrans").add_text("SurplusNum")),
      Save_Btn(panel.add_panel("ButtonTrans").add_button("Save_Btn", "保存", [this] { SavePoints(); })),
      Reset_Btn(panel.field("ButtonTrans").add_button("Reset_Btn", "重置", [this] { ResetPoints(); })),
      Launder_Btn(panel.field("ButtonTrans").add_button("Launder_Btn", "洗点", [this] { LaunderPints(); })),
      im(im) {
  panel.field("SurplusTrans").add_text("SurplusLabel", "剩余点数").set_style("label");
  // The buttons capture id by value, so each keeps its own row number after the loop ends.
  for (int id = 1; id <= 5; ++id) {
    auto& r = kPointRows[id - 1];
    auto& row = panel.add_panel(std::string(r.name) + "Row");
    row.add_text(std::string(r.name) + "Label", r.label).set_style("label");
    row.add_button(std::string(r.name) + "SubBtn", "-", [this, id] { SubtractNum(id); });
    row.add_text(std::string(r.name) + "Point");
    row.add_button(std::string(r.name) + "AddBtn", "+", [this, id] { AddNum(id); });
  }
  root.set_active(false);
}

// Gives the counter of points clicked but not yet saved. An id outside 1-5 yields null, which
// AddNum and SubtractNum use to ignore the click.
int* PropertyPoints_InfoWin::pending(int id) {
  switch (id) {
    case 1: return &PwoerPoint_Int;
    case 2: return &IntelligencePoint_Int;
    case 3: return &PhysiquePoint_Int;
    case 4: return &EndurancePoint_Int;
    case 5: return &AgilePoint_Int;
    default: return nullptr;
  }
}

// The hero's current value, without pending points. Current_Sc must be set, and ids other than 1-4
// read Agile.
int PropertyPoints_InfoWin::attribute(int id) const {
  auto& sc = *Current_Sc;
  switch (id) {
    case 1: return sc.Pwoer;
    case 2: return sc.Intelligence;
    case 3: return sc.Physique;
    case 4: return sc.Endurance;
    default: return sc.Agile;
  }
}

sky::Widget& PropertyPoints_InfoWin::text(int id) { return root.field(std::string(kPointRows[id - 1].name) + "Point"); }

void PropertyPoints_InfoWin::Show(const std::shared_ptr<StaffClass>& hero) {
  if (!hero) return;
  Current_Sc = hero;
  // A working copy: clicks lower and raise it while the hero's own MaxPoints stays as it was. It
  // is set before InitNum, which prints it.
  MaxPoint = hero->MaxPoints;
  InitNum();
  root.set_active(true);
}

void PropertyPoints_InfoWin::Hide() { root.set_active(false); }

void PropertyPoints_InfoWin::InitNum() {
  if (!Current_Sc) return;
  SurplusNum.set_text(std::to_string(MaxPoint));
  for (int id = 1; id <= 5; ++id) *pending(id) = 0;
  Default_Int = 0;
  for (int id = 1; id <= 5; ++id) text(id).set_text(std::to_string(attribute(id)));
}

// Moves one point from the free count to the pending one, so their sum stays the same. With 5 free
// and an attribute of 12, two clicks show 14 and leave 3.
void PropertyPoints_InfoWin::AddNum(int id) {
  auto* p = pending(id);
  if (!p || !Current_Sc || MaxPoint <= 0) return;
  MaxPoint -= 1;
  *p += 1;
  Default_Int = attribute(id) + *p;
  text(id).set_text(std::to_string(Default_Int));
  SurplusNum.set_text(std::to_string(MaxPoint));
}

// Stops when nothing is pending, so points saved earlier cannot be removed here; LaunderPints does
// that.
void PropertyPoints_InfoWin::SubtractNum(int id) {
  auto* p = pending(id);
  if (!p || !Current_Sc || *p <= 0) return;
  MaxPoint += 1;
  *p -= 1;
  Default_Int = attribute(id) + *p;
  text(id).set_text(std::to_string(Default_Int));
  SurplusNum.set_text(std::to_string(MaxPoint));
}

void PropertyPoints_InfoWin::SavePoints() {
  if (!Current_Sc) return;
  auto& sc = *Current_Sc;
  // The total is subtracted from the hero's count instead of copying MaxPoint over it. Opened with
  // 5 free, 3 spent and 5 more gained by a level meanwhile: 10 - 3 leaves 7, where MaxPoint would
  // say 2.
  const int total = PwoerPoint_Int + IntelligencePoint_Int + PhysiquePoint_Int + EndurancePoint_Int + AgilePoint_Int;
  // Points the hero gained while the window was open stay free.
  sc.MaxPoints -= total;
  // The Save_ fields remember what was bought with points, apart from what equipment added to the
  // same attribute, so that LaunderPints can return exactly that share.
  sc.Save_Pwoer += PwoerPoint_Int, sc.Pwoer += PwoerPoint_Int;
  sc.Save_Intelligence += IntelligencePoint_Int, sc.Intelligence += IntelligencePoint_Int;
  sc.Save_Physique += PhysiquePoint_Int, sc.Physique += PhysiquePoint_Int;
  sc.Save_Endurance += EndurancePoint_Int, sc.Endurance += EndurancePoint_Int;
  sc.Save_Agile += AgilePoint_Int, sc.Agile += AgilePoint_Int;
  // Only the new points are converted; those saved earlier are already in the totals.
  PointsAddProperty(sc, PwoerPoint_Int, IntelligencePoint_Int, PhysiquePoint_Int, EndurancePoint_Int, AgilePoint_Int, true);
  im.card_InfoWin->heroesChanged.mark();
  MaxPoint = sc.MaxPoints;
  InitNum();
  im.tip->ShowContent("添加的属性点已保存");
}

// Drops the pending clicks only; saved points stay spent.
void PropertyPoints_InfoWin::ResetPoints() {
  if (!Current_Sc) return;
  MaxPoint = Current_Sc->MaxPoints;
  InitNum();
}

// Refunds the saved points and reverses their conversion. With 4 saved in power, 4 points become
// free, attack falls by 8 and defense by 4. Pending clicks were never charged to the hero, so
// InitNum just clears them. The Save_ fields must be read for the refund and the conversion before
// they are zeroed.
void PropertyPoints_InfoWin::LaunderPints() {
  if (!Current_Sc) return;
  auto& sc = *Current_Sc;
  sc.MaxPoints += sc.Save_Pwoer + sc.Save_Intelligence + sc.Save_Physique + sc.Save_Endurance + sc.Save_Agile;
  MaxPoint = sc.MaxPoints;
  PointsAddProperty(sc, sc.Save_Pwoer, sc.Save_Intelligence, sc.Save_Physique, sc.Save_Endurance, sc.Save_Agile, false);
  sc.Pwoer -= sc.Save_Pwoer, sc.Save_Pwoer = 0;
  sc.Intelligence -= sc.Save_Intelligence, sc.Save_Intelligence = 0;
  sc.Physique -= sc.Save_Physique, sc.Save_Physique = 0;
  sc.Endurance -= sc.Save_Endurance, sc.Save_Endurance = 0;
  sc.Agile -= sc.Save_Agile, sc.Save_Agile = 0;
  im.card_InfoWin->heroesChanged.mark();
  InitNum();
  im.tip->ShowContent("初始化属性点已完成");
}
