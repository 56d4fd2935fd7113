#include "app/game_loop.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <limits>
#include <thread>

#include "fake_game.h"

namespace sky {
namespace {

using namespace std::chrono_literals;
using test::FakeGame;

// The loop on a thread of its own, as in the program; stopped and joined at the end.
struct RunningLoop : ::testing::Test {
  FakeGame game;
  std::atomic<bool> interrupt{false};
  GameLoop loop{game, &interrupt};
  std::thread thread;
  std::thread::id game_thread;

  void SetUp() override {
    thread = std::thread([this] { loop.run(); });
    game_thread = thread.get_id();
  }
  void TearDown() override {
    loop.stop();
    if (thread.joinable()) thread.join();
  }
  // Waits (bounded, so a fault fails instead of hanging) until pred holds.
  template <class Pred>
  bool eventually(Pred pred) {
    for (int i = 0; i < 500; ++i) {
      if (pred()) return true;
      std::this_thread::sleep_for(10ms);
    }
    return pred();
  }
};

TEST_F(RunningLoop, InputAndFramesRunOnTheGameThreadOnly) {
  ASSERT_EQ(loop.call([](GameApi& g) { return g.press("Menu/Bag_Btn"); }).status, 200);
  ASSERT_TRUE(eventually([&] { return game.frames > 2; }));
  EXPECT_EQ(game.input_thread.load(), game_thread);
  EXPECT_EQ(game.frame_thread.load(), game_thread);
  EXPECT_NE(game_thread, std::this_thread::get_id());
}

TEST_F(RunningLoop, InputIsFollowedByTheFrameThatCommitsItBeforeTheAnswer) {
  for (int i = 0; i < 5; ++i) {
    int frames_then = -1;
    loop.call([&](GameApi& g) {
      frames_then = game.frames;
      return g.press("Menu/Bag_Btn");
    });
    EXPECT_GT(game.frames, frames_then);
  }
  // Even when the input quits the game, its frame still runs.
  int frames_then = -1;
  loop.call([&](GameApi& g) {
    frames_then = game.frames;
    return g.press("Menu/Exit_Btn");
  });
  thread.join();
  EXPECT_EQ(game.frames, frames_then + 1);
}

TEST_F(RunningLoop, AnAnswerComesOnlyAfterThePictureThatShowsIt) {
  for (int i = 0; i < 20; ++i) {
    loop.call([](GameApi& g) { return g.press("Menu/Bag_Btn"); });
    auto latest = loop.latest();
    ASSERT_TRUE(latest.json);
    EXPECT_EQ(latest.revision, game.rev.load());
    EXPECT_EQ(nlohmann::json::parse(*latest.json)["bag"], i % 2 == 0);
  }
}

TEST_F(RunningLoop, TheSnapshotIsBuiltOnlyWhenTheRevisionMoves) {
  ASSERT_TRUE(eventually([&] { return game.frames > 10; }));
  EXPECT_EQ(loop.snapshots_built(), 1u);
  auto before = loop.latest().seq;
  loop.call([](GameApi& g) { return g.press("Menu/Bag_Btn"); });
  EXPECT_EQ(loop.snapshots_built(), 2u);
  EXPECT_EQ(loop.latest().seq, before + 1);
  // A refused press moves nothing, so nothing new is built.
  loop.call([](GameApi& g) { return g.press("Menu/Locked_Btn"); });
  EXPECT_EQ(loop.snapshots_built(), 2u);
}

TEST_F(RunningLoop, WaitersWakeForANewPictureAndTimeOutWithoutOne) {
  Published p;
  ASSERT_EQ(loop.wait_newer(0, 2s, p), GameLoop::Wake::Snapshot);
  auto seen = p.seq;
  EXPECT_EQ(loop.wait_newer(seen, 30ms, p), GameLoop::Wake::Timeout);
  std::thread presser([&] { loop.call([](GameApi& g) { return g.drag(3); }); });
  EXPECT_EQ(loop.wait_newer(seen, 5s, p), GameLoop::Wake::Snapshot);
  EXPECT_GT(p.seq, seen);
  presser.join();
}

TEST_F(RunningLoop, FailuresInsideARequestAnswerAndTheGameGoesOn) {
  auto wrong_type = loop.call([](GameApi& g) { return g.set("Set/Volume_Slider", "loud"); });
  EXPECT_EQ(wrong_type.status, 400);
  EXPECT_TRUE(wrong_type.body.contains("error"));
  auto broken = loop.call([](GameApi& g) { return g.press("Menu/Broken_Btn"); });
  EXPECT_EQ(broken.status, 500);
  EXPECT_TRUE(broken.body.contains("error"));
  EXPECT_EQ(loop.call([](GameApi& g) { return g.set("Set/Volume_Slider", 7); }).status, 200);
  EXPECT_FALSE(loop.ended());
}

TEST_F(RunningLoop, QuittingPublishesTheLastPictureThenEnds) {
  Published p;
  loop.wait_newer(0, 2s, p);
  auto seen = p.seq;
  EXPECT_EQ(loop.call([](GameApi& g) { return g.press("Menu/Exit_Btn"); }).status, 200);
  thread.join();
  EXPECT_TRUE(loop.ended());
  EXPECT_FALSE(loop.failed());
  ASSERT_EQ(loop.wait_newer(seen, 1s, p), GameLoop::Wake::Snapshot);
  EXPECT_EQ(nlohmann::json::parse(*p.json)["quit"], true);
  EXPECT_EQ(loop.wait_newer(p.seq, 1s, p), GameLoop::Wake::Ended);
  int calls = game.calls;
  EXPECT_EQ(loop.call([](GameApi& g) { return g.press("Menu/Bag_Btn"); }).status, 503);
  EXPECT_EQ(game.calls, calls);
}

TEST_F(RunningLoop, TheInterruptEndsTheLoop) {
  interrupt = true;
  thread.join();
  EXPECT_TRUE(loop.ended());
  EXPECT_FALSE(loop.failed());
}

TEST_F(RunningLoop, AFrameThatThrowsEndsTheLoopWithItsReason) {
  game.throw_in_frame = true;
  thread.join();
  EXPECT_TRUE(loop.failed());
  EXPECT_EQ(loop.failure(), "the frame broke");
  EXPECT_EQ(loop.call([](GameApi& g) { return g.press("Menu/Bag_Btn"); }).status, 503);
}

TEST_F(RunningLoop, HangingUpReleasesWaitersForGood) {
  Published p;
  loop.wait_newer(0, 2s, p);
  std::thread waiter([&] { EXPECT_EQ(loop.wait_newer(p.seq, 10s, p), GameLoop::Wake::Ended); });
  loop.hang_up();
  waiter.join();
  EXPECT_EQ(loop.wait_newer(0, 10s, p), GameLoop::Wake::Ended);
}

TEST_F(RunningLoop, AStallIsNotPassedOnAsOneHugeFrame) {
  loop.call([](GameApi& g) { return g.press("Menu/Slow_Btn"); });  // 0.6 s on the game thread
  int after = game.frames;
  ASSERT_TRUE(eventually([&] { return game.frames > after + 2; }));
  EXPECT_GT(game.max_dt.load(), 0.0);
  EXPECT_LE(game.max_dt.load(), FramePacer::kMaxStallSeconds);
}

TEST(SleepingLoop, AGameWithNothingToDoSleepsAndAnInputWakesItAtOnce) {
  FakeGame game;
  game.idle = std::numeric_limits<double>::infinity();
  GameLoop loop{game};
  std::thread thread([&] { loop.run(); });
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(loop.wakes(), 0u);
  EXPECT_EQ(game.frames, 0);
  for (int i = 1; i <= 3; ++i) {
    int frames_then = -1;
    ASSERT_EQ(loop.call([&](GameApi& g) {
                frames_then = game.frames;
                return g.press("Menu/Bag_Btn");
              }).status,
              200);
    EXPECT_EQ(game.frames, frames_then + 1);  // the frame that commits it, before the answer
    EXPECT_EQ(loop.wakes(), static_cast<std::uint64_t>(i));
    EXPECT_EQ(loop.latest().json->find("\"bag\":true") != std::string::npos, i % 2 == 1);  // published too
  }
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(loop.wakes(), 3u);
  loop.stop();
  thread.join();
  EXPECT_TRUE(loop.ended());
}

TEST(SleepingLoop, TheSignalFlagWakesALoopAsleepUntilInput) {
  FakeGame game;
  game.idle = std::numeric_limits<double>::infinity();
  GameLoop loop{game, &stop_on_signals()};
  std::thread thread([&] { loop.run(); });
  std::this_thread::sleep_for(50ms);
  ::kill(::getpid(), SIGTERM);
  thread.join();
  EXPECT_TRUE(loop.ended());
  EXPECT_FALSE(loop.failed());
}


// A game whose clock text changes every frame, at the time scale the test sets.
struct TickingGame : FakeGame {
  double scale = 30;
  void frame(double dt) override {
    FakeGame::frame(dt);
    ++rev;
  }
  double time_scale() const override { return scale; }
  nlohmann::json snapshot() const override {
    auto j = FakeGame::snapshot();
    j["clock"] = rev.load();
    return j;
  }
};

// Turns the loop by hand on its own clock, as the browser's worker does, and counts what an event
// stream is sent over `seconds` of real time.
struct StreamCount {
  int events = 0;           // change events after the first whole snapshot
  std::uint64_t pictures = 0;  // snapshots published (what GET /api/snapshot answers)
};
StreamCount stream_for(TickingGame& game, double seconds, double press_at = -1) {
  GameLoop loop(game);
  FramePacer pacer(0);
  loop.publish();
  std::uint64_t seen = 0;
  std::string text;
  EXPECT_EQ(loop.wait_events(seen, 0ms, text), GameLoop::Wake::Snapshot);  // the whole picture first
  StreamCount out;
  std::uint64_t first = loop.latest().seq;
  bool pressed = false;
  for (double t = 1.0 / 60; t <= seconds; t += 1.0 / 60) {
    if (press_at >= 0 && !pressed && t >= press_at) {
      loop.call_async([](GameApi& g) { return g.press("Menu/Bag_Btn"); }, [](ApiResult) {});
      pressed = true;
      loop.turn(pacer, t);
      // The answer's picture goes out in the same turn, whatever the time scale.
      EXPECT_EQ(loop.wait_events(seen, 0ms, text), GameLoop::Wake::Snapshot) << "at " << t;
      EXPECT_NE(text.find("\"bag\":true"), std::string::npos) << text;
      ++out.events;
      continue;
    }
    loop.turn(pacer, t);
    while (loop.wait_events(seen, 0ms, text) == GameLoop::Wake::Snapshot) ++out.events;
  }
  out.pictures = loop.latest().seq - first;
  return out;
}

TEST(StreamEvents, AtX30TheTickingClockReachesTheStreamsOnceASecondAndAnInputAtOnce) {
  TickingGame fast;
  auto quiet = stream_for(fast, 5.0);
  // Every frame changed the picture and was published for GET /api/snapshot ...
  EXPECT_GE(quiet.pictures, 290u);
  // ... but the streams got one event a real second.
  EXPECT_GE(quiet.events, 4);
  EXPECT_LE(quiet.events, 5);

  TickingGame pressed;
  auto with_input = stream_for(pressed, 5.0, 2.5);
  EXPECT_GE(with_input.events, 5);
  EXPECT_LE(with_input.events, 7);

  // At x1 every change is sent as it comes.
  TickingGame slow;
  slow.scale = 1;
  EXPECT_GE(stream_for(slow, 2.0).events, 115);
}

}  // namespace
}  // namespace sky
