#pragma once
// The save's sections: every stored part of the game registers one at assembly, in the order the
// full save writes them and the load puts them back. The full save, the writes that follow an
// immediate one, the load and the keys a completed save must hold all come from this one table.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/change_mark.h"
#include "core/data/records_json.h"
#include "platform/save_store.h"

namespace sky {

// The rows of the save as a section's read looks at them: each fetched once, however often it is
// asked for.
class SaveRows {
 public:
  explicit SaveRows(SaveStore& s) : s_(s) {}
  const std::optional<StoredValue>& operator()(const char* key);
  // The text of `key`, which must hold `type`; none when the save has no such key.
  const std::string* text(const char* key, const char* type);
  SaveStore& store() { return s_; }

 private:
  SaveStore& s_;
  std::map<std::string, std::optional<StoredValue>, std::less<>> rows_;
};

// Where a section's write hands each of its keys' values (key, type, value as JSON text).
using SavePut = std::function<void(const char* key, const char* type, std::string json)>;
// What a section's read returns: the step that puts what it read in place (empty: nothing to do).
using LoadStep = std::function<void()>;

struct SaveSection {
  // The keys it writes, the first naming it (several only where they are read together).
  std::vector<const char*> keys;
  // The layout version stored with its keys. A save holding a higher one is refused; a read
  // that changes its layout raises this and still reads the older ones (SaveRows gives each row's).
  int layout = 1;
  std::function<void(const SavePut&)> write;
  // Reads and checks its keys, throwing SaveFormatError or SaveStoreError with the reason; runs
  // before anything changes, so a damaged save leaves the game as it was.
  std::function<LoadStep(SaveRows&)> read;
  // A completed full save without these keys is damaged and is not continued. A section added
  // after games were saved is not required: an older save simply lacks it.
  bool required = true;
  // The sum of the marks of what it writes (null: serialised and compared every time, for the
  // small sections and those that change with the clock).
  std::function<std::uint64_t()> changes;
};

class SaveSections {
 public:
  void add(SaveSection s);
  // A step after every section's load (what spans several sections, such as who works where).
  void after_load(std::function<void()> step) { after_load_.push_back(std::move(step)); }
  const std::vector<SaveSection>& all() const { return sections_; }
  const std::vector<std::function<void()>>& after_load_steps() const { return after_load_; }
  // The index of the section that writes `key` (throws std::out_of_range for a key no section has).
  std::size_t index_of(std::string_view key) const;
  std::vector<const char*> required_keys() const;

  // Serialise also the sections whose marks did not move, and count those that still changed.
  // On in development games and in the tests that replay recorded play.
  bool check = false;
  std::vector<std::string> missed_marks;

 private:
  std::vector<SaveSection> sections_;
  std::vector<std::function<void()>> after_load_;
};

// ---- the stored forms the sections share ----

// A map by id is stored as a JSON object keyed by the decimal id. The big collections are written
// straight to text: a full save of a large game would spend most of its time building documents.
template <class T>
std::string map_to_text(const std::map<int, std::shared_ptr<T>>& m) {
  std::string out = "{";
  for (auto& [id, rec] : m) {
    if (out.size() > 1) out += ',';
    out += '"';
    out += std::to_string(id);
    out += "\":";
    write_json(out, *rec);
  }
  out += '}';
  return out;
}

template <class T>
std::string list_to_text(const std::vector<std::shared_ptr<T>>& v) {
  std::string out = "[";
  for (auto& rec : v) {
    if (out.size() > 1) out += ',';
    write_json(out, *rec);
  }
  out += ']';
  return out;
}

// The same text as map_to_text, made again only for the records that changed since the last
// call: each record's text is kept with a copy of it, and a record equal to its copy is written
// from the kept text. For value records (compared field by field) of large maps that change a few
// rows at a time, such as the items a battle spends.
template <class T>
class MapText {
 public:
  // Every record compared with its kept copy.
  std::string operator()(const std::map<int, std::shared_ptr<T>>& m) {
    std::string out;
    out.reserve(text_.size() + 64);
    out += '{';
    for (auto& [id, rec] : m) {
      if (out.size() > 1) out += ',';
      std::size_t at = out.size();
      auto it = kept_.find(id);
      if (it != kept_.end() && it->second.copy == *rec) {
        out.append(text_, it->second.at, it->second.size);
      } else {
        out += '"';
        out += std::to_string(id);
        out += "\":";
        write_json(out, *rec);
        it = kept_.insert_or_assign(id, Kept{*rec, nullptr, 0, 0}).first;
      }
      it->second.rec = rec.get();
      it->second.at = at;
      it->second.size = out.size() - at;
    }
    out += '}';
    if (kept_.size() != m.size()) std::erase_if(kept_, [&m](const auto& kv) { return !m.count(kv.first); });
    text_ = out;
    return out;
  }

  // Only the records of the ids in `changed` compared and made again; the rest of the last text
  // stays as it was. Falls back to comparing all when the map holds other records than at the
  // last call (a load or a new game replaces them).
  std::string operator()(const std::map<int, std::shared_ptr<T>>& m, const std::vector<int>& changed) {
    if (!same_records(m)) return (*this)(m);
    // From the last in the text to the first, so that each change leaves the places of those
    // still to come as they were.
    std::vector<std::pair<int, Kept*>> todo;
    for (int id : changed)
      if (auto it = kept_.find(id); it != kept_.end() && !(it->second.copy == *it->second.rec)) todo.emplace_back(id, &it->second);
    std::sort(todo.begin(), todo.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    todo.erase(std::unique(todo.begin(), todo.end()), todo.end());
    bool moved = false;
    for (auto [id, kp] : todo) {
      auto& k = *kp;
      std::string entry = "\"" + std::to_string(id) + "\":";
      write_json(entry, *k.rec);
      k.copy = *k.rec;
      text_.replace(k.at, k.size, entry);
      moved = moved || entry.size() != k.size;
      k.size = entry.size();
    }
    if (moved) {
      std::size_t at = 1;
      for (auto& [id, k] : kept_) {
        k.at = at;
        at += k.size + 1;
      }
    }
    return text_;
  }

 private:
  struct Kept {
    T copy;
    const T* rec;       // the record it was made from
    std::size_t at, size;  // where its text lies in text_
  };
  bool same_records(const std::map<int, std::shared_ptr<T>>& m) const {
    if (m.size() != kept_.size() || text_.empty()) return false;
    auto k = kept_.begin();
    for (auto& [id, rec] : m) {
      if (k->first != id || k->second.rec != rec.get()) return false;
      ++k;
    }
    return true;
  }
  std::map<int, Kept> kept_;
  std::string text_;
};

// The same text the store's typed writes produce.
std::string json_text(const nlohmann::json& j);

[[noreturn]] void damaged_key(const char* key, const JsonSyntaxError& e);

// The collections are read straight from their text into the records.
template <class T>
std::map<int, std::shared_ptr<T>> map_from_text(const std::string& text, const char* key) {
  std::map<int, std::shared_ptr<T>> out;
  JsonIn in(text);
  try {
    if (!in.open('{')) throw SaveFormatError(std::string("save key \"") + key + "\" is not a map");
    bool first = true;
    while (in.more('}', first)) {
      auto k = in.key();
      int id = 0;
      auto [end, ec] = std::from_chars(k.data(), k.data() + k.size(), id);
      if (ec != std::errc() || end != k.data() + k.size() || k.empty())
        throw SaveFormatError(std::string("save key \"") + key + "\" has a bad id " + std::string(k));
      auto rec = std::make_shared<T>();
      read_json(in, *rec);
      out[id] = std::move(rec);
    }
    in.end();
  } catch (const JsonSyntaxError& e) {
    damaged_key(key, e);
  }
  return out;
}

template <class T>
std::vector<std::shared_ptr<T>> list_from_text(const std::string& text, const char* key) {
  std::vector<std::shared_ptr<T>> out;
  JsonIn in(text);
  try {
    if (!in.open('[')) throw SaveFormatError(std::string("save key \"") + key + "\" is not a list");
    bool first = true;
    while (in.more(']', first)) {
      auto rec = std::make_shared<T>();
      read_json(in, *rec);
      out.push_back(std::move(rec));
    }
    in.end();
  } catch (const JsonSyntaxError& e) {
    damaged_key(key, e);
  }
  return out;
}

// Table rows added after a game was saved join the loaded map with nothing held, so every id the
// tables know can still be given and taken.
template <class T, class Reset>
void add_missing_rows(std::map<int, std::shared_ptr<T>>& loaded, const std::map<int, std::shared_ptr<T>>& table,
                      Reset reset) {
  for (auto& [id, row] : table) {
    if (loaded.count(id)) continue;
    auto copy = std::make_shared<T>(*row);
    reset(*copy);
    loaded.emplace(id, std::move(copy));
  }
}

}  // namespace sky
