#pragma once
// Small pieces shared by the table readers of GameDictionary.
#include <fmt/format.h>

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/data/table_reader.h"

namespace sky::reading {

using Names = std::vector<std::string_view>;

inline std::string str(std::string_view s) { return std::string(s); }

// Adds a record under its key; a key already present is a data error.
template <class Map, class Key, class Rec>
void add(Map& map, const Key& key, std::shared_ptr<Rec> rec, const TableRow& row, int col) {
  if (!map.emplace(key, std::move(rec)).second) {
    if constexpr (std::is_same_v<Key, int>)
      row.fail(col, fmt::format("key {} is already present", key));
    else
      row.fail(col, fmt::format("key {} is already present", sky::quote(key)));
  }
}

}  // namespace sky::reading
