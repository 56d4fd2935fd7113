/*
 * Keeps the heroes' places in the formation and derives from them the two lists a battle starts
 * from. A change to a cell goes through UpdateGrid or ClickRemoveBtn, which update the hero's
 * record, raise the change marks and redraw. The lists do not follow at once:
 * GetFriendStaffPropAndClass rebuilds them when the window hides or a saved formation is loaded.
 * Code that changes cells by another path must call it before a battle reads the lists.
 */
#include "battle/fight_group.h"

#include <spdlog/spdlog.h>

#include "battle/battle_grid.h"
#include "core/data/records.h"
#include "core/guide_controller.h"
#include "core/texts.h"
#include "heroes/card_info_win.h"
#include "heroes/hero_texts.h"

// ---- a cell ----

FightGroup_Grid::FightGroup_Grid(InstanceManager& im, sky::Widget& c, const sky::FormationCellLayout& place)
    : GridNumber(place.GridNumber),
      Staff_Location(place.Staff_Location),
      cell(c),
      Icon(c.add_image("Icon")),
      NameText(c.add_text("NameText")),
      AddBtn(c.add_button("AddBtn", "添加", [this] {
        // The constructor's parameter hides the member im and is not captured, so the lambda has
        // to reach the member through this.
        this->im.card_InfoWin->Show(sky::text::FormationScene, GridNumber);
      })),
      RemoveBtn(c.add_button("RemoveBtn", "下阵", [this] { ClickRemoveBtn(); })),
      im(im) {
  Redraw();
}

void FightGroup_Grid::Redraw() {
  if (!CurrentSc) {
    Icon.set_image("");
    Icon.set_text(sky::text::None);
    Icon.set_style("");
    NameText.set_text(sky::text::None);
    AddBtn.set_text("添加");
    RemoveBtn.set_active(false);
    return;
  }
  Icon.set_image(sky::resource_path("AllTextrue/Staff_T", CurrentSc->Icon));
  Icon.set_text(CurrentSc->Name);
  NameText.set_text(CurrentSc->Name);
  AddBtn.set_text("更换");
  RemoveBtn.set_active(true);
}

// Both marks are needed because the formation and the hero's own State and VecInt change together;
// the formation's save section sums both counts to notice a change.
void FightGroup_Grid::changed() {
  im.fightGroup_InfoWin->formationChanged.mark();
  im.card_InfoWin->heroesChanged.mark();
}

void FightGroup_Grid::UpdateGrid(const std::shared_ptr<StaffClass>& hero) {
  if (!hero) return;
  // Key is -1 in an empty cell, so there is nobody to free. Putting the same hero back is also
  // skipped: with Key 5, hero 7 frees hero 5, while hero 5 frees nobody.
  if (Key > 0 && hero->Id > 0 && hero->Id != Key) {
    // The hero who stood here is free again.
    auto& roster = im.card_InfoWin->StaffClassDict;
    auto it = roster.find(Key);
    if (it != roster.end()) {
      it->second->State = StaffClass::Free;
      it->second->VecInt = 0;
    }
  }
  hero->State = StaffClass::InFormation;
  hero->VecInt = GridNumber;
  Key = hero->Id;
  CurrentSc = hero;
  changed();
  Redraw();
}

void FightGroup_Grid::ClickRemoveBtn() {
  if (CurrentSc) CurrentSc->State = StaffClass::Free;  // VecInt stays as it was
  Key = -1;
  CurrentSc.reset();
  changed();
  Redraw();
}

// Unlike ClickRemoveBtn, this raises no change mark and leaves the hero's State as it was.
void FightGroup_Grid::Clear() {
  Key = -1;
  CurrentSc.reset();
  Redraw();
}

// ---- the window ----

FightGroup_InfoWin::FightGroup_InfoWin(InstanceManager& im, const sky::BattleLayout& layout)
    : WindowBase(im, "FightGroup_InfoWin", sky::Layer::Window),
      GroupTrans(root.add_list("GroupTrans")),
      CloseBtn(root.add_button("CloseBtn", "关闭", [this] {
        Hide();
        this->im.guideController->SetGuideStep(&CloseBtn, 23);
      })) {
  root.add_text("TitleText", "战斗队列").set_style("title");
  GroupTrans.set_layout(sky::Widget::Layout::Grid, 3);
  for (auto& place : layout.formation)
    cells.push_back(std::make_unique<FightGroup_Grid>(im, GroupTrans.add_cell(), place));
  // The cells are all empty here, so the loop skips each one before it touches the battle grid.
  GetFriendStaffPropAndClass();
  InitGroupStaff();
  root.set_active(false);
}

FightGroup_InfoWin::~FightGroup_InfoWin() = default;

void FightGroup_InfoWin::Show() {
  show_window();
  for (auto& c : cells) c->Redraw();  // a renamed hero shows its new name
  im.guideController->SetGuideStep(&GroupTrans, 20);
}

void FightGroup_InfoWin::Hide() {
  hide_window();
  GetFriendStaffPropAndClass();
}

// The two lists run in parallel: a hero enters both or neither, so one index names the same
// fighter in each. A cell whose position has no unit is left out.
void FightGroup_InfoWin::GetFriendStaffPropAndClass() {
  FriendStaffClass_List.clear();
  FriendStaffProp_List.clear();
  for (auto& c : cells) {
    if (!c->CurrentSc) continue;
    auto* unit = im.battleGrid->Unit(1, c->Staff_Location.x, c->Staff_Location.y);
    if (!unit) continue;
    FriendStaffProp_List.push_back(unit);
    FriendStaffClass_List.push_back(c->CurrentSc);
  }
}

void FightGroup_InfoWin::InitGroupStaff() {
  for (auto& c : cells) c->Clear();
}

// An unknown cell number is logged and the hero's record stays untouched.
void FightGroup_InfoWin::AddGroupStaff(const std::shared_ptr<StaffClass>& hero, int groupNumber) {
  for (auto& c : cells)
    if (c->GridNumber == groupNumber) {
      c->UpdateGrid(hero);
      return;
    }
  spdlog::error("formation: no cell {}", groupNumber);
}

std::map<int, std::shared_ptr<StaffClass>> FightGroup_InfoWin::StandingHeroes() const {
  std::map<int, std::shared_ptr<StaffClass>> out;
  for (auto& c : cells)
    if (c->CurrentSc) out[c->GridNumber] = c->CurrentSc;
  return out;
}

// Empties the cells first, so those missing from the map end up without a hero. The roster must
// already be filled, since heroes are matched by id; one that is not found is logged and the rest
// still load. The battle lists are rebuilt once at the end.
void FightGroup_InfoWin::LoadGroup(const std::map<int, int>& cellToHeroId) {
  InitGroupStaff();
  auto& roster = im.card_InfoWin->StaffClassDict;
  for (auto& [cellNumber, id] : cellToHeroId) {
    auto it = roster.find(id);
    if (it == roster.end()) {
      spdlog::error("formation: saved hero {} is not in the roster", id);
      continue;
    }
    AddGroupStaff(it->second, cellNumber);
  }
  GetFriendStaffPropAndClass();
}
