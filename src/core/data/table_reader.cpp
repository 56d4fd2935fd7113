/*
 * Turns one line of table text into fields, list entries, entry parts and numbers, and reports bad
 * input with its exact place. A row splits its line at '|' on construction; the accessors then cut
 * further on demand, a list at '-' and an entry at '*', down to one shared integer parser. The
 * pieces are views into the line, so the text must outlive them. Bad table data ends in a
 * DataError whose prefix gives file, line and field.
 */
#include "core/data/table_reader.h"

#include <fmt/format.h>

#include <cstdint>
#include <limits>

namespace sky {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

enum class NumberProblem { None, NotANumber, OutOfRange };

// Writes `out` only on success, so a caller's value stays as it was when the text is refused.
NumberProblem to_int(std::string_view text, int& out) {
  // Nearly every number of the tables is a few bare digits: those need no trimming, sign or
  // range check (nine digits cannot leave the 32-bit range).
  if (!text.empty() && text.size() <= 9) {
    int v = 0;
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
      // The subtraction is unsigned, so a character below '0' wraps to a huge value and the single
      // test d > 9 catches both sides of the digit range.
      unsigned d = static_cast<unsigned char>(text[i]) - static_cast<unsigned>('0');
      if (d > 9) break;
      v = v * 10 + static_cast<int>(d);
    }
    // Stopping early means a sign, white space or a stray character, which the slower path below
    // judges from the start.
    if (i == text.size()) {
      out = v;
      return NumberProblem::None;
    }
  }
  auto s = trim(text);
  bool negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // Catches empty text, only white space, and a lone sign.
  if (s.empty()) return NumberProblem::NotANumber;
  // The negative limit is one larger: "-2147483648" is accepted while "2147483648" is out of
  // range. Negating in 64 bits avoids overflowing int.
  const std::int64_t limit = negative ? -static_cast<std::int64_t>(std::numeric_limits<int>::min())
                                      : std::numeric_limits<int>::max();
  std::int64_t value = 0;
  bool too_big = false;
  for (char c : s) {
    if (c < '0' || c > '9') return NumberProblem::NotANumber;
    // Once over the limit the value stops growing, so a very long run of digits cannot overflow
    // the 64-bit sum.
    if (!too_big) {
      value = value * 10 + (c - '0');
      if (value > limit) too_big = true;  // keep scanning: a later letter still makes it no number
    }
  }
  if (too_big) return NumberProblem::OutOfRange;
  out = static_cast<int>(negative ? -value : value);
  return NumberProblem::None;
}

std::string number_problem(std::string_view text, NumberProblem p) {
  return p == NumberProblem::OutOfRange ? quote(text) + " is out of the 32-bit range" : quote(text) + " is not a number";
}

}  // namespace

std::optional<int> parse_int(std::string_view text) {
  int v = 0;
  if (to_int(text, v) != NumberProblem::None) return std::nullopt;
  return v;
}

void split_into(std::string_view text, char sep, std::vector<std::string_view>& out) {
  out.clear();
  std::size_t start = 0;
  while (true) {
    auto pos = text.find(sep, start);
    // The rest after the last separator is a piece too, even when empty: "a|" gives "a" and "".
    if (pos == std::string_view::npos) {
      out.push_back(text.substr(start));
      return;
    }
    out.push_back(text.substr(start, pos - start));
    start = pos + 1;
  }
}

std::size_t Pieces::size() const { return static_cast<std::size_t>(std::count(text_.begin(), text_.end(), sep_)) + 1; }

std::vector<std::string_view> split(std::string_view text, char sep) {
  std::vector<std::string_view> out;
  split_into(text, sep, out);
  return out;
}

std::string quote(std::string_view text) {
  constexpr std::size_t kMax = 60;
  if (text.size() <= kMax) return fmt::format("\"{}\"", text);
  // text[cut] is the first byte left out; while it is a continuation byte (10xxxxxx), the cut
  // moves back to the start of that character.
  std::size_t cut = kMax;
  // Do not cut a UTF-8 character in two.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return fmt::format("\"{}…\"", text.substr(0, cut));
}

// The comma expression fills the caller's `fields` before the reference binds to it. Making
// another row with the same vector overwrites the fields of this one.
TableRow::TableRow(const std::string& file, int line, std::string_view text, const std::vector<std::string_view>& names,
                   std::vector<std::string_view>& fields)
    : file_(file), line_(line), fields_((split_into(text, '|', fields), fields)), names_(names) {
  if (fields_.size() < names_.size())
    fail(static_cast<int>(fields_.size()),
         fmt::format("missing (the line has {} field{}, the table needs {})", fields_.size(),
                     fields_.size() == 1 ? "" : "s", names_.size()));
}

// Positions count from 0; one outside the layout is shown as "?" so that building a message cannot
// fail itself.
std::string TableRow::where(int col) const {
  std::string_view name = col >= 0 && static_cast<std::size_t>(col) < names_.size() ? names_[col] : "?";
  return fmt::format("{}:{}: field {} ({})", file_, line_, col, name);
}

void TableRow::fail(int col, const std::string& problem) const {
  throw DataError(fmt::format("{}: {}", where(col), problem));
}

void TableRow::fail_entry(int col, std::string_view entry, const std::string& problem) const {
  throw DataError(fmt::format("{}: entry {}: {}", where(col), quote(entry), problem));
}

// A column outside the line, negative ones included after the cast, throws std::out_of_range from
// at(), not DataError.
std::string_view TableRow::text(int col) const { return fields_.at(static_cast<std::size_t>(col)); }

std::string_view TableRow::name(int col) const {
  auto t = text(col);
  if (t.empty()) fail(col, "is empty");
  return t;
}

int TableRow::number(int col) const {
  auto t = text(col);
  int v = 0;
  auto p = to_int(t, v);
  if (p != NumberProblem::None) fail(col, number_problem(t, p));
  return v;
}

// Every '-' separates, so "-5" is an empty entry followed by "5", and a list cannot hold negative
// numbers.
Pieces TableRow::list(int col) const { return Pieces(text(col), '-'); }

Parts TableRow::parts(int col, std::string_view entry, std::size_t n) const {
  Pieces pieces(entry, '*');
  std::size_t have = pieces.size();
  if (have != n)
    fail_entry(col, entry, fmt::format("has {} part{} separated by '*', {} expected", have, have == 1 ? "" : "s", n));
  // A caller asking for too many parts is a programming error, hence logic_error; the check must
  // precede the loop, which fills a fixed array.
  if (n > Parts::kMax) throw std::logic_error("TableRow::parts: more parts than Parts holds");
  Parts p;
  for (auto piece : pieces) p.part[p.count++] = piece;
  return p;
}

int TableRow::entry_number(int col, std::string_view entry, std::string_view part) const {
  int v = 0;
  auto p = to_int(part, v);
  if (p != NumberProblem::None) fail_entry(col, entry, number_problem(part, p));
  return v;
}

std::string_view TableRow::entry_name(int col, std::string_view entry, std::string_view part) const {
  if (part.empty()) fail_entry(col, entry, "a name is empty");
  return part;
}

IdMap TableRow::id_map(int col) const {
  IdMap m;
  for (auto entry : list(col)) {
    auto p = parts(col, entry, 2);
    int id = entry_number(col, entry, p[0]);
    int count = entry_number(col, entry, p[1]);
    // "3*5-4*1" gives 3 → 5 and 4 → 1; a repeated id is refused rather than merged or overwritten.
    if (!m.emplace(id, count).second) fail_entry(col, entry, fmt::format("id {} is listed twice", id));
  }
  return m;
}

std::pair<int, int> TableRow::id_pair(int col) const {
  auto entries = list(col);
  if (auto n = entries.size(); n != 1)
    fail(col, fmt::format("{}: exactly one id*count pair expected, found {} entries", quote(text(col)), n));
  // With exactly one entry there is no '-' in the field, so its whole text is the entry.
  auto entry = text(col);
  auto p = parts(col, entry, 2);
  return {entry_number(col, entry, p[0]), entry_number(col, entry, p[1])};
}

std::vector<int> TableRow::id_list(int col) const {
  std::vector<int> ids;
  // The entry has no parts here, so it serves as both the number and the context for the message.
  for (auto entry : list(col)) ids.push_back(entry_number(col, entry, entry));
  return ids;
}

}  // namespace sky
