// Reading a scene file: the fast reader's tree is the one nlohmann's parser gives, and a fault is
// reported at the same line and column.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "core/data/table_reader.h"
#include "core/scene_data.h"
#include "platform/files.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

class SceneFileTest : public ::testing::Test {
 protected:
  fs::path dir = fs::temp_directory_path() / ("skycity_scene_file_" + std::to_string(::getpid()));
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override { fs::remove_all(dir); }
  std::string write(const std::string& text) {
    auto path = (dir / "scene.json").string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
};

// The same values of the same types (a dump tells an unsigned 1 from a float 1.0 and keeps the
// members' order).
void expect_same_tree(const std::string& path, const std::string& text) {
  auto expected = nlohmann::json::parse(text);
  auto got = read_json_file(path);
  EXPECT_EQ(got, expected) << text;
  EXPECT_EQ(got.dump(), expected.dump()) << text;
  EXPECT_EQ(got.type(), expected.type()) << text;
}

TEST_F(SceneFileTest, EveryShippedSceneFileReadsAsNlohmannReadsIt) {
  int files = 0;
  for (auto* root : {SKYCITY_SOURCE_DIR "/data/scenes", SKYCITY_TEST_DATA "/scenes"})
    for (auto& e : fs::recursive_directory_iterator(root))
      if (e.path().extension() == ".json") {
        auto text = read_whole_file(e.path().string());
        ASSERT_TRUE(text) << e.path();
        expect_same_tree(e.path().string(), *text);
        ++files;
      }
  EXPECT_GE(files, 10);
}

TEST_F(SceneFileTest, NumbersStringsAndNestingKeepTheirValuesAndTypes) {
  const char* cases[] = {
      R"({"u": 0, "one": 1, "neg": -1, "negzero": -0, "big": 18446744073709551615, "past": 18446744073709551616})",
      R"({"min": -9223372036854775808, "below": -9223372036854775809, "f": 1.0, "e": 1e2, "E": -2.5E-3})",
      R"({"tiny": 4.9e-324, "max": 1.7976931348623157e308, "pi": 3.141592653589793238462643383279})",
      R"(["\"\\\/\b\f\n\r\t", "\u00e9\u4e2d", "\ud83d\ude00", "\u0000x", "天空之城！"])",
      R"({"b": 2, "a": 1, "a": 3, "nested": [[], {}, [null, true, false, {"k": [1, [2]]}]]})",
      "\xEF\xBB\xBF{\"bom\": 1}",
      " \t\r\n[1] \n",
      "\"only a string\"",
      "42",
  };
  for (auto* text : cases) expect_same_tree(write(text), text);
}

TEST_F(SceneFileTest, AFaultNamesTheFileLineAndColumn) {
  struct Case {
    std::string text;
    const char* where;
  } cases[] = {
      {"{\n  \"a\": [1,]\n}", ":2:11: not valid JSON"},
      {"{\"a\": 1} x", ":1:10: not valid JSON"},
      {"", ":1:1: not valid JSON"},
      {"[\"\\udc00\"]", ":1:8: not valid JSON"},           // a lone low surrogate
      {"[\"\xff\"]", ":1:3: not valid JSON"},               // not UTF-8
      {"[\"a\nb\"]", ":1:4: not valid JSON"},               // a raw line break in a string
      {"[01]", ":1:3: not valid JSON"},
  };
  for (auto& c : cases) {
    auto path = write(c.text);
    try {
      read_json_file(path);
      ADD_FAILURE() << "read: " << c.text;
    } catch (const DataError& e) {
      EXPECT_EQ(std::string(e.what()), path + c.where) << c.text;
    }
  }
}

// A file read ahead is handed out once, to a reader that names it by any path; the next read,
// or one after the read-ahead is gone, reads the file again.
TEST_F(SceneFileTest, AFileReadAheadIsHandedOutOnceWhateverItsPathLooksLike) {
  auto path = write(R"({"v": 1})");
  auto other = (dir / "other.json").string();
  std::ofstream(other) << "[";  // faulty: not kept, its reader reports it
  {
    SceneFilesReadAhead ahead;
    ahead.read(path);
    ahead.read(other);
    ahead.read((dir / "missing.json").string());
    write(R"({"v": 2})");
    EXPECT_EQ(read_json_file((dir / "." / "scene.json").string()), nlohmann::json({{"v", 1}}));
    EXPECT_EQ(read_json_file(path), nlohmann::json({{"v", 2}}));
    EXPECT_THROW(read_json_file(other), DataError);
    ahead.read(path);
    write(R"({"v": 3})");
  }
  EXPECT_EQ(read_json_file(path), nlohmann::json({{"v", 3}}));
}

// The place of a fault in the areas: the file, the area (with its scene once known), the object.
TEST_F(SceneFileTest, AFaultInTheAreasNamesTheAreaTheObjectAndTheField) {
  const std::string area = R"("scene": "天空之城", "camera": {"x": 10, "y": 20})";
  const std::string object = R"("id": "Npc", "tag": "Task_NPC", "x": 1, "y": 2)";
  struct Case {
    std::string text;
    std::string error;  // after the file's path
  } cases[] = {
      {R"({"view": {"width": 9}, "areas": []})", R"(: view: "height" is missing)"},
      {R"({"areas": [{}, {}]})", R"(: areas[0]: "scene" is missing)"},
      {R"({"areas": [{)" + area + R"(}, {"scene": "农场"}]})", R"(: areas[1] (农场): camera: "x" is missing)"},
      {R"({"areas": [{"scene": "农场", "camera": {"x": 1, "y": "2"}}]})", R"(: areas[0] (农场): camera: "y" has the wrong type)"},
      {R"({"areas": [{)" + area + R"(, "objects": [{)" + object + R"(}, {"id": "B"}]}]})",
       R"(: areas[0] (天空之城): objects[1]: "tag" is missing)"},
      {R"({"areas": [{)" + area + R"(, "objects": [{)" + object + R"(}]}, {"scene": "农场", "camera": {"x": 0, "y": 0}, "objects": [{)" +
           object + R"(}]}]})",
       R"(: areas[1] (农场): objects[0]: id "Npc" is used twice)"},
      {R"({"areas": [{)" + area + R"(, "objects": [{)" + object + R"(, "w": 0}]}]})",
       R"(: areas[0] (天空之城): objects[0]: size must be positive)"},
  };
  for (auto& c : cases) {
    auto path = write(c.text);
    World world;
    try {
      load_areas(world, path);
      ADD_FAILURE() << "read: " << c.text;
    } catch (const DataError& e) {
      EXPECT_EQ(std::string(e.what()), path + c.error) << c.text;
    }
  }
  // And what a good file gives: the object at the area's camera plus its own place, its data kept.
  World world;
  load_areas(world, write(R"({"areas": [{)" + area + R"(, "objects": [{)" + object + R"(, "data": {"Stage": 7}}]}]})"));
  auto* npc = world.object("Npc");
  ASSERT_TRUE(npc);
  EXPECT_EQ(npc->x, 11);
  EXPECT_EQ(npc->y, 22);
  EXPECT_EQ(npc->data, nlohmann::json({{"Stage", 7}}));
}

}  // namespace
}  // namespace sky
