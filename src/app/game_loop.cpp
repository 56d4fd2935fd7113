#include "app/game_loop.h"

#include <signal.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include "app/snapshot_delta.h"

namespace sky {

namespace {

using Clock = std::chrono::steady_clock;

ApiResult run_guarded(const GameLoop::Command& command, GameApi& game) {
  try {
    return command(game);
  } catch (const nlohmann::json::exception& e) {
    return ApiResult::fail(400, std::string("a value has the wrong type: ") + e.what());
  } catch (const std::exception& e) {
    spdlog::error("a request failed inside the game: {}", e.what());
  } catch (...) {
    spdlog::error("a request failed inside the game");
  }
  return ApiResult::fail(500, "the game could not do that");
}

double frame_period(double seconds) { return std::clamp(seconds, 1.0 / 240.0, 1.0); }

constexpr double kForever = std::numeric_limits<double>::infinity();
// A wake a hair before its grid moment (clock rounding) still counts as on it.
constexpr double kSlack = 1e-6;

std::atomic<bool> g_signalled{false};
// Loops that watch g_signalled, stopped by the thread that waits for the signals.
std::mutex g_watchers_mu;
std::vector<GameLoop*> g_watchers;

}  // namespace

std::string snapshot_event(const std::string& snapshot_json) {
  std::string out;
  out.reserve(snapshot_json.size() + 24);
  out += "event: snapshot\ndata: ";
  out += snapshot_json;
  out += "\n\n";
  return out;
}


double FramePacer::plan(double period, double idle) {
  if (!(idle < kForever)) return deadline_ = kForever;
  // Early rather than late: a frame woken too soon just plans again.
  double frames = std::max(1.0, std::ceil(idle / period - kSlack));
  return deadline_ = clock_ + frames * period;
}

double FramePacer::catch_up(double now, double period) {
  double lag = now - clock_;
  // Far past the planned wake is a stall: the time beyond the limit is let go.
  double limit = std::max(deadline_ - clock_, kMaxStallSeconds);
  if (lag > limit) {
    clock_ = now - limit;
    lag = limit;
  }
  double frames = std::floor(lag / period + kSlack);
  if (frames < 1) return 0;
  double step = frames * period;
  if (step > limit) step = (frames - 1) * period;
  clock_ += step;
  return step;
}

double FramePacer::input_step(double now, double period) {
  // An earlier input already ran the frame this one would join: its frame moves no time.
  if (clock_ > now + kSlack) return 0;
  clock_ += period;
  return period;
}

GameLoop::GameLoop(GameApi& game, const std::atomic<bool>* interrupt) : game_(game), interrupt_(interrupt) {
  if (interrupt_ == &g_signalled) {
    std::lock_guard lock(g_watchers_mu);
    g_watchers.push_back(this);
  }
}

GameLoop::~GameLoop() {
  std::lock_guard lock(g_watchers_mu);
  std::erase(g_watchers, this);
}

ApiResult GameLoop::call(Command command) {
  auto answer = std::make_shared<std::promise<ApiResult>>();
  auto got = answer->get_future();
  call_async(std::move(command), [answer](ApiResult r) { answer->set_value(std::move(r)); });
  return got.get();
}

void GameLoop::call_async(Command command, std::function<void(ApiResult)> done) {
  {
    std::lock_guard lock(mu_);
    if (!ended_) {
      queue_.push_back(Pending{std::move(command), std::move(done)});
      done = nullptr;
      if (waker_) waker_();
    }
  }
  if (done) return done(ApiResult::fail(503, "the game has ended"));
  work_cv_.notify_all();  // for run(), asleep until input comes
}

void GameLoop::on_work(std::function<void()> wake) {
  std::lock_guard lock(mu_);
  waker_ = std::move(wake);
}

void GameLoop::watch(std::function<void()> notify) {
  std::lock_guard lock(mu_);
  watcher_ = std::move(notify);
}

void GameLoop::notify_watcher() {
  std::function<void()> w;
  {
    std::lock_guard lock(mu_);
    w = watcher_;
  }
  if (w) w();
}

Published GameLoop::latest() const {
  std::lock_guard lock(mu_);
  return latest_;
}

GameLoop::Wake GameLoop::wait_newer(std::uint64_t seen, std::chrono::milliseconds timeout, Published& out) const {
  std::unique_lock lock(mu_);
  bool woke = snap_cv_.wait_for(lock, timeout, [&] { return latest_.seq > seen || ended_ || hung_up_; });
  if (!woke) return Wake::Timeout;
  if (latest_.seq > seen && !hung_up_) {
    out = latest_;
    return Wake::Snapshot;
  }
  return Wake::Ended;
}

GameLoop::Wake GameLoop::wait_events(std::uint64_t& seen, std::chrono::milliseconds timeout,
                                     std::string& events) const {
  auto until = Clock::now() + timeout;
  std::unique_lock lock(mu_);
  events.clear();
  auto ready = [&] { return streamed_.seq > seen || ended_ || hung_up_; };
  while (true) {
    // A zero timeout only looks: a timed wait for a moment already past still sleeps and wakes.
    bool woke = timeout.count() <= 0 ? ready() : snap_cv_.wait_until(lock, until, ready);
    if (!woke) return Wake::Timeout;
    if (streamed_.seq <= seen || hung_up_) return Wake::Ended;
    bool caught_up = seen > 0 && !changes_.empty() && changes_.front().first <= seen + 1;
    if (!caught_up) {
      resync_clock_ = true;
      auto text = streamed_.json;
      seen = streamed_.seq;
      lock.unlock();
      events = snapshot_event(*text);
      return Wake::Snapshot;
    }
    for (auto& [seq, text] : changes_)
      if (seq > seen) events += *text;
    seen = streamed_.seq;
    // Snapshots that changed nothing a reader sees are not worth waking a stream for.
    if (!events.empty()) return Wake::Snapshot;
  }
}

void GameLoop::stop() {
  {
    std::lock_guard lock(mu_);
    stop_requested_ = true;
    if (waker_) waker_();
  }
  work_cv_.notify_all();
}

bool GameLoop::stop_asked() const {
  std::lock_guard lock(mu_);
  return stop_requested_ || (interrupt_ && interrupt_->load());
}

void GameLoop::hang_up() {
  {
    std::lock_guard lock(mu_);
    hung_up_ = true;
  }
  snap_cv_.notify_all();
  notify_watcher();
}

bool GameLoop::ended() const {
  std::lock_guard lock(mu_);
  return ended_;
}

void GameLoop::publish(bool asked, double now) {
  std::uint64_t revision = game_.revision();
  if (!have_published_ || revision != published_revision_) {
    held_ = game_.picture();
    auto text = std::make_shared<const std::string>(picture_text(held_));
    ++built_;
    have_published_ = true;
    published_revision_ = revision;
    holding_ = true;
    {
      std::lock_guard lock(mu_);
      latest_ = Published{latest_.seq + 1, revision, std::move(text)};
    }
    snap_cv_.notify_all();
  }
  if (!holding_) return;
  // At x30 the clock's text changes thirty times a real second: nobody asked for those, and one
  // event a second shows the same play for a thirtieth of the bytes.
  bool unasked_too_soon = !asked && have_streamed_ && game_.time_scale() > 1.0 &&
                          now < streamed_at_ + kUnaskedEventSeconds;
  if (unasked_too_soon) return;
  std::shared_ptr<const std::string> change;
  if (have_streamed_) {
    // A page that has just connected counts from the moment its picture came, not from the
    // clock's second: the next second goes out to set it right.
    if (resync_clock_.exchange(false)) sent_clock_.reading = nullptr;
    auto delta = stream_change(last_streamed_, held_, now, sent_clock_);
    if (!delta.empty()) change = std::make_shared<const std::string>("data: " + compact_text(delta) + "\n\n");
  }
  last_streamed_ = std::move(held_);
  held_ = {};
  holding_ = false;
  streamed_at_ = now;
  bool first = !have_streamed_;
  have_streamed_ = true;
  {
    std::lock_guard lock(mu_);
    // Nothing to send: a stream that connects now still gets the picture as it stands, and the
    // streams' copies differ from it in no more than the clock they count themselves.
    if (!first && !change) {
      streamed_.revision = latest_.revision;
      streamed_.json = latest_.json;
      return;
    }
    streamed_ = Published{streamed_.seq + 1, latest_.revision, latest_.json};
    if (change) changes_.emplace_back(streamed_.seq, std::move(change));
    if (changes_.size() > kKeptChanges) changes_.pop_front();
  }
  snap_cv_.notify_all();
  notify_watcher();
}

double GameLoop::stream_due() const {
  return holding_ ? streamed_at_ + kUnaskedEventSeconds : kForever;
}

void GameLoop::wake(FramePacer& pacer, double now, double period, std::deque<Pending>& batch) {
  ++wakes_;
  stream_clock_ = now;
  // The grid frames that came due, then this wake's input and the frame that commits what it
  // wrote, then one picture.
  std::vector<ApiResult> answers;
  answers.reserve(batch.size());
  std::exception_ptr failed;
  try {
    int ran = pacer.wake(game_, now, period, !batch.empty(), [&] {
      for (auto& p : batch) answers.push_back(run_guarded(p.command, game_));
    });
    frames_ += static_cast<std::uint64_t>(ran);
    if (ran || holding_) publish(!batch.empty(), now);
  } catch (...) {
    failed = std::current_exception();
  }
  // Answers go out only now, so nobody sees an answer before the picture that shows it.
  for (std::size_t i = 0; i < batch.size(); ++i)
    batch[i].done(i < answers.size() ? std::move(answers[i]) : ApiResult::fail(503, "the game has ended"));
  if (failed) std::rethrow_exception(failed);
}

std::optional<double> GameLoop::turn(FramePacer& pacer, double now) {
  double period = frame_period(game_.frame_seconds());
  std::deque<Pending> batch;
  {
    std::lock_guard lock(mu_);
    batch.swap(queue_);
  }
  wake(pacer, now, period, batch);
  if (game_.quit_requested()) return std::nullopt;
  return plan(pacer);
}

double GameLoop::plan(FramePacer& pacer) {
  return std::min(pacer.plan(frame_period(game_.frame_seconds()), game_.idle_seconds()), stream_due());
}

void GameLoop::fail(const std::string& reason) {
  failure_ = reason;
  spdlog::critical("the game stopped: {}", failure_);
  end();
}

void GameLoop::run() {
  const auto origin = Clock::now();
  auto seconds_now = [&] { return std::chrono::duration<double>(Clock::now() - origin).count(); };
  FramePacer pacer(seconds_now());
  try {
    publish();
    std::optional<double> next;
    if (!game_.quit_requested()) next = plan(pacer);
    while (next) {
      {
        std::unique_lock lock(mu_);
        auto woken = [&] { return stop_requested_ || !queue_.empty() || (interrupt_ && interrupt_->load()); };
        if (*next < kForever)  // a day at most, so the clock's arithmetic stays in range
          work_cv_.wait_until(lock, origin + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                                                 std::min(*next, seconds_now() + 86400.0))),
                              woken);
        else
          work_cv_.wait(lock, woken);
        if (stop_requested_ || (interrupt_ && interrupt_->load())) break;
      }
      next = turn(pacer, seconds_now());
    }
  } catch (const std::exception& e) {
    failure_ = e.what();
    spdlog::critical("the game stopped: {}", failure_);
  } catch (...) {
    failure_ = "an unknown error";
    spdlog::critical("the game stopped: {}", failure_);
  }
  end();
}

void GameLoop::end() {
  std::deque<Pending> left;
  {
    std::lock_guard lock(mu_);
    ended_ = true;
    left.swap(queue_);
  }
  snap_cv_.notify_all();
  notify_watcher();
  for (auto& p : left) p.done(ApiResult::fail(503, "the game has ended"));
}

const std::atomic<bool>& stop_on_signals() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The signals go to one waiting thread rather than a handler, so a loop asleep until the
    // next input can be woken. Threads started later inherit the blocked set.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread([set] {
      int sig = 0;
      sigwait(&set, &sig);
      g_signalled.store(true);
      std::lock_guard lock(g_watchers_mu);
      for (auto* loop : g_watchers) loop->stop();
    }).detach();
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
  });
  return g_signalled;
}

}  // namespace sky
