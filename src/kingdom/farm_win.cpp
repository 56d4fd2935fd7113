/*
 * Shows one plot's building and lets the player staff it, harvest it or pull it down. Show picks
 * the building's record into Bpc; Redraw copies that record into the widgets and works out
 * AdditionNum, the yield multiplier; CreatMaterialDict then lists the products with it. Changes of
 * worker are written to the record and the hero first and drawn afterwards. The farm and the
 * pasture share all of this and differ only in the texts they pass in.
 */
#include "kingdom/farm_win.h"

#include <fmt/format.h>

#include "core/data/game_dictionary.h"
#include "core/messages.h"
#include "core/save_steps.h"
#include "core/save_keys.h"
#include "heroes/card_info_win.h"
#include "heroes/hero_texts.h"
#include "inventory/knapsack.h"
#include "kingdom/ground_propers.h"
#include "kingdom/kingdom_texts.h"
#include "kingdom/land_control.h"
#include "kingdom/land_rules.h"

namespace {
constexpr const char* kEmptySlotPicture = "AllTextrue/Other_T/AddStaff_UI";

// The window keeps a reference to its texts instead of a copy, so these must live as long as the
// windows; at namespace scope they do.
const sky::ProduceWindowTexts kFarmTexts{"FarmInfoWin", "肥料充足！", "缺少肥料！", sky::text::PlantScene};
const sky::ProduceWindowTexts kPastrueTexts{"PastrueInfoWin", "食物充足！", "缺少食物！", sky::text::BreedScene};
}  // namespace

// ---- cell ----

Material_InfoGrid::Material_InfoGrid(InstanceManager& im, sky::Widget& cell)
    : Icon(cell.add_image("Icon")), CountText(cell.add_text("CountText")), im(im) {
  Icon.set_picture_role(sky::Widget::PictureRole::Named);
}

// An id that is not in the item table leaves the picture as it was, but the number is still
// written.
void Material_InfoGrid::UpdateGrid(int id, int count) {
  auto& items = im.gameDictionary->KnapsackDict;
  auto it = items.find(id);
  if (it != items.end()) {
    im.publicFontColor->SetIcon(Icon, sky::resource_path("Icon/Knapsack_Icon", it->second->Icon), it->second->Name,
                                it->second->Color);
  }
  CountText.set_text(std::to_string(count));
}

namespace sky {

namespace {
// The rows of the window, each made when its first field is.
Widget& row(Widget& root, const char* name) {
  // Looks the row up before adding it, so several fields can name the same row in any order and
  // share one panel.
  auto* w = root.find_field(name);
  return w ? *w : root.add_panel(name);
}
// A row with a label put in front of the next field.
Widget& labelled(Widget& row, const char* name, const char* label) {
  row.add_text(name, label).set_style("label");
  return row;
}
}  // namespace

// Members are initialised in the order the header declares them, and that order also decides in
// which order rows and fields are added. TimeTrans must stay declared before ProduceTimeText and
// ProgressSlider, which are built inside it.
ProduceWindow::ProduceWindow(InstanceManager& im, const ProduceWindowTexts& texts)
    : WindowBase(im, texts.window, Layer::Hud),
      TitleText(root.add_text("TitleText")),
      TimeTrans(root.add_panel("TimeTrans")),
      ProduceTimeText(labelled(TimeTrans, "TimeLabel", "生产周期").add_text("ProduceTimeText")),
      ProgressSlider(TimeTrans.add_slider("ProgressSlider", 0, 1, 0, {})),
      FoodIcon(row(root, "FoodTrans").add_image("FoodIcon")),
      FoodNameText(row(root, "FoodTrans").add_text("FoodNameText")),
      FoodCountText(labelled(row(root, "FoodTrans"), "FoodCountLabel", "每分钟消耗").add_text("FoodCountText")),
      FoodStateText(row(root, "FoodTrans").add_text("FoodStateText")),
      CollectStateText(row(root, "CollectTrans").add_text("CollectStateText")),
      StaffIcon(row(root, "StaffTrans").add_image("StaffIcon", kEmptySlotPicture)),
      StaffAddText(labelled(row(root, "StaffTrans"), "StaffAddLabel", "英雄加成").add_text("StaffAddText", "无")),
      ChangeStaffMark(row(root, "StaffTrans").add_image("ChangeStaffMark", "AllTextrue/Other_T/ChangeStaff_UI")),
      MaterialContent(labelled(row(root, "ProductTrans"), "ProductLabel", "每次产出").add_list("MaterialContent")),
      AddStaffBtn(row(root, "StaffTrans").add_button("AddStaffBtn", "派遣英雄", [this] { OpenSelectStaff(); })),
      RemoveBtn(row(root, "StaffTrans").add_button("RemoveBtn", "撤下英雄", [this] { RemoveStaff(); })),
      ChaichuBtn(row(root, "ButtonTrans").add_button("ChaichuBtn", "拆除", [this] { ChaichuBuild(); })),
      GetProductBtn(row(root, "CollectTrans").add_button("GetProductBtn", "收获", [this] { GetProduct(); })),
      CloseBtn(row(root, "ButtonTrans").add_button("CloseBtn", "关闭", [this] { Hide(); })),
      texts_(texts) {
  TitleText.set_style("title");
  ProgressSlider.set_style("bar");
  ProgressSlider.set_interactable(false);
  MaterialContent.set_layout(sky::Widget::Layout::Grid);
  root.set_active(false);
  // The land control and the hero window must already be set in the manager. Both receive
  // callbacks that hold this window's address, so it has to outlive their use.
  im.land_ConctrlCenter->AddHideAll([this] { Hide(); });
  im.card_InfoWin->SetPickHandler(texts.pickerMode, [this](const std::shared_ptr<StaffClass>& hero, int) {
      UpdateChangeStaff(hero);
    });
}

ProduceWindow::~ProduceWindow() = default;

void ProduceWindow::Show(GroundPropers& gp) {
  show_window();
  Is_Open = true;
  CurrentGp = &gp;
  auto* build = gp.Build();
  // A plot with a building object uses that object's record, otherwise the plot's own. The shared
  // pointer keeps the record alive while the window refers to it.
  Bpc = build ? build->CurrentBpc : gp.CurrentBpc();
  Redraw();
  // Must follow Redraw, which sets AdditionNum: a product count of 4 with a multiplier of 2 is
  // listed as 8.
  CreatMaterialDict();
}

void ProduceWindow::Redraw() {
  if (!Is_Open || !Bpc) return;
  auto& b = *Bpc;
  TitleText.set_text(b.BuildPrefab_Name);
  ProduceTimeText.set_text(fmt::format("{}m", b.ProduceTime));
  auto& items = im.gameDictionary->KnapsackDict;
  // There is a single food row, so with several entries the last one visited stays on display.
  for (auto& [id, need] : b.BuildPrefabFoodDic) {
    auto it = items.find(id);
    if (it != items.end()) {
      FoodNameText.set_text(it->second->Name);
      FoodIcon.set_image(resource_path("Icon/Knapsack_Icon", it->second->Icon));
      FoodIcon.set_text(it->second->Name);
    }
    FoodCountText.set_text(std::to_string(b.DefendPrice));
  }
  FoodsEough();

  // Cleared first, so a StaffId with no entry in StaffClassDict leaves no hero from an earlier
  // draw; the multiplier is then computed with a null hero.
  CurrentStaff.reset();
  if (b.StaffId <= 0) {
    StaffAddText.set_text("无");
    StaffIcon.set_image(kEmptySlotPicture);
    StaffIcon.set_text("");
    StaffIcon.set_style("");
    AdditionNum = land::YieldMultiplier(b, nullptr, AdditionNum);
    ChangeStaffMark.set_active(false);
    RemoveBtn.set_active(false);
  } else {
    auto it = im.card_InfoWin->StaffClassDict.find(b.StaffId);
    if (it != im.card_InfoWin->StaffClassDict.end()) CurrentStaff = it->second;
    GetStaffAdd();
    StaffAddText.set_text(fmt::format("增加 {}%产量", AdditionNum * 100));
    if (CurrentStaff) {
      im.publicFontColor->SetIcon(StaffIcon, resource_path("Icon/Staff_Icon", CurrentStaff->Icon), CurrentStaff->Name,
                                  CurrentStaff->Color_Prop);
    }
    ChangeStaffMark.set_active(true);
    RemoveBtn.set_active(true);
  }

  if (b.Is_Product) {
    CollectStateText.set_text(text::ProductDone);
    GetProductBtn.set_active(true);
    TimeTrans.set_active(false);
  } else {
    CollectStateText.set_text(text::Producing);
    GetProductBtn.set_active(false);
    TimeTrans.set_active(true);
  }
  // Range before value, so the progress is set on this building's own scale: a time of 12 in a
  // cycle of 30 stands at 12 of 30.
  ProgressSlider.set_range(0, b.ProduceTime);
  ProgressSlider.set_value(b.CurrentProductTime);
}

// Stores the answer in the building's record as well as showing it, so each redraw refreshes
// Is_FoodEnough. Bpc must be set; Redraw checks that before calling.
void ProduceWindow::FoodsEough() {
  auto& b = *Bpc;
  b.Is_FoodEnough = sky::food_enough(im, b);
  FoodStateText.set_text(b.Is_FoodEnough ? texts_.foodEnough : texts_.foodShort);
}

// Cells and grids are dropped together because a grid holds references into its cell. Redraw does
// not call this, so whatever changes the multiplier has to call it too.
void ProduceWindow::CreatMaterialDict() {
  MaterialContent.clear_cells();
  grids_.clear();
  if (!Bpc) return;
  for (auto& [id, count] : Bpc->BuildPrefabProductDict) {
    auto grid = std::make_unique<Material_InfoGrid>(im, MaterialContent.add_cell());
    grid->UpdateGrid(id, count * AdditionNum);
    grids_.push_back(std::move(grid));
  }
}

void ProduceWindow::GetStaffAdd() {
  if (Bpc) AdditionNum = land::YieldMultiplier(*Bpc, CurrentStaff.get(), AdditionNum);
}

void ProduceWindow::OpenSelectStaff() {
  if (!Bpc) return;
  // Finished goods are multiplied by the worker's bonus only when collected, so picking another
  // hero now would change the yield of a cycle that is already over.
  if (Bpc->Is_Product) {
    im.tip->ShowContent(text::CannotChangeWorker);
    return;
  }
  im.card_InfoWin->Show(texts_.pickerMode, -1);
}

void ProduceWindow::UpdateChangeStaff(const std::shared_ptr<StaffClass>& sc) {
  if (!Bpc || !sc) return;
  auto& b = *Bpc;
  // The previous hero is released only if there is one and it is not the hero just picked. With
  // StaffId 7, picking 9 frees 7, while picking 7 again leaves it working.
  if (b.StaffId > 0 && sc->Id > 0 && sc->Id != b.StaffId) {
    auto it = im.card_InfoWin->StaffClassDict.find(b.StaffId);
    if (it != im.card_InfoWin->StaffClassDict.end()) it->second->State = StaffClass::Free;
  }
  b.StaffId = sc->Id;
  sc->State = StaffClass::Working;
  im.card_InfoWin->heroesChanged.mark();
  Redraw();
  CreatMaterialDict();
}

void ProduceWindow::RemoveStaff() {
  if (!Bpc) return;
  if (CurrentStaff) CurrentStaff->State = StaffClass::Free;
  im.card_InfoWin->heroesChanged.mark();
  // Any id of 0 or less counts as no worker, so the redraw shows the empty slot and hides the
  // remove button.
  Bpc->StaffId = -1;
  Redraw();
  CreatMaterialDict();
}

void ProduceWindow::GetProduct() {
  if (!Bpc || !CurrentGp) return;
  // The multiplier of the last redraw: the worker's quality at this moment.
  land::Harvest(im, *CurrentGp, AdditionNum);
  GetProductBtn.set_active(false);
  // Redraw decides again from Is_Product, so the button comes back if the harvest left the goods
  // waiting.
  Redraw();
}

void ProduceWindow::ChaichuBuild() {
  // With no plot or no building on it there is nothing to pull down, and the window just closes.
  if (CurrentGp) {
    if (auto* build = CurrentGp->Build()) build->ChaiChuBulid(*CurrentGp);
  }
  Hide();
}

void ProduceWindow::Hide() {
  hide_window();
  // Stops later Redraw calls from touching the hidden window. CurrentGp and Bpc keep their values
  // until the next Show.
  Is_Open = false;
}

}  // namespace sky

FarmInfoWin::FarmInfoWin(InstanceManager& im) : ProduceWindow(im, kFarmTexts) {}
PastrueInfoWin::PastrueInfoWin(InstanceManager& im) : ProduceWindow(im, kPastrueTexts) {}
