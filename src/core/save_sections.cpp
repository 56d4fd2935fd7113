/*
 * Caches stored rows for the sections' reads and keeps the table of sections in the order they
 * were added. Registration mistakes raise logic errors, while bad stored data raises
 * SaveStoreError naming the key.
 */
#include "core/save_sections.h"

#include <stdexcept>

namespace sky {

// A missing key is cached too, as an empty optional. Map nodes do not move, so returned references
// stay valid as more rows are fetched.
const std::optional<StoredValue>& SaveRows::operator()(const char* key) {
  auto it = rows_.find(key);
  if (it == rows_.end()) it = rows_.emplace(key, s_.get_raw(key)).first;
  return it->second;
}

const std::string* SaveRows::text(const char* key, const char* type) {
  auto& v = (*this)(key);
  if (!v) return nullptr;
  if (v->type != type)
    throw SaveStoreError(std::string("save key \"") + key + "\" holds " + v->type + ", not " + type);
  return &v->json;
}

void SaveSections::add(SaveSection s) {
  // The checks precede the push, so a refused section leaves the table unchanged.
  if (s.keys.empty() || !s.write || !s.read) throw std::logic_error("a save section needs keys, a write and a read");
  for (auto* key : s.keys)
    for (auto& other : sections_)
      for (auto* k : other.keys)
        if (std::string_view(k) == key) throw std::logic_error(std::string("save key \"") + key + "\" registered twice");
  sections_.push_back(std::move(s));
}

std::size_t SaveSections::index_of(std::string_view key) const {
  for (std::size_t i = 0; i < sections_.size(); ++i)
    for (auto* k : sections_[i].keys)
      if (key == k) return i;
  throw std::out_of_range("no save section writes \"" + std::string(key) + "\"");
}

std::vector<const char*> SaveSections::required_keys() const {
  std::vector<const char*> keys;
  for (auto& s : sections_)
    if (s.required) keys.insert(keys.end(), s.keys.begin(), s.keys.end());
  return keys;
}

// Compact output; invalid UTF-8 is replaced instead of making dump throw.
std::string json_text(const nlohmann::json& j) { return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

void damaged_key(const char* key, const JsonSyntaxError& e) {
  throw SaveStoreError(std::string("save key \"") + key + "\" is damaged (" + e.what() + ")");
}

}  // namespace sky
