#pragma once
// Timed sequences: callbacks that run after a wait in game seconds (stretched by the time scale),
// in real seconds, or on the next frame. Everything runs on the game thread inside advance().
#include <cstdint>
#include <functional>
#include <vector>

namespace sky {

enum class WaitKind { Game, Real };

class Scheduler {
 public:
  using Owner = const void*;
  using Task = std::function<void()>;

  // Runs fn once `seconds` have passed. Inside a running task, waits count from that task's due
  // moment, so a sequence that waits 1 s sixty times lasts exactly 60 s whatever the frame rate.
  std::uint64_t after(Owner owner, double seconds, Task fn, WaitKind kind = WaitKind::Game);
  // Runs fn at the next frame (a wait of one frame).
  std::uint64_t next_frame(Owner owner, Task fn);
  // Runs fn once per frame, before the timed tasks of that frame, until cancelled.
  std::uint64_t every_frame(Owner owner, Task fn);

  void cancel(std::uint64_t id);
  void cancel_owner(Owner owner);
  bool is_pending(std::uint64_t id) const;
  std::size_t pending_count(Owner owner) const;

  // One frame of `real_dt` real seconds.
  void advance(double real_dt);
  // Real seconds from now until a frame has something to do: 0 while a task runs every frame or
  // waits for the next one, infinity when nothing is pending (or only game waits at scale 0).
  double idle_seconds() const;

  double time_scale() const { return time_scale_; }
  void set_time_scale(double s) { time_scale_ = s < 0 ? 0 : s; }
  int target_frame_rate() const { return frame_rate_; }
  void set_target_frame_rate(int fps) { frame_rate_ = fps > 0 ? fps : 60; }
  double game_time() const { return game_now_; }
  double real_time() const { return real_now_; }
  std::uint64_t frame_count() const { return frames_; }

 private:
  struct Entry {
    std::uint64_t id;
    Owner owner;
    WaitKind kind;
    double due;
    bool frame_only;  // next_frame: due at the next advance
    std::uint64_t created_frame;
    Task fn;
    bool done;  // ran in this frame, not yet taken out
  };
  double now_for(WaitKind k) const { return k == WaitKind::Game ? game_now_ : real_now_; }

  // In the order they were made, which is the order of their ids: no node to allocate for the
  // many short waits of a battle, and a frame's look at them is one walk through memory.
  std::vector<Entry> timed_;
  std::vector<Entry> per_frame_;
  static Entry* find(std::vector<Entry>& list, std::uint64_t id);
  static const Entry* find(const std::vector<Entry>& list, std::uint64_t id);
  std::uint64_t next_id_ = 1;
  double game_now_ = 0, real_now_ = 0;
  double time_scale_ = 1.0;
  int frame_rate_ = 60;
  std::uint64_t frames_ = 0;
  // Due moment of the task being run, for waits chained from inside it.
  const Entry* running_ = nullptr;
  std::vector<std::uint64_t> ids_;                         // advance's lists, kept for their room
  std::vector<std::pair<double, std::uint64_t>> order_;
};

}  // namespace sky
