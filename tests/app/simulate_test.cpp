// The simulate command: what it reads from the command line, what it refuses, and a report
// whose figures add up.
#include "app/simulate.h"

#include <gtest/gtest.h>

#include "app/autoplay.h"

#include "fixtures/game_fixture.h"
#include "heroes/card_info_win.h"

namespace sky {
namespace {

// An empty result means the words were accepted, and a value means they were refused. The list is
// taken by value, so the insertion below touches only this call's copy.
std::optional<int> parse(std::vector<const char*> args, Options& out) {
  // The program's name takes argv[0], as on a real command line, which puts the command word at
  // index 1.
  args.insert(args.begin(), "skycity");
  return parse_options(static_cast<int>(args.size()), args.data(), out);
}

TEST(Simulate, TheCommandLineIsRead) {
  Options o;
  ASSERT_FALSE(parse({"simulate", "--stage", "40010", "--formation", "210,203,1", "--level", "11", "--hero-level", "9",
                      "--battles", "50", "--seed", "3", "--json"},
                     o)
                   .has_value());
  EXPECT_TRUE(o.simulate);
  EXPECT_EQ(o.sim.stage, 40010);
  EXPECT_EQ(o.sim.formation, (std::vector<int>{210, 203, 1}));
  EXPECT_EQ(o.sim.level, 11);
  EXPECT_EQ(o.sim.hero_level, 9);
  EXPECT_EQ(o.sim.battles, 50);
  EXPECT_EQ(o.sim.seed, 3u);
  EXPECT_TRUE(o.sim.json);
  // A stage and a level are needed; seven heroes do not fit.
  EXPECT_TRUE(parse({"simulate", "--formation", "1", "--level", "3"}, o).has_value());
  // Seven different ids, with a stage and a level given, so the number of heroes is all that can
  // be refused.
  EXPECT_TRUE(parse({"simulate", "--stage", "40001", "--formation", "1,2,3,4,5,6,101", "--level", "3"}, o).has_value());
  EXPECT_TRUE(parse({"simulate", "--stage", "40001", "--formation", "1", "--level", "0"}, o).has_value());
  Options plain;
  ASSERT_FALSE(parse({}, plain).has_value());
  EXPECT_FALSE(plain.simulate);
}

TEST(Autoplay, TheCommandLineIsRead) {
  Options o;
  ASSERT_FALSE(parse({"autoplay", "--seed", "4", "--until-level", "15", "--report", "/tmp/r.json"}, o).has_value());
  EXPECT_TRUE(o.autoplay);
  EXPECT_EQ(o.play.seed, 4u);
  EXPECT_EQ(o.play.until_level, 15);
  EXPECT_EQ(o.play.report_path, "/tmp/r.json");
  EXPECT_TRUE(parse({"autoplay", "--until-level", "62"}, o).has_value());
  // The same Options went in with 15 and then with 62, so finding 60 afterwards shows that a parse
  // starts from the defaults and keeps nothing of an earlier one.
  ASSERT_FALSE(parse({"autoplay"}, o).has_value());
  EXPECT_EQ(o.play.until_level, 60);
}

// A run to 60 that meets the target, with one lord level changed per case: a boss is held to
// 30-70 %, another stage to 40-90 %, and only while the next stage is above the hardest won.
TEST(Autoplay, TheTargetHoldsABossToItsOwnBand) {
  // Builds levels 1 to 59 of a run that reached 60. Their rate of 0.5 lies inside both bands, so a
  // miss can only come from the values the case puts in at level 30.
  auto run = [](double rate, bool boss, int hardest) {
    AutoplayResult r;
    r.reached = 60;
    for (int lv = 1; lv <= 59; ++lv) {
      AutoplayLevel l;
      l.level = lv, l.hours = 0.6 * lv, l.diamondsIn = 200, l.hardest = 19, l.next = 20, l.nextRate = 0.5;
      l.nextBoss = true;
      if (lv == 30) l.nextRate = rate, l.nextBoss = boss, l.hardest = hardest;
      // By the last level stage 20 itself is won, so the next stage is no longer above the hardest
      // and the band does not apply.
      if (lv == 59) l.hardest = 20;
      r.levels.push_back(l);
    }
    return target_misses(r);
  };
  struct Case {
    double rate;
    bool boss;
    int hardest;
    bool missed;
  };
  // 0.35 fits a boss's 30-70 % but falls under 40 % for another stage; 0.75 is the reverse, over
  // 70 % but under 90 %. The last case, 0.2, is outside both bands and still passes, because its
  // hardest won, 20, equals the next stage.
  const Case cases[] = {{0.35, true, 19, false}, {0.35, false, 19, true}, {0.75, true, 19, true},
                        {0.75, false, 19, false}, {0.2, false, 20, false}};
  for (auto& c : cases) {
    auto misses = run(c.rate, c.boss, c.hardest);
    EXPECT_EQ(!misses.empty(), c.missed) << c.rate << " boss " << c.boss << " hardest " << c.hardest;
    // The text is looked at only when a miss is expected. The count of 1 and the level 30 show
    // that no other level was caught.
    if (c.missed) EXPECT_NE(misses.front().find("at 1 lord levels, first at 30"), std::string::npos) << misses.front();
  }
}

TEST(Simulate, RefusesWhatItCannotFightWithTheReason) {
  Game game(GameOptions{sky::test::test_data_dir(), nullptr, 7, false});
  struct Case {
    int stage;
    std::vector<int> formation;
    const char* reason;
  };
  // Each case has one fault. Hero 1 stands beside 999 to show that the message names the unknown
  // hero, not just the first.
  const Case cases[] = {{50001, {1}, "not on the world map"},
                        {10001, {1, 999}, "no hero 999"},
                        {10001, {2, 2}, "hero 2 stands in the formation twice"}};
  for (auto& c : cases) {
    SimulateOptions o;
    o.stage = c.stage;
    o.formation = c.formation;
    o.battles = 5;
    // Caught by hand because the wording is checked as well as the throw; a case that is not
    // refused is recorded and the loop goes on.
    try {
      simulate(game, o);
      ADD_FAILURE() << c.reason << ": not refused";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
  }
}

TEST(Simulate, TheReportAddsUpAndLeavesTheRosterAsItWas) {
  Game game(GameOptions{sky::test::test_data_dir(), nullptr, 7, false});
  SimulateOptions o;
  o.stage = 65002;  // the world-map entry of stage 10002
  o.formation = {1, 2, 3};
  // The hero level is left unset, and the report then shows the lord level, 12, for it.
  o.level = 12;
  o.battles = 300;
  auto r = simulate(game, o);
  EXPECT_EQ(r["stage"], 10002);
  EXPECT_EQ(r["heroLevel"], 12);
  // Each battle must land in exactly one of three counts: won, wiped out or out of rounds.
  EXPECT_EQ(r["wins"].get<int>() + r["defeats"]["wipeOut"].get<int>() + r["defeats"]["roundLimit"].get<int>(), 300);
  double share = 0;
  for (auto& h : r["heroes"]) share += h["damageShare"].get<double>();
  EXPECT_NEAR(share, 1.0, 1e-9);
  // Hero 1 fought at level 12 but still stands at level 1 in the game's own table.
  EXPECT_EQ(game.im().card_InfoWin->StaffClassDict.at(1)->Level_Staff, 1);
  // The same seed gives the same report; the text names the stage and the counts.
  EXPECT_EQ(simulate(game, o), r);
  auto text = simulate_text(r);
  EXPECT_NE(text.find("300 battles: won " + std::to_string(r["wins"].get<int>())), std::string::npos) << text;
}

}  // namespace
}  // namespace sky
