// A battle without the screen goes exactly as the same battle on the screen: the rules the
// screen plays are the rules a headless battle runs.
#include <gtest/gtest.h>

#include "battle/headless_battle.h"
#include "battle_fixture.h"

namespace sky::test {
namespace {

namespace bt = sky::battle;

class HeadlessBattleTest : public BattleTest {};

TEST_F(HeadlessBattleTest, GoesAsTheSameBattleOnTheScreenOnAutomaticFight) {
  struct Case {
    const char* name;
    int level;
    std::vector<int> heroes;   // roster ids, on cells 1, 2, ...
    std::vector<int> enemies;  // enemy ids, front column first
  };
  const Case cases[] = {
      {"two heroes against two slimes", 2, {1, 2}, {1001, 1001}},
      {"six heroes against all six enemies", 2, {1, 2, 3, 4, 5, 6}, {1001, 1002, 1003, 1004, 1005, 1006}},
      {"three heroes against casters of two skills", 2, {1, 3, 5}, {1005, 1006, 1004, 1006}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    new_game_without_tutorial();
    gp().Player_Level(c.level);
    for (std::size_t i = 0; i < c.heroes.size(); ++i) place(c.heroes[i], static_cast<int>(i) + 1);
    std::vector<MonsterInt> slots;
    for (std::size_t i = 0; i < c.enemies.size(); ++i)
      slots.push_back(slot("Clear", c.enemies[i], static_cast<int>(i / 3), static_cast<int>(i % 3)));
    start(text::WorldMap, stage_of(slots));

    // The rules' part of every unit and the random source as the battle starts.
    std::vector<BattleUnit> heroes, foes;
    for (auto* u : fight().FriendStaffList) heroes.push_back(*u);
    for (auto* u : fight().EnemyStaffList) foes.push_back(*u);
    sky::Random rnd = pf().random;

    press("Fight_InfoWin/AutoBtn");
    int rounds = 0;
    for (double t = 0; t < 3000 && fight().InBattle(); t += 0.1) {
      game->frame(0.1);
      rounds = std::max(rounds, fight().huihe_Time);
    }
    ASSERT_FALSE(fight().InBattle());

    std::vector<BattleUnit*> h, f;
    for (auto& u : heroes) h.push_back(&u);
    for (auto& u : foes) f.push_back(&u);
    bt::HeadlessBattle battle(im(), anim().Layout(), rnd, h, f);
    int actions = 0, hits = 0;
    battle.onAction = [&](const bt::ActionRecord& r) {
      ++actions;
      hits += static_cast<int>(r.hits.size());
    };
    const std::string result = battle.Run();
    EXPECT_GT(actions, 0);
    EXPECT_GT(hits, 0);
    EXPECT_EQ(battle.Rounds(), rounds);
    // The screen's battle ended as the units stand, or at the round limit as a defeat.
    std::string shown = bt::Outcome(fight().FriendStaffList, fight().EnemyStaffList);
    EXPECT_EQ(result, shown.empty() ? bt::Defeat : shown);
    EXPECT_EQ(static_cast<int>(foes.size()), static_cast<int>(c.enemies.size()));
    auto same = [](const BattleUnit& a, const StaffProp& b) {
      EXPECT_EQ(a.currentHp, b.currentHp) << b.staffName;
      EXPECT_EQ(a.currentMp, b.currentMp) << b.staffName;
      EXPECT_EQ(a.attack, b.attack) << b.staffName;
      EXPECT_EQ(a.defense, b.defense) << b.staffName;
      EXPECT_EQ(a.speed, b.speed) << b.staffName;
    };
    for (std::size_t i = 0; i < heroes.size(); ++i) same(heroes[i], *fight().FriendStaffList[i]);
    for (std::size_t i = 0; i < foes.size(); ++i) same(foes[i], *fight().EnemyStaffList[i]);
    // Both drew the same numbers: the next draw is the same too.
    EXPECT_EQ(rnd.range(0, 1 << 30), pf().random.range(0, 1 << 30));
  }
}

}  // namespace
}  // namespace sky::test
