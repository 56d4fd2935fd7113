#pragma once
// One whole game: the platform it runs on, the data, every manager and window, assembled in the
// start-up order. Everything here runs on one thread; the server hands input over to it.
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "core/data/game_dictionary.h"
#include "core/instance_manager.h"
#include "core/save_sections.h"
#include "platform/platform.h"

namespace sky {

struct BattleLayout;

// The answer to one request from outside: status 200 with a body, or a 4xx with a reason.
struct ApiResult {
  int status = 200;
  nlohmann::json body = {{"ok", true}};
  static ApiResult ok(nlohmann::json b = {{"ok", true}}) { return {200, std::move(b)}; }
  static ApiResult fail(int status, const std::string& reason) { return {status, {{"error", reason}}}; }
};

struct GameOptions {
  std::string data_dir;                  // holds tables/ and scenes/
  std::unique_ptr<SaveBackend> backend;  // null: an in-memory save
  std::uint64_t seed = 20261223;
  bool dev = false;
  // A reading of <data_dir>/tables already under way on its threads, which the game takes over
  // and finishes while its first parts are made: quicker for a cold start (the program's first
  // game, which begins it before it parses its options); none reads them here in one go, quicker
  // for a game made again in a warm process.
  std::unique_ptr<GameDictionary::Reading> tables;
};

class Game {
 public:
  // Reads every table and scene file and assembles the game; throws DataError on bad data.
  explicit Game(GameOptions options);
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // One frame: world taps and drags, timed sequences, then this frame's save writes together.
  void frame(double real_dt);
  // Frames at the target frame rate until `game_seconds` of game time have passed.
  void run_game_seconds(double game_seconds);
  // Frames of real time (the 1.5 s before a battle's result run on real time).
  void run_real_seconds(double real_seconds);

  // Input, as a player gives it.
  ApiResult press(const std::string& path);
  ApiResult set(const std::string& path, const nlohmann::json& value);
  ApiResult tap_object(const std::string& id);
  ApiResult tap_point(double x, double y);
  ApiResult drag(double dx);
  ApiResult widget(const std::string& path);

  // Development requests (only served with --dev).
  ApiResult dev_advance(double seconds);
  ApiResult dev_give(int id, int count);
  ApiResult dev_set(const std::string& field, int value);

  // Anything visible changed since the last snapshot carries a higher number.
  std::uint64_t revision() const;
  nlohmann::json snapshot() const;
  // The same in parts: the windows' pieces shared with the interface's cache.
  Picture picture() const;
  nlohmann::json world_json() const;
  // The page's settings and the feed's entries ("ui" of the snapshot).
  nlohmann::json ui_json() const;
  // The last battles' logs, oldest first.
  nlohmann::json battle_log() const;
  bool quit_requested() const { return platform_.quit_requested; }
  double frame_seconds() const { return 1.0 / platform_.scheduler.target_frame_rate(); }

  Platform& platform() { return platform_; }
  InstanceManager& im() { return *im_; }
  const std::string& data_dir() const { return data_dir_; }
  // The save's sections as the parts registered them.
  SaveSections& save_sections();

 private:
  void build_before_tables();  // the parts made while the tables are read
  void build_after_tables(bool dev, BattleLayout battleLayout);
  struct Parts;  // owns every manager and window
  std::string data_dir_;
  Platform platform_;
  std::unique_ptr<InstanceManager> im_;
  std::unique_ptr<Parts> parts_;
  // The world's objects as the last picture drew them, and their piece: the next picture shares
  // it while every object still looks the same. Objects are changed through their fields, so
  // this is found by looking, not by the world's revision.
  struct DrawnObject {
    std::string id, tag, label, image, style, note;
    double x, y, w, h;
    int z;
  };
  mutable std::vector<DrawnObject> drawn_objects_;
  mutable std::shared_ptr<const Piece> objects_piece_;
};

}  // namespace sky
