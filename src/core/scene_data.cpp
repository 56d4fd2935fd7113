#include "core/scene_data.h"

#include <fmt/format.h>

#include "core/data/table_reader.h"
#include "platform/files.h"

namespace sky {

nlohmann::json read_json_file(const std::string& path) {
  auto read = read_whole_file(path);
  if (!read) throw DataError(fmt::format("{}: cannot open the file", path));
  const std::string& text = *read;
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    std::size_t line = 1, col = 1;
    for (std::size_t i = 0; i + 1 < e.byte && i < text.size(); ++i) {
      if (text[i] == '\n') ++line, col = 1;
      else ++col;
    }
    throw DataError(fmt::format("{}:{}:{}: not valid JSON", path, line, col));
  }
}

namespace {
template <class T>
T need(const nlohmann::json& j, const char* key, const std::string& where) {
  if (!j.is_object() || !j.contains(key)) throw DataError(fmt::format("{}: \"{}\" is missing", where, key));
  try {
    return j.at(key).get<T>();
  } catch (const nlohmann::json::exception&) {
    throw DataError(fmt::format("{}: \"{}\" has the wrong type", where, key));
  }
}
template <class T>
T maybe(const nlohmann::json& j, const char* key, T fallback, const std::string& where) {
  if (!j.contains(key)) return fallback;
  return need<T>(j, key, where);
}
}  // namespace

void load_areas(World& world, const std::string& path) {
  auto doc = read_json_file(path);
  if (doc.contains("view")) {
    world.view_width = need<double>(doc["view"], "width", path + ": view");
    world.view_height = need<double>(doc["view"], "height", path + ": view");
  }
  if (!doc.contains("areas") || !doc["areas"].is_array()) throw DataError(path + ": \"areas\" must be a list");
  int ai = 0;
  for (auto& a : doc["areas"]) {
    std::string where = fmt::format("{}: areas[{}]", path, ai++);
    Area area;
    area.scene = need<std::string>(a, "scene", where);
    where += " (" + area.scene + ")";
    auto cam = a.contains("camera") ? a["camera"] : nlohmann::json::object();
    area.camera_x = need<double>(cam, "x", where + ": camera");
    area.camera_y = need<double>(cam, "y", where + ": camera");
    area.background = maybe<std::string>(a, "background", "", where);
    world.add_area(area);
    int oi = 0;
    static const nlohmann::json kNoObjects = nlohmann::json::array();
    auto listed = a.find("objects");  // read in place: value() would copy the whole list
    for (auto& o : listed != a.end() ? *listed : kNoObjects) {
      std::string ow = fmt::format("{}: objects[{}]", where, oi++);
      WorldObject obj;
      obj.id = need<std::string>(o, "id", ow);
      if (world.object(obj.id)) throw DataError(fmt::format("{}: id \"{}\" is used twice", ow, obj.id));
      obj.tag = need<std::string>(o, "tag", ow);
      obj.label = maybe<std::string>(o, "label", "", ow);
      obj.image = maybe<std::string>(o, "image", "", ow);
      obj.x = area.camera_x + need<double>(o, "x", ow);
      obj.y = area.camera_y + need<double>(o, "y", ow);
      obj.w = maybe<double>(o, "w", 1.0, ow);
      obj.h = maybe<double>(o, "h", 1.0, ow);
      obj.z = maybe<int>(o, "z", 0, ow);
      if (obj.w <= 0 || obj.h <= 0) throw DataError(fmt::format("{}: size must be positive", ow));
      if (o.contains("data")) obj.data = o["data"];
      world.place(std::move(obj));
    }
  }
}

}  // namespace sky
