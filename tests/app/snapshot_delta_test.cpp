#include "app/snapshot_delta.h"

#include <gtest/gtest.h>

namespace sky {
namespace {

using nlohmann::json;

json base() {
  return json::parse(R"({
    "version": 10, "scene": "天空之城", "quit": false,
    "view": {"x": 0, "y": 0, "w": 10, "h": 17.5},
    "windows": [
      {"n": "Bar", "k": "window", "layer": 0, "r": 3, "c": [
        {"n": "Gold", "k": "text", "t": "100"},
        {"n": "Box", "c": [{"n": "Clock", "k": "text", "t": "1 : 2"}, {"n": "Ok", "k": "button", "t": "好", "p": "Bar/Ok"}]}]},
      {"n": "Bag", "k": "window", "layer": 10, "r": 7, "c": [
        {"n": "List", "k": "list", "c": [{"n": "0", "c": [{"n": "Icon", "k": "image", "img": "a"}]},
                                         {"n": "1", "c": [{"n": "Icon", "k": "image", "img": "b"}]}]}]}],
    "objects": [{"id": "npc", "x": 1, "y": 2}, {"id": "tree", "x": 3, "y": 4}]
  })");
}

// Every change, applied to the picture it was made from, gives the new picture; each is the
// smallest kind of entry that says it.
TEST(SnapshotDelta, ChangesRebuildTheNewPictureWithTheirSmallestEntries) {
  struct Case {
    const char* what;
    std::function<void(json&)> change;
    std::vector<std::string> keys;  // what the change carries
  } cases[] = {
      {"nothing but the version", [](json& s) { s["version"] = 11; }, {}},
      {"one text deep in a window",
       [](json& s) { s["windows"][0]["r"] = 4, s["windows"][0]["c"][1]["c"][0]["t"] = "1 : 3"; }, {"f"}},
      {"a field gone and one new",
       [](json& s) { s["windows"][0]["r"] = 4, s["windows"][0]["c"][1]["c"][1].erase("t"), s["windows"][0]["c"][1]["c"][1]["off"] = true; },
       {"f"}},
      {"a cell added",
       [](json& s) { s["windows"][1]["r"] = 8, s["windows"][1]["c"][0]["c"].push_back(json::parse(R"({"n":"2"})")); }, {"p"}},
      {"a widget's children all hidden", [](json& s) { s["windows"][0]["r"] = 4, s["windows"][0]["c"][1]["c"] = json::array(); },
       {"p"}},
      {"a window hidden", [](json& s) { s["windows"].erase(1); }, {"w"}},
      {"a window shown", [](json& s) { s["windows"].push_back(json::parse(R"({"n":"Tip","k":"window","layer":30,"r":1})")); },
       {"w"}},
      {"windows swapped", [](json& s) { std::swap(s["windows"][0], s["windows"][1]); }, {"w"}},
      {"only a revision", [](json& s) { s["windows"][1]["r"] = 9; }, {"f"}},
      {"an object moved", [](json& s) { s["objects"][1]["x"] = 5; }, {"o"}},
      {"an object gone", [](json& s) { s["objects"].erase(0); }, {"objects"}},
      {"the scene and the view", [](json& s) { s["scene"] = "农场", s["view"]["x"] = 2; }, {"scene", "view"}},
      {"a top field gone", [](json& s) { s.erase("quit"); }, {"quit"}},
  };
  for (auto& c : cases) {
    json before = base(), after = base();
    c.change(after);
    json delta = snapshot_delta(before, after);
    std::vector<std::string> keys;
    for (auto& [k, v] : delta.items()) keys.push_back(k);
    EXPECT_EQ(keys, c.keys) << c.what << ": " << delta.dump();
    apply_delta(before, delta);
    before["version"] = after["version"];
    EXPECT_EQ(before, after) << c.what << ": " << delta.dump();
  }
}

TEST(SnapshotDelta, ATickingClockCostsOneSmallEntry) {
  json before = base(), after = base();
  after["windows"][0]["r"] = 4;
  after["windows"][0]["c"][1]["c"][0]["t"] = "1 : 3";
  EXPECT_EQ(snapshot_delta(before, after), json::parse(R"({"f": [[0, 4, [1, 0], {"t": "1 : 3"}]]})"));
  // An unchanged revision is trusted: that window is not looked into.
  after["windows"][1]["c"][0]["c"][0]["c"][0]["img"] = "c";
  EXPECT_EQ(snapshot_delta(before, after)["f"].size(), 1u);
}

}  // namespace
}  // namespace sky
