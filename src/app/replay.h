#pragma once
// Recorded play. A recording is a text file of JSON lines: a first line {"seed": N} and then one
// input a line, as the automation requests give them, with the frames run between them:
//   [N, input...]          N frames of the game's own frame step, then the input
//   ["frames", N]          N frames (at the end of a session)
//   ["press", PATH]  ["set", PATH, VALUE]  ["tap", ID]  ["tap_at", X, Y]  ["drag", DX]
//   ["advance", S]  ["give", ID, N]  ["dev_set", FIELD, N]
//   ["restart"]            the process ended and a new one started on the same save
// Replaying a recording into a fresh game (in-memory save, the recorded seed, the same frame steps)
// gives the same game every time: its result is the answer and a hash of the snapshot after each
// line, and the whole save at the end.
#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/game_api.h"

namespace sky {

// Wraps the game the loop drives and writes every input to a recording as it comes. Frames are
// given the game's own frame step instead of the wall clock's, so the recording can say how much
// time passed by counting them.
class RecordingApi final : public GameApi {
 public:
  // Starts `path` with the seed, or, when it already holds a recording made with the same seed,
  // continues it after a ["restart"] line. Throws std::runtime_error when the file cannot be
  // written or holds another seed's recording.
  RecordingApi(GameApi& inner, const std::string& path, std::uint64_t seed);
  ~RecordingApi() override;

  void frame(double real_dt) override;
  double frame_seconds() const override { return inner_.frame_seconds(); }
  // idle_seconds() stays 0: the loop frames all the time while recording, since a stretch run as
  // one step would be counted as one frame.
  std::uint64_t revision() const override { return inner_.revision(); }
  nlohmann::json snapshot() const override { return inner_.snapshot(); }
  Picture picture() const override { return inner_.picture(); }
  bool quit_requested() const override { return inner_.quit_requested(); }

  ApiResult press(const std::string& path) override;
  ApiResult set(const std::string& path, const nlohmann::json& value) override;
  ApiResult tap_object(const std::string& id) override;
  ApiResult tap_point(double x, double y) override;
  ApiResult drag(double dx) override;
  ApiResult widget(const std::string& path) override { return inner_.widget(path); }
  nlohmann::json world_json() const override { return inner_.world_json(); }
  nlohmann::json battle_log() const override { return inner_.battle_log(); }

  ApiResult dev_advance(double seconds) override;
  ApiResult dev_give(int id, int count) override;
  ApiResult dev_set(const std::string& field, int value) override;

  std::optional<std::string> save_file() override { return inner_.save_file(); }
  // A recording replays from its first input on one save: another save cannot come in between.
  ApiResult replace_save(const std::string&) override {
    return ApiResult::fail(409, "录制输入时不能导入存档。");
  }

  // The seed a recording at `path` was made with, if the file holds one.
  static std::optional<std::uint64_t> recorded_seed(const std::string& path);

 private:
  void write(nlohmann::json line);
  void flush_frames();

  GameApi& inner_;
  std::ofstream out_;
  std::uint64_t frames_ = 0;  // run since the last line written
  bool failed_ = false;
};

struct Recording {
  std::string path;
  std::uint64_t seed = 0;
  std::vector<nlohmann::json> lines;  // the inputs, without the first line
  std::vector<int> line_numbers;      // of each input in the file
};

// Reads a recording; throws std::runtime_error with the file and line of what is wrong.
Recording read_recording(const std::string& path);

// Plays the recording into fresh games over the shipped data in `data_dir`. The result is
// {"steps": [[status, snapshot hash, scene], ...], "save": {key: {"type", "layout", "value"}}}.
nlohmann::json play_recording(const Recording& recording, const std::string& data_dir);

// A short fingerprint of a snapshot (or any JSON).
std::string snapshot_hash(const nlohmann::json& snapshot);

// The result as stored beside a recording: one step a line, the save key by key.
std::string result_text(const nlohmann::json& result);

// Where `actual` first differs from `expected`, in plain words naming the line of the recording;
// empty when they are the same.
std::string first_difference(const Recording& recording, const nlohmann::json& expected, const nlohmann::json& actual);

// `FILE.replay` -> `FILE.result.json`.
std::string result_path(const std::string& recording_path);

// Replays each recording and compares with (or, with `update`, rewrites) its stored result.
// Prints one line per recording; gives 0 when all matched (or were written).
int replay_files(const std::vector<std::string>& paths, const std::string& data_dir, bool update);

}  // namespace sky
