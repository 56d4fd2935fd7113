/*
 * Records a game's input as lines of JSON and plays such recordings back to see whether the game
 * still behaves the same. RecordingApi sits in front of another GameApi, writes each input down
 * and passes it on, with the frames between inputs kept as counts. Playing reads the file, feeds
 * its lines to a fresh Game over a save in memory, and notes a status, a snapshot hash and a scene
 * per line, then the final save. replay_files stores that result or compares it with the stored
 * one. The operation names and argument order written by RecordingApi must match those read by
 * play_line.
 */
#include "app/replay.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "platform/picture.h"
#include "platform/shared_save_backend.h"

namespace sky {

using nlohmann::json;

namespace {

// A file that cannot be read gives an empty line, which seed_of then refuses.
std::string read_first_line(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

std::uint64_t seed_of(const std::string& header, const std::string& where) {
  // Parsing without exceptions turns bad text into a discarded value, which is no object and so
  // fails the same test. A negative seed fails as well, not being unsigned.
  json h = json::parse(header, nullptr, false);
  if (!h.is_object() || !h.contains("seed") || !h["seed"].is_number_unsigned())
    throw std::runtime_error(where + ": the first line must be {\"seed\": N}");
  return h["seed"].get<std::uint64_t>();
}

}  // namespace

// What the player sees: the revision counters only number the changes, so a change in how they
// count (a new hidden window, say) does not change what a recording shows.
std::string snapshot_hash(const json& snapshot) {
  json seen = snapshot;
  seen.erase("version");
  if (auto w = seen.find("windows"); w != seen.end() && w->is_array())
    for (auto& window : *w)
      if (window.is_object()) window.erase("r");
  // The product wraps at 64 bits, as the hash intends. The bytes must be taken as unsigned char: a
  // signed one above 127 would spread its sign over the high bits and change every stored hash
  // with such text. The result is padded to 16 hex digits.
  std::uint64_t h = 14695981039346656037ull;  // FNV-1a
  for (unsigned char c : compact_text(seen)) h = (h ^ c) * 1099511628211ull;
  return fmt::format("{:016x}", h);
}

// ---- recording ----

std::optional<std::uint64_t> RecordingApi::recorded_seed(const std::string& path) {
  // A missing file and an empty one both mean a new recording; a file with content must start with
  // a valid seed line, or this throws.
  std::error_code ec;
  if (!std::filesystem::exists(path, ec) || std::filesystem::file_size(path, ec) == 0) return std::nullopt;
  return seed_of(read_first_line(path), path + ":1");
}

RecordingApi::RecordingApi(GameApi& inner, const std::string& path, std::uint64_t seed) : inner_(inner) {
  // Compared before the file is opened for appending, so a recording made with another seed is
  // left untouched.
  auto earlier = recorded_seed(path);
  if (earlier && *earlier != seed)
    throw std::runtime_error(fmt::format("{} was recorded with seed {}, not {}", path, *earlier, seed));
  out_.open(path, std::ios::app);
  if (!out_) throw std::runtime_error(path + ": cannot write the recording");
  // Going on with an old recording means the program was started again over its save, and the
  // restart line makes the replay do the same. The seed line is an object, so write() never puts a
  // frame count into it.
  write(earlier ? json::array({"restart"}) : json{{"seed", seed}});
}

// Frames run after the last input have no later line to carry them, and would be lost without
// this.
RecordingApi::~RecordingApi() { flush_frames(); }

void RecordingApi::write(json line) {
  // The frames run since the last input go in front of the next one, which keeps recordings short.
  if (frames_ > 0 && line.is_array()) {
    // After 120 frames, ["press", "x"] is written as [120, "press", "x"].
    line.insert(line.begin(), frames_);
    frames_ = 0;
  }
  out_ << compact_text(line) << '\n';
  out_.flush();  // a recording cut short by a crash still holds everything up to it
  // The stream stays in its failed state, so later writes add nothing while the game plays on;
  // failed_ keeps the message to one.
  if (!out_ && !failed_) {
    failed_ = true;
    spdlog::error("the recording could not be written; it ends before this input");
  }
}

void RecordingApi::flush_frames() {
  if (frames_ == 0) return;
  auto n = frames_;
  // Cleared before write(), which would otherwise put the count in front as well: [n, "frames", n]
  // would play the frames twice.
  frames_ = 0;
  write(json::array({"frames", n}));
}

// The time passed in is ignored in favour of the game's own fixed step. A bare count is then
// enough for run_frames to repeat the same frames.
void RecordingApi::frame(double) {
  inner_.frame(inner_.frame_seconds());
  ++frames_;
}

// The line is written before the game acts on it, here and in the inputs below, so an input that
// brings the game down is still in the recording.
ApiResult RecordingApi::press(const std::string& path) {
  write(json::array({"press", path}));
  return inner_.press(path);
}

ApiResult RecordingApi::set(const std::string& path, const json& value) {
  write(json::array({"set", path, value}));
  return inner_.set(path, value);
}

ApiResult RecordingApi::tap_object(const std::string& id) {
  write(json::array({"tap", id}));
  return inner_.tap_object(id);
}

// Written as "tap_at", since "tap" stands for an object's id.
ApiResult RecordingApi::tap_point(double x, double y) {
  write(json::array({"tap_at", x, y}));
  return inner_.tap_point(x, y);
}

ApiResult RecordingApi::drag(double dx) {
  write(json::array({"drag", dx}));
  return inner_.drag(dx);
}

ApiResult RecordingApi::dev_advance(double seconds) {
  write(json::array({"advance", seconds}));
  return inner_.dev_advance(seconds);
}

ApiResult RecordingApi::dev_give(int id, int count) {
  write(json::array({"give", id, count}));
  return inner_.dev_give(id, count);
}

// Written as "dev_set", to stay apart from the player's "set".
ApiResult RecordingApi::dev_set(const std::string& field, int value) {
  write(json::array({"dev_set", field, value}));
  return inner_.dev_set(field, value);
}

// ---- playing ----

Recording read_recording(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error(path + ": cannot read the recording");
  Recording r;
  r.path = path;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (number == 1) {
      r.seed = seed_of(line, path + ":1");
      continue;
    }
    // Blank lines are skipped but counted, so line_numbers still points at the right line of the
    // file.
    if (line.empty()) continue;
    json j = json::parse(line, nullptr, false);
    // Accepts ["press", ...] and [120, "press", ...], but not [120] alone. Later code relies on
    // this when it reads the first one or two elements without checking them.
    if (!j.is_array() || j.empty() || !(j[0].is_string() || (j[0].is_number_unsigned() && j.size() > 1 && j[1].is_string())))
      throw std::runtime_error(fmt::format("{}:{}: not an input line", path, number));
    r.lines.push_back(std::move(j));
    // Kept in step with lines: the same index gives an input and its place in the file.
    r.line_numbers.push_back(number);
  }
  if (number == 0) throw std::runtime_error(path + ": the recording is empty");
  return r;
}

namespace {

void run_frames(Game& game, std::uint64_t n) {
  for (; n > 0; --n) game.frame(game.frame_seconds());
}

// One input into the game; throws on a line of the wrong shape.
ApiResult play_line(Game& game, json l) {
  // The frames came before the input, so they run first. Dropping the count puts the operation at
  // index 0 and its arguments from 1 on in both forms; `l` is a copy, so the recording keeps its
  // line.
  if (l[0].is_number()) {
    run_frames(game, l[0].get<std::uint64_t>());
    l.erase(l.begin());
  }
  // Taken after the erase above, which moves the elements this refers to.
  const auto& op = l[0].get_ref<const std::string&>();
  // Too few values throw here and a value of the wrong type throws in get(); play_recording adds
  // the file and line to either.
  auto arg = [&](std::size_t i) -> const json& {
    if (l.size() <= i) throw std::runtime_error("\"" + op + "\" needs more values");
    return l[i];
  };
  if (op == "frames") {
    run_frames(game, arg(1).get<std::uint64_t>());
    return ApiResult::ok();
  }
  if (op == "press") return game.press(arg(1).get<std::string>());
  if (op == "set") return game.set(arg(1).get<std::string>(), arg(2));
  if (op == "tap") return game.tap_object(arg(1).get<std::string>());
  if (op == "tap_at") return game.tap_point(arg(1).get<double>(), arg(2).get<double>());
  if (op == "drag") return game.drag(arg(1).get<double>());
  if (op == "advance") return game.dev_advance(arg(1).get<double>());
  if (op == "give") return game.dev_give(arg(1).get<int>(), arg(2).get<int>());
  if (op == "dev_set") return game.dev_set(arg(1).get<std::string>(), arg(2).get<int>());
  throw std::runtime_error("unknown input \"" + op + "\"");
}

}  // namespace

// Gives one step per recorded line, in order, which lets first_difference go from a step back to
// its line. An error in a line ends the replay with an exception naming the place.
json play_recording(const Recording& recording, const std::string& data_dir) {
  // Shared by the games of one replay: each start() makes a new backend over these same rows, so
  // the game after a restart finds what the one before it saved.
  auto rows = std::make_shared<MemorySaveBackend>();
  auto start = [&] {
    return std::make_unique<Game>(GameOptions{data_dir, std::make_unique<SharedSaveBackend>(rows), recording.seed, true});
  };
  auto game = start();
  // A stored part that changed without its section's mark would have waited for the next full
  // save: the development game finds it and writes it anyway, and the replay fails.
  auto check_marks = [&] {
    if (auto& missed = game->save_sections().missed_marks; !missed.empty())
      throw std::runtime_error("save key \"" + missed.front() + "\" changed without its section's mark");
  };
  json steps = json::array();
  for (std::size_t i = 0; i < recording.lines.size(); ++i) {
    const auto& l = recording.lines[i];
    ApiResult r;
    try {
      bool counted = l[0].is_number();
      // A frame count in front moves the operation to index 1. A restart is handled here and not
      // in play_line because it replaces the game itself.
      if (l[counted ? 1 : 0] == "restart") {
        if (counted) run_frames(*game, l[0].get<std::uint64_t>());
        // The missed marks belong to the old game and go with it, so they are looked at before it
        // is dropped.
        check_marks();
        // Dropped first: the assignment alone would build the new game while the old one still
        // lives over the same rows.
        game.reset();
        game = start();
      } else {
        r = play_line(*game, l);
      }
      check_marks();
    } catch (const std::exception& e) {
      throw std::runtime_error(fmt::format("{}:{}: {}", recording.path, recording.line_numbers[i], e.what()));
    }
    auto snap = game->snapshot();
    // first_difference reads these by position: 0 is the status, 1 the hash, 2 the scene.
    steps.push_back(json::array({r.status, snapshot_hash(snap), snap["scene"]}));
  }
  game->frame(0);  // commits what the last input wrote
  // Stored values are parsed, not kept as text, so the comparison sees values and not their
  // spacing.
  json save = json::object();
  for (auto& [key, v] : rows->rows())
    save[key] = {{"type", v.type}, {"layout", v.layout}, {"value", json::parse(v.json)}};
  return {{"steps", std::move(steps)}, {"save", std::move(save)}};
}

// Still one JSON document, but with a line for each step and each save key, so a changed step
// shows up as one changed line.
std::string result_text(const json& result) {
  std::string out = "{\"steps\": [\n";
  const auto& steps = result.at("steps");
  for (std::size_t i = 0; i < steps.size(); ++i) out += compact_text(steps[i]) + (i + 1 < steps.size() ? ",\n" : "\n");
  out += "],\n\"save\": {\n";
  const auto& save = result.at("save");
  std::size_t i = 0;
  for (auto& [key, v] : save.items())
    out += compact_text(key) + ": " + compact_text(v) + (++i < save.size() ? ",\n" : "\n");
  out += "}}\n";
  return out;
}

namespace {

// For messages only; the comparisons use the whole values.
std::string shorten(const json& j) {
  auto s = compact_text(j);
  return s.size() > 200 ? s.substr(0, 200) + "…" : s;
}

// JSON pointer escapes, done character by character so that a fresh ~ is not escaped again:
// `a/b~c` becomes `/a~1b~0c`.
std::string pointer_part(const std::string& key) {
  std::string out;
  for (char c : key) out += c == '~' ? std::string("~0") : c == '/' ? std::string("~1") : std::string(1, c);
  return "/" + out;
}

// The JSON pointer of the first place two values differ.
std::string first_pointer(const json& a, const json& b, const std::string& at) {
  // Called with two values already known to differ. It goes down into the first differing member
  // or element and stops where the types differ, a side has no counterpart, or a plain value is
  // reached.
  if (a.type() != b.type()) return at;
  if (a.is_object()) {
    for (auto& [k, v] : a.items())
      if (!b.contains(k)) return at + pointer_part(k);
      else if (v != b[k]) return first_pointer(v, b[k], at + pointer_part(k));
    for (auto& [k, v] : b.items())
      if (!a.contains(k)) return at + pointer_part(k);
    return at;
  }
  if (a.is_array()) {
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
      if (a[i] != b[i]) return first_pointer(a[i], b[i], at + "/" + std::to_string(i));
    // One array is the start of the other, so the first extra element is the difference: [1, 2]
    // against [1, 2, 3] gives /2.
    return at + "/" + std::to_string(std::min(a.size(), b.size()));
  }
  return at;
}

}  // namespace

// Steps are compared before their number and before the save, since the earliest differing input
// usually explains what follows. An empty string means the results agree.
std::string first_difference(const Recording& recording, const json& expected, const json& actual) {
  const auto& es = expected.at("steps");
  const auto& as = actual.at("steps");
  for (std::size_t i = 0; i < std::min(es.size(), as.size()); ++i) {
    if (es[i] == as[i]) continue;
    std::string what;
    // The status and the scene say more than a hash, so they are named first when they differ.
    if (es[i][0] != as[i][0]) what = fmt::format("answered {} where it answered {}", compact_text(as[i][0]), compact_text(es[i][0]));
    else if (es[i][2] != as[i][2]) what = fmt::format("left the scene {} where it was {}", compact_text(as[i][2]), compact_text(es[i][2]));
    else what = "left a different snapshot";
    return fmt::format("{}:{}: {} {}", recording.path, recording.line_numbers.at(i), shorten(recording.lines.at(i)), what);
  }
  if (es.size() != as.size())
    return fmt::format("{}: {} steps where the stored result has {}", recording.path, as.size(), es.size());
  const auto& ev = expected.at("save");
  const auto& av = actual.at("save");
  if (ev != av) {
    auto at = first_pointer(ev, av, "");
    json::json_pointer p(at);
    // The pointer may lead to something just one side has; the other is then reported as
    // "nothing".
    auto side = [&](const json& j) { return j.contains(p) ? shorten(j.at(p)) : std::string("nothing"); };
    return fmt::format("{}: the final save differs at {}: {} where it was {}", recording.path, at, side(av), side(ev));
  }
  return {};
}

// `runs/a.jsonl` gives `runs/a.result.json`, in the same folder.
std::string result_path(const std::string& recording_path) {
  std::filesystem::path p(recording_path);
  return (p.parent_path() / (p.stem().string() + ".result.json")).string();
}

// A recording that fails or differs is counted and the rest still run; one such recording is
// enough for exit code 1.
int replay_files(const std::vector<std::string>& paths, const std::string& data_dir, bool update) {
  int failed = 0;
  for (const auto& path : paths) {
    try {
      auto recording = read_recording(path);
      auto result = play_recording(recording, data_dir);
      auto stored = result_path(path);
      if (update) {
        // Written beside the target and renamed over it at the end, so a failed write leaves the
        // earlier result as it was.
        std::ofstream out(stored + ".tmp", std::ios::trunc);
        out << result_text(result);
        // Closed before the test, because the last buffered bytes may fail only when they are
        // flushed.
        out.close();
        if (!out) throw std::runtime_error(stored + ": cannot write the result");
        std::filesystem::rename(stored + ".tmp", stored);
        fmt::print("wrote {}\n", stored);
        continue;
      }
      std::ifstream in(stored);
      if (!in) throw std::runtime_error(stored + ": no stored result (write one with --update)");
      json expected = json::parse(in, nullptr, false);
      if (expected.is_discarded() || !expected.contains("steps") || !expected.contains("save"))
        throw std::runtime_error(stored + ": not a stored result");
      auto diff = first_difference(recording, expected, result);
      if (diff.empty()) {
        fmt::print("ok {}\n", path);
      } else {
        fmt::print("DIFFERS {}\n", diff);
        ++failed;
      }
    } catch (const std::exception& e) {
      fmt::print("FAILED {}\n", e.what());
      ++failed;
    }
  }
  return failed == 0 ? 0 : 1;
}

}  // namespace sky
