#include "core/scene_data.h"

#include <fmt/format.h>
#include <rapidjson/reader.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "core/data/table_reader.h"
#include "platform/files.h"

namespace sky {

namespace {
// Builds the same tree nlohmann's own parser would, from the events of RapidJSON's reader, which
// reads several times faster. Numbers come as their text and are converted as nlohmann converts
// them (an integer without a sign is unsigned, one out of range a float).
struct TreeBuilder : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, TreeBuilder> {
  nlohmann::json root;
  std::vector<nlohmann::json*> open;  // the arrays and objects being filled
  nlohmann::json* slot = nullptr;     // an object's member whose key came last

  nlohmann::json* put(nlohmann::json value) {
    if (open.empty()) return &(root = std::move(value));
    auto* top = open.back();
    if (top->is_array()) return &top->emplace_back(std::move(value));
    return &(*slot = std::move(value));
  }
  bool Null() { return put(nullptr), true; }
  bool Bool(bool b) { return put(b), true; }
  bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
    std::string_view t(text, length);
    if (t.find_first_of(".eE") == std::string_view::npos) {
      if (t[0] == '-') {
        std::int64_t v = 0;
        if (std::from_chars(t.data(), t.data() + t.size(), v).ec == std::errc()) return put(v), true;
      } else {
        std::uint64_t v = 0;
        if (std::from_chars(t.data(), t.data() + t.size(), v).ec == std::errc()) return put(v), true;
      }
    }
    std::string copy(t);
    return put(std::strtod(copy.c_str(), nullptr)), true;
  }
  bool String(const char* text, rapidjson::SizeType length, bool) {
    if (!plain(text, length)) return false;
    return put(std::string(text, length)), true;
  }
  bool StartObject() { return open.push_back(put(nlohmann::json::object())), true; }
  bool Key(const char* text, rapidjson::SizeType length, bool) {
    if (!plain(text, length)) return false;
    slot = &(*open.back())[std::string(text, length)];
    return true;
  }
  // An escaped lone surrogate comes out as one (ED A0..BF): nlohmann refuses it, so its parser
  // gives the answer.
  static bool plain(const char* text, rapidjson::SizeType length) {
    for (rapidjson::SizeType i = 0; i + 1 < length; ++i)
      if (static_cast<unsigned char>(text[i]) == 0xED && static_cast<unsigned char>(text[i + 1]) >= 0xA0) return false;
    return true;
  }
  bool EndObject(rapidjson::SizeType) { return open.pop_back(), true; }
  bool StartArray() { return open.push_back(put(nlohmann::json::array())), true; }
  bool EndArray(rapidjson::SizeType) { return open.pop_back(), true; }
};

thread_local SceneFilesReadAhead* read_ahead = nullptr;

// One name for one file, however its path was put together (a plain path is its own name).
std::string file_key(const std::string& path) {
  bool plain = path.find("/.") == std::string::npos && path.find("//") == std::string::npos && !path.starts_with("./");
  return plain ? path : std::filesystem::path(path).lexically_normal().string();
}

nlohmann::json parse_json_file(const std::string& path) {
  auto read = read_whole_file(path);
  if (!read) throw DataError(fmt::format("{}: cannot open the file", path));
  const std::string& text = *read;
  // The fast reader takes what is plainly valid; anything else (a fault, a byte-order mark, a NUL)
  // goes to nlohmann's parser, whose answer and error position stand.
  if (text.find('\0') == std::string::npos) {
    TreeBuilder tree;
    rapidjson::Reader reader;
    rapidjson::StringStream in(text.c_str());
    constexpr unsigned kFlags = rapidjson::kParseValidateEncodingFlag | rapidjson::kParseNumbersAsStringsFlag;
    if (reader.Parse<kFlags>(in, tree)) return std::move(tree.root);
  }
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
}  // namespace

SceneFilesReadAhead::SceneFilesReadAhead() : outer_(read_ahead) { read_ahead = this; }
SceneFilesReadAhead::~SceneFilesReadAhead() { read_ahead = outer_; }

void SceneFilesReadAhead::read(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return;
  try {
    files_.insert_or_assign(file_key(path), parse_json_file(path));
  } catch (...) {
    // Read again where it is used, so its fault is reported there, as that reader reports it.
  }
}

bool SceneFilesReadAhead::take(const std::string& path, nlohmann::json& tree) {
  auto it = files_.find(file_key(path));
  if (it == files_.end()) return false;
  tree = std::move(it->second);
  files_.erase(it);
  return true;
}

nlohmann::json read_json_file(const std::string& path) {
  nlohmann::json tree;
  if (read_ahead && read_ahead->take(path, tree)) return tree;
  return parse_json_file(path);
}

namespace {
// `where` makes the error's place (the file and the field): only when there is an error.
template <class T, class Where>
T need(const nlohmann::json& j, const char* key, const Where& where) {
  auto it = j.is_object() ? j.find(key) : j.end();
  if (it == j.end()) throw DataError(fmt::format("{}: \"{}\" is missing", where(), key));
  try {
    return it->template get<T>();
  } catch (const nlohmann::json::exception&) {
    throw DataError(fmt::format("{}: \"{}\" has the wrong type", where(), key));
  }
}
template <class T, class Where>
T maybe(const nlohmann::json& j, const char* key, T fallback, const Where& where) {
  if (!j.contains(key)) return fallback;
  return need<T>(j, key, where);
}
}  // namespace

void load_areas(World& world, const std::string& path) {
  auto doc = read_json_file(path);
  if (doc.contains("view")) {
    auto where = [&] { return path + ": view"; };
    world.view_width = need<double>(doc["view"], "width", where);
    world.view_height = need<double>(doc["view"], "height", where);
  }
  if (!doc.contains("areas") || !doc["areas"].is_array()) throw DataError(path + ": \"areas\" must be a list");
  static const nlohmann::json kNone = nlohmann::json::object();
  int ai = 0;
  for (auto& a : doc["areas"]) {
    const int area_index = ai++;
    Area area;
    area.scene = need<std::string>(a, "scene", [&] { return fmt::format("{}: areas[{}]", path, area_index); });
    auto where = [&] { return fmt::format("{}: areas[{}] ({})", path, area_index, area.scene); };
    auto camera = a.find("camera");  // read in place, not copied
    const auto& cam = camera != a.end() ? *camera : kNone;
    auto camera_where = [&] { return where() + ": camera"; };
    area.camera_x = need<double>(cam, "x", camera_where);
    area.camera_y = need<double>(cam, "y", camera_where);
    area.background = maybe<std::string>(a, "background", "", where);
    world.add_area(area);
    auto listed = a.find("objects");  // read in place: value() would copy the whole list
    if (listed == a.end()) continue;
    int oi = 0;
    for (auto& o : *listed) {
      const int object_index = oi++;
      auto ow = [&] { return fmt::format("{}: objects[{}]", where(), object_index); };
      WorldObject obj;
      obj.id = need<std::string>(o, "id", ow);
      if (world.object(obj.id)) throw DataError(fmt::format("{}: id \"{}\" is used twice", ow(), obj.id));
      obj.tag = need<std::string>(o, "tag", ow);
      obj.label = maybe<std::string>(o, "label", "", ow);
      obj.image = maybe<std::string>(o, "image", "", ow);
      obj.x = area.camera_x + need<double>(o, "x", ow);
      obj.y = area.camera_y + need<double>(o, "y", ow);
      obj.w = maybe<double>(o, "w", 1.0, ow);
      obj.h = maybe<double>(o, "h", 1.0, ow);
      obj.z = maybe<int>(o, "z", 0, ow);
      if (obj.w <= 0 || obj.h <= 0) throw DataError(fmt::format("{}: size must be positive", ow()));
      if (auto data = o.find("data"); data != o.end()) obj.data = std::move(*data);  // the tree is ours
      world.place(std::move(obj));
    }
  }
}

}  // namespace sky
