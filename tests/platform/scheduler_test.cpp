/*
 * Drives a Scheduler by hand: tasks are registered with an owner, and advance() moves time by a
 * chosen step and runs what is due, so no test depends on a real clock. Callbacks run inside
 * advance() and may themselves add or cancel tasks, which is where the order rules matter.
 */
#include "platform/scheduler.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace sky {
namespace {

TEST(Scheduler, TimeScaleStretchesGameWaitsButNotRealOnes) {
  Scheduler s;
  s.set_time_scale(30);
  bool game_done = false, real_done = false;
  s.after(this, 60, [&] { game_done = true; });
  s.after(this, 1.5, [&] { real_done = true; }, WaitKind::Real);
  for (int i = 0; i < 60; ++i) s.advance(1.0 / 60);  // one real second = 30 game seconds
  EXPECT_FALSE(game_done);
  EXPECT_FALSE(real_done);
  for (int i = 0; i < 30; ++i) s.advance(1.0 / 60);  // 1.5 real s, 45 game s
  EXPECT_TRUE(real_done);
  EXPECT_FALSE(game_done);
  // 121 frames in all make about 60.5 game seconds; the one frame beyond 120 absorbs rounding.
  for (int i = 0; i < 31; ++i) s.advance(1.0 / 60);
  EXPECT_TRUE(game_done);
}

TEST(Scheduler, ChainedWaitsDoNotDriftWithTheFrameRate) {
  Scheduler s;
  int ticks = 0;
  // A std::function so that the callback can name itself; it is captured by reference and must
  // outlive the advances.
  std::function<void()> tick = [&] {
    ++ticks;
    s.after(&s, 1.0, tick);
  };
  s.after(&s, 1.0, tick);
  // 7 fps does not divide a second; sixty chained waits still end after sixty seconds.
  for (int i = 0; i < 7 * 60 + 1; ++i) s.advance(1.0 / 7);
  // If rounding made each wait end a frame late and the next began there, a tick would take 8
  // frames and 421 frames would give only 52.
  EXPECT_EQ(ticks, 60);
}

TEST(Scheduler, CancelByOwnerStopsOnlyThatOwnersSequences) {
  Scheduler s;
  int a = 0, b = 0;
  // Only the addresses matter, as owner tags.
  int owner_a = 0, owner_b = 0;
  s.after(&owner_a, 0.5, [&] { ++a; });
  s.every_frame(&owner_a, [&] { ++a; });
  s.after(&owner_b, 0.5, [&] { ++b; });
  EXPECT_EQ(s.pending_count(&owner_a), 2u);
  s.cancel_owner(&owner_a);
  for (int i = 0; i < 60; ++i) s.advance(1.0 / 60);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
}

TEST(Scheduler, TaskAddedDuringAFrameWaitsForTheNextOne) {
  Scheduler s;
  std::vector<int> order;
  s.after(this, 0, [&] {
    order.push_back(1);
    // Run in the same advance, a task that keeps adding itself would never let the frame end.
    s.next_frame(this, [&] { order.push_back(2); });
  });
  s.advance(0.016);
  EXPECT_EQ(order, std::vector<int>{1});
  s.advance(0.016);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(Scheduler, DueTasksRunEarliestFirstAndACancelledOneNever) {
  Scheduler s;
  std::vector<int> order;
  // Declared ahead so the callback can capture it; the id is filled in before advance() runs
  // anything.
  std::uint64_t later = 0;
  s.after(this, 0.3, [&] { order.push_back(3); });
  s.after(this, 0.1, [&] {
    order.push_back(1);
    s.cancel(later);
  });
  later = s.after(this, 0.2, [&] { order.push_back(2); });
  // One step makes all three due together, so the cancel has to reach a task that is already due.
  s.advance(1.0);
  EXPECT_EQ(order, (std::vector<int>{1, 3}));
}

TEST(Scheduler, IdleSecondsIsTheRealWaitToTheNextThingToDo) {
  constexpr double kForever = std::numeric_limits<double>::infinity();
  Scheduler s;
  EXPECT_EQ(s.idle_seconds(), kForever);
  auto game = s.after(this, 3.0, [] {});
  EXPECT_DOUBLE_EQ(s.idle_seconds(), 3.0);
  s.set_time_scale(30);  // game waits shrink in real time, real ones do not
  // 3 game seconds / 30 = 0.1 real seconds.
  EXPECT_DOUBLE_EQ(s.idle_seconds(), 0.1);
  s.after(this, 0.05, [] {}, WaitKind::Real);
  EXPECT_DOUBLE_EQ(s.idle_seconds(), 0.05);
  // 0.2 real seconds are 6 game seconds, enough for both waits.
  s.advance(0.2);
  EXPECT_EQ(s.idle_seconds(), kForever);
  s.after(this, 1.0, [] {});
  s.set_time_scale(0);  // frozen game time: only input can move it
  EXPECT_EQ(s.idle_seconds(), kForever);
  s.set_time_scale(1);
  s.advance(2.0);  // overdue is due now
  s.after(this, 1.0, [] {});
  s.advance(1.5);
  EXPECT_FALSE(s.is_pending(game));
  auto each = s.every_frame(this, [] {});
  EXPECT_EQ(s.idle_seconds(), 0.0);
  s.cancel(each);
  s.next_frame(this, [] {});
  EXPECT_EQ(s.idle_seconds(), 0.0);
  // A step of zero is still a frame, so the next_frame task runs.
  s.advance(0);
  EXPECT_EQ(s.idle_seconds(), kForever);
}

}  // namespace
}  // namespace sky
