#pragma once
// JSON form of the records the save store keeps. Each record's field list is written once (in
// records_json.cpp) and drives writing, reading, and the direct text writer the full save uses
// (the same JSON, without building a document first). Field names are the records' own.
//
// Writing: nested records by value; a shared record is written in full wherever it is held, a
// missing one (an empty slot or socket) as null. Reading: every nested record comes back as a
// fresh object; a field the JSON lacks keeps the value a new record has, so an older save
// still loads; a field of the wrong JSON type throws SaveFormatError naming record and field.
// read_json reads the same straight from the text, with the same errors.
#include <nlohmann/json.hpp>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/data/records.h"

namespace sky {
class SaveFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// The text is not JSON at all (cut short, a stray byte): `at` is the byte where it goes wrong.
class JsonSyntaxError : public SaveFormatError {
 public:
  explicit JsonSyntaxError(std::size_t at);
  std::size_t at;
};

// A cursor over JSON text, for reading records straight from the text the save holds without
// building a document first. It checks the syntax as strictly as a full parse does.
class JsonIn {
 public:
  explicit JsonIn(std::string_view text) : s_(text) {}
  // The kind of the next value, named as in the errors: "object", "array", "string", "boolean",
  // "null" or "number".
  const char* next_type();
  char next() { return peek(); }  // the first byte of the next value ('\0' at the end)
  // Steps into an object or a list when the next value is one; false (nothing read) otherwise.
  bool open(char bracket);
  // Inside an object or list: true when another member or element follows (its comma read),
  // false when the closing bracket was read.
  bool more(char close, bool& first);
  // A member's key, and its colon.
  std::string_view key();
  void text(std::string& out);
  bool boolean();
  bool null();  // reads a null if that comes next
  // A whole number; false (nothing read) when the next value is a number with a fraction or
  // an exponent. `fits` is false when it is whole but outside the 64-bit range.
  bool whole(std::int64_t& out, bool& fits, std::string_view& token);
  void skip();
  void end();  // nothing but white space may follow

 private:
  char peek();
  [[noreturn]] void broken() const { throw JsonSyntaxError(i_); }
  void expect(char c);
  void literal(std::string_view word);
  std::string_view number();
  std::string_view s_;
  std::size_t i_ = 0;
  std::string key_;
};
}  // namespace sky

#define SKY_DECLARE_RECORD_JSON(Type)              \
  void to_json(nlohmann::json& j, const Type& r);   \
  void from_json(const nlohmann::json& j, Type& r); \
  void read_json(::sky::JsonIn& in, Type& r);       \
  void write_json(std::string& out, const Type& r);

SKY_DECLARE_RECORD_JSON(KnapsackClass)
SKY_DECLARE_RECORD_JSON(GemsClass)
SKY_DECLARE_RECORD_JSON(SkillClass)
SKY_DECLARE_RECORD_JSON(EntryClass)
SKY_DECLARE_RECORD_JSON(SuitClass)
SKY_DECLARE_RECORD_JSON(EquipClass)
SKY_DECLARE_RECORD_JSON(StaffClass)  // every field but VecInt
SKY_DECLARE_RECORD_JSON(StaffChipClass)
SKY_DECLARE_RECORD_JSON(PracticeClass)
SKY_DECLARE_RECORD_JSON(BuildClass)
SKY_DECLARE_RECORD_JSON(BuildPrefabClass)
SKY_DECLARE_RECORD_JSON(ArrestClass)
SKY_DECLARE_RECORD_JSON(TaskTagetClass)
SKY_DECLARE_RECORD_JSON(TaskClass)
SKY_DECLARE_RECORD_JSON(MarkeClass)
SKY_DECLARE_RECORD_JSON(TreasureMapClass)
SKY_DECLARE_RECORD_JSON(TranslateClass)

#undef SKY_DECLARE_RECORD_JSON

namespace sky {
void to_json(nlohmann::json& j, const Point2i& p);
void from_json(const nlohmann::json& j, Point2i& p);
void read_json(JsonIn& in, Point2i& p);
void write_json(std::string& out, const Point2i& p);
// Appends `text` as a JSON string; bytes that are not UTF-8 become U+FFFD.
void write_json_string(std::string& out, std::string_view text);
}  // namespace sky
