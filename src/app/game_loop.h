#pragma once
// The game's loop. Whoever drives it calls turn(): the commands queued since the last turn, then a
// frame (which commits their writes), then the snapshot, serialised once, if anything visible
// changed, together with the change from the snapshot before it for the event streams, then the
// answers. Between turns it sleeps until the game next has something to do, and frames at the
// game's frame rate only while something moves. In the program the server's one thread drives it
// (Server::run), so a press is read, run, pictured and answered on that thread without a hand-off;
// the browser's worker drives it from its timer. run() drives it on a thread of its own, for
// callers with no server (the loop's and the router's tests). The queue is the only lock: the game
// itself never sees more than one thread at a time.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "app/game_api.h"
#include "app/snapshot_delta.h"

namespace sky {

// One published snapshot: its JSON text, shared by every reader.
struct Published {
  std::uint64_t seq = 0;  // 1, 2, 3 ... in publishing order; 0 before the first
  std::uint64_t revision = 0;
  std::shared_ptr<const std::string> json;
};

// When the loop turns and how far each frame moves the game on, in real seconds on the
// loop's own clock. Frames fall on a grid of the frame period, as if the game framed all the time:
// the grid frames in which nothing was due are run as one step at the next turn, and
// the frame after an input is the next grid frame, run early. So whatever brings the turn, game
// time is the time that passed and every timed task falls on the frame it always did.
class FramePacer {
 public:
  explicit FramePacer(double now = 0) : clock_(now) {}

  // The moment to wake for the game's next frame, given its idle_seconds(); infinity when only
  // an input can change anything.
  double plan(double period, double idle);

  // One wake at `now`. First the grid frames that came due while the thread slept, as one step;
  // then, when there is input, `run_input` and the frame that follows it. Returns the frames run.
  template <class RunInput>
  int wake(GameApi& game, double now, double period, bool input, RunInput&& run_input) {
    int frames = 0;
    if (double step = catch_up(now, period); step > 0) {
      game.frame(step);
      ++frames;
    }
    if (input) {
      run_input();
      game.frame(input_step(now, period));
      ++frames;
    }
    return frames;
  }

  // The real moment the game's clock stands at.
  double clock() const { return clock_; }

  // The longest real step one frame is given beyond what was planned: after a stall (a long
  // development request, the machine asleep) the game carries on instead of jumping ahead.
  static constexpr double kMaxStallSeconds = 1.0 / 3.0;

 private:
  double catch_up(double now, double period);
  double input_step(double now, double period);

  double clock_;
  double deadline_ = 0;
};

// Event-stream texts, ready to send as they are.
std::string snapshot_event(const std::string& snapshot_json);

class GameLoop {
 public:
  using Command = std::function<ApiResult(GameApi&)>;
  enum class Wake { Snapshot, Ended, Timeout };

  // `interrupt` (may be null) stops the loop once set: the flag of stop_on_signals() wakes a
  // sleeping loop at once, any other flag is looked at on the loop's next wake.
  explicit GameLoop(GameApi& game, const std::atomic<bool>* interrupt = nullptr);
  ~GameLoop();
  GameLoop(const GameLoop&) = delete;
  GameLoop& operator=(const GameLoop&) = delete;

  // --- any thread ---
  // Queues the command for the next turn and waits for its answer (never on the thread that turns
  // the loop). The answer is given after the frame that follows the command has published its
  // snapshot, so whoever reads the snapshot after an answer sees the command's effect.
  ApiResult call(Command command);
  // The same without waiting: `done` gets the answer in the turn that ran it (or at once, on the
  // caller's thread, once the game has ended). It must be quick and must not call back into the loop.
  void call_async(Command command, std::function<void(ApiResult)> done);
  // `wake` runs, on the caller's thread, each time a command is queued or stop() is asked: a
  // driver that turns the loop itself (the server's thread) schedules a turn. It may be set or
  // cleared at any time; it must be quick and must not call back into the loop.
  void on_work(std::function<void()> wake);
  // `notify` runs (on the thread that turns the loop, or the caller of hang_up) after each
  // publication, at the end and at the hang-up: a reader that must not block learns there is
  // something to read. It may be set or cleared at any time; it must be quick and must not call
  // back into the loop.
  void watch(std::function<void()> notify);
  Published latest() const;
  // Waits until there is a snapshot newer than `seen` (Snapshot, `out` filled), the game has ended
  // or the streams were hung up (Ended, once every newer snapshot was taken), or the timeout.
  Wake wait_newer(std::uint64_t seen, std::chrono::milliseconds timeout, Published& out) const;
  // The same wait for an event stream that has shown the snapshot numbered `seen`: `events` gets
  // what it sends next and `seen` moves on. A new stream (seen 0), or one too far behind, gets the
  // whole snapshot; the others only the changes since, one event for each snapshot that changed
  // something a reader sees (see app/snapshot_delta.h), the clock's seconds the readers count
  // themselves left out (stream_change). While time runs faster than real time,
  // changes no input asked for (the clock ticking) reach the streams at most once a real second,
  // gathered into one event; `seen` counts what the streams were sent, not latest().seq.
  Wake wait_events(std::uint64_t& seen, std::chrono::milliseconds timeout, std::string& events) const;
  // Asks the driver to end the loop after the turn in progress (run() returns).
  void stop();
  // stop() was asked or the interrupt is set: the driver ends the loop instead of turning it.
  bool stop_asked() const;
  // Releases everyone waiting in wait_newer for good (the server is closing).
  void hang_up();
  bool ended() const;

  // --- the thread that turns the loop (the one that built the game, or one at a time after it) ---
  // Publishes the snapshot and its change when the revision changed since the last publication
  // (or none was made), to the streams at once.
  void publish() { publish(true, stream_clock_); }
  // Turns the loop on the calling thread, asleep between turns, until the game asks to quit, stop()
  // is called, the interrupt is set, or a frame fails; then ends it. For callers with no server.
  void run();
  // One turn for a driver that keeps time itself (the server's thread, the browser's worker): at
  // `now`, on the pacer's clock, the grid frames that came due, the queued commands with the frame
  // that follows them, the picture, then the answers. Gives the moment to turn next on that clock
  // (infinity: only input can change anything), or nothing once the game asks to quit; the driver
  // then ends the loop with end(). Throws when a frame fails; the driver then ends the loop with
  // fail().
  std::optional<double> turn(FramePacer& pacer, double now);
  // The moment to turn next on the pacer's clock, as turn() gives it: for a driver's first sleep.
  double plan(FramePacer& pacer);
  // Ends the loop for good because the game failed: waiting requests get 503, streams the quit.
  void fail(const std::string& reason);
  // Ends the loop for good: waiting requests get 503, the streams the quit.
  void end();
  // Set when the loop ended because the game threw; holds the reason.
  bool failed() const { return !failure_.empty(); }
  const std::string& failure() const { return failure_; }
  std::uint64_t frames() const { return frames_; }
  std::uint64_t wakes() const { return wakes_; }
  std::uint64_t snapshots_built() const { return built_; }

  // How many changes a lagging stream can catch up on before it is sent the whole snapshot.
  static constexpr std::size_t kKeptChanges = 64;
  // While time runs fast, the shortest real time between two stream events no input asked for.
  static constexpr double kUnaskedEventSeconds = 1.0;


 private:
  struct Pending {
    Command command;
    std::function<void(ApiResult)> done;
  };
  void notify_watcher();
  void wake(FramePacer& pacer, double now, double period, std::deque<Pending>& batch);
  // `asked`: an input ran since the last publication, so its picture goes to the streams at once.
  // `now`: real seconds on the loop's clock.
  void publish(bool asked, double now);
  // When a held change must reach the streams (infinity when none is held).
  double stream_due() const;

  GameApi& game_;
  const std::atomic<bool>* interrupt_;

  mutable std::mutex mu_;
  std::condition_variable work_cv_;          // a command, or stop
  mutable std::condition_variable snap_cv_;  // a snapshot was published, or the end
  std::deque<Pending> queue_;
  bool stop_requested_ = false;
  bool ended_ = false;
  bool hung_up_ = false;
  Published latest_;
  Published streamed_;  // the last snapshot the event streams were given
  std::function<void()> watcher_;
  std::function<void()> waker_;  // called under mu_
  // The change events of the last streamed snapshots: (seq, text, empty when nothing shown changed).
  std::deque<std::pair<std::uint64_t, std::shared_ptr<const std::string>>> changes_;
  // Set when a stream was given the whole picture: the clock's next second is sent, not counted.
  mutable std::atomic<bool> resync_clock_{false};

  // The turning thread only.
  bool have_published_ = false;
  std::uint64_t published_revision_ = 0;
  Picture last_streamed_;  // what the streams' copies hold
  Picture held_;           // a newer picture the streams have not been sent yet
  bool holding_ = false;
  bool have_streamed_ = false;
  double streamed_at_ = 0;  // when the streams' picture last moved on (sent, or nothing to send)
  SentClock sent_clock_;
  double stream_clock_ = 0;  // the loop's clock at its last wake
  std::atomic<std::uint64_t> frames_{0};
  std::atomic<std::uint64_t> wakes_{0};
  std::atomic<std::uint64_t> built_{0};
  std::string failure_;
};

// Installs SIGINT and SIGTERM handlers that set the returned flag, and ignores SIGPIPE.
const std::atomic<bool>& stop_on_signals();

}  // namespace sky
