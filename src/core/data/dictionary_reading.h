#pragma once
// Small pieces shared by the table readers of GameDictionary.
#include <fmt/format.h>

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/data/record_layout.h"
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

// Fills the fields of `r` that its layout reads from the table, in column order. A column marked
// Own, or one whose field is a reference or a nested list, is handed to `own(col)` at its place,
// so the first faulty column of a line is the one reported.
template <class R, class Own>
void read_columns(const TableRow& row, R& r, Own&& own) {
  layout::each_field<R>([&](const auto& f) {
    using T = typename std::decay_t<decltype(f)>::Type;
    const int col = f.column;
    if (col < 0) return;
    if (f.in == layout::In::Own) return own(col);
    if constexpr (std::is_same_v<T, int>)
      r.*f.member = row.number(col);
    else if constexpr (std::is_same_v<T, std::string>)
      r.*f.member = str(f.in == layout::In::Name ? row.name(col) : row.text(col));
    else if constexpr (std::is_same_v<T, IdMap>)
      r.*f.member = row.id_map(col);
    else if constexpr (std::is_same_v<T, std::vector<int>>)
      r.*f.member = row.id_list(col);
    else
      own(col);
  });
}

template <class R>
void read_columns(const TableRow& row, R& r) {
  read_columns(row, r, [&](int col) { row.fail(col, "has no reader"); });
}

// Calls row_fn(TableRow&) for every line of the table of R records.
template <class R, class RowFn>
void read_table_of(const std::string& file, std::string_view text, RowFn&& row_fn) {
  read_table(file, text, layout::headings<R>(), std::forward<RowFn>(row_fn));
}

}  // namespace sky::reading
