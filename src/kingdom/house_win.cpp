/*
 * Shows one inn at a time and carries out its upgrade, rent collection and demolition. Show picks
 * the plot and its production record, works out passengers and rent, and then paints; later
 * repaints come from the buttons and from the building's minute tick, and do nothing while the
 * window is closed. The window shares the record with the building, so an upgrade changes the inn
 * itself. The land controller must already be in the registry when the window is made, because the
 * constructor hands it a hook that hides the window.
 */
#include "kingdom/house_win.h"

#include <fmt/format.h>


#include "core/data/records.h"
#include "core/game_player.h"
#include "core/messages.h"
#include "core/save_steps.h"
#include "core/save_keys.h"
#include "inventory/knapsack.h"
#include "kingdom/farm_win.h"
#include "kingdom/ground_propers.h"
#include "kingdom/land_rules.h"
#include "kingdom/kingdom_texts.h"
#include "kingdom/land_rules.h"
#include "kingdom/land_control.h"

namespace {
// The rows of the window, each made when its first field is.
sky::Widget& row(sky::Widget& root, const char* name) {
  // Fields that name the same row share one panel: level, passengers and rent all land in
  // InfoTrans.
  auto* w = root.find_field(name);
  return w ? *w : root.add_panel(name);
}
// A row with a label put in front of the next field.
sky::Widget& labelled(sky::Widget& row, const char* name, const char* label) {
  // Returns the row, not the label, so the caller's next add puts the value right behind its
  // label.
  row.add_text(name, label).set_style("label");
  return row;
}
}  // namespace

House_InfoWin::House_InfoWin(InstanceManager& im)
    : WindowBase(im, "House_InfoWin", sky::Layer::Hud),
      NameText(root.add_text("NameText")),
      TimeTrans(root.add_panel("TimeTrans")),
      ProduceTimeText(labelled(TimeTrans, "TimeLabel", "租金周期").add_text("ProduceTimeText")),
      ProgressSlider(TimeTrans.add_slider("ProgressSlider", 0, 1, 0, {})),
      LevelText(labelled(row(root, "InfoTrans"), "LevelLabel", "等级").add_text("LevelText")),
      DefendText(row(root, "DefendTrans").add_text("DefendText")),
      PassengerText(labelled(row(root, "InfoTrans"), "PassengerLabel", "房客").add_text("PassengerText")),
      RentText(labelled(row(root, "InfoTrans"), "RentLabel", "每期租金").add_text("RentText")),
      CollectStateText(row(root, "CollectTrans").add_text("CollectStateText")),
      MaterialContent(labelled(row(root, "MaterialTrans"), "MaterialLabel", "升级材料").add_list("MaterialContent")),
      UpgradeBtn(row(root, "MaterialTrans").add_button("UpgradeBtn", "升级", [this] { UpLevel(); })),
      GetProductBtn(row(root, "CollectTrans").add_button("GetProductBtn", "收取租金", [this] { GetProduct(); })),
      ChaichuBtn(row(root, "ButtonTrans").add_button("ChaichuBtn", "拆除", [this] { ChaichuBuild(); })),
      CloseBtn(row(root, "ButtonTrans").add_button("CloseBtn", "关闭", [this] { Hide(); })) {
  NameText.set_style("title");
  ProgressSlider.set_style("bar");
  ProgressSlider.set_interactable(false);
  MaterialContent.set_layout(sky::Widget::Layout::Grid);
  UpgradeBtn.set_spends(true);
  root.set_active(false);
  // OpenGround runs this hook before it shows a window, so the inn closes when another plot is
  // opened.
  im.land_ConctrlCenter->AddHideAll([this] { Hide(); });
}

House_InfoWin::~House_InfoWin() = default;

void House_InfoWin::Show(GroundPropers& gp) {
  show_window();
  // Must be set before UpdateHouseShow below, which returns early while it is false.
  Is_Open = true;
  CurrentGp = &gp;
  auto* build = gp.Build();
  // With no building object attached, the plot's own record is used; if that is null too, the
  // window opens unpainted and without materials.
  Bpc = build ? build->CurrentBpc : gp.CurrentBpc();
  SetPassengerAndRent();
  UpdateHouseShow();
  CreatMaterial();
}

void House_InfoWin::SetPassengerAndRent() {
  if (!Bpc) return;
  // Passengers come first because the rent is worked out from their number.
  PassengerNum = sky::land::InnPassengers(*Bpc, PassengerNum);
  RentNum = sky::land::InnRent(PassengerNum);
}

void House_InfoWin::UpdateHouseShow() {
  if (!Is_Open || !Bpc) return;
  auto& b = *Bpc;
  NameText.set_text(b.BuildPrefab_Name);
  ProduceTimeText.set_text(fmt::format("{}m", b.ProduceTime));
  LevelText.set_text(std::to_string(b.House_Level));
  DefendText.set_text(fmt::format("房屋维修每分钟消耗 {} 钻石", b.DefendPrice));
  PassengerText.set_text(std::to_string(PassengerNum));
  RentText.set_text(std::to_string(RentNum));
  // This keeps the level cap: at level 9 the button still shows, and the repaint after reaching 10
  // hides it.
  UpgradeBtn.set_active(b.House_Level < MaxLevel);
  if (b.Is_Product) {
    CollectStateText.set_text(sky::text::InnRentReady);
    GetProductBtn.set_active(true);
    TimeTrans.set_active(false);
  } else {
    CollectStateText.set_text(sky::text::InnRunning);
    GetProductBtn.set_active(false);
    TimeTrans.set_active(true);
  }
  // The range is set first, so the value is placed on this inn's own cycle: 12 minutes of 30 stand
  // at two fifths.
  ProgressSlider.set_range(0, b.ProduceTime);
  ProgressSlider.set_value(b.CurrentProductTime);
}

void House_InfoWin::CreatMaterial() {
  MaterialContent.clear_cells();
  grids_.clear();
  if (!Bpc) return;
  for (auto& [id, count] : Bpc->BuildPrefabProductDict) {
    auto grid = std::make_unique<Material_InfoGrid>(im, MaterialContent.add_cell());
    grid->UpdateGrid(id, count);
    grids_.push_back(std::move(grid));
  }
}

// The repaint follows a refused upgrade as well; the level is then unchanged.
void House_InfoWin::UpLevel() {
  DeductMaterial();
  CreatMaterial();
  SetPassengerAndRent();
  UpdateHouseShow();
}

// Checks the whole list before taking anything, so a shortage of one material leaves the others
// unspent.
void House_InfoWin::DeductMaterial() {
  if (!Bpc) return;
  auto& b = *Bpc;
  auto& items = im.knapsack->KnapsackPropDict;
  for (auto& [id, count] : b.BuildPrefabProductDict) {
    auto it = items.find(id);
    int held = it == items.end() ? 0 : it->second->Count_Int;
    if (held < count) {
      b.Is_ProductEnough = false;
      // Stopping here matters: a later material in good supply would set the flag back to true.
      // Needs of 5 and 2 against 1 and 2 held must end as false.
      break;
    }
    b.Is_ProductEnough = true;
  }
  if (!b.Is_ProductEnough) {
    im.tip->ShowContent(sky::text::UpgradeMaterialShort);
    return;
  }
  for (auto& [id, count] : b.BuildPrefabProductDict) {
    auto it = items.find(id);
    if (it != items.end()) it->second->Count_Int -= count;
    im.knapsack->ItemChanged(id);
  }
  ++b.House_Level;
  im.game_Save->Save(sky::save_key::Grounds);
  // The materials spent are stored with the level they bought.
  im.game_Save->Save(sky::save_key::Items);
}

void House_InfoWin::GetProduct() {
  if (!Bpc || !CurrentGp) return;
  // Pays the RentNum worked out earlier, the same figure the window shows.
  sky::land::CollectRent(im, *CurrentGp, RentNum);
  GetProductBtn.set_active(false);
  UpdateHouseShow();
}

void House_InfoWin::ChaichuBuild() {
  if (CurrentGp) {
    // The building object no longer exists after this call, so build must not be used again.
    if (auto* build = CurrentGp->Build()) build->ChaiChuBulid(*CurrentGp);
  }
  Hide();
}

// The plot and record stay set until the next Show; the closed flag is what stops the minute
// repaints.
void House_InfoWin::Hide() {
  hide_window();
  Is_Open = false;
}
