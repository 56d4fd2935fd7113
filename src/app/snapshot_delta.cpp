#include "app/snapshot_delta.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sky {

using nlohmann::json;

namespace {

const json& children(const json& w) {
  static const json none = json::array();
  auto it = w.find("c");
  return it != w.end() && it->is_array() ? *it : none;
}

// Same children by name and in the same order (and "c" present in both or neither).
bool same_shape(const json& a, const json& b) {
  if (a.contains("c") != b.contains("c")) return false;
  const json &ca = children(a), &cb = children(b);
  if (ca.size() != cb.size()) return false;
  for (std::size_t i = 0; i < ca.size(); ++i)
    if (ca[i].value("n", std::string()) != cb[i].value("n", std::string())) return false;
  return true;
}

// The fields of `after` other than its children that differ from `before`'s; null for a field
// `before` had and `after` has not.
json own_fields_patch(const json& before, const json& after) {
  json patch = json::object();
  for (auto& [k, v] : after.items()) {
    if (k == "c") continue;
    auto it = before.find(k);
    if (it == before.end() || *it != v) patch[k] = v;
  }
  for (auto& [k, v] : before.items())
    if (k != "c" && !after.contains(k)) patch[k] = nullptr;
  return patch;
}

struct WidgetDiff {
  std::size_t window;
  const json& revision;
  json& replaced;
  json& fields;

  void diff(const json& before, const json& after, json& place) {
    if (before == after) return;
    if (!before.is_object() || !after.is_object() || before.value("n", std::string()) != after.value("n", std::string()) ||
        before.value("k", std::string()) != after.value("k", std::string()) || !same_shape(before, after)) {
      replaced.push_back(json::array({window, revision, place, after}));
      return;
    }
    auto patch = own_fields_patch(before, after);
    // The window's own revision travels with every entry; it needs no field change of its own.
    if (place.empty()) patch.erase("r");
    if (!patch.empty()) fields.push_back(json::array({window, revision, place, std::move(patch)}));
    const json &cb = children(before), &ca = children(after);
    for (std::size_t i = 0; i < ca.size(); ++i) {
      place.push_back(i);
      diff(cb[i], ca[i], place);
      place.erase(place.size() - 1);
    }
  }
};

// The shown windows' trees, bottom to top, wherever they are kept.
using Trees = std::vector<const json*>;

const json* by_name(const Trees& list, const json& name) {
  for (auto* e : list)
    if (e->is_object() && e->contains("n") && (*e)["n"] == name) return e;
  return nullptr;
}

// Equal lists, without looking inside a window that is the same piece or carries another revision.
bool same_windows(const Trees& before, const Trees& after) {
  if (before.size() != after.size()) return false;
  for (std::size_t i = 0; i < after.size(); ++i) {
    const json &b = *before[i], &a = *after[i];
    if (&b == &a) continue;
    if (b.is_object() && a.is_object()) {
      auto rb = b.find("r"), ra = a.find("r");
      if (rb != b.end() && ra != a.end() && *rb != *ra) return false;
    }
    if (b != a) return false;
  }
  return true;
}

void diff_windows(const Trees& before, const Trees& after, json& out) {
  bool same_list = before.size() == after.size();
  for (std::size_t i = 0; same_list && i < after.size(); ++i)
    same_list = before[i]->value("n", "") == after[i]->value("n", "");
  json list = json::array();
  json replaced = json::array(), fields = json::array();
  for (std::size_t at = 0; at < after.size(); ++at) {
    const json& win = *after[at];
    const json* old = win.contains("n") ? by_name(before, win["n"]) : nullptr;
    if (!old) {
      list.push_back(win);
      continue;
    }
    list.push_back(win["n"]);
    // An unchanged revision means an unchanged window.
    if (win.contains("r") && old->value("r", json()) == win["r"]) continue;
    json revision = win.value("r", json());
    json place = json::array();
    auto entries = replaced.size() + fields.size();
    WidgetDiff{at, revision, replaced, fields}.diff(*old, win, place);
    // Only the revision moved: the reader still learns it.
    if (replaced.size() + fields.size() == entries) fields.push_back(json::array({at, revision, place, json::object()}));
  }
  if (!same_list) out["w"] = std::move(list);
  if (!replaced.empty()) out["p"] = std::move(replaced);
  if (!fields.empty()) out["f"] = std::move(fields);
}

// Objects that changed in place, or the whole list when one came, went or moved in the order.
void diff_objects(const json& before, const json& after, json& out) {
  bool same_ids = before.size() == after.size();
  for (std::size_t i = 0; same_ids && i < after.size(); ++i)
    same_ids = before[i].is_object() && after[i].is_object() && before[i].value("id", json()) == after[i].value("id", json());
  if (!same_ids) {
    out["objects"] = after;
    return;
  }
  json changed = json::array();
  for (std::size_t i = 0; i < after.size(); ++i)
    if (before[i] != after[i]) changed.push_back(after[i]);
  if (!changed.empty()) out["o"] = std::move(changed);
}

json* widget_at(json& window, const json& place) {
  json* w = &window;
  for (auto& i : place) {
    auto it = w->find("c");
    if (it == w->end() || !it->is_array() || !i.is_number_unsigned() || i.get<std::size_t>() >= it->size()) return nullptr;
    w = &(*it)[i.get<std::size_t>()];
  }
  return w;
}

json* window_at(json& snapshot, const json& at) {
  auto it = snapshot.find("windows");
  if (it == snapshot.end() || !it->is_array() || !at.is_number_unsigned() || at.get<std::size_t>() >= it->size())
    return nullptr;
  return &(*it)[at.get<std::size_t>()];
}

json* window_named(json& snapshot, const json& name) {
  auto it = snapshot.find("windows");
  if (it == snapshot.end()) return nullptr;
  for (auto& w : *it)
    if (w.is_object() && w.value("n", json()) == name) return &w;
  return nullptr;
}

// How far, in real seconds, a reader's own count may run ahead of or behind the game's clock.
constexpr double kClockSlackSeconds = 0.25;

bool whole_number(const json& c, const char* key, int below) {
  auto it = c.find(key);
  return it != c.end() && it->is_number_integer() && *it >= 0 && (below == 0 || *it < below);
}

// A reading a reader can count on from: a running clock whose numbers are all in range.
bool countable(const json& c) {
  return c.is_object() && whole_number(c, "day", 0) && whole_number(c, "hour", 24) && whole_number(c, "minute", 60) &&
         whole_number(c, "second", 60) && c.value("runs", false) && c.contains("scale") && c["scale"].is_number() &&
         c["scale"].get<double>() > 0;
}

long long seconds_of(const json& c) {
  return ((c["day"].get<long long>() * 24 + c["hour"].get<int>()) * 60 + c["minute"].get<int>()) * 60 + c["second"].get<int>();
}

// A reader sent `sent` at `at` shows `reading` at `now` by its own count.
bool counted(const SentClock& sent, const json& reading, double now) {
  if (!countable(sent.reading) || !countable(reading)) return false;
  double scale = reading["scale"].get<double>();
  if (sent.reading["scale"].get<double>() != scale) return false;
  long long from = seconds_of(sent.reading), to = seconds_of(reading);
  if (from / 60 != to / 60) return false;
  return std::abs(static_cast<double>(to - from) / scale - (now - sent.at)) <= kClockSlackSeconds;
}

// Every entry of the change is the clock's text and reading, as the readers count it.
bool only_counted_clock(const json& delta, const SentClock& sent, double now) {
  if (delta.size() != 1 || !delta.contains("f")) return false;
  for (auto& e : delta["f"]) {
    const json& fields = e[3];
    if (!fields.contains("clock") || !counted(sent, fields["clock"], now)) return false;
    for (auto& [k, v] : fields.items())
      if (k != "t" && k != "clock") return false;
  }
  return true;
}

// The first `clock` hint anywhere in `j` (a window, a widget, an entry's fields), or null.
const json* find_clock(const json& j) {
  if (j.is_object()) {
    if (auto it = j.find("clock"); it != j.end()) return &*it;
    for (auto& [k, v] : j.items())
      if (v.is_structured())
        if (const json* c = find_clock(v)) return c;
  } else if (j.is_array()) {
    for (auto& v : j)
      if (const json* c = find_clock(v)) return c;
  }
  return nullptr;
}

json sent_change(json delta, double now, SentClock& clock) {
  if (delta.empty() || only_counted_clock(delta, clock, now)) return json::object();
  // Only the windows carry widgets: a top field of the same name is not the clock.
  for (const char* kind : {"w", "p", "f"})
    if (auto it = delta.find(kind); it != delta.end())
      if (const json* c = find_clock(*it)) {
        clock = {*c, now};
        break;
      }
  return delta;
}

constexpr std::string_view kObjects = "objects";
constexpr std::string_view kWindows = "windows";

// A snapshot's fields in key order, but for its list of windows when that is compared apart.
using Fields = std::vector<std::pair<std::string_view, const json*>>;

Fields fields_of(const json& top, const json* objects, bool windows_apart) {
  Fields out;
  if (!top.is_object()) return out;
  out.reserve(top.size() + 1);
  for (auto& [k, v] : top.items())
    if (!(windows_apart && k == kWindows) && !(objects && k == kObjects)) out.emplace_back(k, &v);
  if (objects) {
    auto at = std::lower_bound(out.begin(), out.end(), kObjects, [](auto& f, std::string_view k) { return f.first < k; });
    out.emplace(at, kObjects, objects);
  }
  return out;
}

const json* field(const Fields& fields, std::string_view key) {
  for (auto& [k, v] : fields)
    if (k == key) return v;
  return nullptr;
}

// The change from one snapshot to the next, given as their fields and, when both have a list of
// windows, the windows apart. The lists are compared where "windows" sorts among the fields, so
// a field of the change that both write ends as a change of the whole snapshots would leave it.
json delta_of(const Fields& before, const Trees* before_windows, const Fields& after, const Trees* after_windows) {
  json out = json::object();
  bool lists_due = after_windows != nullptr;
  auto lists = [&] {
    lists_due = false;
    if (!same_windows(*before_windows, *after_windows)) diff_windows(*before_windows, *after_windows, out);
  };
  for (auto& [k, v] : after) {
    if (lists_due && k >= kWindows) lists();
    if (k == "version") continue;
    const json* old = field(before, k);
    // The same piece is the same value.
    if (old && (old == v || *old == *v)) continue;
    if (old && k == kObjects && old->is_array() && v->is_array()) diff_objects(*old, *v, out);
    else out[std::string(k)] = *v;
  }
  if (lists_due) lists();
  for (auto& [k, v] : before)
    if (k != "version" && !field(after, k)) out[std::string(k)] = nullptr;
  return out;
}

}  // namespace

json stream_change(const json& before, const json& after, double now, SentClock& clock) {
  return sent_change(snapshot_delta(before, after), now, clock);
}

json stream_change(const Picture& before, const Picture& after, double now, SentClock& clock) {
  return sent_change(snapshot_delta(before, after), now, clock);
}

json snapshot_delta(const json& before, const json& after) {
  auto trees = [](const json& snapshot) {
    std::optional<Trees> out;
    auto it = snapshot.find(kWindows);
    if (it == snapshot.end() || !it->is_array()) return out;
    out.emplace();
    out->reserve(it->size());
    for (auto& w : *it) out->push_back(&w);
    return out;
  };
  auto b = trees(before), a = trees(after);
  bool apart = b && a;
  return delta_of(fields_of(before, nullptr, apart), apart ? &*b : nullptr, fields_of(after, nullptr, apart),
                  apart ? &*a : nullptr);
}

json snapshot_delta(const Picture& before, const Picture& after) {
  // Only a game without windows' pieces gives a picture without them: it is small.
  if (!before.windows || !after.windows) return snapshot_delta(snapshot_of(before), snapshot_of(after));
  auto trees = [](const PieceList& pieces) {
    Trees out;
    out.reserve(pieces.size());
    for (auto& p : pieces) out.push_back(&p->tree);
    return out;
  };
  auto objects = [](const Picture& p) { return p.objects ? &p.objects->tree : nullptr; };
  Trees b = trees(*before.windows), a = trees(*after.windows);
  return delta_of(fields_of(before.top, objects(before), true), &b, fields_of(after.top, objects(after), true), &a);
}

void apply_delta(json& snapshot, const json& delta) {
  if (auto it = delta.find("w"); it != delta.end()) {
    json had = {{"windows", std::move(snapshot["windows"])}};
    json list = json::array();
    for (auto& ref : *it) {
      if (!ref.is_string()) list.push_back(ref);
      else if (auto* w = window_named(had, ref)) list.push_back(std::move(*w));
    }
    snapshot["windows"] = std::move(list);
  }
  for (const char* kind : {"p", "f"}) {
    auto it = delta.find(kind);
    if (it == delta.end()) continue;
    for (auto& e : *it) {
      json* win = window_at(snapshot, e[0]);
      json* w = win ? widget_at(*win, e[2]) : nullptr;
      if (!w) continue;
      if (kind[0] == 'p') *w = e[3];
      else w->merge_patch(e[3]);
      if (!e[1].is_null()) (*win)["r"] = e[1];
    }
  }
  if (auto it = delta.find("o"); it != delta.end()) {
    for (auto& o : *it)
      for (auto& mine : snapshot["objects"])
        if (mine.is_object() && mine.value("id", json()) == o["id"]) mine = o;
  }
  for (auto& [k, v] : delta.items()) {
    if (k == "w" || k == "p" || k == "f" || k == "o") continue;
    if (v.is_null()) snapshot.erase(k);
    else snapshot[k] = v;
  }
}

}  // namespace sky
