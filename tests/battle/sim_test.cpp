// The balance simulator fights the battle the player would get: one simulated battle from the
// random source as it stands is the battle the world map starts and plays on automatic fight.
#include <gtest/gtest.h>

#include "battle/battle_sim.h"
#include "battle_fixture.h"
#include "world/world_map.h"

namespace sky::test {
namespace {

namespace bt = sky::battle;

class SimulatorTest : public BattleTest {};

TEST_F(SimulatorTest, OneSimulatedBattleIsTheBattleTheWorldMapPlays) {
  struct Case {
    const char* name;
    int level;      // 2: table values; 12 and 60: the scale is drawn
    int marker;
    std::vector<int> heroes;
  };
  const Case cases[] = {
      {"three heroes, slimes and an elite", 2, 65001, {1, 2, 3}},
      {"six heroes against a boss, scale drawn", 12, 65002, {1, 2, 3, 4, 5, 6}},
      {"two heroes at the last scale", 60, 65002, {4, 6}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    new_game_without_tutorial();
    gp().Stamina(1000);
    for (std::size_t i = 0; i < c.heroes.size(); ++i) place(c.heroes[i], static_cast<int>(i) + 1);
    ASSERT_EQ(game->tap_object("ship").status, 200);
    press("Transfer_InfoWin/WorldMapScenceBtn");
    commit();
    const std::string marker = "world_monster_" + std::to_string(c.marker);
    // The map opens on the newest stage for the level kept from the case before; a drag brings the other in view.
    for (double dx : {-300.0, 600.0})
      if (game->tap_object(marker).status != 200) game->drag(dx);
    ASSERT_EQ(game->tap_object(marker).status, 200);
    gp().Player_Level(c.level);  // after the map opened, so it opens on the first stage

    // Simulated first, from a copy of the random source: the battle's win gives the heroes experience.
    sky::Random rnd = pf().random;
    auto& stage = *im().worldMapManager->CurrentWmc->WorldMapStageClass;
    const auto party = bt::FormationParty(im());
    ASSERT_EQ(party.size(), c.heroes.size());
    const auto sim = bt::SimulateStage(im(), stage, c.level, party, 1, rnd);
    ASSERT_EQ(sim.battles, 1);

    press("WorldMapConfirm_InfoWin/FightBtn");
    ASSERT_TRUE(fight().InBattle());
    press("Fight_InfoWin/AutoBtn");
    int rounds = 0;
    for (double t = 0; t < 3000 && fight().InBattle(); t += 0.1) {
      game->frame(0.1);
      rounds = std::max(rounds, fight().huihe_Time);
    }
    ASSERT_FALSE(fight().InBattle());
    const std::string shown = bt::Outcome(fight().FriendStaffList, fight().EnemyStaffList);
    EXPECT_EQ(sim.wins, shown == bt::Victory ? 1 : 0);
    EXPECT_EQ(sim.meanRounds, std::min(rounds, bt::kMaxRounds));
    double hp = 0, full = 0;
    for (auto* u : fight().FriendStaffList) hp += std::max(0, u->currentHp), full += u->MaxHp;
    EXPECT_DOUBLE_EQ(sim.meanHpLeft, hp / full);
    EXPECT_EQ(sim.wins + sim.wipeOuts + sim.roundLimits, 1);
    // Both drew the same numbers: the next draw is the same too.
    EXPECT_EQ(rnd.range(0, 1 << 30), pf().random.range(0, 1 << 30));
  }
}

TEST_F(SimulatorTest, ManyBattlesAddUpAndShareTheDamage) {
  place(1, 1);
  place(2, 4);
  gp().Player_Level(12);
  sky::Random rnd(5);
  auto& stage = *im().gameDictionary->WorldMapDict.at(65001)->WorldMapStageClass;
  const auto r = bt::SimulateStage(im(), stage, 12, bt::FormationParty(im()), 200, rnd);
  EXPECT_EQ(r.battles, 200);
  EXPECT_EQ(r.wins + r.wipeOuts + r.roundLimits, 200);
  EXPECT_LE(r.winLow, r.WinRate());
  EXPECT_GE(r.winHigh, r.WinRate());
  ASSERT_EQ(r.damageShare.size(), 2u);
  EXPECT_NEAR(r.damageShare[0] + r.damageShare[1], 1.0, 1e-9);
  EXPECT_GT(r.damageShare[0], 0);
  EXPECT_GT(r.damageShare[1], 0);
  EXPECT_EQ(r.names[0], im().card_InfoWin->StaffClassDict.at(1)->Name);
  // The game's own random source and the heroes are as they were.
  EXPECT_FALSE(fight().InBattle());
  EXPECT_EQ(im().card_InfoWin->StaffClassDict.at(1)->Level_Staff, 1);
}

TEST(WilsonInterval, KnownIntervals) {
  struct Case {
    int wins, n;
    double low, high;
  };
  const Case cases[] = {{0, 10, 0.0, 0.27754}, {10, 10, 0.72246, 1.0}, {5, 10, 0.23659, 0.76341},
                        {81, 100, 0.72221, 0.87485}, {1, 1000, 0.00018, 0.00564}};
  for (auto& c : cases) {
    double lo = -1, hi = -1;
    bt::WilsonInterval(c.wins, c.n, lo, hi);
    EXPECT_NEAR(lo, c.low, 1e-5) << c.wins << "/" << c.n;
    EXPECT_NEAR(hi, c.high, 1e-5) << c.wins << "/" << c.n;
  }
}

}  // namespace
}  // namespace sky::test
