/*
 * Sells buildings for one plot of ground. Show remembers the plot and fills the list with the
 * buildings of the chosen tab; a cell's button calls CreateBiuld, which marks the plot, attaches
 * the building, takes the gold, announces it and saves. LoadBiuldGrids puts a saved building back
 * on a plot without payment or event. Show must come before CreateBiuld, because CurrentGp is
 * otherwise not set to the plot being built on.
 */
#include "kingdom/build_win.h"

#include <spdlog/spdlog.h>

#include "core/data/game_dictionary.h"
#include "core/game_player.h"
#include "core/messages.h"
#include "core/save_steps.h"
#include "core/save_keys.h"
#include "kingdom/ground_propers.h"
#include "kingdom/kingdom_texts.h"

// ---- cell ----

Build_InfoGrid::Build_InfoGrid(InstanceManager& im, Build_InfoWin& win, sky::Widget& cell)
    : Icon(cell.add_image("Icon")),
      NameText(cell.add_text("NameText")),
      PriceText(cell.add_text("PriceText")),
      BuildBtn(cell.add_button("BuildBtn", "建造", {})),
      im(im),
      win(win) {
  BuildBtn.set_spends(true);
}

// The button is made without a handler and gets one here, so a cell can buy nothing before this
// call.
void Build_InfoGrid::UpdateBuildShow(std::shared_ptr<BuildClass> bc) {
  CurrentBc = std::move(bc);
  NameText.set_text(CurrentBc->Name);
  PriceText.set_text(std::to_string(CurrentBc->Price));
  Icon.set_image(sky::resource_path("Build", CurrentBc->Resname));
  Icon.set_text(CurrentBc->Name);
  BuildBtn.set_on_click([this] {
    auto bc = CurrentBc;  // the cells are rebuilt by what building does
    win.CreateBiuld(bc);
  });
}

// ---- window ----

Build_InfoWin::Build_InfoWin(InstanceManager& im)
    : WindowBase(im, "Build_InfoWin", sky::Layer::Window),
      FarmToggle(root.add_panel("TabTrans").add_toggle("FarmToggle", "农田", [this](bool on) { UpdateShow(on, 1); })),
      PastrueToggle(root.field("TabTrans").add_toggle("PastrueToggle", "牧场", [this](bool on) { UpdateShow(on, 2); })),
      OtherToggle(root.field("TabTrans").add_toggle("OtherToggle", "其他", [this](bool on) { UpdateShow(on, 3); })),
      BuildContent(root.add_list("BuildContent")),
      CloseBtn(root.add_button("CloseBtn", "关闭", [this] { Hide(); })) {
  root.add_text("TitleText", "建造").set_style("title");
  for (auto* t : {&FarmToggle, &PastrueToggle, &OtherToggle}) {
    t->set_toggle_group("build_tab");
    t->set_style("tab");
  }
  FarmToggle.set_on_silent(true);
  BuildContent.set_layout(sky::Widget::Layout::Rows);
  // The window makes its own copies of the dictionary's rows; the cells and the plots are handed
  // these copies.
  for (auto& [id, row] : im.gameDictionary->BuildDict) BuildClassDict.emplace(id, std::make_shared<BuildClass>(*row));
  root.set_active(false);
}

Build_InfoWin::~Build_InfoWin() = default;

// Only the plot's address is kept, so gp has to outlive its use here.
void Build_InfoWin::Show(GroundPropers& gp) {
  show_window();
  CurrentGp = &gp;
  if (FarmToggle.is_on()) UpdateShow(true, 1);
  else FarmToggle.set_on(true);
}

void Build_InfoWin::UpdateShow(bool isOn, int type) {
  // A toggle's handler is given its state, off as well as on; only the one going on may fill the
  // list.
  if (!isOn) return;
  BuildContent.clear_cells();
  grids_.clear();
  for (auto& [id, bc] : BuildClassDict) {
    if (bc->Bulid_UIType != type) continue;
    auto grid = std::make_unique<Build_InfoGrid>(im, *this, BuildContent.add_cell());
    grid->UpdateBuildShow(bc);
    grids_.push_back(std::move(grid));
  }
}

void Build_InfoWin::CreateBiuld(const std::shared_ptr<BuildClass>& bc) {
  auto& gp = *im.gamePlayer_ControlCenter;
  // Gold equal to the price is enough: 500 buys a building for 500. The window closes after a
  // refusal as well.
  if (gp.Glod() < bc->Price) {
    im.tip->ShowContent(sky::text::NotEnoughGold);
  } else if (CurrentGp) {
    CurrentGp->Ground_State(GroundPropers::Built);
    CurrentGp->CurrentBc(bc);
    CreatBiuldGrids(bc);
    gp.Glod(gp.Glod() - bc->Price);
    im.events.emit(sky::BuildingBuilt{CurrentGp->GroundPropersID, bc->Id});
    // The gold is stored at once; so is the building it paid for.
    im.game_Save->Save(sky::save_key::Grounds);
  }
  Hide();
}

void Build_InfoWin::CreatBiuldGrids(const std::shared_ptr<BuildClass>& bc) {
  auto& table = im.gameDictionary->BuildPrefabDict;
  auto row = table.find(bc->Id);
  if (row == table.end()) {
    spdlog::error("no building production row {}", bc->Id);
    return;
  }
  // A new record for each building, so that plots do not share production state.
  auto bpc = std::make_shared<BuildPrefabClass>(new_build_prefab_from_row(*row->second));
  CurrentGp->CurrentBpc(bpc);
  CurrentGp->DestroyBuild();
  auto& build = CurrentGp->AttachBuild(std::make_unique<BuildPrefab_InfoGrid>(im));
  build.name = "Build";
  build.UpdateBuildPrefabGrid(bpc, *CurrentGp);
}

// Uses the record it is given instead of making one from the table. CurrentBpc is not called on gp
// here, unlike in CreatBiuldGrids.
void Build_InfoWin::LoadBiuldGrids(std::shared_ptr<BuildPrefabClass> bpc, GroundPropers& gp) {
  gp.DestroyBuild();
  auto& build = gp.AttachBuild(std::make_unique<BuildPrefab_InfoGrid>(im));
  build.name = "Build";
  build.UpdateBuildPrefabGrid(bpc, gp);
  // A product that waits to be collected keeps the building stopped, as it was when saved.
  if (bpc->Is_Product) build.RemoveTurnDayListener();
}

void Build_InfoWin::Hide() { hide_window(); }
