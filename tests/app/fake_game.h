#pragma once
// A small stand-in game for the server and loop tests: a few buttons, a slider, a world object.
// Everything it does is counted so a test can tell that a refused request changed nothing.
#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "app/game_api.h"

namespace sky::test {

class FakeGame : public GameApi {
 public:
  // Written by the game thread only; atomics so the test thread may look at any time.
  std::atomic<std::uint64_t> rev{1};
  std::atomic<int> calls{0};   // input calls that reached the game
  std::atomic<int> frames{0};
  std::atomic<double> last_dt{0};
  std::atomic<double> max_dt{0};
  std::atomic<bool> quit{false};
  std::atomic<bool> throw_in_frame{false};
  std::atomic<int> snapshots{0};
  std::atomic<std::thread::id> input_thread{};
  std::atomic<std::thread::id> frame_thread{};
  double volume = 0;
  bool bag_open = false;
  double period = 1.0 / 60;
  std::atomic<double> idle{0};  // what idle_seconds() says: 0 frames all the time

  void frame(double dt) override {
    frame_thread = std::this_thread::get_id();
    ++frames;
    last_dt = dt;
    if (dt > max_dt) max_dt = dt;
    if (throw_in_frame) throw std::runtime_error("the frame broke");
  }
  double frame_seconds() const override { return period; }
  double idle_seconds() const override { return idle; }
  std::uint64_t revision() const override { return rev; }
  nlohmann::json snapshot() const override {
    const_cast<FakeGame*>(this)->snapshots++;
    return {{"version", rev.load()}, {"bag", bag_open}, {"volume", volume}, {"quit", quit.load()},
            {"text", "天空之城"}};
  }
  bool quit_requested() const override { return quit; }

  ApiResult press(const std::string& path) override {
    touch();
    if (path == "Menu/Bag_Btn") {
      bag_open = !bag_open;
      ++rev;
      return ApiResult::ok();
    }
    if (path == "Menu/Exit_Btn") {
      quit = true;
      ++rev;
      return ApiResult::ok();
    }
    if (path == "Menu/Locked_Btn") return ApiResult::fail(409, "not interactable");
    if (path == "Menu/Broken_Btn") throw std::runtime_error("broken button");
    if (path == "Menu/Slow_Btn") {
      std::this_thread::sleep_for(std::chrono::milliseconds(600));
      return ApiResult::ok();
    }
    return ApiResult::fail(404, "no such widget");
  }
  ApiResult set(const std::string& path, const nlohmann::json& value) override {
    touch();
    if (path != "Set/Volume_Slider") return ApiResult::fail(404, "no such widget");
    volume = value.get<double>();  // a text here throws, as a careless game might
    ++rev;
    return ApiResult::ok();
  }
  ApiResult tap_object(const std::string& id) override {
    touch();
    return ApiResult::ok({{"ok", true}, {"hit", id == "task_npc" ? nlohmann::json(id) : nlohmann::json()}});
  }
  ApiResult tap_point(double x, double y) override {
    touch();
    return ApiResult::ok({{"ok", true}, {"hit", x == 1 && y == 2 ? nlohmann::json("task_npc") : nlohmann::json()}});
  }
  ApiResult drag(double) override {
    touch();
    ++rev;
    return ApiResult::ok();
  }
  ApiResult widget(const std::string& path) override {
    touch();
    if (path != "Menu/Bag_Btn") return ApiResult::fail(404, "no such widget");
    return ApiResult::ok({{"path", path}, {"type", "button"}, {"shown", true}, {"interactable", true},
                          {"text", "背包"}, {"value", nullptr}});
  }
  nlohmann::json world_json() const override {
    return {{"scene", "天空之城"}, {"objects", nlohmann::json::array({{{"id", "task_npc"}}})}};
  }
  ApiResult dev_advance(double) override {
    touch();
    ++rev;
    return ApiResult::ok();
  }
  ApiResult dev_give(int, int) override {
    touch();
    ++rev;
    return ApiResult::ok();
  }
  ApiResult dev_set(const std::string&, int) override {
    touch();
    ++rev;
    return ApiResult::ok();
  }

  // An uploaded save file, once a test gives the game one: kept whole, so the test sees exactly
  // what reached the game. Without it the game keeps no save file, as GameApi says.
  bool keeps_save_file = false;
  ApiResult replace_save(const std::string& bytes) override {
    if (!keeps_save_file) return GameApi::replace_save(bytes);
    touch();
    std::lock_guard lock(imported_mu);
    imported = bytes;
    return ApiResult::ok();
  }
  std::string imported_file() {
    std::lock_guard lock(imported_mu);
    return imported;
  }

 private:
  std::mutex imported_mu;
  std::string imported;

  void touch() {
    input_thread = std::this_thread::get_id();
    ++calls;
  }
};

}  // namespace sky::test
