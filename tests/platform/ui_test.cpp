#include "platform/ui.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace sky {
namespace {

TEST(Ui, PathsSkipPlainPanelsAndAddCellIndexes) {
  Ui ui;
  auto& win = ui.add_window("KnapsackWin");
  auto& panel = win.add_panel("Inner");
  auto& close = panel.add_button("CloseBtn", "关闭", {});
  auto& list = panel.add_list("ContentTrans");
  for (int i = 0; i < 4; ++i) list.add_cell().add_button("Current_ClikBtn", "", {});
  EXPECT_EQ(close.path(), "KnapsackWin/CloseBtn");
  EXPECT_EQ(ui.find("KnapsackWin/CloseBtn"), &close);
  auto* cell_btn = ui.find("KnapsackWin/ContentTrans/3/Current_ClikBtn");
  ASSERT_NE(cell_btn, nullptr);
  EXPECT_EQ(cell_btn->path(), "KnapsackWin/ContentTrans/3/Current_ClikBtn");
  // A cell's fields are reached only through its index.
  EXPECT_EQ(ui.find("KnapsackWin/Current_ClikBtn"), nullptr);
  EXPECT_EQ(ui.find("KnapsackWin/ContentTrans/4/Current_ClikBtn"), nullptr);
  EXPECT_EQ(ui.find("Nowhere/CloseBtn"), nullptr);
  EXPECT_EQ(ui.find(""), nullptr);
}

TEST(Ui, CellWidgetsLeaveTheirPathToTheClient) {
  Ui ui;
  auto& list = ui.add_window("W").add_panel("P").add_list("L");
  list.add_cell().add_panel("Frame").add_button("B", "x", {});
  auto j = ui.to_json()[0];
  auto& panel = j["c"][0];
  EXPECT_FALSE(panel.contains("k"));  // a plain panel
  auto& btn = panel["c"][0]["c"][0]["c"][0]["c"][0];
  EXPECT_EQ(btn["n"], "B");
  EXPECT_FALSE(btn.contains("p"));
  // The rule the client rebuilds it by: list path, index, field name.
  EXPECT_EQ(ui.find("W/L/0/B")->path(), "W/L/0/B");
}

TEST(Ui, RemovingACellRenumbersTheOnesAfterIt) {
  Ui ui;
  auto& list = ui.add_window("W").add_list("L");
  auto& a = list.add_cell();
  auto& b = list.add_cell();
  b.add_text("T", "second");
  list.remove_cell(&a);
  EXPECT_EQ(ui.find("W/L/0/T")->text(), "second");
}

TEST(Ui, ShownNeedsEveryAncestorActive) {
  Ui ui;
  auto& win = ui.add_window("W");
  auto& panel = win.add_panel("P");
  auto& btn = panel.add_button("B", "", {});
  EXPECT_TRUE(btn.shown());
  panel.set_active(false);
  EXPECT_FALSE(btn.shown());
  EXPECT_EQ(btn.describe()["shown"], false);
  panel.set_active(true);
  win.set_active(false);
  EXPECT_FALSE(btn.shown());
}

TEST(Ui, AToggleGroupReportsTheNewChoiceBeforeTheOldOne) {
  Ui ui;
  auto& win = ui.add_window("W");
  std::vector<std::string> calls;
  auto& t30 = win.add_toggle("T30", "", [&](bool on) { calls.push_back(std::string("30:") + (on ? "on" : "off")); });
  auto& t60 = win.add_toggle("T60", "", [&](bool on) { calls.push_back(std::string("60:") + (on ? "on" : "off")); });
  t30.set_toggle_group("g");
  t60.set_toggle_group("g");
  t60.set_on_silent(true);
  t60.set_on(true);  // already on: silent
  EXPECT_TRUE(calls.empty());
  t30.set_on(true);
  EXPECT_EQ(calls, (std::vector<std::string>{"30:on", "60:off"}));
  EXPECT_FALSE(t60.is_on());
  calls.clear();
  t30.set_on(false);  // the only one on cannot switch itself off
  EXPECT_TRUE(t30.is_on());
  EXPECT_TRUE(calls.empty());
}

TEST(Ui, SnapshotHoldsShownWindowsInLayerOrderWithOnlyActiveWidgets) {
  Ui ui;
  auto& tip = ui.add_window("Tip", Layer::Message);
  auto& bar = ui.add_window("Bar", Layer::Hud);
  auto& hidden = bar.add_text("Hidden", "x");
  hidden.set_active(false);
  bar.add_text("Gold", "<color=#FFFFFF>100</color>");
  tip.add_button("CloseBtn", "确定", {});
  auto before = ui.revision();
  auto j = ui.to_json();
  ASSERT_EQ(j.size(), 2u);
  EXPECT_EQ(j[0]["n"], "Bar");
  EXPECT_EQ(j[0]["c"].size(), 1u);
  EXPECT_EQ(j[1]["c"][0]["p"], "Tip/CloseBtn");
  EXPECT_EQ(ui.revision(), before);  // reading changes nothing
  bar.field("Gold").set_text("200");
  EXPECT_GT(ui.revision(), before);
  EXPECT_TRUE(ui.covers_world());
  tip.set_active(false);
  EXPECT_FALSE(ui.covers_world());
}

// Each window counts its own changes, and only the ones a player could see; what changed while
// hidden is drawn once it shows.
TEST(Ui, OnlyShownChangesMoveTheirWindowsRevision) {
  Ui ui;
  auto& a = ui.add_window("A", Layer::Hud);
  auto& b = ui.add_window("B");
  auto& drawer = a.add_panel("Drawer");
  auto& inside = drawer.add_text("Inside", "1");
  auto& clock = a.add_text("Clock", "0");
  auto& note = b.add_text("Note", "n");
  drawer.set_active(false);
  b.set_active(false);

  struct Revs {
    std::uint64_t all, a, b;
  };
  auto revs = [&] { return Revs{ui.revision(), ui.window_revision("A"), ui.window_revision("B")}; };
  struct Case {
    const char* what;
    std::function<void()> change;
    bool moves_all, moves_a, moves_b;
  } cases[] = {
      {"text inside a hidden panel", [&] { inside.set_text("2"); }, false, false, false},
      {"a cell added inside a hidden panel", [&] { drawer.add_list("L").add_cell(); }, false, false, false},
      {"text inside a hidden window", [&] { note.set_text("m"); }, false, false, false},
      {"the same text again", [&] { clock.set_text("0"); }, false, false, false},
      {"a shown text", [&] { clock.set_text("1"); }, true, true, false},
      {"showing the hidden panel", [&] { drawer.set_active(true); }, true, true, false},
      {"showing the hidden window", [&] { b.set_active(true); }, true, false, true},
  };
  for (auto& c : cases) {
    auto before = revs();
    c.change();
    auto after = revs();
    EXPECT_EQ(after.all > before.all, c.moves_all) << c.what;
    EXPECT_EQ(after.a > before.a, c.moves_a) << c.what;
    EXPECT_EQ(after.b > before.b, c.moves_b) << c.what;
  }
  // The windows shown now carry what changed while they were hidden.
  auto j = ui.to_json();
  ASSERT_EQ(j.size(), 2u);
  EXPECT_EQ(j[0]["c"][0]["c"][0]["t"], "2");
  EXPECT_EQ(j[0]["r"], ui.window_revision("A"));
  EXPECT_EQ(j[1]["c"][0]["t"], "m");
  // A window built once is given again as it was until it changes.
  EXPECT_EQ(ui.to_json(), j);
  clock.set_text("3");
  EXPECT_EQ(ui.to_json()[0]["c"][1]["t"], "3");
}

// However many cells a list holds, a snapshot carries one page of them; the cells of the other
// pages are not shown, so their changes do not count either.
TEST(Ui, ALongListShowsOnePageOfCells) {
  Ui ui;
  auto& win = ui.add_window("Bag");
  auto& list = win.add_list("Items");
  const std::size_t per = Widget::kCellsPerPage;
  for (std::size_t i = 0; i < per * 2 + 3; ++i) list.add_cell().add_text("Name", "item" + std::to_string(i));
  auto cells = [&] { return ui.to_json()[0]["c"][0]; };
  EXPECT_EQ(cells()["c"].size(), per);
  EXPECT_EQ(cells()["pg"], nlohmann::json::array({0, 3}));
  EXPECT_FALSE(list.cell(per).shown());

  auto before = ui.window_revision("Bag");
  list.cell(per).field("Name").set_text("changed off the page");
  EXPECT_EQ(ui.window_revision("Bag"), before);

  list.set_page(2);
  EXPECT_GT(ui.window_revision("Bag"), before);
  EXPECT_EQ(cells()["c"].size(), 3u);
  EXPECT_EQ(cells()["c"][0]["n"], std::to_string(per * 2));
  EXPECT_TRUE(list.cell(per * 2).shown());
  list.set_page(99);  // past the last: stays on the last
  EXPECT_EQ(list.page(), 2u);
  // Removing cells until the list fits one page shows that page, without a pager.
  while (list.cell_count() > per) list.remove_cell(&list.cell(0));
  EXPECT_EQ(list.page(), 0u);
  EXPECT_FALSE(cells().contains("pg"));
  EXPECT_EQ(cells()["c"].size(), per);
  EXPECT_TRUE(list.cell(per - 1).shown());
}

TEST(Ui, SlidersClampAndDropDownsRefuseMissingOptions) {
  Ui ui;
  auto& win = ui.add_window("W");
  double got = -1;
  int chosen = -1;
  auto& s = win.add_slider("S", 0, 10, 5, [&](double v) { got = v; });
  auto& d = win.add_dropdown("D", {"a", "b"}, [&](int i) { chosen = i; });
  s.set_value_notify(42);
  EXPECT_EQ(got, 10);
  d.set_value_notify(5);
  EXPECT_EQ(chosen, -1);
  d.set_value_notify(1);
  EXPECT_EQ(chosen, 1);
}


// A name used twice in one window makes one of the two unreachable by its path.
TEST(Ui, ANameUsedTwiceInOneWindowIsRefusedNamingTheWindowAndTheName) {
  auto message_of = [](Ui& ui) -> std::string {
    try {
      ui.check_names();
    } catch (const std::runtime_error& e) {
      return e.what();
    }
    return "";
  };
  {
    Ui ui;
    auto& win = ui.add_window("FarmInfoWin");
    win.add_panel("InfoTrans").add_button("GetProductBtn", "收获", {});
    win.add_panel("ButtonTrans").add_button("CloseBtn", "关闭", {});
    // Each cell is its own scope, and a cell may repeat a name of the window.
    auto& list = win.add_list("MaterialContent");
    for (int i = 0; i < 3; ++i) list.add_cell().add_button("GetProductBtn", "", {});
    ui.add_window("BagWin").add_button("CloseBtn", "关闭", {});
    // Pictures inside each button carry one name: nothing presses them by their path.
    for (auto* b : {"KnapsackBtn", "TaskBtn"}) win.add_button(b, "", {}).add_image("LockImage");
    EXPECT_EQ(message_of(ui), "");
    win.add_panel("CollectTrans").add_panel("Inner").add_button("GetProductBtn", "收获", {});
    EXPECT_EQ(message_of(ui), "window FarmInfoWin: two widgets are named GetProductBtn");
  }
  {
    Ui ui;
    // A text of the same name earlier in the cell shadows the button.
    auto& cell = ui.add_window("TaskWin").add_list("TaskGridTrans").add_cell();
    cell.add_text("ClickBtn");
    cell.add_panel("Row").add_button("ClickBtn", "", {});
    EXPECT_EQ(message_of(ui), "window TaskWin: two widgets are named ClickBtn");
  }
  {
    Ui ui;
    ui.add_window("Tip");
    ui.add_window("Tip");
    EXPECT_EQ(message_of(ui), "two windows are named Tip");
  }
}

// The layout hints travel with the widget, and only when the definition gives them.
TEST(Ui, LayoutHintsTravelInTheSnapshot) {
  Ui ui;
  auto& win = ui.add_window("RecruitWin");
  auto& grid = win.add_list("RecruitContent");
  grid.set_layout(Widget::Layout::Grid, 5);
  auto& rows = win.add_list("Rows");
  rows.set_layout(Widget::Layout::Rows, 3);  // columns mean nothing for rows
  auto& plain = win.add_list("Plain");
  auto& icon = grid.add_cell().add_image("Icon", "Icon/Knapsack_Icon/Gold");
  icon.set_picture_role(Widget::PictureRole::Named);
  auto& buy = win.add_button("BuyBtn", "购买", {});
  buy.set_spends(true);
  win.set_shows_result(true);
  auto j = win.to_json();
  EXPECT_EQ(j["c"][0]["lay"], "grid");
  EXPECT_EQ(j["c"][0]["cols"], 5);
  EXPECT_EQ(j["c"][0]["c"][0]["c"][0]["pic"], "named");
  EXPECT_EQ(j["c"][1]["lay"], "rows");
  EXPECT_FALSE(j["c"][1].contains("cols"));
  EXPECT_FALSE(j["c"][2].contains("lay"));
  EXPECT_FALSE(j["c"][2].contains("pic"));
  EXPECT_EQ(j["c"][3]["spend"], true);
  EXPECT_EQ(j["result"], true);
  EXPECT_FALSE(j["c"][3].contains("result"));
  // A hint set while shown is a change the client must see.
  auto before = ui.window_revision("RecruitWin");
  plain.set_layout(Widget::Layout::Grid);
  EXPECT_GT(ui.window_revision("RecruitWin"), before);
}

}  // namespace
}  // namespace sky
