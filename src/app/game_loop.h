#pragma once
// The game thread. Server threads hand it commands and wait for the answers. At the game's frame
// rate it runs the commands that came in since the last frame, then the frame (which commits their
// writes), then publishes the snapshot, serialised once, if anything visible changed, together with
// the change from the snapshot before it for the event streams. This hand-off
// is the only lock in the program: the game itself never sees another thread.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>

#include "app/game_api.h"

namespace sky {

// One published snapshot: its JSON text, shared by every reader.
struct Published {
  std::uint64_t seq = 0;  // 1, 2, 3 ... in publishing order; 0 before the first
  std::uint64_t revision = 0;
  std::shared_ptr<const std::string> json;
};

// Event-stream texts, ready to send as they are.
std::string snapshot_event(const std::string& snapshot_json);

class GameLoop {
 public:
  using Command = std::function<ApiResult(GameApi&)>;
  enum class Wake { Snapshot, Ended, Timeout };

  // `interrupt` (may be null) is polled every frame; set it from a signal handler to stop the loop.
  explicit GameLoop(GameApi& game, const std::atomic<bool>* interrupt = nullptr);
  GameLoop(const GameLoop&) = delete;
  GameLoop& operator=(const GameLoop&) = delete;

  // --- any thread ---
  // Runs the command on the game thread at the start of the next frame and waits for its answer.
  // The answer is given after that frame's snapshot is published, so whoever reads the snapshot
  // after an answer sees the command's effect.
  ApiResult call(Command command);
  Published latest() const;
  // Waits until there is a snapshot newer than `seen` (Snapshot, `out` filled), the game has ended
  // or the streams were hung up (Ended, once every newer snapshot was taken), or the timeout.
  Wake wait_newer(std::uint64_t seen, std::chrono::milliseconds timeout, Published& out) const;
  // The same wait for an event stream that has shown the snapshot numbered `seen`: `events` gets
  // what it sends next and `seen` moves on. A new stream (seen 0), or one too far behind, gets the
  // whole snapshot; the others only the changes since, one event for each snapshot that changed
  // something a reader sees (see app/snapshot_delta.h).
  Wake wait_events(std::uint64_t& seen, std::chrono::milliseconds timeout, std::string& events) const;
  // Asks run() to return after the frame in progress.
  void stop();
  // Releases everyone waiting in wait_newer for good (the server is closing).
  void hang_up();
  bool ended() const;

  // --- the game thread (the one that built the game) ---
  // Publishes the snapshot and its change when the revision changed since the last publication
  // (or none was made).
  void publish();
  // Frames until the game asks to quit, stop() is called, the interrupt is set, or a frame fails.
  void run();
  // Set when run() ended because the game threw; holds the reason.
  bool failed() const { return !failure_.empty(); }
  const std::string& failure() const { return failure_; }
  std::uint64_t frames() const { return frames_; }
  std::uint64_t snapshots_built() const { return built_; }

  // How many changes a lagging stream can catch up on before it is sent the whole snapshot.
  static constexpr std::size_t kKeptChanges = 64;

  // The longest real step one frame is given: after a stall (a long development request, the
  // machine asleep) the game carries on instead of jumping ahead.
  static constexpr double kMaxFrameSeconds = 1.0 / 3.0;

 private:
  struct Pending {
    Command command;
    std::promise<ApiResult> answer;
  };
  void end();

  GameApi& game_;
  const std::atomic<bool>* interrupt_;

  mutable std::mutex mu_;
  std::condition_variable work_cv_;          // stop
  mutable std::condition_variable snap_cv_;  // a snapshot was published, or the end
  std::deque<Pending> queue_;
  bool stop_requested_ = false;
  bool ended_ = false;
  bool hung_up_ = false;
  Published latest_;
  // The change events of the last published snapshots: (seq, text, empty when nothing shown changed).
  std::deque<std::pair<std::uint64_t, std::shared_ptr<const std::string>>> changes_;

  // Game thread only.
  bool have_published_ = false;
  std::uint64_t published_revision_ = 0;
  nlohmann::json last_snapshot_;
  std::atomic<std::uint64_t> frames_{0};
  std::atomic<std::uint64_t> built_{0};
  std::string failure_;
};

// Installs SIGINT and SIGTERM handlers that set the returned flag, and ignores SIGPIPE.
const std::atomic<bool>& stop_on_signals();

}  // namespace sky
