#pragma once
// A map that iterates in the order its keys were first added. The tables keyed by name (skills,
// suits) and the id maps of the tables (materials, products, rewards) are listed in the order
// they were written, so they keep that order.
#include <cstddef>
#include <initializer_list>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

namespace sky {

template <class K, class V>
class OrderedMap {
 public:
  using value_type = std::pair<K, V>;
  using iterator = typename std::vector<value_type>::iterator;
  using const_iterator = typename std::vector<value_type>::const_iterator;

  OrderedMap() = default;
  OrderedMap(std::initializer_list<value_type> init) {
    for (auto& kv : init) insert_or_assign(kv.first, kv.second);
  }

  iterator begin() { return items_.begin(); }
  iterator end() { return items_.end(); }
  const_iterator begin() const { return items_.begin(); }
  const_iterator end() const { return items_.end(); }
  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  void clear() {
    items_.clear();
    index_.clear();
  }

  std::size_t count(const K& key) const { return position(key) != kNone ? 1 : 0; }
  bool contains(const K& key) const { return position(key) != kNone; }

  iterator find(const K& key) {
    auto i = position(key);
    return i == kNone ? items_.end() : items_.begin() + static_cast<std::ptrdiff_t>(i);
  }
  const_iterator find(const K& key) const {
    auto i = position(key);
    return i == kNone ? items_.end() : items_.begin() + static_cast<std::ptrdiff_t>(i);
  }

  V& at(const K& key) {
    auto i = position(key);
    if (i == kNone) throw std::out_of_range("OrderedMap::at: no such key");
    return items_[i].second;
  }
  const V& at(const K& key) const {
    auto i = position(key);
    if (i == kNone) throw std::out_of_range("OrderedMap::at: no such key");
    return items_[i].second;
  }

  // Adds a default value at the end when the key is new.
  V& operator[](const K& key) { return emplace(key, V{}).first->second; }

  // Adds at the end when the key is new; an existing key keeps its place and its value.
  std::pair<iterator, bool> emplace(const K& key, V value) {
    if (auto i = position(key); i != kNone) return {items_.begin() + static_cast<std::ptrdiff_t>(i), false};
    items_.emplace_back(key, std::move(value));
    if (!index_.empty()) index_.emplace(key, items_.size() - 1);
    else if (items_.size() > kScanUpTo) reindex();
    return {items_.end() - 1, true};
  }
  std::pair<iterator, bool> insert(value_type kv) { return emplace(kv.first, std::move(kv.second)); }

  // An existing key keeps its place and takes the new value.
  std::pair<iterator, bool> insert_or_assign(const K& key, V value) {
    auto [it, added] = emplace(key, V{});
    it->second = std::move(value);
    return {it, added};
  }

  std::size_t erase(const K& key) {
    auto i = position(key);
    if (i == kNone) return 0;
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
    index_.clear();
    if (items_.size() > kScanUpTo) reindex();
    return 1;
  }

  bool operator==(const OrderedMap& o) const { return items_ == o.items_; }

 private:
  // Most maps of the tables hold a handful of entries: those are searched in place, and only a
  // longer one keeps an index (which would cost an allocation per key for every row read).
  static constexpr std::size_t kScanUpTo = 16;
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  std::size_t position(const K& key) const {
    if (index_.empty()) {
      for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].first == key) return i;
      return kNone;
    }
    auto it = index_.find(key);
    return it == index_.end() ? kNone : it->second;
  }
  void reindex() {
    for (std::size_t i = 0; i < items_.size(); ++i) index_.emplace(items_[i].first, i);
  }

  std::vector<value_type> items_;
  std::map<K, std::size_t> index_;  // empty while the map is short
};

// An id map of the tables: id → count, in written order.
using IdMap = OrderedMap<int, int>;

}  // namespace sky
