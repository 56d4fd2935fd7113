#include "app/game_loop.h"

#include <signal.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <exception>

#include "app/snapshot_delta.h"

namespace sky {

namespace {

using Clock = std::chrono::steady_clock;

std::string to_text(const nlohmann::json& j) {
  // Game texts are UTF-8; should one ever not be, it is mended rather than stopping the game.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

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

Clock::duration frame_period(double seconds) {
  seconds = std::clamp(seconds, 1.0 / 240.0, 1.0);
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

std::atomic<bool> g_signalled{false};

extern "C" void on_stop_signal(int) { g_signalled.store(true); }

}  // namespace

std::string snapshot_event(const std::string& snapshot_json) {
  std::string out;
  out.reserve(snapshot_json.size() + 24);
  out += "event: snapshot\ndata: ";
  out += snapshot_json;
  out += "\n\n";
  return out;
}

GameLoop::GameLoop(GameApi& game, const std::atomic<bool>* interrupt) : game_(game), interrupt_(interrupt) {}

ApiResult GameLoop::call(Command command) {
  std::future<ApiResult> answer;
  {
    std::lock_guard lock(mu_);
    if (ended_) return ApiResult::fail(503, "the game has ended");
    queue_.push_back(Pending{std::move(command), {}});
    answer = queue_.back().answer.get_future();
  }
  return answer.get();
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
  while (true) {
    bool woke = snap_cv_.wait_until(lock, until, [&] { return latest_.seq > seen || ended_ || hung_up_; });
    if (!woke) return Wake::Timeout;
    if (latest_.seq <= seen || hung_up_) return Wake::Ended;
    bool caught_up = seen > 0 && !changes_.empty() && changes_.front().first <= seen + 1;
    if (!caught_up) {
      auto text = latest_.json;
      seen = latest_.seq;
      lock.unlock();
      events = snapshot_event(*text);
      return Wake::Snapshot;
    }
    for (auto& [seq, text] : changes_)
      if (seq > seen) events += *text;
    seen = latest_.seq;
    // Snapshots that changed nothing a reader sees are not worth waking a stream for.
    if (!events.empty()) return Wake::Snapshot;
  }
}

void GameLoop::stop() {
  {
    std::lock_guard lock(mu_);
    stop_requested_ = true;
  }
  work_cv_.notify_all();
}

void GameLoop::hang_up() {
  {
    std::lock_guard lock(mu_);
    hung_up_ = true;
  }
  snap_cv_.notify_all();
}

bool GameLoop::ended() const {
  std::lock_guard lock(mu_);
  return ended_;
}

void GameLoop::publish() {
  std::uint64_t revision = game_.revision();
  if (have_published_ && revision == published_revision_) return;
  auto snapshot = game_.snapshot();
  auto text = std::make_shared<const std::string>(to_text(snapshot));
  std::shared_ptr<const std::string> change;
  if (have_published_) {
    auto delta = snapshot_delta(last_snapshot_, snapshot);
    change = std::make_shared<const std::string>(delta.empty() ? "" : "data: " + to_text(delta) + "\n\n");
  }
  last_snapshot_ = std::move(snapshot);
  ++built_;
  have_published_ = true;
  published_revision_ = revision;
  {
    std::lock_guard lock(mu_);
    latest_ = Published{latest_.seq + 1, revision, std::move(text)};
    if (change) changes_.emplace_back(latest_.seq, std::move(change));
    if (changes_.size() > kKeptChanges) changes_.pop_front();
  }
  snap_cv_.notify_all();
}

void GameLoop::run() {
  auto last = Clock::now();
  auto next = last + frame_period(game_.frame_seconds());
  try {
    publish();
    while (!game_.quit_requested()) {
      std::deque<Pending> batch;
      {
        std::unique_lock lock(mu_);
        work_cv_.wait_until(lock, next, [&] { return stop_requested_; });
        if (stop_requested_ || (interrupt_ && interrupt_->load())) break;
        batch.swap(queue_);
      }
      auto now = Clock::now();
      double dt = std::min(std::chrono::duration<double>(now - last).count(), kMaxFrameSeconds);
      last = now;

      // This frame's input first, then the frame, which also commits what the input wrote.
      std::vector<ApiResult> answers;
      answers.reserve(batch.size());
      for (auto& p : batch) answers.push_back(run_guarded(p.command, game_));
      std::exception_ptr failed;
      try {
        game_.frame(dt);
        ++frames_;
        publish();
      } catch (...) {
        failed = std::current_exception();
      }
      // Answers go out only now, so nobody sees an answer before the picture that shows it.
      for (std::size_t i = 0; i < batch.size(); ++i) batch[i].answer.set_value(std::move(answers[i]));
      if (failed) std::rethrow_exception(failed);

      // Fell behind (a long frame or request): carry on from now rather than racing to catch up.
      next = std::max(next + frame_period(game_.frame_seconds()), now);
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
  for (auto& p : left) p.answer.set_value(ApiResult::fail(503, "the game has ended"));
}

const std::atomic<bool>& stop_on_signals() {
  struct sigaction sa {};
  sa.sa_handler = on_stop_signal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  return g_signalled;
}

}  // namespace sky
