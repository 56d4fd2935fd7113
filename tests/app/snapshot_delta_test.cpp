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
    EXPECT_EQ(snapshot_delta(picture_of(before), picture_of(after)), delta) << c.what;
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

// A snapshot taken apart gives the whole one's text and changes, whatever its fields are named
// and wherever they sort beside "windows".
TEST(PictureParts, FieldsAroundTheWindowsComeOutAsFromTheWholeSnapshot) {
  auto with = [](std::function<void(json&)> change) {
    json s = base();
    change(s);
    return s;
  };
  struct Case {
    const char* what;
    json before, after;
  } cases[] = {
      {"fields sorting after the windows",
       with([](json& s) { s["x"] = 1, s["zoom"] = {{"k", 1}}; }),
       with([](json& s) { s["x"] = 2, s["zoom"] = {{"k", 2}}, s["windows"][0]["r"] = 4, s["windows"][0]["c"][0]["t"] = "9"; })},
      // The change's own "w" and "p" are written after the game's fields of those names, as a
      // change made from the whole snapshot writes them.
      {"fields named like the change's entries",
       with([](json& s) { s["w"] = 1, s["p"] = 1, s["o"] = 1; }),
       with([](json& s) { s["w"] = 2, s["p"] = 2, s["o"] = 2, s["windows"].erase(1), s["windows"][0]["r"] = 5,
                          s["windows"][0]["c"][1]["c"] = json::array(); })},
      {"a field gone that a change's entry shares a name with",
       with([](json& s) { s["f"] = 1; }), with([](json& s) { s["windows"][1]["r"] = 9; })},
      {"windows without revisions, unchanged",
       with([](json& s) { s["windows"][0].erase("r"); }), with([](json& s) { s["windows"][0].erase("r"), s["scene"] = "农场"; })},
      {"windows without revisions, changed",
       with([](json& s) { s["windows"][0].erase("r"); }), with([](json& s) { s["windows"][0].erase("r"), s["windows"][0]["c"][0]["t"] = "9"; })},
      {"windows coming", with([](json& s) { s.erase("windows"); }), base()},
      {"windows going", base(), with([](json& s) { s.erase("windows"); })},
      {"a list of windows that is not a list", with([](json& s) { s["windows"] = 3; }), base()},
      {"no windows at all", json{{"version", 1}, {"bag", false}}, json{{"version", 2}, {"bag", true}}},
      {"no windows shown", with([](json& s) { s["windows"] = json::array(); }), base()},
      {"a text that is not UTF-8", base(), with([](json& s) { s["windows"][0]["r"] = 4, s["windows"][0]["c"][0]["t"] = "1\xff天"; })},
  };
  for (auto& c : cases) {
    EXPECT_EQ(picture_text(picture_of(c.after)), compact_text(c.after)) << c.what;
    EXPECT_EQ(snapshot_of(picture_of(c.after)), c.after) << c.what;
    EXPECT_EQ(snapshot_delta(picture_of(c.before), picture_of(c.after)), snapshot_delta(c.before, c.after)) << c.what;
  }
}

// The bar with its clock at day 3, 7 : 5 : `second`, as the game shows it.
json with_clock(int second, int minute = 5, double scale = 1, bool runs = true) {
  json s = base();
  s["windows"][0]["r"] = 100 + minute * 60 + second + (scale == 1 ? 0 : 1000) + (runs ? 0 : 2000);
  s["windows"][0]["c"][1]["c"][0] = {
      {"n", "Clock"}, {"k", "text"}, {"t", "3 天    7 : " + std::to_string(minute) + " : " + std::to_string(second)},
      {"clock", {{"day", 3}, {"hour", 7}, {"minute", minute}, {"second", second}, {"runs", runs}, {"scale", scale}}}};
  return s;
}

// The readers count the clock's seconds themselves: a change that is only that is not sent, and
// anything else that changes, or a count that would go wrong, sends the clock with it.
TEST(StreamChange, TheClockGoesOutOnlyWhenTheReadersCountWouldNotShowIt) {
  struct Case {
    const char* what;
    json after;
    double now;
    bool sent;
  } cases[] = {
      {"the next second, a second later", with_clock(10), 1.0, false},
      {"a second, a little late", with_clock(10), 1.2, false},
      {"the next second, too early for the count", with_clock(10), 0.6, true},
      {"three seconds in one (a stall made up)", with_clock(12), 1.0, true},
      {"a new game minute", with_clock(0, 6), 51.0, true},
      {"the pace changed", with_clock(9, 5, 30), 0.5, true},
      {"the clock stopped", with_clock(10, 5, 1, false), 1.0, true},
      {"a second and the gold", [] { auto s = with_clock(10); s["windows"][0]["c"][0]["t"] = "120"; return s; }(), 1.0, true},
      {"a second and a window shown",
       [] { auto s = with_clock(10); s["windows"].push_back(json::parse(R"({"n":"Tip","k":"window","r":1})")); return s; }(), 1.0,
       true},
  };
  for (auto& c : cases) {
    SentClock sent{with_clock(9)["windows"][0]["c"][1]["c"][0]["clock"], 0.0};
    json delta = stream_change(with_clock(9), c.after, c.now, sent);
    EXPECT_EQ(!delta.empty(), c.sent) << c.what << ": " << delta.dump();
    if (!c.sent) {
      EXPECT_EQ(sent.at, 0.0) << c.what;
      continue;
    }
    // What goes out carries the clock as it stands, and the readers count from it from now.
    json copy = with_clock(9);
    apply_delta(copy, delta);
    copy["version"] = c.after["version"];
    EXPECT_EQ(copy, c.after) << c.what;
    EXPECT_EQ(sent.reading, c.after["windows"][0]["c"][1]["c"][0]["clock"]) << c.what;
    EXPECT_EQ(sent.at, c.now) << c.what;
  }
}

TEST(StreamChange, SecondsCountedInTurnAreMeasuredFromTheLastSentReading) {
  SentClock sent{with_clock(9)["windows"][0]["c"][1]["c"][0]["clock"], 0.0};
  // The streams' picture moves on each second though nothing is sent ...
  for (int s = 10; s < 20; ++s) EXPECT_TRUE(stream_change(with_clock(s - 1), with_clock(s), s - 9.0, sent).empty()) << s;
  // ... and a reader that never counted (nothing sent yet) is sent the next second.
  SentClock none;
  EXPECT_FALSE(stream_change(with_clock(19), with_clock(20), 11.0, none).empty());
  // A count that fell behind the game's clock by more than a quarter second is set right.
  EXPECT_FALSE(stream_change(with_clock(19), with_clock(20), 11.5, sent).empty());
}

}  // namespace
}  // namespace sky
