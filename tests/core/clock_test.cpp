// The game clock and its per-minute event.
#include <gtest/gtest.h>

#include "core/time_and_weather.h"
#include "fixtures/game_fixture.h"

namespace sky::test {
namespace {

class ClockTest : public GameTest {
 protected:
  TimeAndWeather& clock() { return *im().timeAndWeather; }
  void set(int d, int h, int m, int s) { clock().Day = d, clock().Hour = h, clock().Minute = m, clock().Second = s; }
};

// Each case starts one second before the expected time, so a single step must carry through every
// unit that is full: 23:59:59 on day 0 becomes 0:0:0 on day 1.
TEST_F(ClockTest, OneStepWrapsSecondsMinutesHoursAndDays) {
  struct Case {
    int d, h, m, s;
    const char* after;
  };
  const Case cases[] = {
      {0, 0, 0, 0, "0 天    0 : 0 : 1"},
      {0, 0, 59, 59, "0 天    1 : 0 : 0"},
      {0, 23, 59, 59, "1 天    0 : 0 : 0"},
      {3, 7, 5, 8, "3 天    7 : 5 : 9"},
  };
  for (auto& c : cases) {
    // A fresh game per case keeps the clock started by one case from ticking on in the next.
    restart();
    set(c.d, c.h, c.m, c.s);
    clock().UpdateGameTime();
    advance(1);
    EXPECT_EQ(clock().ReturnTimeStr(), c.after);
    EXPECT_EQ(text("GameTime_InfoWin/TimeText"), c.after);
  }
}

// The event fires after the minute is raised but before it wraps into the hour, so a handler
// reading Minute can meet 60 and must not assume 0 to 59.
TEST_F(ClockTest, HandlersSeeMinuteSixtyInTheLastMinuteOfAnHour) {
  set(0, 0, 59, 59);
  int seen = -1, calls = 0;
  clock().AddPerminute([&] { seen = clock().Minute, ++calls; });
  clock().UpdateGameTime();
  advance(1);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen, 60);
}

TEST_F(ClockTest, AHandlerAddedDuringTheEventWaitsForTheNextMinute) {
  int first = 0, added = 0;
  // Declared before the handler, which captures it by reference: the handle is assigned once
  // AddPerminute returns, well before the first minute passes.
  TimeAndWeather::Handle self = 0;
  self = clock().AddPerminute([&] {
    ++first;
    clock().AddPerminute([&] { ++added; });
    clock().RemovePerminute(self);
  });
  clock().UpdateGameTime();
  // The first minute runs only the original handler, which adds its successor and removes itself;
  // the second minute runs only the successor.
  advance(60);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(added, 0);
  advance(60);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(added, 1);
}

TEST_F(ClockTest, AtTimeScaleThirtyAnHourPassesInTwoRealMinutes) {
  new_game_without_tutorial();
  int minutes = 0;
  clock().AddPerminute([&] { ++minutes; });
  press("SpeedUp/TestBtn");
  EXPECT_EQ(pf().scheduler.time_scale(), 30);
  // 120 real seconds × 30 = 3600 game seconds, which is 60 minute events and one full hour.
  game->run_real_seconds(120);
  EXPECT_EQ(minutes, 60);
  EXPECT_EQ(clock().Hour, 1);
  press("SpeedUp/TestBtn");
  EXPECT_EQ(pf().scheduler.time_scale(), 1);
}

}  // namespace
}  // namespace sky::test
