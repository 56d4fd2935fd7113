#pragma once
// What the game loop and the server need of a game. The real game is reached through GameAdapter;
// tests put a small stand-in of their own behind the same face.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "game/game.h"
#include "platform/picture.h"

namespace sky {

class GameApi {
 public:
  virtual ~GameApi() = default;

  virtual void frame(double real_dt) = 0;
  virtual double frame_seconds() const = 0;
  // Real seconds until a frame has something to do: 0 while something moves every frame,
  // infinity when only an input can change anything. The loop sleeps that long.
  virtual double idle_seconds() const { return 0; }
  virtual std::uint64_t revision() const = 0;
  virtual nlohmann::json snapshot() const = 0;
  // The same snapshot in parts (platform/picture.h); a game that keeps no pieces takes its
  // snapshot apart.
  virtual Picture picture() const { return picture_of(snapshot()); }
  // Game seconds per real second (1, or 30 while time runs fast).
  virtual double time_scale() const { return 1; }
  virtual bool quit_requested() const = 0;

  virtual ApiResult press(const std::string& path) = 0;
  virtual ApiResult set(const std::string& path, const nlohmann::json& value) = 0;
  virtual ApiResult tap_object(const std::string& id) = 0;
  virtual ApiResult tap_point(double x, double y) = 0;
  virtual ApiResult drag(double dx) = 0;
  virtual ApiResult widget(const std::string& path) = 0;
  virtual nlohmann::json world_json() const = 0;
  // The last battles' logs (docs/api.md).
  virtual nlohmann::json battle_log() const = 0;

  virtual ApiResult dev_advance(double seconds) = 0;
  virtual ApiResult dev_give(int id, int count) = 0;
  virtual ApiResult dev_set(const std::string& field, int value) = 0;

  // The save file for the settings window's export; nullopt when this game keeps none.
  virtual std::optional<std::string> save_file() { return std::nullopt; }
  // Puts an uploaded save file in place of the current one and starts the game again over it,
  // or refuses with the reason and leaves everything as it was.
  virtual ApiResult replace_save(const std::string&) { return ApiResult::fail(404, kNoSaveFile); }
  static constexpr const char* kNoSaveFile = "这个游戏没有可以导出或导入的存档文件。";
};

// The save file behind a game (the game process's own): reads it, and replaces it and builds
// the game again over the new one.
class SaveFileHost {
 public:
  virtual ~SaveFileHost() = default;
  virtual std::optional<std::string> bytes(Game& game) = 0;
  // On success `game` is the game built over the new file.
  virtual ApiResult replace(Game*& game, const std::string& bytes) = 0;
};

// The real game behind GameApi. Header-only on purpose: only the program and the benches build
// one, so the server library and its tests do not need the whole game to link.
class GameAdapter final : public GameApi {
 public:
  explicit GameAdapter(Game& game) : game_(&game) {}
  // Without a host the save file can be neither exported nor imported.
  void set_save_file(SaveFileHost* host) { save_file_ = host; }

  void frame(double real_dt) override { game_->frame(real_dt); }
  double frame_seconds() const override { return game_->frame_seconds(); }
  double idle_seconds() const override { return game_->platform().scheduler.idle_seconds(); }
  std::uint64_t revision() const override { return base_revision_ + game_->revision(); }
  nlohmann::json snapshot() const override { return game_->snapshot(); }
  Picture picture() const override { return game_->picture(); }
  double time_scale() const override { return game_->platform().scheduler.time_scale(); }
  bool quit_requested() const override { return game_->quit_requested(); }

  ApiResult press(const std::string& path) override { return game_->press(path); }
  ApiResult set(const std::string& path, const nlohmann::json& value) override { return game_->set(path, value); }
  ApiResult tap_object(const std::string& id) override { return game_->tap_object(id); }
  ApiResult tap_point(double x, double y) override { return game_->tap_point(x, y); }
  ApiResult drag(double dx) override { return game_->drag(dx); }
  ApiResult widget(const std::string& path) override { return game_->widget(path); }
  nlohmann::json world_json() const override { return game_->world_json(); }
  nlohmann::json battle_log() const override { return game_->battle_log(); }

  ApiResult dev_advance(double seconds) override { return game_->dev_advance(seconds); }
  ApiResult dev_give(int id, int count) override { return game_->dev_give(id, count); }
  ApiResult dev_set(const std::string& field, int value) override { return game_->dev_set(field, value); }

  std::optional<std::string> save_file() override {
    return save_file_ ? save_file_->bytes(*game_) : std::nullopt;
  }
  ApiResult replace_save(const std::string& bytes) override {
    if (!save_file_) return ApiResult::fail(404, kNoSaveFile);
    Game* before = game_;
    std::uint64_t seen = revision();
    ApiResult r = save_file_->replace(game_, bytes);
    // The game built again counts on from the old one's revisions, so its first picture is sent.
    if (game_ != before) base_revision_ = seen + 1;
    return r;
  }

 private:
  Game* game_;
  SaveFileHost* save_file_ = nullptr;
  std::uint64_t base_revision_ = 0;
};

}  // namespace sky
