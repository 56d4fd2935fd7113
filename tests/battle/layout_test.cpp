// The battle screen's authored layout, and what the browser is given to draw a battle.
#include <filesystem>
#include <fstream>
#include <set>

#include "battle/battle_layout.h"
#include "battle_fixture.h"
#include "core/data/table_reader.h"

namespace sky::test {
namespace {

TEST(BattleLayoutTest, TheShippedFilesGiveTwoColumnsOfThreeRowsAndSixCells) {
  auto l = load_battle_layout(std::string(SKYCITY_SOURCE_DIR) + "/data/scenes");
  EXPECT_EQ(l.columns, 2);
  EXPECT_EQ(l.rows, 3);
  EXPECT_EQ(l.formation.size(), 6u);
  EXPECT_EQ(l.friends.columnNames[0], "前排");
  // Heroes below the middle, enemies above it, the front columns nearer to it.
  EXPECT_LT(l.friends.cells[1][0].at.y, l.friends.cells[0][0].at.y);
  EXPECT_GT(l.enemies.cells[1][0].at.y, l.enemies.cells[0][0].at.y);
  auto* attack = l.clip("Monster_Prefeb/Monster_1010", "Attack");
  ASSERT_NE(attack, nullptr);
  EXPECT_DOUBLE_EQ(attack->length, 1.0);
  EXPECT_EQ(attack->hits, std::vector<double>{0.6});
  EXPECT_DOUBLE_EQ(l.clip("Staff_1", "Skill2")->length, 1.2);  // the default clips
  // Every strike clip of every figure has a hit moment.
  for (auto& [name, c] : l.defaultClips) {
    if (name == "Attack" || name == "Skill1" || name == "Skill2") {
      EXPECT_FALSE(c.hits.empty()) << name;
    }
  }
}

TEST(BattleLayoutTest, AMalformedFileNamesItsFieldAndAMissingOneGivesTheDefault) {
  namespace fs = std::filesystem;
  auto dir = fs::temp_directory_path() / "skycity_battle_layout_test";
  fs::create_directories(dir);
  EXPECT_EQ(load_battle_layout(dir.string()).formation.size(), 6u);
  {
    std::ofstream f(dir / "battle.json");
    f << R"({"columns": 2, "rows": 3, "friend": [], "enemy": []})";
  }
  try {
    load_battle_layout(dir.string());
    ADD_FAILURE() << "no error";
  } catch (const DataError& e) {
    EXPECT_NE(std::string(e.what()).find("battle.json: friend has 0 columns"), std::string::npos) << e.what();
  }
  fs::remove_all(dir);
}

TEST_F(BattleTest, TheSnapshotCarriesUnitsMarkersPanelsAndNumbers) {
  start_simple();
  press("Fight_InfoWin/AttackBtn");
  auto snap = game->snapshot();
  EXPECT_EQ(snap["scene"], "战斗");
  std::set<std::string> ids;
  for (auto& o : snap["objects"]) ids.insert(o["id"].get<std::string>());
  for (auto* id : {"Staff_F_0_0", "Staff_F_0_1", "Staff_E_0_0", "Staff_E_0_1", "SelectTrans_E_0_0", "SelectTrans_E_0_1"})
    EXPECT_TRUE(ids.count(id)) << id;
  EXPECT_FALSE(ids.count("SelectTrans_F_0_0"));  // targets only from the offered side
  EXPECT_EQ(text("FightFollowFloat/EnemyFloats/3/HpText"), "300/300");
  EXPECT_EQ(pf().ui.find("FightFollowFloat/EnemyFloats/3")->style(), "follow:Staff_E_0_0");
  // Pressing the marker on a panel is a tap on the unit's marker.
  press("FightFollowFloat/EnemyFloats/3/SelectBtn");
  EXPECT_EQ(fight().AnimClassList.size(), 1u);
  EXPECT_EQ(fight().AnimClassList[0]->TargetStaff, &enemy(0, 0));
  EXPECT_EQ(text("Fight_InfoWin/StaffNameText"), "烈焰法神");
}

TEST_F(BattleTest, AnEnemyWithSeveralAffordableSkillsPicksOneOfThem) {
  place(1, 1);
  start(text::WorldMap, stage_of({slot("Boss", 1005, 0, 0)}));  // 山崩地裂 50 MP, 猛虎拳 30 MP
  auto& ogre = enemy(0, 0);
  ogre.CurrentMp(60);
  pf().random.script({1});
  fight().EnemyAutoAttackWay(ogre);
  EXPECT_EQ(fight().BC.SkillName, "猛虎拳");
  EXPECT_EQ(fight().BC.AttackType, sky::battle::Skill1);
  pf().random.script({0});
  fight().EnemyAutoAttackWay(ogre);
  EXPECT_EQ(fight().BC.SkillName, "山崩地裂");
  ogre.CurrentMp(40);  // one affordable: no draw
  fight().EnemyAutoAttackWay(ogre);
  EXPECT_EQ(fight().BC.SkillName, "猛虎拳");
  ogre.CurrentMp(10);
  fight().EnemyAutoAttackWay(ogre);
  EXPECT_EQ(fight().BC.SkillName, "上勾拳");
  EXPECT_EQ(fight().BC.AttackType, sky::battle::NormalAttack);
  EXPECT_EQ(fight().EnemyTarget, &hero(0, 0));
}

}  // namespace
}  // namespace sky::test
