#pragma once
// JSON form of the records the save store keeps. Each record's field list is written once (in
// records_json.cpp) and drives writing, reading, and the direct text writer the full save uses
// (the same JSON, without building a document first). Field names are the records' own.
//
// Writing: nested records by value; a shared record is written in full wherever it is held, a
// missing one (an empty slot or socket) as null. Reading: every nested record comes back as a
// fresh object; a field the JSON lacks keeps the value a new record has, so an older save
// still loads; a field of the wrong JSON type throws SaveFormatError naming record and field.
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/data/records.h"

namespace sky {
class SaveFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
}  // namespace sky

#define SKY_DECLARE_RECORD_JSON(Type)              \
  void to_json(nlohmann::json& j, const Type& r);   \
  void from_json(const nlohmann::json& j, Type& r); \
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
void write_json(std::string& out, const Point2i& p);
// Appends `text` as a JSON string; bytes that are not UTF-8 become U+FFFD.
void write_json_string(std::string& out, std::string_view text);
}  // namespace sky
