// The typed events: handlers run in subscription order, go with their owner, and a change of
// subscribers during an event takes effect from the next one.
#include "core/events.h"

#include <gtest/gtest.h>

#include <string>

namespace sky {
namespace {

TEST(Events, HandlersRunInOrderAndGoWithTheirOwner) {
  Events events;
  std::string seen;
  int a = 0, b = 0;
  events.subscribe<GoldChanged>(&a, [&](const GoldChanged& e) { seen += 'a', seen += std::to_string(e.glod); });
  events.subscribe<GoldChanged>(&b, [&](const GoldChanged& e) { seen += 'b', seen += std::to_string(e.glod); });
  events.subscribe<LevelUp>(&a, [&](const LevelUp& e) { seen += 'L', seen += std::to_string(e.level); });
  events.emit(GoldChanged{5});
  events.emit(LevelUp{2});
  EXPECT_EQ(seen, "a5b5L2");
  events.unsubscribe(&a);
  seen.clear();
  events.emit(GoldChanged{6});
  events.emit(LevelUp{3});
  EXPECT_EQ(seen, "b6");
}

TEST(Events, ChangesDuringAnEventCountFromTheNext) {
  Events events;
  std::string seen;
  int a = 0, b = 0, c = 0;
  events.subscribe<GoldChanged>(&a, [&](const GoldChanged&) {
    seen += "a";
    events.unsubscribe(&b);
    events.subscribe<GoldChanged>(&c, [&](const GoldChanged&) { seen += "c"; });
  });
  events.subscribe<GoldChanged>(&b, [&](const GoldChanged&) { seen += "b"; });
  events.emit(GoldChanged{1});
  EXPECT_EQ(seen, "a");  // b was gone before its turn; c came too late
  events.unsubscribe(&a);
  events.emit(GoldChanged{2});
  EXPECT_EQ(seen, "ac");
}

}  // namespace
}  // namespace sky
