// The loop's pacing: where it sleeps, what step each frame gets, and that a whole play run on it
// gives exactly what the same play gives a game framed on every grid moment.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>

#include "app/game_api.h"
#include "app/game_loop.h"
#include "battle/battle_grid.h"
#include "battle/fight.h"
#include "battle/fight_group.h"
#include "core/texts.h"
#include "fake_game.h"
#include "fixtures/game_fixture.h"
#include "game/game.h"
#include "heroes/card_info_win.h"

namespace sky {
namespace {

constexpr double kP = 1.0 / 60;
constexpr double kForever = std::numeric_limits<double>::infinity();

TEST(FramePacer, SleepsToTheGridFrameOfTheNextDueTaskAndRunsTheSkippedFramesAsOneStep) {
  test::FakeGame game;
  FramePacer pacer(10.0);
  struct Case {
    double idle, deadline;
  } cases[] = {{0, 10 + kP}, {kP / 2, 10 + kP}, {1.0, 11.0}, {1.0 + kP / 3, 11.0 + kP}, {kForever, kForever}};
  for (auto& c : cases) EXPECT_DOUBLE_EQ(pacer.plan(kP, c.idle), c.deadline) << c.idle;

  pacer.plan(kP, 1.0);
  EXPECT_EQ(pacer.wake(game, 11.0, kP, false, [] {}), 1);
  EXPECT_DOUBLE_EQ(game.last_dt, 1.0);
  EXPECT_DOUBLE_EQ(pacer.clock(), 11.0);
  // Woken a hair early by the clock's rounding: still that grid frame.
  pacer.plan(kP, 0);
  EXPECT_EQ(pacer.wake(game, 11.0 + kP - 1e-9, kP, false, [] {}), 1);
  EXPECT_DOUBLE_EQ(game.last_dt, kP);
}

TEST(FramePacer, AnInputRunsTheNextGridFrameAtOnceAndTheGridStaysPut) {
  test::FakeGame game;
  FramePacer pacer(0);
  pacer.plan(kP, kForever);
  int inputs = 0;
  // Asleep since 0; the input at 2.5 frames first brings the game to frame 2, then runs frame 3.
  EXPECT_EQ(pacer.wake(game, 2.5 * kP, kP, true, [&] { ++inputs; }), 2);
  EXPECT_EQ(inputs, 1);
  EXPECT_DOUBLE_EQ(game.last_dt, kP);
  EXPECT_DOUBLE_EQ(pacer.clock(), 3 * kP);
  // A second input before frame 3 is due joins the game where it is: its frame moves no time.
  pacer.plan(kP, 0);
  EXPECT_EQ(pacer.wake(game, 2.8 * kP, kP, true, [&] { ++inputs; }), 1);
  EXPECT_EQ(game.last_dt, 0.0);
  // The timed wake for frame 4 falls where it always would.
  EXPECT_DOUBLE_EQ(pacer.plan(kP, 0), 4 * kP);
  EXPECT_EQ(pacer.wake(game, 3 * kP, kP, false, [] {}), 0);  // frame 3 was run already
  EXPECT_EQ(pacer.wake(game, 4 * kP, kP, false, [] {}), 1);
  EXPECT_DOUBLE_EQ(pacer.clock(), 4 * kP);
}

TEST(FramePacer, AStallIsLetGoButAPlannedSleepIsNot) {
  test::FakeGame game;
  FramePacer pacer(0);
  pacer.plan(kP, 0);
  pacer.wake(game, 5.0, kP, false, [] {});  // five seconds late for a frame
  EXPECT_LE(game.last_dt, FramePacer::kMaxStallSeconds);
  EXPECT_GT(game.last_dt, FramePacer::kMaxStallSeconds - kP);
  // Asleep for a minute until the next due task, then an input a little later.
  double at = pacer.clock();
  pacer.plan(kP, 60);
  pacer.wake(game, at + 60.0, kP, false, [] {});
  EXPECT_NEAR(game.last_dt, 60.0, 1e-9);
  pacer.plan(kP, kForever);
  pacer.wake(game, at + 3600.0, kP, false, [] {});  // woken by nothing: the day's cap, say
  EXPECT_NEAR(game.last_dt, 3540.0, kP);
}

// ---- the same play, framed on every grid moment and paced ----

struct Step {
  double at;  // real seconds after the start
  std::function<ApiResult(Game&)> input;
};

ApiResult press(Game& g, const char* path) { return g.press(path); }

// Heroes 1 and 2 against two slimes on the world map, fought out automatically.
ApiResult start_battle(Game& g) {
  auto& im = g.im();
  for (int id : {1, 2}) {
    auto& hero = im.card_InfoWin->StaffClassDict.at(id);
    hero->Is_Have = true;
    im.fightGroup_InfoWin->AddGroupStaff(hero, id);
  }
  im.fightGroup_InfoWin->GetFriendStaffPropAndClass();
  auto stage = std::make_shared<StageClass>();
  stage->StageID = 10001;
  stage->StageName = "测试关卡";
  stage->StageScence = "Scence_Grass";
  for (int row : {0, 1}) {
    MonsterInt m;
    m.MonsterType = "Clear";
    m.Monster_Id = 1001;
    m.Monster_Location = {0, row};
    stage->MonsterIDAndVec2.push_back(m);
  }
  StaffClassList enemies;
  StaffPropList units;
  im.battleGrid->GetEnemyStaffPropAndClass(*stage, enemies, units);
  im.fight->StartBattle(text::WorldMap, stage, enemies, units);
  return g.press("Fight_InfoWin/AutoBtn");
}

// Inputs a few frames apart and off the grid (an input right on a grid moment could go either
// way, by the rounding of the framed game's clock), through title, city, the bag, ×30 and a battle.
std::vector<Step> play() {
  auto p = [](const char* path) { return [path](Game& g) { return press(g, path); }; };
  return {
      {1.013, p("GameMain_InfoWin/StartGame_Btn")},
      {1.407, p("GameMain_InfoWin/Enter_Btn")},
      // The tutorial's first steps, each a second after the last (its mask takes a second).
      {2.507, p("Dialog_InfoWin/DialogCloseBtn")},
      {4.001, p("ShrinkMenu_InfoWin/ShrinkBtn")},
      {5.22, p("ShrinkMenu_InfoWin/KnapsackBtn")},
      {6.311, p("KnapsackWin/ContentTrans/0/Current_ClikBtn")},
      {7.413, p("LookKnapsack_InfoWin/Use_Btn")},
      {9.757, p("Dialog_InfoWin/DialogCloseBtn")},
      {11.203, [](Game& g) { return g.dev_set("OpenGuide", 0); }},
      {12.004, p("SpeedUp/TestBtn")},  // ×30: a game minute every two seconds
      {40.508, start_battle},
      {120.31, p("VictoryOrDeath_InfoWin/ContinueBtn")},
      {140.713, p("SpeedUp/TestBtn")},
  };
}

struct Trace {
  std::map<long long, std::size_t> pictures;  // grid moment (µs) → hash of the snapshot
  std::vector<int> statuses;
  std::string last;
  std::map<std::string, StoredValue> rows;
  long frames = 0;
  std::size_t start = 0;  // the picture before the first frame
};

long long at_us(double t) { return std::llround(t * 1e6); }

std::unique_ptr<Game> new_game() {
  auto g = std::make_unique<Game>(GameOptions{test::test_data_dir(), nullptr, 7, false});
  g->frame(0);
  return g;
}

void finish(Game& g, Trace& t) {
  t.last = g.snapshot().dump();
  t.rows = dynamic_cast<MemorySaveBackend&>(g.platform().save.backend()).rows();
}

// Every grid moment framed, as the loop used to: input waits for the next frame.
Trace fixed_grid(const std::vector<Step>& steps, double end) {
  auto g = new_game();
  Trace t;
  std::size_t next = 0;
  std::uint64_t revision = g->revision();
  std::size_t hash = t.start = std::hash<std::string>{}(g->snapshot().dump());
  for (double clock = 0; clock < end - 1e-6;) {
    double period = g->frame_seconds();
    double moment = clock + period;
    while (next < steps.size() && steps[next].at < moment) t.statuses.push_back(steps[next++].input(*g).status);
    g->frame(period);
    ++t.frames;
    clock = moment;
    if (g->revision() != revision) {
      revision = g->revision();
      hash = std::hash<std::string>{}(g->snapshot().dump());
    }
    t.pictures[at_us(clock)] = hash;
  }
  finish(*g, t);
  return t;
}

// The same play on the pacer, on a clock that jumps to each wake.
Trace paced(const std::vector<Step>& steps, double end) {
  auto g = new_game();
  GameAdapter api(*g);
  FramePacer pacer(0);
  Trace t;
  std::size_t next = 0;
  std::uint64_t revision = g->revision();
  std::size_t hash = std::hash<std::string>{}(g->snapshot().dump());
  while (pacer.clock() < end - 1e-6) {
    double period = g->frame_seconds();
    double deadline = std::min(pacer.plan(period, api.idle_seconds()), end);
    double input_at = next < steps.size() ? steps[next].at : kForever;
    bool input = input_at < deadline;
    t.frames += pacer.wake(api, input ? input_at : deadline, period, input,
                           [&] { t.statuses.push_back(steps[next++].input(*g).status); });
    // A picture only when something visible changed, as the loop publishes.
    if (g->revision() != revision) {
      revision = g->revision();
      hash = std::hash<std::string>{}(g->snapshot().dump());
    }
    t.pictures[at_us(pacer.clock())] = hash;
  }
  finish(*g, t);
  return t;
}

TEST(FramePacer, APlayPacedGivesExactlyWhatFramingEveryGridMomentGives) {
  const double end = 200;
  auto steps = play();
  Trace grid = fixed_grid(steps, end);
  Trace slept = paced(steps, end);

  ASSERT_EQ(slept.statuses, grid.statuses);
  for (std::size_t i = 0; i < grid.statuses.size(); ++i) EXPECT_EQ(grid.statuses[i], 200) << "input " << i;
  // Every picture the paced game showed is the one the framed game showed at that moment.
  int compared = 0;
  for (auto& [moment, hash] : slept.pictures) {
    auto it = grid.pictures.find(moment);
    ASSERT_NE(it, grid.pictures.end()) << "a frame off the grid at " << moment << " µs";
    ASSERT_EQ(hash, it->second) << "the pictures part at " << moment << " µs";
    ++compared;
  }
  // And it woke for every change the framed game showed, at the moment it showed it.
  std::size_t previous = grid.start;
  for (auto& [moment, hash] : grid.pictures) {
    if (hash != previous) {
      ASSERT_TRUE(slept.pictures.count(moment)) << "a change not shown at " << moment << " µs";
    }
    previous = hash;
  }
  EXPECT_EQ(slept.last, grid.last);
  EXPECT_EQ(slept.rows, grid.rows);
  // The battle framed every moment; the idle stretches did not.
  EXPECT_GT(compared, 1000);
  EXPECT_LT(slept.frames, grid.frames / 2);
  EXPECT_NE(grid.last.find("时间 x1"), std::string::npos);
}

// The loop publishes only when the revision moved, so nothing the picture holds may change without
// moving it (the music starting with a battle once did).
TEST(FramePacer, NothingInThePictureChangesWithoutTheRevisionMoving) {
  auto steps = play();
  auto g = new_game();
  auto picture = [&] {
    auto j = g->snapshot();
    j.erase("version");
    return j;
  };
  std::uint64_t revision = g->revision();
  auto last = picture();
  std::size_t next = 0;
  int moved = 0;
  for (double clock = 0; clock < 200 - 1e-6;) {
    double period = g->frame_seconds();
    clock += period;
    while (next < steps.size() && steps[next].at < clock) steps[next++].input(*g);
    g->frame(period);
    auto now = picture();
    if (g->revision() != revision) {
      revision = g->revision();
      ++moved;
    } else {
      ASSERT_EQ(now, last) << "changed at " << clock << " s without a new revision: "
                           << nlohmann::json::diff(last, now).dump().substr(0, 400);
    }
    last = std::move(now);
  }
  EXPECT_GT(moved, 100);
}

}  // namespace
}  // namespace sky
