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
    auto slots = fresh_party_against(c.level, c.heroes, c.enemies);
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

// The rules set a battle's units up from the records alone, as the screen's battle starts them:
// the heroes' totals, the enemies scaled for the place with the same draws.
TEST_F(HeadlessBattleTest, SetsUpTheUnitsFromTheRecordsAsTheScreenDoes) {
  gp().Player_Level(12);
  place(1, 1);
  place(3, 2);
  sky::Random rnd = pf().random;
  start(text::WorldMap, stage_of({slot("Boss", 1005, 0, 0), slot("Clear", 1001, 1, 1)}));

  auto same = [](const BattleUnit& a, const StaffProp& b) {
    SCOPED_TRACE(b.staffName);
    EXPECT_EQ(a.staffName, b.staffName);
    EXPECT_EQ(a.Group, b.Group);
    EXPECT_EQ((std::vector{a.MaxHp, a.currentHp, a.MaxMp, a.currentMp, a.attack, a.magicAttack, a.defense,
                           a.magicDefense, a.speed, a.hit, a.hitDamage}),
              (std::vector{b.MaxHp, b.currentHp, b.MaxMp, b.currentMp, b.attack, b.magicAttack, b.defense,
                           b.magicDefense, b.speed, b.hit, b.hitDamage}));
    EXPECT_EQ(a.current_NormalAttack, b.current_NormalAttack);
    EXPECT_EQ(a.current_SkillList, b.current_SkillList);
    EXPECT_EQ(a.saveSuitDict, b.saveSuitDict);
  };
  auto& heroes = *fight().FriendFightGroup;
  ASSERT_EQ(heroes.size(), 2u);
  for (std::size_t i = 0; i < heroes.size(); ++i) {
    BattleUnit u;
    bt::SetUpHero(u, heroes[i]);
    auto& h = *heroes[i];
    EXPECT_EQ((std::vector{u.MaxHp, u.currentHp, u.attack, u.magicAttack, u.defense, u.magicDefense, u.speed, u.hit,
                           u.hitDamage, u.currentMp, u.MaxMp}),
              (std::vector{h.Z_Hp, h.Z_Hp, h.Z_Attack, h.Z_MagicAttack, h.Z_Defense, h.Z_MagicDefense, h.Z_Speed,
                           h.Z_Hit, h.Z_HitDamage, bt::kStartMp, bt::kMaxMp}));
    same(u, *fight().FriendStaffList[i]);
  }
  auto& enemies = *fight().EnemyFightGroup;
  ASSERT_EQ(enemies.size(), 2u);
  int stageNum = 1;
  bt::EnemyScale scale{text::WorldMap, 12};
  for (std::size_t i = 0; i < enemies.size(); ++i) {
    BattleUnit u;
    u.StaffType = fight().EnemyStaffList[i]->StaffType;  // the stage's rank
    bt::SetUpEnemy(u, enemies[i]);
    ASSERT_TRUE(bt::ScaleEnemy(u, *enemies[i], scale, stageNum, rnd));
    u.currentHp = u.MaxHp;
    EXPECT_EQ(u.hitDamage, bt::kEnemyHitDamage);
    same(u, *fight().EnemyStaffList[i]);
  }
  // The same draws, in the same order: the next one is the same too.
  EXPECT_EQ(rnd.range(0, 1 << 30), pf().random.range(0, 1 << 30));
}

}  // namespace
}  // namespace sky::test
