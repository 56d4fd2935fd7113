/*
 * Shows one kept battle as round groups, with dropdowns to pick the battle and filter by unit. The
 * selection is held as a report id and a unit index, not as pointers, and the report is looked up
 * again whenever it is needed. Opening the window, either dropdown and the log's change callback
 * all lead to one redraw that rebuilds both dropdowns and the list from that selection.
 */
#include "battle/battle_log_win.h"

#include <fmt/format.h>

#include "core/data/game_dictionary.h"

namespace bt = sky::battle;

BattleLog_InfoWin::BattleLog_InfoWin(InstanceManager& im, bt::BattleLog& log)
    : WindowBase(im, "BattleLog_InfoWin", sky::Layer::Popup),
      TitleText(root.add_text("TitleText", "战斗记录")),
      BattleDrop(root.add_dropdown("BattleDrop", {}, [this](int i) { ChooseBattle(i); })),
      UnitDrop(root.add_dropdown("UnitDrop", {}, [this](int i) { ChooseUnit(i); })),
      EmptyText(root.add_text("EmptyText", "还没有战斗记录")),
      RoundList(root.add_list("RoundList")),
      CloseBtn(root.add_button("CloseBtn", "关闭", [this] { Hide(); })),
      log_(log) {
  TitleText.set_style("title");
  RoundList.set_layout(sky::Widget::Layout::Rows);
  root.set_active(false);
  // A battle written while the window is open shows as it goes.
  log_.onChange = [this] {
    if (is_shown()) draw();
  };
}

// The callback captures this window, so leaving it set would let a later log change call into a
// destroyed object.
BattleLog_InfoWin::~BattleLog_InfoWin() { log_.onChange = nullptr; }

void BattleLog_InfoWin::Show() {
  auto& reports = log_.Reports();
  // Report ids start at 1, so 0 matches no report and the empty text shows.
  battle_ = reports.empty() ? 0 : reports.back().id;
  unit_ = -1;
  show_window();
  draw();
}

void BattleLog_InfoWin::Hide() { hide_window(); }

void BattleLog_InfoWin::ChooseBattle(int index) {
  auto& reports = log_.Reports();
  if (index < 0 || index >= static_cast<int>(reports.size())) return;
  // Reports are stored oldest first but listed newest first: with 20 kept, index 0 picks element
  // 19 and index 19 picks element 0.
  battle_ = reports[reports.size() - 1 - static_cast<std::size_t>(index)].id;
  // Unit indexes belong to one battle, so the filter cannot carry over to another.
  unit_ = -1;
  draw();
}

void BattleLog_InfoWin::ChooseUnit(int index) {
  auto* r = shown_report();
  // An index equal to the unit count is valid because entry 0 means every unit: with 8 units, 0 to
  // 8 become -1 to 7.
  if (!r || index < 0 || index > static_cast<int>(r->units.size())) return;
  unit_ = index - 1;
  draw();
}

const bt::BattleReport* BattleLog_InfoWin::shown_report() const { return log_.Find(battle_); }

void BattleLog_InfoWin::draw() {
  auto& reports = log_.Reports();
  // The report shown went out of the last 20: the newest instead.
  if (!shown_report() && !reports.empty()) {
    battle_ = reports.back().id;
    unit_ = -1;
  }
  auto* r = shown_report();
  std::vector<std::string> battles;
  int chosen = 0;
  for (std::size_t i = reports.size(); i-- > 0;) {
    auto& b = reports[i];
    // Taken before the push, the size is this battle's row: for ids 3, 4, 5 with 4 shown, it is 1.
    if (b.id == battle_) chosen = static_cast<int>(battles.size());
    auto* end = b.end();
    battles.push_back(fmt::format("第{}场 {}{}{} {}", b.id, b.scene, b.stage.empty() ? "" : " ", b.stage,
                                  end ? end->result : "进行中"));
  }
  BattleDrop.set_options(std::move(battles));
  BattleDrop.set_value(chosen);
  std::vector<std::string> units{"全部单位"};
  if (r)
    for (auto& u : r->units) units.push_back(u.name);
  UnitDrop.set_options(std::move(units));
  UnitDrop.set_value(unit_ + 1);
  BattleDrop.set_active(r != nullptr);
  UnitDrop.set_active(r != nullptr);
  EmptyText.set_active(r == nullptr);
  RoundList.clear_cells();
  if (!r) return;
  for (auto& g : r->Groups(*im.gameDictionary, unit_)) {
    auto& cell = RoundList.add_cell();
    cell.add_text("RoundText", g.title).set_style("title");
    std::string lines;
    for (auto& l : g.lines) {
      if (!lines.empty()) lines += '\n';
      lines += l;
    }
    cell.add_text("LinesText", lines);
  }
}
