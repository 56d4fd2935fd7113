// The battle log is written from the rules' records: its HP after each hit is the units' HP, it
// holds every draw the battle made exactly once, and it reads in the game's words.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "battle/battle_log.h"
#include "battle/battle_log_win.h"
#include "battle/headless_battle.h"
#include "battle/victory_or_death.h"
#include "battle_fixture.h"

namespace sky::test {
namespace {

namespace bt = sky::battle;
using Fact = bt::LogFact;

// Each unit's HP as the log last gave it.
std::map<int, int> last_hp(const bt::BattleReport& r) {
  std::map<int, int> out;
  for (auto& e : r.entries)
    r.EachFact(e, [&](const Fact& f) {
      if (f.kind == Fact::Kind::Hp) out[f.unit] = f.hp;
    });
  return out;
}

class BattleLogTest : public BattleTest {
 protected:
  bt::BattleLog& log() { return fight().Log(); }
  const bt::BattleReport& last() { return log().Reports().back(); }

  // Every HP fact of the report, in order, must follow from the HP before it: nothing changed
  // a unit's HP without the log saying so.
  static void check_hp_chain(const bt::BattleReport& r, std::vector<int> hp) {
    for (auto& e : r.entries)
      r.EachFact(e, [&](const Fact& f) {
        if (f.kind != Fact::Kind::Hp) return;
        auto& before = hp[static_cast<std::size_t>(f.unit)];
        int expected = f.fell ? 0 : std::clamp(before + f.change, 0, f.maxHp);
        if (!f.revived) {
          EXPECT_EQ(f.hp, expected) << r.units[static_cast<std::size_t>(f.unit)].name;
        }
        before = f.hp;
      });
  }
};

TEST_F(BattleLogTest, HoldsTheUnitsHpAfterEveryHitAndEveryDrawOnce) {
  struct Case {
    const char* name;
    int level;  // 2: the stats' draw is made and not used; 15: used
    std::vector<int> heroes;
    std::vector<int> enemies;
    bool byHand;  // the first round's commands by hand, then auto
  };
  const Case cases[] = {
      {"six against six on auto", 2, {1, 2, 3, 4, 5, 6}, {1001, 1002, 1003, 1004, 1005, 1006}, false},
      {"three against casters of two skills", 15, {1, 3, 5}, {1005, 1006, 1004, 1006}, false},
      {"two against two slimes, first round by hand", 2, {1, 2}, {1001, 1001}, true},
  };
  int victories = 0;
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto slots = fresh_party_against(c.level, c.heroes, c.enemies);

    std::vector<double> drawn;
    pf().random.watch(&drawn);
    start(text::WorldMap, stage_of(slots, {reward(2901, 10)}));
    std::vector<StaffProp*> all(fight().FriendStaffList.begin(), fight().FriendStaffList.end());
    all.insert(all.end(), fight().EnemyStaffList.begin(), fight().EnemyStaffList.end());
    std::vector<int> startHp;
    for (auto* u : all) startHp.push_back(u->currentHp);

    // Whenever the log is written, each unit's last HP in it is the unit's HP now.
    auto& r = last();
    int checks = 0;
    auto shown = log().onChange;
    log().onChange = [&] {
      if (shown) shown();
      if (!fight().InBattle()) return;
      for (auto& [unit, hp] : last_hp(r)) {
        EXPECT_EQ(hp, all[static_cast<std::size_t>(unit)]->currentHp) << r.units[static_cast<std::size_t>(unit)].name;
        ++checks;
      }
    };

    if (c.byHand) {
      run_to_commands();
      command(0, enemy(0, 0));
      command(0, enemy(0, 1));
      run_to_commands();
    }
    press("Fight_InfoWin/AutoBtn");
    run_until_over();
    ASSERT_FALSE(fight().InBattle());
    advance(2);  // the rewards are paid
    pf().random.watch(nullptr);
    log().onChange = shown;

    ASSERT_TRUE(r.over());
    EXPECT_GT(checks, 0);
    check_hp_chain(r, startHp);
    int actions = 0;
    for (auto& e : r.entries) actions += e.kind == bt::LogEntry::Kind::Action;
    EXPECT_GT(actions, 0);
    // A victory pays the stage's one reward, a defeat nothing.
    const bool won = std::string(r.end()->result) == bt::Victory;
    victories += won;
    EXPECT_EQ(r.rewards.size(), won ? 1u : 0u);

    auto logged = r.Draws();
    std::sort(logged.begin(), logged.end());
    std::sort(drawn.begin(), drawn.end());
    EXPECT_EQ(logged, drawn);
  }
  EXPECT_GT(victories, 0);  // so a paid reward was checked too
}

TEST_F(BattleLogTest, ReadsInTheGamesWords) {
  place(1, 1);
  place(2, 2);
  start(text::WorldMap, stage_of({slot("Clear", 1001, 0, 0), slot("Clear", 1001, 0, 1)}));
  stats(hero(0, 0), 1000, 100, 0, 300, 1000);  // fastest, and a critical on every roll
  stats(hero(0, 1), 1000, 10, 0, 200);
  stats(enemy(0, 0), 1000, 1, 0, 1);
  stats(enemy(0, 1), 1000, 1, 0, 1);
  run_to_commands();
  command(0, enemy(0, 0));
  command(0, enemy(0, 1));
  run_to_commands();

  auto& r = last();
  // Two of one name are told apart.
  EXPECT_EQ(r.units[2].name.substr(r.units[2].name.size() - 3), "甲");
  EXPECT_EQ(r.units[3].name.substr(r.units[3].name.size() - 3), "乙");
  const bt::LogEntry* first = nullptr;
  for (auto& e : r.entries)
    if (e.kind == bt::LogEntry::Kind::Action && !first) first = &e;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->actor, 0);
  EXPECT_TRUE(first->crit);
  auto lines = r.Text(*first, *im().gameDictionary);
  ASSERT_EQ(lines.size(), 2u);
  // A critical doubles the attack (hit damage 200 %); the slime has no defence.
  EXPECT_EQ(lines[0], "第1回合 " + r.units[0].name + " 普通攻击 " + r.units[2].name + "：暴击！造成 200 点伤害（剩余 800）");
  EXPECT_NE(lines[1].find("暴击 " + std::to_string(first->critRoll) + "（≤1000 成功）"), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find("魔法 30→50"), std::string::npos) << lines[1];

  // One group a round; the filter keeps what concerns the unit.
  auto groups = r.Groups(*im().gameDictionary);
  ASSERT_GE(groups.size(), 2u);
  EXPECT_EQ(groups[0].title, "战斗开始");
  EXPECT_EQ(groups[1].title, "第1回合");
  auto mine = r.Groups(*im().gameDictionary, 1);
  bool seesOwn = false;
  for (auto& g : mine)
    for (auto& l : g.lines) {
      EXPECT_EQ(l.find(r.units[0].name + " 普通攻击"), std::string::npos) << l;
      seesOwn = seesOwn || l.find(r.units[1].name + " 普通攻击") != std::string::npos;
    }
  EXPECT_TRUE(seesOwn);
}

TEST_F(BattleLogTest, KeepsTheLastTwentyBattles) {
  place(1, 1);
  for (int i = 0; i < 21; ++i) {
    start(text::WorldMap, stage_of({slot("Clear", 1001, 0, 0)}));
    if (i == 20) break;
    fight().EscapeFight();
    press("VictoryOrDeath_InfoWin/BackKingScenceBtn");
    advance(2);
  }
  ASSERT_EQ(log().Reports().size(), bt::BattleLog::kKept);
  EXPECT_EQ(log().Reports().front().id, 2u);
  EXPECT_EQ(log().Reports().back().id, 21u);
  EXPECT_FALSE(last().over());
  auto& escaped = log().Reports()[18];
  ASSERT_TRUE(escaped.over());
  EXPECT_TRUE(escaped.end()->escaped);
  EXPECT_EQ(std::string(escaped.end()->result), bt::Defeat);
}

TEST_F(BattleLogTest, TheWindowOpensFromTheResultAndFiltersByUnit) {
  start_simple();
  press("Fight_InfoWin/AutoBtn");
  run_until_over();
  advance(2);
  press("VictoryOrDeath_InfoWin/LogBtn");
  ASSERT_TRUE(shown("BattleLog_InfoWin"));
  auto& win = *im().battleLog_InfoWin;
  auto groups = last().Groups(*im().gameDictionary);
  ASSERT_EQ(win.RoundList.cell_count(), groups.size());
  EXPECT_EQ(win.RoundList.cell(1).field("LinesText").text().find("第1回合 "), 0u);
  // The JSON holds the same lines.
  auto json = game->battle_log();
  auto& b = json["battles"].back();
  ASSERT_EQ(b["groups"].size(), groups.size());
  EXPECT_EQ(b["groups"][1]["lines"][0], groups[1].lines[0]);
  EXPECT_EQ(b["result"], last().end()->result);

  // The second slime only: the first slime's own lines are gone.
  ASSERT_EQ(game->set("BattleLog_InfoWin/UnitDrop", 4).status, 200);
  auto slime = last().units[2].name;
  for (std::size_t i = 0; i < win.RoundList.cell_count(); ++i) {
    auto& t = win.RoundList.cell(i).field("LinesText").text();
    EXPECT_EQ(t.find("第" + std::to_string(i) + "回合 " + slime + " "), std::string::npos) << t;
  }
  press("BattleLog_InfoWin/CloseBtn");
  EXPECT_FALSE(shown("BattleLog_InfoWin"));
}

// A battle without the screen writes the same kind of report.
TEST_F(BattleLogTest, AHeadlessBattleWritesItsReport) {
  start_simple();
  std::vector<BattleUnit> units;
  for (auto* u : fight().FriendStaffList) units.push_back(*u);
  for (auto* u : fight().EnemyStaffList) units.push_back(*u);
  for (auto& u : units) {
    u.scaleDraw = -1;  // set up here, not drawn
    u.hitDrawn = false;
  }
  std::vector<BattleUnit*> h{&units[0], &units[1]}, f{&units[2], &units[3]};
  sky::Random rnd(5);
  std::vector<double> drawn;
  rnd.watch(&drawn);
  bt::BattleReport report;
  bt::HeadlessBattle battle(im(), anim().Layout(), rnd, h, f);
  battle.report = &report;
  const std::string result = battle.Run();
  ASSERT_TRUE(report.over());
  EXPECT_EQ(report.end()->result, result);
  EXPECT_EQ(report.end()->round, std::min(battle.Rounds(), bt::kMaxRounds));
  std::vector<int> hp;
  for (auto* u : fight().FriendStaffList) hp.push_back(u->currentHp);
  for (auto* u : fight().EnemyStaffList) hp.push_back(u->currentHp);
  check_hp_chain(report, hp);
  // And the log's last word on each unit is the HP it ended with.
  for (auto& [unit, hpAfter] : last_hp(report))
    EXPECT_EQ(hpAfter, units[static_cast<std::size_t>(unit)].currentHp) << report.units[static_cast<std::size_t>(unit)].name;
  auto logged = report.Draws();
  std::sort(logged.begin(), logged.end());
  std::sort(drawn.begin(), drawn.end());
  EXPECT_EQ(logged, drawn);
}

}  // namespace
}  // namespace sky::test
