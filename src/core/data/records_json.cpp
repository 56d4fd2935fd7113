#include "core/data/records_json.h"

#include "core/data/record_layout.h"

#include <fmt/format.h>

#include <charconv>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace sky::json_io {
namespace {
using nlohmann::json;

[[noreturn]] void wrong(const char* record, std::string_view field, const char* expected, const json& v) {
  throw SaveFormatError(fmt::format("{}.{}: expected {}, found {}", record, field, expected, v.type_name()));
}

// ---- writing ----

void put(json& dst, int v) { dst = v; }
void put(json& dst, std::int64_t v) { dst = v; }
void put(json& dst, bool v) { dst = v; }
void put(json& dst, const std::string& v) { dst = v; }
void put(json& dst, const IdMap& m);
template <class T>
void put(json& dst, const std::shared_ptr<T>& p);
template <class T>
void put(json& dst, const std::vector<T>& v);
template <class V>
void put(json& dst, const std::map<std::string, V>& m);
template <class T>
void put(json& dst, const T& record) {
  to_json(dst, record);
}

// Id maps keep their written order, so they are pairs in a list rather than a JSON object.
void put(json& dst, const IdMap& m) {
  dst = json::array();
  for (auto& [id, count] : m) dst.push_back(json::array({id, count}));
}
template <class T>
void put(json& dst, const std::shared_ptr<T>& p) {
  if (p)
    put(dst, *p);
  else
    dst = nullptr;
}
template <class T>
void put(json& dst, const std::vector<T>& v) {
  dst = json::array();
  for (auto& e : v) {
    json item;
    put(item, e);
    dst.push_back(std::move(item));
  }
}
template <class V>
void put(json& dst, const std::map<std::string, V>& m) {
  dst = json::object();
  for (auto& [k, e] : m) put(dst[k], e);
}


// ---- writing text directly ----

void text(std::string& o, std::int64_t v) {
  char buf[24];
  auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
  o.append(buf, end);
}
void text(std::string& o, int v) { text(o, static_cast<std::int64_t>(v)); }
void text(std::string& o, bool v) { o += v ? "true" : "false"; }
void text(std::string& o, const std::string& v) { write_json_string(o, v); }
void text(std::string& o, const IdMap& m);
template <class T>
void text(std::string& o, const std::shared_ptr<T>& p);
template <class T>
void text(std::string& o, const std::vector<T>& v);
template <class V>
void text(std::string& o, const std::map<std::string, V>& m);
template <class T>
void text(std::string& o, const T& record) {
  write_json(o, record);
}
void text(std::string& o, const IdMap& m) {
  o += '[';
  bool first = true;
  for (auto& [id, count] : m) {
    o += first ? "[" : ",[";
    first = false;
    text(o, id);
    o += ',';
    text(o, count);
    o += ']';
  }
  o += ']';
}
template <class T>
void text(std::string& o, const std::shared_ptr<T>& p) {
  if (p)
    text(o, *p);
  else
    o += "null";
}
template <class T>
void text(std::string& o, const std::vector<T>& v) {
  o += '[';
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (i) o += ',';
    text(o, v[i]);
  }
  o += ']';
}
template <class V>
void text(std::string& o, const std::map<std::string, V>& m) {
  o += '{';
  bool first = true;
  for (auto& [k, e] : m) {
    if (!first) o += ',';
    first = false;
    write_json_string(o, k);
    o += ':';
    text(o, e);
  }
  o += '}';
}

// A field still at the value a new record has is left out of the text: reading fills it in again,
// and a large save shrinks to about half, which is most of what loading it costs.
inline bool unchanged(int v, int d) { return v == d; }
inline bool unchanged(std::int64_t v, std::int64_t d) { return v == d; }
inline bool unchanged(bool v, bool d) { return v == d; }
inline bool unchanged(const std::string& v, const std::string& d) { return v == d; }
inline bool unchanged(const IdMap& v, const IdMap& d) { return v.empty() && d.empty(); }
template <class T>
bool unchanged(const std::shared_ptr<T>& v, const std::shared_ptr<T>& d) {
  return !v && !d;
}
template <class T>
bool unchanged(const std::vector<T>& v, const std::vector<T>& d) {
  return v.empty() && d.empty();
}
template <class V>
bool unchanged(const std::map<std::string, V>& v, const std::map<std::string, V>& d) {
  return v.empty() && d.empty();
}
inline bool unchanged(const Point2i& v, const Point2i& d) { return v == d; }
template <class T>
bool unchanged(const T&, const T&) {
  return false;  // a nested record is always written
}

// ---- reading ----

void get(const json& v, int& out, const char* rec, std::string_view field) {
  if (!v.is_number_integer()) wrong(rec, field, "a whole number", v);
  if (v.is_number_unsigned() ? v.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                             : (v.get<std::int64_t>() < std::numeric_limits<int>::min() ||
                                v.get<std::int64_t>() > std::numeric_limits<int>::max()))
    throw SaveFormatError(fmt::format("{}.{}: {} does not fit a 32-bit number", rec, field, v.dump()));
  out = static_cast<int>(v.get<std::int64_t>());
}
void get(const json& v, std::int64_t& out, const char* rec, std::string_view field) {
  if (!v.is_number_integer()) wrong(rec, field, "a whole number", v);
  if (v.is_number_unsigned() &&
      v.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
    throw SaveFormatError(fmt::format("{}.{}: {} does not fit a 64-bit number", rec, field, v.dump()));
  out = v.get<std::int64_t>();
}
void get(const json& v, bool& out, const char* rec, std::string_view field) {
  if (!v.is_boolean()) wrong(rec, field, "true or false", v);
  out = v.get<bool>();
}
void get(const json& v, std::string& out, const char* rec, std::string_view field) {
  if (!v.is_string()) wrong(rec, field, "a text", v);
  out = v.get<std::string>();
}
void get(const json& v, IdMap& out, const char* rec, std::string_view field);
template <class T>
void get(const json& v, std::shared_ptr<T>& out, const char* rec, std::string_view field);
template <class T>
void get(const json& v, std::vector<T>& out, const char* rec, std::string_view field);
template <class V>
void get(const json& v, std::map<std::string, V>& out, const char* rec, std::string_view field);

// A nested record: its own errors are prefixed with where it sits.
template <class T>
void get(const json& v, T& out, const char* rec, std::string_view field) {
  if (!v.is_object()) wrong(rec, field, "an object", v);
  try {
    out = T{};
    from_json(v, out);
  } catch (const SaveFormatError& e) {
    throw SaveFormatError(fmt::format("{}.{}: {}", rec, field, e.what()));
  }
}

void get(const json& v, IdMap& out, const char* rec, std::string_view field) {
  if (!v.is_array()) wrong(rec, field, "a list of [id, count] pairs", v);
  out.clear();
  for (std::size_t i = 0; i < v.size(); ++i) {
    auto& pair = v[i];
    int id = 0, count = 0;
    if (!pair.is_array() || pair.size() != 2 || !pair[0].is_number_integer() || !pair[1].is_number_integer()) {
      std::string where = fmt::format("{}[{}]", field, i);
      if (!pair.is_array() || pair.size() != 2) wrong(rec, where, "an [id, count] pair", pair);
      get(pair[0], id, rec, where);
      get(pair[1], count, rec, where);
    }
    get(pair[0], id, rec, field);
    get(pair[1], count, rec, field);
    out.insert_or_assign(id, count);
  }
}
template <class T>
void get(const json& v, std::shared_ptr<T>& out, const char* rec, std::string_view field) {
  if (v.is_null()) {
    out = nullptr;
    return;
  }
  auto fresh = std::make_shared<T>();
  get(v, *fresh, rec, field);
  out = std::move(fresh);
}
template <class T>
void get(const json& v, std::vector<T>& out, const char* rec, std::string_view field) {
  if (!v.is_array()) wrong(rec, field, "a list", v);
  out.clear();
  out.reserve(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) {
    T item{};
    // The element's place is spelled out only when something is wrong with it.
    try {
      get(v[i], item, rec, field);
    } catch (const SaveFormatError&) {
      T again{};
      get(v[i], again, rec, fmt::format("{}[{}]", field, i));  // throws the same, with the place
      throw;
    }
    out.push_back(std::move(item));
  }
}
template <class V>
void get(const json& v, std::map<std::string, V>& out, const char* rec, std::string_view field) {
  if (!v.is_object()) wrong(rec, field, "an object", v);
  out.clear();
  for (auto& [k, e] : v.items()) {
    V item{};
    get(e, item, rec, fmt::format("{}[\"{}\"]", field, k));
    out.emplace(k, std::move(item));
  }
}


// ---- reading straight from the text ----

// Where a value sits, spelled out only when something is wrong with it.
struct Place {
  std::string_view field;
  long index = -1;
  std::string_view key = {};
  bool keyed = false;
  std::string str() const {
    if (keyed) return fmt::format("{}[\"{}\"]", field, key);
    if (index >= 0) return fmt::format("{}[{}]", field, index);
    return std::string(field);
  }
};

[[noreturn]] void wrong(const char* record, const Place& at, const char* expected, sky::JsonIn& in) {
  throw SaveFormatError(fmt::format("{}.{}: expected {}, found {}", record, at.str(), expected, in.next_type()));
}

// The kind of the next value by its first byte: '{', '[', '"', 't' (true or false), 'n', '0' (a number).
bool is(sky::JsonIn& in, char kind) {
  char c = in.next();
  if (c == 'f') c = 't';
  if (c == '-' || (c >= '0' && c <= '9')) c = '0';
  return c == kind;
}

void get(sky::JsonIn& in, std::int64_t& out, const char* rec, const Place& at) {
  bool fits = true;
  std::string_view token;
  if (!is(in, '0') || !in.whole(out, fits, token)) wrong(rec, at, "a whole number", in);
  if (!fits) throw SaveFormatError(fmt::format("{}.{}: {} does not fit a 64-bit number", rec, at.str(), token));
}
void get(sky::JsonIn& in, int& out, const char* rec, const Place& at) {
  std::int64_t v = 0;
  bool fits = true;
  std::string_view token;
  if (!is(in, '0') || !in.whole(v, fits, token)) wrong(rec, at, "a whole number", in);
  if (!fits || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
    throw SaveFormatError(fmt::format("{}.{}: {} does not fit a 32-bit number", rec, at.str(), token));
  out = static_cast<int>(v);
}
void get(sky::JsonIn& in, bool& out, const char* rec, const Place& at) {
  if (!is(in, 't')) wrong(rec, at, "true or false", in);
  out = in.boolean();
}
void get(sky::JsonIn& in, std::string& out, const char* rec, const Place& at) {
  if (!is(in, '"')) wrong(rec, at, "a text", in);
  in.text(out);
}
void get(sky::JsonIn& in, IdMap& out, const char* rec, const Place& at);
template <class T>
void get(sky::JsonIn& in, std::shared_ptr<T>& out, const char* rec, const Place& at);
template <class T>
void get(sky::JsonIn& in, std::vector<T>& out, const char* rec, const Place& at);
template <class V>
void get(sky::JsonIn& in, std::map<std::string, V>& out, const char* rec, const Place& at);

template <class T>
void get(sky::JsonIn& in, T& out, const char* rec, const Place& at) {
  if (!is(in, '{')) wrong(rec, at, "an object", in);
  try {
    read_json(in, out);
  } catch (const sky::JsonSyntaxError&) {
    throw;
  } catch (const SaveFormatError& e) {
    throw SaveFormatError(fmt::format("{}.{}: {}", rec, at.str(), e.what()));
  }
}

void get(sky::JsonIn& in, IdMap& out, const char* rec, const Place& at) {
  if (!in.open('[')) wrong(rec, at, "a list of [id, count] pairs", in);
  out.clear();
  bool first = true;
  for (long i = 0; in.more(']', first); ++i) {
    Place pair{at.field, i};
    if (!in.open('[')) wrong(rec, pair, "an [id, count] pair", in);
    auto short_or_long = [&] {
      throw SaveFormatError(fmt::format("{}.{}: expected an [id, count] pair, found array", rec, pair.str()));
    };
    int id = 0, count = 0;
    bool inner = true;
    if (!in.more(']', inner)) short_or_long();
    get(in, id, rec, pair);
    if (!in.more(']', inner)) short_or_long();
    get(in, count, rec, pair);
    if (in.more(']', inner)) short_or_long();
    out.insert_or_assign(id, count);
  }
}
template <class T>
void get(sky::JsonIn& in, std::shared_ptr<T>& out, const char* rec, const Place& at) {
  if (in.null()) {
    out = nullptr;
    return;
  }
  auto fresh = std::make_shared<T>();
  get(in, *fresh, rec, at);
  out = std::move(fresh);
}
template <class T>
void get(sky::JsonIn& in, std::vector<T>& out, const char* rec, const Place& at) {
  if (!in.open('[')) wrong(rec, at, "a list", in);
  out.clear();
  bool first = true;
  for (long i = 0; in.more(']', first); ++i) {
    out.emplace_back();
    get(in, out.back(), rec, Place{at.field, i});
  }
}
template <class V>
void get(sky::JsonIn& in, std::map<std::string, V>& out, const char* rec, const Place& at) {
  if (!in.open('{')) wrong(rec, at, "an object", in);
  out.clear();
  bool first = true;
  while (in.more('}', first)) {
    std::string k(in.key());
    V item{};
    get(in, item, rec, Place{at.field, -1, k, true});
    out.insert_or_assign(std::move(k), std::move(item));
  }
}

// Reads the members of one record object into their fields; a member the record does not have
// is passed over. Members come in the order written, so the search starts after the last found.
template <class R, class Field>
void read_fields(sky::JsonIn& in, R& r, const Field* fields, std::size_t N, const char* record) {
  r = R{};
  if (!in.open('{')) throw SaveFormatError(fmt::format("{}: expected an object, found {}", record, in.next_type()));
  bool first = true;
  std::size_t guess = 0;
  while (in.more('}', first)) {
    auto k = in.key();
    std::size_t at = N;
    for (std::size_t n = 0; n < N; ++n) {
      std::size_t i = guess + n < N ? guess + n : guess + n - N;
      if (fields[i].name == k) {
        at = i;
        break;
      }
    }
    if (at == N) {
      in.skip();
      continue;
    }
    fields[at].read(in, r);
    guess = at + 1;
  }
}

// Reads the fields of one record object; a field the object lacks is left as it is.
struct Reader {
  Reader(const json& j, const char* record) : j(j), record(record) {
    if (!j.is_object()) throw SaveFormatError(fmt::format("{}: expected an object, found {}", record, j.type_name()));
  }
  template <class T>
  void read(const char* field, T& out) const {
    auto it = j.find(field);
    if (it != j.end()) get(*it, out, record, field);
  }
  const json& j;
  const char* record;
};


// The record's layout (record_layout.h) drives every direction.
template <class R>
void to_doc(json& j, const R& r) {
  j = json::object();
  layout::each_field<R>([&](const auto& f) {
    if (f.saved) put(j[std::string(f.name)], r.*f.member);
  });
}

template <class R>
void from_doc(const json& j, R& r) {
  // Names and record names come from string literals, so they end in a zero.
  Reader in(j, layout::Layout<R>::record.data());
  r = R{};
  layout::each_field<R>([&](const auto& f) {
    if (f.saved) in.read(f.name.data(), r.*f.member);
  });
}

template <class R>
struct FieldReader {
  std::string_view name;
  void (*read)(sky::JsonIn&, R&);
};

template <class R, std::size_t K>
void read_one(sky::JsonIn& in, R& r) {
  constexpr auto& f = std::get<K>(layout::Layout<R>::fields);
  get(in, r.*f.member, layout::Layout<R>::record.data(), Place{f.name});
}

template <class R, std::size_t... K>
std::vector<FieldReader<R>> readers(std::index_sequence<K...>) {
  std::vector<FieldReader<R>> out;
  ((std::get<K>(layout::Layout<R>::fields).saved
        ? out.push_back({std::get<K>(layout::Layout<R>::fields).name, &read_one<R, K>})
        : void()),
   ...);
  return out;
}

template <class R>
void from_text(sky::JsonIn& in, R& r) {
  static const auto fields = readers<R>(std::make_index_sequence<layout::field_count<R>()>{});
  read_fields(in, r, fields.data(), fields.size(), layout::Layout<R>::record.data());
}

template <class R>
void to_text(std::string& out, const R& r) {
  [[maybe_unused]] static const R fresh{};
  bool first = true;
  layout::each_field<R>([&](const auto& f) {
    if (!f.saved || unchanged(r.*f.member, fresh.*f.member)) return;
    out += first ? "{\"" : ",\"";
    out += f.name;
    out += "\":";
    first = false;
    text(out, r.*f.member);
  });
  out += first ? "{}" : "}";
}

}  // namespace
}  // namespace sky::json_io

#define SKY_RECORD_JSON(Type)                                                                         \
  void to_json(nlohmann::json& j, const Type& r) { ::sky::json_io::to_doc(j, r); }                   \
  void from_json(const nlohmann::json& j, Type& r) { ::sky::json_io::from_doc(j, r); }               \
  void read_json(::sky::JsonIn& in, Type& r) { ::sky::json_io::from_text(in, r); }                   \
  void write_json(std::string& out, const Type& r) { ::sky::json_io::to_text(out, r); }

namespace sky {
SKY_RECORD_JSON(Point2i)

JsonSyntaxError::JsonSyntaxError(std::size_t at) : SaveFormatError(fmt::format("not JSON at byte {}", at)), at(at) {}

char JsonIn::peek() {
  while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\r' || s_[i_] == '\t')) ++i_;
  return i_ < s_.size() ? s_[i_] : '\0';
}

void JsonIn::expect(char c) {
  if (peek() != c) broken();
  ++i_;
}

const char* JsonIn::next_type() {
  switch (peek()) {
    case '{': return "object";
    case '[': return "array";
    case '"': return "string";
    case 't':
    case 'f': return "boolean";
    case 'n': return "null";
    case '-':
    case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9':
      return "number";
    default: broken();
  }
}

bool JsonIn::open(char bracket) {
  if (peek() != bracket) return false;
  ++i_;
  return true;
}

bool JsonIn::more(char close, bool& first) {
  char c = peek();
  if (c == close) {  // right after a comma the caller reads a value, so "[1,]" fails there
    ++i_;
    return false;
  }
  if (!first) expect(',');
  first = false;
  return true;
}

std::string_view JsonIn::key() {
  if (peek() != '"') broken();
  // Field names are plain: they are looked at where they stand, unless they need unescaping.
  std::size_t end = i_ + 1;
  while (end < s_.size() && static_cast<unsigned char>(s_[end]) >= 0x20 && static_cast<unsigned char>(s_[end]) < 0x80 &&
         s_[end] != '"' && s_[end] != '\\')
    ++end;
  std::string_view k;
  if (end < s_.size() && s_[end] == '"') {
    k = s_.substr(i_ + 1, end - i_ - 1);
    i_ = end + 1;
  } else {
    text(key_);
    k = key_;
  }
  expect(':');
  return k;
}

void JsonIn::literal(std::string_view word) {
  if (s_.substr(i_, word.size()) != word) broken();
  i_ += word.size();
}

bool JsonIn::boolean() {
  if (peek() == 't') {
    literal("true");
    return true;
  }
  literal("false");
  return false;
}

bool JsonIn::null() {
  if (peek() != 'n') return false;
  literal("null");
  return true;
}

namespace {
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
// The length of the well-formed UTF-8 sequence at s[i], or 0.
std::size_t utf8_length(std::string_view s, std::size_t i) {
  auto c = static_cast<unsigned char>(s[i]);
  std::size_t len = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 0;
  if (len == 0 || i + len > s.size()) return 0;
  for (std::size_t k = 1; k < len; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
  auto c1 = static_cast<unsigned char>(s[i + 1]);
  if (len == 3 && ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0))) return 0;
  if (len == 4 && ((c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 >= 0x90))) return 0;
  return len;
}
void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}
}  // namespace

void JsonIn::text(std::string& out) {
  expect('"');
  out.clear();
  auto hex4 = [&] {
    if (i_ + 4 > s_.size()) broken();
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) {
      int d = hex_digit(s_[i_++]);
      if (d < 0) broken();
      v = v * 16 + static_cast<std::uint32_t>(d);
    }
    return v;
  };
  for (;;) {
    // Plain bytes are copied a run at a time.
    std::size_t run = i_;
    while (run < s_.size()) {
      auto c = static_cast<unsigned char>(s_[run]);
      if (c == '"' || c == '\\' || c < 0x20) break;
      if (c < 0x80) {
        ++run;
        continue;
      }
      std::size_t len = utf8_length(s_, run);
      if (len == 0) {
        i_ = run;
        broken();
      }
      run += len;
    }
    out.append(s_.substr(i_, run - i_));
    i_ = run;
    if (i_ >= s_.size() || static_cast<unsigned char>(s_[i_]) < 0x20) broken();
    if (s_[i_++] == '"') return;
    if (i_ >= s_.size()) broken();
    switch (s_[i_++]) {
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case '/': out += '/'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'u': {
        std::uint32_t cp = hex4();
        if (cp >= 0xDC00 && cp <= 0xDFFF) broken();
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          if (s_.substr(i_, 2) != "\\u") broken();
          i_ += 2;
          std::uint32_t lo = hex4();
          if (lo < 0xDC00 || lo > 0xDFFF) broken();
          cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
        }
        append_utf8(out, cp);
        break;
      }
      default: --i_; broken();
    }
  }
}

std::string_view JsonIn::number() {
  peek();
  std::size_t start = i_;
  auto digit = [&] { return i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9'; };
  if (i_ < s_.size() && s_[i_] == '-') ++i_;
  if (!digit()) broken();
  if (s_[i_] == '0') {
    ++i_;
  } else {
    while (digit()) ++i_;
  }
  if (i_ < s_.size() && s_[i_] == '.') {
    ++i_;
    if (!digit()) broken();
    while (digit()) ++i_;
  }
  if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
    ++i_;
    if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
    if (!digit()) broken();
    while (digit()) ++i_;
  }
  return s_.substr(start, i_ - start);
}

bool JsonIn::whole(std::int64_t& out, bool& fits, std::string_view& token) {
  std::size_t start = i_;
  token = number();
  if (token.find_first_of(".eE") != std::string_view::npos) {
    i_ = start;  // left for the error to name
    return false;
  }
  bool negative = token[0] == '-';
  std::uint64_t v = 0;
  fits = true;
  for (std::size_t k = negative ? 1 : 0; k < token.size(); ++k) {
    auto d = static_cast<std::uint64_t>(token[k] - '0');
    if (v > (std::numeric_limits<std::uint64_t>::max() - d) / 10) fits = false;
    v = v * 10 + d;
  }
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (fits && (negative ? v > kMax + 1 : v > kMax)) fits = false;
  out = !fits ? 0 : negative ? static_cast<std::int64_t>(0 - v) : static_cast<std::int64_t>(v);
  return true;
}

void JsonIn::skip() {
  switch (peek()) {
    case '{': {
      ++i_;
      bool first = true;
      while (more('}', first)) {
        key();
        skip();
      }
      return;
    }
    case '[': {
      ++i_;
      bool first = true;
      while (more(']', first)) skip();
      return;
    }
    case '"': text(key_); return;
    case 't':
    case 'f': boolean(); return;
    case 'n': literal("null"); return;
    default: number();
  }
}

void JsonIn::end() {
  if (peek() != '\0' || i_ != s_.size()) broken();
}

void write_json_string(std::string& out, std::string_view s) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  // Bytes that need nothing are copied a run at a time; the names and texts are mostly such runs.
  std::size_t i = 0, run = 0;
  auto flush = [&] {
    out.append(s.data() + run, i - run);
  };
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      if (c == '"' || c == '\\') {
        flush();
        out += '\\';
        out += static_cast<char>(c);
        run = ++i;
      } else if (c < 0x20) {
        flush();
        out += "\\u00";
        out += hex[c >> 4];
        out += hex[c & 15];
        run = ++i;
      } else {
        ++i;
      }
      continue;
    }
    // A whole, well-formed UTF-8 sequence is copied; anything else becomes U+FFFD.
    std::size_t len = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 0;
    bool ok = len != 0 && i + len <= s.size();
    for (std::size_t k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    if (ok && len == 3) {
      auto c1 = static_cast<unsigned char>(s[i + 1]);
      ok = !(c == 0xE0 && c1 < 0xA0) && !(c == 0xED && c1 >= 0xA0);  // overlong, surrogates
    }
    if (ok && len == 4) {
      auto c1 = static_cast<unsigned char>(s[i + 1]);
      ok = !(c == 0xF0 && c1 < 0x90) && !(c == 0xF4 && c1 >= 0x90);
    }
    if (ok) {
      i += len;
    } else {
      flush();
      out += "\xEF\xBF\xBD";
      run = ++i;
    }
  }
  flush();
  out += '"';
}
}  // namespace sky

SKY_RECORD_JSON(KnapsackClass)
SKY_RECORD_JSON(GemsClass)
SKY_RECORD_JSON(SkillClass)
SKY_RECORD_JSON(EntryClass)
SKY_RECORD_JSON(SuitClass)
SKY_RECORD_JSON(EquipClass)
SKY_RECORD_JSON(StaffClass)
SKY_RECORD_JSON(StaffChipClass)
SKY_RECORD_JSON(PracticeClass)
SKY_RECORD_JSON(BuildClass)
SKY_RECORD_JSON(BuildPrefabClass)
SKY_RECORD_JSON(ArrestClass)
SKY_RECORD_JSON(TaskTagetClass)
SKY_RECORD_JSON(TaskClass)
SKY_RECORD_JSON(MarkeClass)
SKY_RECORD_JSON(TreasureMapClass)
SKY_RECORD_JSON(TranslateClass)
