/*
 * Keeps a list of notices, newest first, that game events add and take away. An entry is
 * identified by its kind, plot and stall together, and Post and Remove both match on all three.
 * Each change ends in redraw, which updates the button and count on the player bar and, while the
 * window is shown, rebuilds its rows; a click on a row reaches Open, which runs the opener for
 * that kind. The constructor wires the bar's FeedBtn, so im.gamePlayer_InfoWin must exist before
 * this window.
 */
#include "core/timer_feed.h"

#include <fmt/format.h>

#include <algorithm>

#include "core/data/records.h"
#include "core/game_player.h"
#include "core/time_and_weather.h"

namespace {
std::string product_text(int bulidType, const std::string& building) {
  switch (bulidType) {
    case BuildClass::Farm: return building + "：作物成熟了，可以收获";
    case BuildClass::Pastrue: return building + "：产品可以收取了";
    case BuildClass::House: return building + "：租金可以收取了";
    default: return building + "：可以收获了";
  }
}
}  // namespace

Feed_InfoWin::Feed_InfoWin(InstanceManager& im)
    : WindowBase(im, "Feed_InfoWin", sky::Layer::Window),
      FeedList(root.add_list("FeedList")),
      EmptyText(root.add_text("EmptyText", "暂时没有新消息")),
      CloseBtn(root.add_button("CloseBtn", "关闭", [this] { Hide(); })) {
  root.add_text("TitleText", "消息").set_style("title");
  FeedList.set_layout(sky::Widget::Layout::Rows);
  root.set_active(false);
  auto& bar = *im.gamePlayer_InfoWin;
  bar.FeedBtn.set_on_click([this] { Show(); });
  redraw();

  auto& ev = im.events;
  ev.subscribe<sky::ProductReady>(this, [this](const sky::ProductReady& e) { PostProduct(e.plotId, e.bulidType, e.building); });
  ev.subscribe<sky::ProductTaken>(this, [this](const sky::ProductTaken& e) { Remove(Kind::Product, e.plotId); });
  ev.subscribe<sky::StallRestocked>(this, [this](const sky::StallRestocked& e) {
    Post(Kind::Stall, 0, e.stall, e.stall + "：商品已刷新");
  });
  ev.subscribe<sky::StallOpened>(this, [this](const sky::StallOpened& e) { Remove(Kind::Stall, 0, e.stall); });
  // Full once a gain fills it; gone as soon as some is spent.
  ev.subscribe<sky::StaminaGained>(this, [this](const sky::StaminaGained&) {
    // this->im is the member; a plain im would name the constructor's parameter, which the handler
    // does not capture.
    auto& gp = *this->im.gamePlayer_ControlCenter;
    if (gp.Stamina() >= gp.StaminaMax) Post(Kind::Stamina, 0, "", "体力已满");
  });
  ev.subscribe<sky::StaminaChanged>(this, [this](const sky::StaminaChanged& e) {
    if (e.stamina < this->im.gamePlayer_ControlCenter->StaminaMax) Remove(Kind::Stamina);
  });
  ev.subscribe<sky::ZoneTimeLow>(this, [this](const sky::ZoneTimeLow& e) {
    Post(Kind::Zone, 0, "", (e.zone.empty() ? std::string("副本") : e.zone) + "：只剩1分钟了！");
  });
  ev.subscribe<sky::ZoneTimeStopped>(this, [this](const sky::ZoneTimeStopped&) { Remove(Kind::Zone); });
  ev.subscribe<sky::DigTimeLow>(this, [this](const sky::DigTimeLow& e) {
    Post(Kind::Dig, 0, "", fmt::format("挖宝时间只剩{}秒了！", e.secondsLeft));
  });
  ev.subscribe<sky::DigEnded>(this, [this](const sky::DigEnded&) { Remove(Kind::Dig); });
}

// The handlers hold this, so they must be gone before the window is.
Feed_InfoWin::~Feed_InfoWin() { im.events.unsubscribe(this); }

void Feed_InfoWin::Show() {
  show_window();
  // Must follow show_window: redraw leaves the rows alone while the window is hidden, so changes
  // made meanwhile reach the list here.
  redraw();
}

void Feed_InfoWin::Hide() { hide_window(); }

void Feed_InfoWin::PostProduct(int plotId, int bulidType, const std::string& building) {
  Post(Kind::Product, plotId, "", product_text(bulidType, building));
}

std::string Feed_InfoWin::now() const {
  auto& t = *im.timeAndWeather;
  // During the per-minute call of an hour's last minute the clock reads minute 60.
  int hour = t.Hour + t.Minute / 60, minute = t.Minute % 60, day = t.Day + hour / 24;
  // Day 3, hour 23, minute 60 gives hour 24, minute 0 and day 4, printed as "4天 00:00".
  return fmt::format("{}天 {:02}:{:02}", day, hour % 24, minute);
}

// A notice with the same kind, plot and stall is replaced, not doubled: the new text and time move
// to the front, but the serial is kept, so to_json reports the same id for it. A new notice takes
// the next serial, starting above the last one given.
void Feed_InfoWin::Post(Kind kind, int plot, const std::string& stall, const std::string& text) {
  Entry e{0, kind, plot, stall, text, now()};
  auto same = std::find_if(entries_.begin(), entries_.end(),
                           [&](const Entry& x) { return x.kind == kind && x.plot == plot && x.stall == stall; });
  if (same != entries_.end()) {
    e.serial = same->serial;
    entries_.erase(same);
  } else {
    e.serial = ++serial_;
  }
  entries_.insert(entries_.begin(), std::move(e));
  redraw();
}

void Feed_InfoWin::Remove(Kind kind, int plot, const std::string& stall) {
  auto n = std::erase_if(entries_, [&](const Entry& x) { return x.kind == kind && x.plot == plot && x.stall == stall; });
  // An event that matches no entry, such as a stamina change with no notice posted, costs no
  // redraw.
  if (n) redraw();
}

void Feed_InfoWin::Clear() {
  entries_.clear();
  redraw();
}

// The index is the row's place when it was drawn; redraw after every change keeps the two in step.
// Opening does not remove the entry: it stays until a matching Remove or a Clear. A kind without
// an opener just closes the window.
void Feed_InfoWin::Open(std::size_t index) {
  if (index >= entries_.size()) return;
  Entry e = entries_[index];  // the opener may change the list
  Hide();
  if (auto& open = openers_[static_cast<std::size_t>(e.kind)]) open(e);
}

nlohmann::json Feed_InfoWin::to_json() const {
  auto out = nlohmann::json::array();
  for (auto& e : entries_) out.push_back({{"id", e.serial}, {"t", e.text}});
  return out;
}

void Feed_InfoWin::redraw() {
  // The entries travel in the snapshot's "ui" even while the bar is hidden (in battle).
  pf.ui.touch();
  auto& bar = *im.gamePlayer_InfoWin;
  bar.FeedBtn.set_active(!entries_.empty());
  bar.FeedCount.set_text(std::to_string(entries_.size()));
  EmptyText.set_active(entries_.empty());
  // The bar above is updated even when this window is hidden; only the rows wait for Show.
  if (!is_shown()) return;
  FeedList.clear_cells();
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    auto& cell = FeedList.add_cell();
    cell.add_button("GoBtn", entries_[i].text, [this, i] { Open(i); });
    cell.add_text("TimeText", entries_[i].when);
  }
}
