#pragma once
// The table text format: records split at LF, fields at '|', list entries at '-', the parts of
// an entry at '*'. Numbers are signed 32-bit decimals with white space around them ignored; texts
// are taken exactly. A line may carry more fields than the table uses, never fewer; there are no
// empty lines (so no LF after the last record).
//
// Every problem throws DataError with the file, the 1-based line, the field position and name
// and what is wrong, e.g.
//   data/tables/StageData.txt:12: field 3 (MonsterIDAndVec2): entry "Boss*x*1*2": "x" is not a number
#include <algorithm>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/data/ordered_map.h"

namespace sky {

class DataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The whole text as a signed 32-bit decimal, white space around it allowed; nothing otherwise.
std::optional<int> parse_int(std::string_view text);

// Splits at every separator; an empty text is one empty piece.
std::vector<std::string_view> split(std::string_view text, char sep);
// The same into `out`, which is emptied first (its room is kept for the next line).
void split_into(std::string_view text, char sep, std::vector<std::string_view>& out);

// Text for a message: quoted, cut short when long.
std::string quote(std::string_view text);

// The pieces of a text between separators, read in place (an empty text is one empty piece).
class Pieces {
 public:
  Pieces(std::string_view text, char sep) : text_(text), sep_(sep) {}
  class iterator {
   public:
    iterator(std::string_view rest, char sep, bool done) : rest_(rest), sep_(sep), done_(done) { cut(); }
    std::string_view operator*() const { return piece_; }
    iterator& operator++() {
      if (piece_.size() == rest_.size()) done_ = true;
      else rest_.remove_prefix(piece_.size() + 1), cut();
      return *this;
    }
    bool operator==(const iterator& o) const { return done_ == o.done_ && (done_ || rest_.data() == o.rest_.data()); }

   private:
    void cut() { piece_ = rest_.substr(0, std::min(rest_.find(sep_), rest_.size())); }
    std::string_view rest_, piece_;
    char sep_;
    bool done_;
  };
  iterator begin() const { return {text_, sep_, false}; }
  iterator end() const { return {{}, sep_, true}; }
  std::size_t size() const;

 private:
  std::string_view text_;
  char sep_;
};

// The parts of one list entry, held in place: at most kMax of them.
struct Parts {
  static constexpr std::size_t kMax = 8;
  std::string_view part[kMax];
  std::size_t count = 0;
  std::string_view operator[](std::size_t i) const { return part[i]; }
  std::size_t size() const { return count; }
};

// One line of a table. The field names are the table's layout, by position; a line with fewer
// fields than the layout is refused when the row is made. The line's fields are split into
// `fields`, which the row uses while it lives.
class TableRow {
 public:
  TableRow(const std::string& file, int line, std::string_view text, const std::vector<std::string_view>& names,
           std::vector<std::string_view>& fields);

  int line() const { return line_; }

  std::string_view text(int col) const;  // exactly as written
  std::string_view name(int col) const;  // a key or a reference to another record: not empty
  int number(int col) const;

  // The entries of a list field; a list always has at least one entry.
  Pieces list(int col) const;
  // The parts of one list entry: exactly `parts` of them (at most Parts::kMax).
  Parts parts(int col, std::string_view entry, std::size_t parts) const;
  int entry_number(int col, std::string_view entry, std::string_view part) const;
  // An entry part that names another record: not empty.
  std::string_view entry_name(int col, std::string_view entry, std::string_view part) const;

  // id*count entries, each id once, in written order.
  IdMap id_map(int col) const;
  // Exactly one id*count pair.
  std::pair<int, int> id_pair(int col) const;
  // id entries, repeats allowed.
  std::vector<int> id_list(int col) const;

  [[noreturn]] void fail(int col, const std::string& problem) const;
  [[noreturn]] void fail_entry(int col, std::string_view entry, const std::string& problem) const;

 private:
  std::string where(int col) const;

  const std::string& file_;
  int line_;
  const std::vector<std::string_view>& fields_;
  const std::vector<std::string_view>& names_;
};

// Calls row_fn(TableRow&) for every line of a table text, in order.
template <class RowFn>
void read_table(const std::string& file, std::string_view text, const std::vector<std::string_view>& names,
                RowFn&& row_fn) {
  int line_no = 0;
  std::vector<std::string_view> fields;  // one list for every line: a line allocates nothing here
  std::size_t start = 0;
  while (true) {
    auto end = text.find('\n', start);
    auto line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    ++line_no;
    if (line.empty())
      throw DataError(file + ":" + std::to_string(line_no) +
                      ": empty line (records are one per line, with no line feed after the last)");
    TableRow row(file, line_no, line, names, fields);
    row_fn(row);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
}

}  // namespace sky
