/*
 * Builds the roster window from one record per hero row and per shard row, and lists those the
 * player holds. Cells and their click closures share these records by pointer, so a list is
 * rebuilt from the maps and nothing is copied back. Show stores the scene and formation cell
 * first, the list is then drawn for that scene, and a click on a hero brings both to SelectStaff,
 * which looks up the handler registered for the scene. Handlers must therefore be registered
 * before a pick can do anything.
 */
#include "heroes/card_info_win.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "core/data/game_dictionary.h"
#include "core/game_player.h"
#include "core/guide_controller.h"
#include "core/messages.h"
#include "core/texts.h"
#include "heroes/change_name.h"
#include "heroes/hero_texts.h"
#include "heroes/information_chip.h"

// ---- cells ----

Card_InfoGrid::Card_InfoGrid(InstanceManager& im, sky::Widget& cell, std::shared_ptr<StaffClass> sc)
    : CurrentSc(std::move(sc)),
      Current_ClikBtn(cell.add_button("Current_ClikBtn", "", {})),
      Icon(Current_ClikBtn.add_image("Icon")),
      NameText(Current_ClikBtn.add_text("NameText")),
      LevelText(Current_ClikBtn.add_text("LevelText")),
      FightMark(Current_ClikBtn.add_text("FightMark", "出战")),
      WorkMark(Current_ClikBtn.add_text("WorkMark", "工作中")),
      ChangeNameBtn(cell.add_button("ChangeNameBtn", "改名", {})),
      im(im) {
  FightMark.set_style("badge");
  WorkMark.set_style("badge");
  UpdateShow();
}

// Copies the record's present values into the widgets; a later change to the record shows only
// after another call or a rebuild of the list.
void Card_InfoGrid::UpdateShow() {
  auto& sc = *CurrentSc;
  auto& colors = *im.publicFontColor;
  colors.SetIcon(Icon, sky::resource_path("Icon/Staff_Icon", sc.Icon), sc.Name, sc.Color_Prop);
  NameText.set_text(colors.SetPropColor(sc.Color_Prop, sc.Name));
  LevelText.set_text(fmt::format("Lv.{}", sc.Level_Staff));
  // State holds one value, so at most one badge shows, and a free hero has neither.
  FightMark.set_active(sc.State == StaffClass::InFormation);
  WorkMark.set_active(sc.State == StaffClass::Working);
}

StaffChip_InfoGrid::StaffChip_InfoGrid(InstanceManager& im, sky::Widget& cell, std::shared_ptr<StaffChipClass> chip)
    : CurrentChip(std::move(chip)),
      Current_ClikBtn(cell.add_button("Current_ClikBtn", "", {})),
      Icon(Current_ClikBtn.add_image("Icon")),
      NameText(Current_ClikBtn.add_text("NameText")),
      CountText(Current_ClikBtn.add_text("CountText")),
      im(im) {
  UpdateShow();
}

void StaffChip_InfoGrid::UpdateShow() {
  auto& c = *CurrentChip;
  auto& colors = *im.publicFontColor;
  colors.SetIcon(Icon, sky::resource_path("AllTextrue/StaffChip_T", c.Icon), c.Name, c.StaffColor);
  NameText.set_text(colors.SetPropColor(c.StaffColor, c.Name));
  CountText.set_text(std::to_string(c.Chips_Count));
}

// ---- the roster ----

Card_InfoWin::Card_InfoWin(InstanceManager& im)
    : WindowBase(im, "Card_InfoWin", sky::Layer::Window),
      CurrentScene(sky::text::DefaultScene),
      StaffTabBtn(root.add_button("StaffTabBtn", "英雄", [this] { Staff_UpdateWin(); })),
      ChipsTabBtn(root.add_button("ChipsTabBtn", "碎片", [this] { Chips_UpdateWin(); })),
      StaffContent(root.add_list("StaffContent")),
      ChipsContent(root.add_list("ChipsContent")),
      CloseBtn(root.add_button("CloseBtn", "关闭", [this] { Hide(); })) {
  root.add_text("TitleText", "英雄").set_style("title");
  StaffTabBtn.set_style("tab");
  ChipsTabBtn.set_style("tab");
  StaffContent.set_layout(sky::Widget::Layout::Grid, 3);
  ChipsContent.set_layout(sky::Widget::Layout::Grid, 4);
  ChipsContent.set_active(false);
  root.set_active(false);
  // Reads im.gameDictionary, which must be set before this window is made.
  CreateStaffDict();
}

Card_InfoWin::~Card_InfoWin() = default;

// Clears both maps first because emplace keeps an existing entry: without that, a second call
// would leave the old records in place.
void Card_InfoWin::CreateStaffDict() {
  StaffClassDict.clear();
  StaffChip_Save.clear();
  for (auto& [id, row] : im.gameDictionary->StaffDict)
    StaffClassDict.emplace(id, std::make_shared<StaffClass>(new_staff_from_row(*row)));
  for (auto& [id, row] : im.gameDictionary->StaffChipDict) {
    auto chip = std::make_shared<StaffChipClass>(*row);
    // The copied row's own count is dropped, so a new roster holds no shards.
    chip->Chips_Count = 0;
    StaffChip_Save.emplace(id, std::move(chip));
  }
}

// A second handler for the same scene replaces the first.
void Card_InfoWin::SetPickHandler(const std::string& scene, PickHandler h) { pickers_[scene] = std::move(h); }

void Card_InfoWin::Show(const std::string& scene, int gridNumber) {
  show_window();
  CurrentScene = scene;
  GroupGridNum = gridNumber;
  Staff_UpdateWin();
  auto* guide = im.guideController;
  // The else keeps one opening to one step: 20 goes to 21, 6 goes to 7, and other steps stay put.
  if (guide->GuideIndex == 20) guide->SetGuideStep(&StaffContent, 21);
  else if (guide->GuideIndex == 6) guide->SetGuideStep(&StaffContent, 7);
}

void Card_InfoWin::Hide() {
  im.information_Chip_InfoWin->Hide();
  if (changeName_InfoWin) changeName_InfoWin->Hide();
  hide_window();
}

void Card_InfoWin::Staff_UpdateWin() {
  StaffContent.set_active(true);
  ChipsContent.set_active(false);
  StaffTabBtn.set_interactable(false);  // the open tab
  ChipsTabBtn.set_interactable(true);
  StaffContent.clear_cells();
  // The grids hold references to widgets in the cells just cleared, so both must go together.
  staffGrids_.clear();
  // Renaming belongs to looking through the roster, not to picking a hero for a job.
  const bool renaming = CurrentScene == sky::text::DefaultScene;
  for (auto& [id, sc] : StaffClassDict) {
    if (!sc->Is_Have) continue;
    auto grid = std::make_unique<Card_InfoGrid>(im, StaffContent.add_cell(), sc);
    std::shared_ptr<StaffClass> hero = sc;
    grid->Current_ClikBtn.set_on_click([this, hero] {
      auto picked = hero;  // the cell may be rebuilt by what the pick does
      SelectStaff(picked);
    });
    grid->ChangeNameBtn.set_active(renaming && changeName_InfoWin);
    grid->ChangeNameBtn.set_on_click([this, hero] {
      auto named = hero;
      // Tested at the click too, since the pointer is a public field that can change after the
      // list is drawn.
      if (changeName_InfoWin) changeName_InfoWin->Show(named);
    });
    staffGrids_.push_back(std::move(grid));
  }
}

void Card_InfoWin::Chips_UpdateWin() {
  StaffContent.set_active(false);
  ChipsContent.set_active(true);
  StaffTabBtn.set_interactable(true);
  ChipsTabBtn.set_interactable(false);
  ChipsContent.clear_cells();
  chipGrids_.clear();
  for (auto& [id, chip] : StaffChip_Save) {
    if (chip->Chips_Count <= 0) continue;
    auto grid = std::make_unique<StaffChip_InfoGrid>(im, ChipsContent.add_cell(), chip);
    std::shared_ptr<StaffChipClass> c = chip;
    // The local pointer keeps the record alive through the call, even if a rebuild destroys this
    // closure.
    grid->Current_ClikBtn.set_on_click([this, c] {
      auto shown = c;
      im.information_Chip_InfoWin->Show(*shown);
    });
    chipGrids_.push_back(std::move(grid));
  }
}

// In a picking scene, a free hero picked for cell 3 reaches the handler as (hero, 3) and then the
// window closes. A scene that is neither the default nor a picker does nothing and leaves it open.
void Card_InfoWin::SelectStaff(const std::shared_ptr<StaffClass>& hero) {
  if (CurrentScene == sky::text::DefaultScene) {
    // The hero view opens over the roster, which stays open.
    auto it = pickers_.find(CurrentScene);
    if (it != pickers_.end() && it->second) it->second(hero, GroupGridNum);
    return;
  }
  const bool picker = CurrentScene == sky::text::FormationScene || CurrentScene == sky::text::PlantScene ||
                      CurrentScene == sky::text::BreedScene;
  if (!picker) return;
  if (hero->State == StaffClass::Free) {
    if (CurrentScene == sky::text::FormationScene) im.guideController->SetGuideStep(FormationGuideTarget, 22);
    auto it = pickers_.find(CurrentScene);
    if (it != pickers_.end() && it->second) it->second(hero, GroupGridNum);
  }
  // A busy hero only closes the picker.
  Hide();
}

// An unknown id is logged and changes nothing. A count of zero or less still marks the record but
// shows no message.
void Card_InfoWin::AddStaffChips(int id, int count) {
  auto it = StaffChip_Save.find(id);
  if (it == StaffChip_Save.end()) {
    spdlog::error("roster: no shard kind {}", id);
    return;
  }
  it->second->Chips_Count = sky::add_capped(it->second->Chips_Count, count);
  // Outside a full save, sections with unmoved marks are skipped, so an unmarked change could go
  // unwritten.
  chipsChanged.mark();
  if (count > 0) im.promptMessage_InFoWin->ShowMessages(id, count);
  // Chips_UpdateWin also switches tabs, so calling it while the heroes are listed would pull the
  // player away from them.
  if (is_shown() && ChipsContent.active()) Chips_UpdateWin();
}
