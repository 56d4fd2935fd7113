#pragma once
// The interface model: windows own widgets; the browser draws them from the snapshot.
// A widget's path is its window's name, then the field names down to it, skipping the plain
// panels in between (`GameMain_InfoWin/Enter_Btn`); a list adds the cell index
// (`KnapsackWin/ContentTrans/3/Current_ClikBtn`). Names are unique inside a window or a cell.
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/picture.h"

namespace sky {

class Ui;

enum class WidgetKind { Window, Panel, Text, Image, Button, Toggle, Slider, Input, Dropdown, List };
const char* widget_kind_name(WidgetKind k);

// A clock's reading as its text shows it, with what the client needs to move it on by itself
// between snapshots: whether it runs and how many game seconds pass in a real one.
struct ClockReading {
  int day = 0, hour = 0, minute = 0, second = 0;
  bool runs = false;
  double scale = 1;
  bool operator==(const ClockReading&) const = default;
};

class Widget {
 public:
  Widget(Ui* ui, Widget* parent, std::string name, WidgetKind kind);
  Widget(const Widget&) = delete;
  Widget& operator=(const Widget&) = delete;

  const std::string& name() const { return name_; }
  WidgetKind kind() const { return kind_; }
  Widget* parent() const { return parent_; }
  Ui& ui() const { return *ui_; }
  std::string path() const;

  // Children. Adding marks the interface changed.
  Widget& add(const std::string& name, WidgetKind kind);
  Widget& add_panel(const std::string& name) { return add(name, WidgetKind::Panel); }
  Widget& add_text(const std::string& name, const std::string& text = "");
  Widget& add_image(const std::string& name, const std::string& image = "");
  Widget& add_button(const std::string& name, const std::string& label, std::function<void()> on_click);
  Widget& add_toggle(const std::string& name, const std::string& label, std::function<void(bool)> on_change);
  Widget& add_slider(const std::string& name, double min, double max, double value,
                     std::function<void(double)> on_change);
  Widget& add_input(const std::string& name, std::function<void(const std::string&)> on_change = {});
  Widget& add_dropdown(const std::string& name, std::vector<std::string> options,
                       std::function<void(int)> on_change);
  Widget& add_list(const std::string& name);
  const std::vector<std::unique_ptr<Widget>>& children() const { return children_; }
  // Finds a descendant by field name (not looking into list cells).
  Widget* find_field(const std::string& name);
  Widget& field(const std::string& name);  // throws std::out_of_range when missing

  // Visibility: active is the widget's own flag; shown() also needs every ancestor active.
  bool active() const { return active_; }
  void set_active(bool on);
  bool shown() const;
  bool interactable() const { return interactable_; }
  void set_interactable(bool on);

  const std::string& text() const { return text_; }
  void set_text(const std::string& t);
  // An input field typed into by a player: sets the text and notifies.
  void set_text_notify(const std::string& t);
  const std::string& image() const { return image_; }
  void set_image(const std::string& img);
  // Presentation hint for the client (a grade frame, a layout kind); no rule reads it.
  const std::string& style() const { return ex().style; }
  void set_style(const std::string& s);
  // What the client tells the player on a press while the control cannot be pressed ("10级开启").
  const std::string& hint() const { return ex().hint; }
  void set_hint(const std::string& h);
  // A question the client asks once before a press goes through ("确定逃跑？"); no rule reads it.
  const std::string& ask() const { return ex().ask; }
  void set_ask(const std::string& q);

  // Layout hints, set where the window is defined so the client need not guess; no rule reads
  // them. How the children are laid out: tiles `columns` across (0: as many as fit) or one row each.
  enum class Layout { Unset, Grid, Rows };
  Layout layout() const { return layout_; }
  int columns() const { return columns_; }
  void set_layout(Layout l, int columns = 0);
  // What the widget's picture is for: the thing's own picture (its text only the name to fall
  // back on), the same with the name written under it, or a backdrop behind what the widget holds.
  // Unset: the client's default for the kind (a panel's picture is a backdrop, others an icon).
  enum class PictureRole { Unset, Icon, Named, Backdrop };
  PictureRole picture_role() const { return picture_role_; }
  void set_picture_role(PictureRole r);
  // A press spends the player's money, stamina or goods: the client ignores presses on it for a
  // moment after a window closed, so a mashed button does not spend twice.
  bool spends() const { return spends_; }
  void set_spends(bool on);
  // The widget shows what a spending press gave (a draw, a battle's outcome): its closing starts
  // the moment in which the client ignores spending presses.
  bool shows_result() const { return shows_result_; }
  void set_shows_result(bool on);
  // The text is a clock the client advances each real second from this reading until the next
  // snapshot, so the event stream need not carry every second. The text itself stays current.
  const std::optional<ClockReading>& clock() const { return ex().clock; }
  void set_clock(const std::optional<ClockReading>& reading);

  // Slider value / bar fill, toggle state, drop-down choice.
  double value() const { return value_; }
  double min_value() const { return ex().min; }
  double max_value() const { return ex().max; }
  void set_range(double min, double max);
  // Set by the game: no notification (a progress bar, a reset). set_value_notify: as a player would.
  void set_value(double v);
  void set_value_notify(double v);
  bool is_on() const { return on_; }
  // Switching a toggle as a player would: notifies the new state; in a group, the new toggle
  // reports "on" first and the one it replaces then reports "off". Setting the current state is
  // silent, and the one toggle on in a group cannot be switched off by itself.
  void set_on(bool on);
  // The authored state a toggle starts in; tells no one.
  void set_on_silent(bool on);
  void set_toggle_group(const std::string& group) { extra().group = group; }
  const std::string& toggle_group() const { return ex().group; }
  const std::vector<std::string>& options() const { return ex().options; }
  void set_options(std::vector<std::string> opts);
  int selected() const { return static_cast<int>(value_); }

  // Press a button as a player would (nothing when hidden or not interactable: callers check).
  void press();
  void set_on_click(std::function<void()> fn) { on_click_ = std::move(fn); }

  // Lists: cells are panels named by their index, re-numbered when one is removed. A long list
  // shows one page of cells at a time; the cells of other pages are not shown.
  static constexpr std::size_t kCellsPerPage = 50;
  Widget& add_cell();
  void remove_cell(Widget* cell);
  void clear_cells();
  std::size_t cell_count() const { return children_.size(); }
  Widget& cell(std::size_t i) { return *children_.at(i); }
  bool is_cell() const { return parent_ && parent_->kind_ == WidgetKind::List; }
  std::size_t page() const;  // the page shown, from 0
  std::size_t page_count() const;
  // Turning the page as a player would; a page past the last shows the last.
  void set_page(std::size_t page);

  // Snapshot of this widget and its active children. Plain panels leave out their kind, and
  // widgets inside list cells their path, which the client rebuilds by the same rule: that keeps
  // a screen full of cells small. A list of more than one page gives only the page shown.
  nlohmann::json to_json(bool in_cell = false) const;
  // The fields a reader of one widget gets.
  nlohmann::json describe() const;

 private:
  friend class Ui;
  Widget* find_in(const std::string& name);
  // What this widget draws changed: counts only while it is shown.
  void touch();
  bool on_page(const Widget& cell) const;

  Ui* ui_;
  Widget* parent_;
  std::string name_;
  WidgetKind kind_;
  std::vector<std::unique_ptr<Widget>> children_;
  bool active_ = true;
  bool interactable_ = true;
  std::string text_, image_;
  Layout layout_ = Layout::Unset;
  int columns_ = 0;
  PictureRole picture_role_ = PictureRole::Unset;
  bool spends_ = false;
  bool shows_result_ = false;
  bool on_ = false;
  double value_ = 0;
  std::size_t cell_index_ = 0;  // a cell's place in its list
  std::size_t entry_ = SIZE_MAX;  // a window's place in the interface's list of windows
  std::size_t page_ = 0;        // a list's page
  std::function<void()> on_click_;
  // What only some widgets carry, apart, so the many plain panels, texts and pictures stay small
  // (a start builds thousands of them).
  struct Extra {
    std::string style, group, hint, ask;
    std::vector<std::string> options;
    std::optional<ClockReading> clock;
    double min = 0, max = 1;  // a slider's range
    std::function<void(bool)> on_toggle;
    std::function<void(double)> on_slide;
    std::function<void(const std::string&)> on_input;
    std::function<void(int)> on_select;
  };
  std::unique_ptr<Extra> extra_;
  Extra& extra() {
    if (!extra_) extra_ = std::make_unique<Extra>();
    return *extra_;
  }
  const Extra& ex() const { return extra_ ? *extra_ : no_extra(); }
  static const Extra& no_extra();
};

// Window layers, bottom to top; inside a layer the window shown last is on top.
enum class Layer { Hud = 0, Window = 10, Popup = 20, Message = 30, Notice = 40, Guide = 50 };

class Ui {
 public:
  Ui() = default;
  Widget& add_window(const std::string& name, Layer layer = Layer::Window);
  Widget* window(const std::string& name);
  // Resolves a widget path; nullptr when nothing answers to it.
  Widget* find(const std::string& path);

  // Rises with every change a player could see; changes inside hidden widgets do not count.
  std::uint64_t revision() const { return revision_; }
  void touch() { ++revision_; }
  // Rises whenever something shown in that window changes (0 for an unknown window).
  std::uint64_t window_revision(const std::string& name) const;
  // Every control and list must be found by its own path, not shadowed by another widget of the
  // same name in its window (or its cell): throws std::runtime_error naming the window and the
  // name used twice. Two windows of one name are refused too.
  void check_names();
  // Order number of the last time a window was shown.
  std::uint64_t next_show_order() { return ++show_counter_; }

  // True while a shown window of the window, pop-up or message layers (or the tutorial mask)
  // lies over the world and takes touches; the bars, the menu and the notices do not.
  bool covers_world() const;
  // Every shown window, bottom to top.
  std::vector<const Widget*> shown_windows() const;
  // The topmost shown window above `w`'s own that takes touches over the whole screen (the
  // window, pop-up and message layers), or nullptr: a tap cannot reach a widget under one.
  const Widget* covering_window(const Widget& w) const;
  // The shown windows bottom to top, each with its `layer` and revision `r`. A window is built
  // again only when its revision moved since it was last built; until then its piece is shared.
  PieceList pieces() const;
  // The same as one JSON list.
  nlohmann::json to_json() const;

 private:
  struct Entry {
    std::unique_ptr<Widget> root;
    Layer layer;
    std::uint64_t shown_order = 0;
    std::uint64_t revision = 1;
    // The last snapshot of this window and the revision it was built at.
    mutable std::shared_ptr<const Piece> built;
    mutable std::uint64_t built_revision = 0;
  };
  friend class Widget;
  void window_shown(const Widget* w);
  void window_changed(const Widget* root);
  const Entry* entry(const Widget* root) const;
  std::vector<Entry> windows_;
  std::uint64_t revision_ = 1;
  std::uint64_t show_counter_ = 0;
};

}  // namespace sky
