/*
 * Shows the held items as a grid and opens the detail window for the one tapped. The cells are not
 * kept in step with the bag: UpdateShow throws them away and builds them again, so it has to be
 * called after a count changes, as the detail window does after a use or a sale.
 */
#include "inventory/knapsack_win.h"

#include <algorithm>

#include "core/data/records.h"
#include "core/guide_controller.h"
#include "core/messages.h"
#include "inventory/knapsack.h"
#include "inventory/look_knapsack.h"

KnapsackGrid::KnapsackGrid(InstanceManager& im, sky::Widget& cell)
    : Current_ClikBtn(cell.add_button("Current_ClikBtn", "", {})),
      IconBg(Current_ClikBtn.add_image("IconBg")),
      Icon(Current_ClikBtn.add_image("Icon")),
      Count(Current_ClikBtn.add_text("Count")),
      im(im) {
  Icon.set_picture_role(sky::Widget::PictureRole::Named);
  Current_ClikBtn.set_on_click([this] {
    auto kc = Current_Kc;  // the cells are rebuilt by what the detail window does
    if (kc) this->im.lookKnapsack_InfoWin->Show(kc);
  });
}

void KnapsackGrid::UpdateShow(int, std::shared_ptr<KnapsackClass> kc) {
  Current_Kc = std::move(kc);
  auto& k = *Current_Kc;
  auto frame = im.publicFontColor->SetIconBg(k.Color);
  im.publicFontColor->SetIcon(Icon, sky::resource_path("Icon/Knapsack_Icon", k.Icon), k.Name, k.Color);
  // Without a frame name the picture is cleared rather than given a path that ends at the folder.
  IconBg.set_image(frame.empty() ? "" : "Icon/Other_Icon/" + frame);
  IconBg.set_style(frame);
  Count.set_text(std::to_string(k.Count_Int));
}

// The knapsack pointer is copied here, so the knapsack must be registered before this window is
// built.
KnapsackWin::KnapsackWin(InstanceManager& im)
    : WindowBase(im, "KnapsackWin", sky::Layer::Window),
      KnapsackScrollView(root.add_panel("KnapsackScrollView")),
      ContentTrans(KnapsackScrollView.add_list("ContentTrans")),
      CloseBtn(root.add_button("CloseBtn", "关闭", [this] { Hide(); })),
      knapsack(im.knapsack) {
  root.add_text("TitleText", "背包").set_style("title");
  ContentTrans.set_layout(sky::Widget::Layout::Grid);
  root.set_active(false);
}

KnapsackWin::~KnapsackWin() = default;

void KnapsackWin::Show() {
  show_window();
  UpdateShow();
  auto* guide = im.guideController;
  // Two guide sequences pass through this window, and the detail window picks them up at 14 and 3.
  // At another index the guide is left alone.
  if (guide->GuideIndex == 13) guide->SetGuideStep(&ContentTrans, 14);
  else if (guide->GuideIndex == 2) guide->SetGuideStep(&ContentTrans, 3);
}

void KnapsackWin::Hide() {
  im.lookKnapsack_InfoWin->Hide();
  hide_window();
}

void KnapsackWin::UpdateShow() {
  ContentTrans.clear_cells();
  grids_.clear();
  // Sorting a copy leaves the map in id order, which is what the stable sort falls back on: ids 5,
  // 7, 9 with grades 2, 4, 2 come out as 7, 5, 9.
  SortKnapsackList.assign(knapsack->KnapsackPropDict.begin(), knapsack->KnapsackPropDict.end());
  // Highest grade first; items of one grade keep their id order.
  std::stable_sort(SortKnapsackList.begin(), SortKnapsackList.end(),
                   [](const auto& a, const auto& b) { return a.second->Color > b.second->Color; });
  for (auto& [id, kc] : SortKnapsackList) {
    if (kc->Count_Int <= 0) continue;
    auto grid = std::make_unique<KnapsackGrid>(im, ContentTrans.add_cell());
    grid->UpdateShow(id, kc);
    grids_.push_back(std::move(grid));
  }
}
