/*
 * Keeps a tree of widgets per window, resolves paths to widgets, and turns the shown windows into
 * JSON for a client. A setter that alters a visible widget calls touch(), which climbs to the
 * window and raises both its revision and the interface's. pieces() compares that revision with
 * the one a window was last built at and rebuilds the JSON when they differ, so a visible change
 * that skips touch() would leave a stale snapshot. Paths leave out the levels between a field and
 * its nearest cell, list or window, and check_names() tests that such shortened paths still lead
 * back to the right widget.
 */
#include "platform/ui.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace sky {

// These strings go into snapshots and descriptions as the widget's kind, so a reader of that JSON
// depends on their spelling.
const char* widget_kind_name(WidgetKind k) {
  switch (k) {
    case WidgetKind::Window: return "window";
    case WidgetKind::Panel: return "panel";
    case WidgetKind::Text: return "text";
    case WidgetKind::Image: return "image";
    case WidgetKind::Button: return "button";
    case WidgetKind::Toggle: return "toggle";
    case WidgetKind::Slider: return "slider";
    case WidgetKind::Input: return "input";
    case WidgetKind::Dropdown: return "dropdown";
    case WidgetKind::List: return "list";
  }
  return "panel";
}

Widget::Widget(Ui* ui, Widget* parent, std::string name, WidgetKind kind)
    : ui_(ui), parent_(parent), name_(std::move(name)), kind_(kind) {}

// One shared default stands in for widgets that have no Extra of their own, so reading a style or
// a range (0 to 1) allocates nothing. It must stay const, since those widgets read the same
// object.
const Widget::Extra& Widget::no_extra() {
  static const Extra none;
  return none;
}

// Touched for every change on screen: the walk up that tells whether it is shown also finds
// the window.
void Widget::touch() {
  // Gives up at the first inactive widget, or at a cell outside its list's current page. With 50
  // cells to a page, new text in cell 70 while page 0 is shown raises no revision; turning to page
  // 1 touches the list itself, and the rebuild then picks the text up.
  const Widget* w = this;
  for (;; w = w->parent_) {
    if (!w->active_) return;
    if (!w->parent_) break;
    if (w->parent_->kind_ == WidgetKind::List && !w->parent_->on_page(*w)) return;
  }
  ui_->window_changed(w);
}

// Leaves the other toggles of a group as they are, so the caller keeps the group to a single one
// on.
void Widget::set_on_silent(bool on) {
  if (on_ == on) return;
  on_ = on;
  touch();
}

std::string Widget::path() const {
  // The climb passes over widgets of whatever kind until it meets a list, a cell or the window,
  // then recurses from there. A button B in panel P of window W is "W/B"; inside cell 3 of list L
  // it is "W/L/3/B".
  if (!parent_) return name_;
  // Plain panels between a field and its window, list or cell do not appear in the path.
  const Widget* up = parent_;
  while (up->parent_ && up->kind_ != WidgetKind::List && !up->is_cell()) up = up->parent_;
  return up->path() + "/" + name_;
}

Widget& Widget::add(const std::string& name, WidgetKind kind) {
  // The child is held by pointer, so the returned reference stays good when later additions make
  // the vector grow.
  children_.push_back(std::make_unique<Widget>(ui_, this, name, kind));
  touch();
  return *children_.back();
}

Widget& Widget::add_text(const std::string& name, const std::string& text) {
  auto& w = add(name, WidgetKind::Text);
  w.text_ = text;
  return w;
}

Widget& Widget::add_image(const std::string& name, const std::string& image) {
  auto& w = add(name, WidgetKind::Image);
  w.image_ = image;
  return w;
}

Widget& Widget::add_button(const std::string& name, const std::string& label, std::function<void()> on_click) {
  auto& w = add(name, WidgetKind::Button);
  w.text_ = label;
  w.on_click_ = std::move(on_click);
  return w;
}

Widget& Widget::add_toggle(const std::string& name, const std::string& label, std::function<void(bool)> on_change) {
  auto& w = add(name, WidgetKind::Toggle);
  w.text_ = label;
  w.extra().on_toggle = std::move(on_change);
  return w;
}

Widget& Widget::add_slider(const std::string& name, double min, double max, double value,
                           std::function<void(double)> on_change) {
  auto& w = add(name, WidgetKind::Slider);
  w.extra().min = min;
  w.extra().max = max;
  w.value_ = value;
  w.extra().on_slide = std::move(on_change);
  return w;
}

Widget& Widget::add_input(const std::string& name, std::function<void(const std::string&)> on_change) {
  auto& w = add(name, WidgetKind::Input);
  if (on_change) w.extra().on_input = std::move(on_change);
  return w;
}

Widget& Widget::add_dropdown(const std::string& name, std::vector<std::string> options,
                             std::function<void(int)> on_change) {
  auto& w = add(name, WidgetKind::Dropdown);
  w.extra().options = std::move(options);
  w.extra().on_select = std::move(on_change);
  return w;
}

Widget& Widget::add_list(const std::string& name) { return add(name, WidgetKind::List); }

// The direct children are compared before going deeper, so a near widget wins over a nested one of
// the same name, and among equals the earlier one wins. A list can be found here but is not
// entered. search_order() must visit in the same order, or check_names() would judge a different
// lookup.
Widget* Widget::find_in(const std::string& name) {
  for (auto& c : children_) {
    if (c->name_ == name) return c.get();
  }
  for (auto& c : children_) {
    if (c->kind_ == WidgetKind::List) continue;
    if (auto* f = c->find_in(name)) return f;
  }
  return nullptr;
}

// A list answers just to its cells' names, "0", "1" and so on; a field inside a cell is looked up
// from that cell.
Widget* Widget::find_field(const std::string& name) {
  if (kind_ == WidgetKind::List) {
    for (auto& c : children_)
      if (c->name_ == name) return c.get();
    return nullptr;
  }
  return find_in(name);
}

Widget& Widget::field(const std::string& name) {
  auto* w = find_field(name);
  if (!w) throw std::out_of_range("no widget " + path() + "/" + name);
  return *w;
}

// Neither branch touches the widget itself: touch() stops at an inactive widget, so hiding one
// would go uncounted. A window reports to the interface directly, and other widgets go through
// their parent, which counts if it is shown.
void Widget::set_active(bool on) {
  if (active_ == on) return;
  active_ = on;
  if (!parent_) {
    // A window coming or going changes the list of windows, and a window shown again is drawn
    // afresh: what changed in it while it was hidden did not count.
    if (on) ui_->window_shown(this);
    ui_->window_changed(this);
  } else {
    // Showing or hiding a widget changes what its parent draws.
    parent_->touch();
  }
}

bool Widget::shown() const {
  for (const Widget* w = this; w; w = w->parent_) {
    if (!w->active_) return false;
    if (w->is_cell() && !w->parent_->on_page(*w)) return false;
  }
  return true;
}

// Rounds up and gives at least 1, so an empty list still has a page 0 and page_count() - 1 cannot
// wrap: 0 cells give 1 page, 50 give 1, 51 give 2.
std::size_t Widget::page_count() const {
  return std::max<std::size_t>(1, (children_.size() + kCellsPerPage - 1) / kCellsPerPage);
}

// The stored page is limited when read, because cells may have gone since it was set. A list on
// page 2 that shrinks from 101 cells to 100 shows page 1, and shows page 2 again if it grows back.
std::size_t Widget::page() const { return std::min(page_, page_count() - 1); }

bool Widget::on_page(const Widget& cell) const { return cell.cell_index_ / kCellsPerPage == page(); }

void Widget::set_page(std::size_t page) {
  page = std::min(page, page_count() - 1);
  if (page == this->page()) return;
  page_ = page;
  touch();
}

void Widget::set_interactable(bool on) {
  if (interactable_ == on) return;
  interactable_ = on;
  touch();
}

void Widget::set_text(const std::string& t) {
  if (text_ == t) return;
  text_ = t;
  touch();
}

// The comparison has to come before set_text(), after which the two texts are equal. Entering the
// same text again notifies no one.
void Widget::set_text_notify(const std::string& t) {
  bool changed = t != text_;
  set_text(t);
  if (changed && ex().on_input) ex().on_input(t);
}

void Widget::set_image(const std::string& img) {
  if (image_ == img) return;
  image_ = img;
  touch();
}

void Widget::set_style(const std::string& s) {
  // Reading through ex() first means that setting an empty style on a plain widget returns here
  // without allocating an Extra. The hint, clock and question setters do the same.
  if (ex().style == s) return;
  extra().style = s;
  touch();
}

void Widget::set_hint(const std::string& h) {
  if (ex().hint == h) return;
  extra().hint = h;
  touch();
}

void Widget::set_layout(Layout l, int columns) {
  if (layout_ == l && columns_ == columns) return;
  layout_ = l;
  columns_ = columns;
  touch();
}

void Widget::set_picture_role(PictureRole r) {
  if (picture_role_ == r) return;
  picture_role_ = r;
  touch();
}

void Widget::set_spends(bool on) {
  if (spends_ == on) return;
  spends_ = on;
  touch();
}

void Widget::set_shows_result(bool on) {
  if (shows_result_ == on) return;
  shows_result_ = on;
  touch();
}

void Widget::set_clock(const std::optional<ClockReading>& reading) {
  if (ex().clock == reading) return;
  extra().clock = reading;
  touch();
}

void Widget::set_ask(const std::string& q) {
  if (ex().ask == q) return;
  extra().ask = q;
  touch();
}

void Widget::set_range(double min, double max) {
  extra().min = min;
  extra().max = max;
  touch();
}

void Widget::set_value(double v) {
  // The two ends are put in order first because std::clamp needs low <= high. With a range of 0 to
  // 10, a value of 12 becomes 10, and counts as no change if the slider was already at 10. Other
  // kinds keep the value as given.
  if (kind_ == WidgetKind::Slider) v = std::clamp(v, std::min(ex().min, ex().max), std::max(ex().min, ex().max));
  if (value_ == v) return;
  value_ = v;
  touch();
}

void Widget::set_value_notify(double v) {
  if (kind_ == WidgetKind::Dropdown) {
    // The fraction is dropped, so 2.9 chooses option 2. An index outside the options is ignored,
    // which with no options means whatever is passed.
    int i = static_cast<int>(v);
    if (i < 0 || i >= static_cast<int>(ex().options.size())) return;
    bool changed = i != selected();
    set_value(i);
    if (changed && ex().on_select) ex().on_select(i);
    return;
  }
  double before = value_;
  set_value(v);
  // Compares and reports the value after clamping, so pushing a slider beyond the end it already
  // rests on is silent.
  if (value_ != before && ex().on_slide) ex().on_slide(value_);
}

// With A on and B off in one group, B.set_on(true) turns B on and reports it, then turns A off and
// reports that. While B's callback runs, A still reads as on. Outside a group the toggle flips and
// reports by itself.
void Widget::set_on(bool on) {
  if (on_ == on) return;
  if (!ex().group.empty() && parent_) {
    // The siblings sharing this group name form the group.
    std::vector<Widget*> others;
    for (auto& c : parent_->children_)
      if (c.get() != this && c->ex().group == ex().group) others.push_back(c.get());
    if (!on) {
      // Another toggle can also be on when the states were set with set_on_silent(), which does
      // not look at the group; then this one may go off.
      bool another_on = std::any_of(others.begin(), others.end(), [](Widget* w) { return w->on_; });
      if (!another_on) return;  // a group always keeps one toggle on
    }
    on_ = on;
    // One touch before the callbacks also serves the siblings switched off below, which are in the
    // same window.
    touch();
    if (ex().on_toggle) ex().on_toggle(on);
    if (on) {
      for (auto* o : others)
        if (o->on_) {
          o->on_ = false;
          if (o->ex().on_toggle) o->ex().on_toggle(false);
        }
    }
    return;
  }
  on_ = on;
  touch();
  if (ex().on_toggle) ex().on_toggle(on);
}

// A choice that no longer fits falls back to the first option without calling on_select: with
// option 3 chosen, a new set of two options gives 0. A choice that still fits keeps its index,
// even if the option there is now a different one.
void Widget::set_options(std::vector<std::string> opts) {
  extra().options = std::move(opts);
  if (selected() >= static_cast<int>(extra_->options.size())) value_ = 0;
  touch();
}

void Widget::press() {
  // A text field ignores presses even if a click handler was set on it; its changes arrive through
  // set_text_notify().
  if (kind_ == WidgetKind::Input) return;
  if (on_click_) on_click_();
}

Widget& Widget::add_cell() {
  // The name is taken from the size before the cell is added and the index from the size after it,
  // less one, so both give the same number.
  auto& c = add(std::to_string(children_.size()), WidgetKind::Panel);
  c.cell_index_ = children_.size() - 1;
  return c;
}

// Later cells move down by one, so a path such as "L/3" then means the cell that was 4. The
// removed cell is destroyed and pointers to it are dead; a widget that is not in this list is
// ignored.
void Widget::remove_cell(Widget* cell) {
  auto it = std::find_if(children_.begin(), children_.end(), [cell](auto& c) { return c.get() == cell; });
  if (it == children_.end()) return;
  children_.erase(it);
  // Name and index must change together: path lookup goes by the name, paging by the index.
  for (std::size_t i = 0; i < children_.size(); ++i) {
    children_[i]->name_ = std::to_string(i);
    children_[i]->cell_index_ = i;
  }
  touch();
}

// The stored page is kept, so a list on page 2 that is cleared and refilled with 120 cells shows
// page 2 again.
void Widget::clear_cells() {
  if (children_.empty()) return;
  children_.clear();
  touch();
}

// Values at their defaults are left out, so a missing key means the default to the reader.
nlohmann::json Widget::to_json(bool in_cell) const {
  nlohmann::json j;
  j["n"] = name_;
  if (kind_ != WidgetKind::Panel) j["k"] = widget_kind_name(kind_);
  // Once true it is passed down to the children, so nothing below a cell writes its path, however
  // deep.
  in_cell = in_cell || is_cell();
  if (!text_.empty()) j["t"] = text_;
  if (!image_.empty()) j["img"] = image_;
  if (!ex().style.empty()) j["s"] = ex().style;
  if (!interactable_) j["off"] = true;
  if (!interactable_ && !ex().hint.empty()) j["hint"] = ex().hint;
  if (!ex().ask.empty()) j["ask"] = ex().ask;
  if (layout_ != Layout::Unset) {
    j["lay"] = layout_ == Layout::Grid ? "grid" : "rows";
    if (layout_ == Layout::Grid && columns_ > 0) j["cols"] = columns_;
  }
  switch (picture_role_) {
    case PictureRole::Icon: j["pic"] = "icon"; break;
    case PictureRole::Named: j["pic"] = "named"; break;
    case PictureRole::Backdrop: j["pic"] = "bg"; break;
    case PictureRole::Unset: break;
  }
  if (spends_) j["spend"] = true;
  if (shows_result_) j["result"] = true;
  if (auto& clock = ex().clock)
    j["clock"] = {{"day", clock->day},       {"hour", clock->hour}, {"minute", clock->minute},
                  {"second", clock->second}, {"runs", clock->runs}, {"scale", clock->scale}};
  switch (kind_) {
    case WidgetKind::Button:
    case WidgetKind::Input:
      if (!in_cell) j["p"] = path();
      break;
    case WidgetKind::Toggle:
      if (!in_cell) j["p"] = path();
      j["on"] = on_;
      break;
    case WidgetKind::Slider:
      if (!in_cell) j["p"] = path();
      j["v"] = value_;
      j["min"] = ex().min;
      j["max"] = ex().max;
      break;
    case WidgetKind::Dropdown:
      if (!in_cell) j["p"] = path();
      j["v"] = selected();
      j["opts"] = ex().options;
      break;
    default:
      break;
  }
  if (!children_.empty()) {
    // This reference survives adding "pg" below because the library's default object is a
    // std::map, whose elements do not move on insertion.
    auto& c = j["c"] = nlohmann::json::array();
    std::size_t from = 0, to = children_.size();
    if (kind_ == WidgetKind::List && page_count() > 1) {
      // With 120 cells on page 2 this sends cells 100 to 119 and "pg" as [2, 3]. Inactive cells
      // take up places on a page although they are not written.
      from = page() * kCellsPerPage;
      to = std::min(to, from + kCellsPerPage);
      j["pg"] = {page(), page_count()};
    }
    for (std::size_t i = from; i < to; ++i)
      if (children_[i]->active_) c.push_back(children_[i]->to_json(in_cell));
  }
  return j;
}

nlohmann::json Widget::describe() const {
  nlohmann::json value = nullptr;
  switch (kind_) {
    case WidgetKind::Toggle: value = on_; break;
    case WidgetKind::Slider: value = value_; break;
    case WidgetKind::Dropdown: value = selected(); break;
    case WidgetKind::Input: value = text_; break;
    // Counts the cells of the whole list, not just those on the page shown.
    case WidgetKind::List: value = children_.size(); break;
    default: break;
  }
  return {{"path", path()}, {"type", widget_kind_name(kind_)}, {"shown", shown()},
          {"interactable", interactable_}, {"text", text_}, {"value", value}};
}

namespace {
// The kinds whose paths must work. Lists belong here because the paths of their cells run through
// them; texts, images and panels may share names.
bool addressed(WidgetKind k) {
  return k == WidgetKind::Button || k == WidgetKind::Toggle || k == WidgetKind::Slider || k == WidgetKind::Input ||
         k == WidgetKind::Dropdown || k == WidgetKind::List;
}
}  // namespace

namespace {
// Ui::find() splits at slashes and refuses empty parts, so a name with either could not be reached
// by path.
bool usable_name(const std::string& name) { return !name.empty() && name.find('/') == std::string::npos; }

// The widgets a path lookup from a window or a cell searches, in its order: a widget's own
// children before their children, never into a list.
void search_order(const Widget& w, std::vector<const Widget*>& out) {
  for (auto& c : w.children()) out.push_back(c.get());
  for (auto& c : w.children())
    if (c->kind() != WidgetKind::List) search_order(*c, out);
}

// Marks in `bad` each addressed widget its path would not lead back to: the scope's path must
// lead to the scope, and the widget must be the first of its name that the lookup meets. One
// sort per scope instead of a path lookup per widget.
void mark_unreached(const Widget& scope, bool scope_reached, std::unordered_set<const Widget*>& bad) {
  std::vector<const Widget*> order;
  if (scope.kind() == WidgetKind::List) {
    for (auto& c : scope.children()) order.push_back(c.get());  // its cells, by their names
  } else {
    search_order(scope, order);
  }
  std::vector<std::size_t> by_name(order.size());
  for (std::size_t i = 0; i < by_name.size(); ++i) by_name[i] = i;
  std::sort(by_name.begin(), by_name.end(), [&](std::size_t a, std::size_t b) {
    int c = order[a]->name().compare(order[b]->name());
    // Equal names are ordered by their place in the lookup, since std::sort does not keep ties in
    // order. The first of each run is then the one a lookup would return.
    return c != 0 ? c < 0 : a < b;
  });
  std::vector<std::pair<const Widget*, bool>> inner;  // the lists and cells met, and whether reached
  for (std::size_t k = 0; k < by_name.size(); ++k) {
    const Widget* w = order[by_name[k]];
    // For a lookup order of text "Ok", panel "P", button "Ok", the sorted order is Ok, Ok, P. The
    // button is second in its run and is marked, although what hides it is just a text.
    bool first = k == 0 || order[by_name[k - 1]]->name() != w->name();
    bool reached = scope_reached && first && usable_name(w->name());
    if (!reached && addressed(w->kind())) bad.insert(w);
    if (w->kind() == WidgetKind::List || w->is_cell()) inner.emplace_back(w, reached);
  }
  // Each list and cell is a scope of its own, so the same field name may appear in different
  // cells. If the scope itself is unreachable, so is what it holds, and the flag carries that
  // down.
  for (auto& [w, reached] : inner) mark_unreached(*w, reached, bad);
}
}  // namespace

void Ui::check_names() {
  // The keys are views into the widgets' own names, which stay unchanged while this runs.
  std::unordered_map<std::string_view, int> window_count;
  for (auto& e : windows_) ++window_count[e.root->name()];
  for (auto& e : windows_) {
    if (window_count[e.root->name()] > 1) throw std::runtime_error("two windows are named " + e.root->name());
    std::unordered_set<const Widget*> bad;
    mark_unreached(*e.root, usable_name(e.root->name()), bad);
    if (bad.empty()) continue;
    // What a player can use is pressed and set by its path: the path must lead back to it, not
    // to another widget of the same name earlier in the window (or the cell). The first one in
    // the window's order is named.
    std::vector<Widget*> todo{e.root.get()};
    while (!todo.empty()) {
      Widget* w = todo.back();
      todo.pop_back();
      if (bad.count(w)) throw std::runtime_error("window " + e.root->name() + ": two widgets are named " + w->name());
      for (auto& c : w->children_) todo.push_back(c.get());
    }
  }
}

Widget& Ui::add_window(const std::string& name, Layer layer) {
  // A new window is active at once with show order 0, so within its layer it lies under windows
  // that have been shown again since.
  windows_.push_back(Entry{std::make_unique<Widget>(this, nullptr, name, WidgetKind::Window), layer, 0, 1, {}, 0});
  windows_.back().root->entry_ = windows_.size() - 1;
  touch();
  return *windows_.back().root;
}

const Ui::Entry* Ui::entry(const Widget* root) const {
  // A widget that is not a window keeps the largest possible index and fails the first test; the
  // pointer comparison confirms the slot really holds this root. This spares a search through the
  // windows on each change.
  if (root->entry_ < windows_.size() && windows_[root->entry_].root.get() == root) return &windows_[root->entry_];
  return nullptr;
}

void Ui::window_changed(const Widget* root) {
  if (auto* e = const_cast<Entry*>(entry(root))) ++e->revision;
  touch();
}

std::uint64_t Ui::window_revision(const std::string& name) const {
  for (auto& e : windows_)
    if (e.root->name() == name) return e.revision;
  return 0;
}

Widget* Ui::window(const std::string& name) {
  for (auto& e : windows_)
    if (e.root->name() == name) return e.root.get();
  return nullptr;
}

Widget* Ui::find(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // Using <= lets a trailing slash produce an empty last part, so "Win/" is refused below instead
  // of being read as "Win".
  while (start <= path.size()) {
    auto slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  if (parts.empty() || parts[0].empty()) return nullptr;
  Widget* w = window(parts[0]);
  for (std::size_t i = 1; w && i < parts.size(); ++i) {
    if (parts[i].empty()) return nullptr;
    // Each part is looked up from the widget the last one gave, and the loop ends at the first
    // miss. Hidden widgets and cells on other pages are found too.
    w = w->find_field(parts[i]);
  }
  return w;
}

void Ui::window_shown(const Widget* w) {
  if (auto* e = const_cast<Entry*>(entry(w))) e->shown_order = next_show_order();
}

std::vector<const Widget*> Ui::shown_windows() const {
  std::vector<const Entry*> shown;
  for (auto& e : windows_)
    if (e.root->active()) shown.push_back(&e);
  // The sort is stable so that windows with equal show orders, such as those still at 0, keep the
  // order they were added in.
  std::stable_sort(shown.begin(), shown.end(), [](const Entry* a, const Entry* b) {
    if (a->layer != b->layer) return a->layer < b->layer;
    return a->shown_order < b->shown_order;
  });
  std::vector<const Widget*> out;
  for (auto* e : shown) out.push_back(e->root.get());
  return out;
}

const Widget* Ui::covering_window(const Widget& w) const {
  const Widget* root = &w;
  while (root->parent()) root = root->parent();
  // The list runs bottom to top, so the search starts just above the widget's own window and the
  // last match is the topmost. A window that is not shown has no place in it and gives nullptr.
  auto shown = shown_windows();
  auto it = std::find(shown.begin(), shown.end(), root);
  if (it == shown.end()) return nullptr;
  const Widget* top = nullptr;
  for (++it; it != shown.end(); ++it)
    for (auto& e : windows_)
      if (e.root.get() == *it && (e.layer == Layer::Window || e.layer == Layer::Popup || e.layer == Layer::Message))
        top = *it;
  return top;
}

// Tests by exclusion, so the Guide layer counts here, while covering_window() passes over it.
bool Ui::covers_world() const {
  for (auto& e : windows_)
    if (e.root->active() && e.layer != Layer::Hud && e.layer != Layer::Notice) return true;
  return false;
}

PieceList Ui::pieces() const {
  PieceList out;
  for (auto* w : shown_windows()) {
    const Entry& e = *entry(w);
    // A window hidden and shown again has a new revision from set_active() and is built afresh.
    // The rebuild replaces the pointer and leaves the old piece alone, so a list handed out
    // earlier keeps the snapshot it had.
    if (!e.built || e.built_revision != e.revision) {
      auto tree = w->to_json();
      tree["layer"] = static_cast<int>(e.layer);
      tree["r"] = e.revision;
      e.built = std::make_shared<const Piece>(std::move(tree));
      e.built_revision = e.revision;
    }
    out.push_back(e.built);
  }
  return out;
}

nlohmann::json Ui::to_json() const {
  auto arr = nlohmann::json::array();
  // Copies each tree, which costs more than pieces(), where unchanged windows are shared.
  for (auto& piece : pieces()) arr.push_back(piece->tree);
  return arr;
}

}  // namespace sky
