/*
 * Shows the knapsack items that can be used in battle and passes the chosen one to the fight. Each
 * Show rebuilds the rows from the knapsack, so counts are as fresh as the last opening. Closing by
 * the button hides the window and then brings back the fight's skill panel, while Hide alone does
 * not.
 */
#include "battle/fight_knapsack.h"

#include "battle/fight.h"
#include "core/data/records.h"
#include "core/messages.h"
#include "inventory/knapsack.h"

// The item is moved into CurrentKc, which is declared first and so initialised first; the later
// initialisers must read CurrentKc, as the parameter is empty by then. UseBtn gets its click
// action from Show.
FightKnapsack_InfoGrid::FightKnapsack_InfoGrid(InstanceManager& im, sky::Widget& cell, std::shared_ptr<KnapsackClass> item)
    : CurrentKc(std::move(item)),
      Icon(cell.add_image("Icon", sky::resource_path("Icon/Knapsack_Icon", CurrentKc->Icon))),
      NameText(cell.add_text("NameText", im.publicFontColor->SetPropColor(CurrentKc->Color, CurrentKc->Name))),
      CountText(cell.add_text("CountText", std::to_string(CurrentKc->Count_Int))),
      UseBtn(cell.add_button("UseBtn", "使用", {})) {
  Icon.set_text(CurrentKc->Name);
  UseBtn.set_spends(true);
  Icon.set_style(im.publicFontColor->SetIconBg(CurrentKc->Color));
}

FightKnapsack_InfoWin::FightKnapsack_InfoWin(InstanceManager& im)
    : WindowBase(im, "FightKnapsack_InfoWin", sky::Layer::Window),
      ContentTrans(root.add_list("ContentTrans")),
      CloseBtn(root.add_button("CloseBtn", "关闭", [this] { Show_FightUI(); })),
      EmptyText(root.add_text("EmptyText", "没有可以在战斗中使用的物品")) {
  root.add_text("TitleText", "战斗物品").set_style("title");
  ContentTrans.set_layout(sky::Widget::Layout::Rows);
  root.set_active(false);
}

FightKnapsack_InfoWin::~FightKnapsack_InfoWin() = default;

void FightKnapsack_InfoWin::Show() {
  show_window();
  ContentTrans.clear_cells();
  // The grids hold references to widgets in the cells just cleared, so they have to go too.
  grids_.clear();
  for (auto& [id, item] : im.knapsack->KnapsackPropDict) {
    if (item->UseState != 1 || item->Count_Int <= 0) continue;
    auto grid = std::make_unique<FightKnapsack_InfoGrid>(im, ContentTrans.add_cell(), item);
    std::shared_ptr<KnapsackClass> kc = item;
    grid->UseBtn.set_on_click([this, kc] {
      auto chosen = kc;  // the cell goes with the window
      im.fight->Click_UseBtn(chosen);
    });
    grids_.push_back(std::move(grid));
  }
  EmptyText.set_active(grids_.empty());
}

void FightKnapsack_InfoWin::Hide() { hide_window(); }

void FightKnapsack_InfoWin::Show_FightUI() {
  Hide();
  im.fight->PlayerSkill_UI();
}
