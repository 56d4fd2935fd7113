// The data the game ships with: every table reads, and the references the game relies on hold.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <map>
#include <regex>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/data/data_check.h"
#include "core/data/game_dictionary.h"
#include "core/data/picture_check.h"
#include "core/data/table_reader.h"

namespace sky::test {
namespace {

namespace fs = std::filesystem;

// Points into the source tree, so these tests read the data files as they stand there. Tests that
// need faulty data copy or rewrite files in a temporary directory instead of touching this one.
const std::string kData = std::string(SKYCITY_SOURCE_DIR) + "/data";

// Binary mode keeps the line breaks exactly as stored, which the line counting in the
// malformed-line test depends on. A file that cannot be opened gives an empty string, not an
// error; for JSON the parser then throws, which fails the test.
std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

nlohmann::json scene(const std::string& name) { return nlohmann::json::parse(read_file(kData + "/scenes/" + name)); }

// One dictionary serves the whole suite, since reading the tables once is enough for tests that
// only look things up. It is handed out as const because a change made by one test would be seen
// by the ones after it.
class ShippedData : public ::testing::Test {
 protected:
  // Runs once before the suite's first test. The directory has to be bound before ReadAll, which
  // reads from the bound tables.
  static void SetUpTestSuite() {
    dict_ = new GameDictionary();
    dict_->bind_from_directory(kData + "/tables");
    dict_->ReadAll();
  }
  static void TearDownTestSuite() {
    delete dict_;
    dict_ = nullptr;
  }
  // Valid only between SetUpTestSuite and TearDownTestSuite; outside that span the pointer is
  // null.
  const GameDictionary& d() const { return *dict_; }

  // The knapsack table also holds pseudo-items such as gold (2901) and experience (2903), so being
  // in the table is not enough. For 2901 this is false although item(2901) finds a row.
  bool is_item(int id) const { return id < 2900 && d().KnapsackDict.count(id) > 0; }
  // Takes pseudo-items too. An unknown id throws from at(), which fails the running test.
  const KnapsackClass& item(int id) const { return *d().KnapsackDict.at(id); }

  // Stages some place of the game fights: world map, zone monsters, wanted list, mine cave.
  std::set<int> fought_stages() const {
    // A set, because several places may fight the same stage. The cave's ids 45001 to 45100 are
    // added without looking them up, so a caller that fetches each stage with at() relies on all
    // hundred being in the stage table.
    std::set<int> s;
    for (auto& [id, w] : d().WorldMapDict) s.insert(w->WorldMapStageClass->StageID);
    for (auto& [id, m] : d().MonsterDict) s.insert(m->MonsterStageClass->StageID);
    for (auto& [id, a] : d().ArrestDict) s.insert(a->ArrestStageID);
    for (int id = 45001; id <= 45100; ++id) s.insert(id);
    return s;
  }

  // Owned by the suite: created in SetUpTestSuite, deleted and reset to null in TearDownTestSuite.
  static GameDictionary* dict_;
};
GameDictionary* ShippedData::dict_ = nullptr;

TEST_F(ShippedData, PassesTheCrossCheck) {
  // Called without a grid size here; ScenesMatchTheTables calls it again with the columns and rows
  // of battle.json. Each problem becomes a failure of its own, so one run lists them all.
  auto problems = cross_check(d());
  for (auto& p : problems) ADD_FAILURE() << p;
  EXPECT_TRUE(problems.empty());
}

TEST_F(ShippedData, EveryStageIsFoughtSomewhereAndItsEnemiesAndRewardsExist) {
  auto fought = fought_stages();
  for (auto& [id, st] : d().StageDict) {
    SCOPED_TRACE("stage " + std::to_string(id));
    EXPECT_TRUE(fought.count(id)) << "no world-map entry, zone monster, bounty or cave layer fights it";
    // Checked apart from the loops below, which would pass without a word on an empty line-up or
    // reward list.
    EXPECT_FALSE(st->MonsterIDAndVec2.empty());
    EXPECT_FALSE(st->StageReward.empty());
    for (auto& m : st->MonsterIDAndVec2) {
      EXPECT_TRUE(d().EnemyStaffDict.count(m.Monster_Id)) << m.Monster_Id;
      EXPECT_TRUE(m.MonsterType == "Boss" || m.MonsterType == "Elite" || m.MonsterType == "Clear") << m.MonsterType;
    }
    for (auto& r : st->StageReward) {
      EXPECT_TRUE(d().RewardDict.count(r.RewardID)) << r.RewardID;
      EXPECT_GT(r.RewardCount, 0);
      // Items, gold, diamonds or experience; stamina (2904) is never a stage reward.
      EXPECT_TRUE(is_item(r.RewardID) || (r.RewardID >= 2901 && r.RewardID <= 2903)) << r.RewardID;
    }
  }
  ASSERT_TRUE(d().WorldMapDict.count(65001));
  EXPECT_EQ(d().WorldMapDict.at(65001)->WorldMapStageClass->MonsterIDAndVec2.front().MonsterType, "Clear");
}

// The opposite direction to the test above: that one starts from the stages and looks for a place,
// this one starts from the fixed ids of the cave layers and bounties and looks for their stages.
TEST_F(ShippedData, AllHundredMineCaveLayersAndEveryWantedEntryHaveTheirStages) {
  for (int id = 45001; id <= 45100; ++id) EXPECT_TRUE(d().StageDict.count(id)) << id;
  for (int id = 55001; id <= 55010; ++id) {
    ASSERT_TRUE(d().ArrestDict.count(id)) << id;
    EXPECT_TRUE(d().StageDict.count(d().ArrestDict.at(id)->ArrestStageID)) << id;
  }
}

// The named skills of the battle, by the shape whose table names them.
const std::map<std::string, std::vector<std::string>> kNamedSkills{
    {"单体",
     {"上勾拳", "灵杖击", "弓击", "极寒爪击", "硬气拳", "劈爪", "背水一击", "雷枪刺", "杖击", "魔统劈", "致命突刺", "灵刺",
      "剑魔砍", "直矛刺", "上划刺", "大剑劈击", "冥斩", "影刺", "电锤击", "无情撕咬", "重锤打击", "弑神斩", "剧毒咬击",
      "圣军刺", "骷髅斩击", "魔幻之刺", "教主击打", "毒斩", "诅咒石拳", "火焰刺", "树桩击打", "圣杖劈", "冰石拳", "重剑砍",
      "浪花拳", "重劈", "暗影拳", "贼王之砍", "腐化剑", "巨刃砍", "自然重击", "沉痛爪刺", "圣珠击", "巨刃重劈", "顺劈斩",
      "紫光拳", "双刃斩刺", "战术上刺", "猩红之爪", "电鸣劈斩", "通心剑", "重骑之力", "血魔斩", "噬血冲撞", "星火跳斩",
      "裂地电锤", "浸毒之刃", "毒灵刺", "魔神之跃", "炙热重刺", "幻光重劈", "寒风袭", "蚀魔剑", "降魔斩", "重剑怨气",
      "猛虎拳", "彩虹斩"}},
    {"单列",
     {"热火弹", "小火球术", "猎术箭", "魔法球", "小型光束", "连续火炮", "单发炮", "疾影箭", "牛仔炮弹", "骷髅弹", "腐火箭",
      "魄胆箭", "秘法弹", "震魄穿刺", "紫电击", "火焰榴弹", "精准射击", "深渊剑气", "贯穿箭", "居合斩", "圣军冲刺", "螺旋刺",
      "闪电箭", "獠牙之刺", "剑刃之舞", "核聚极光", "灭世闪电球", "树灵协助", "雷鸟穿魂枪", "山崩地裂", "海盗火弹", "火灵吐焰",
      "大火球术", "烈火重炮", "猎魔追魂箭", "神牛之怒", "恶灵吐息", "紫刃旋风", "魔龙降世", "焰火之雨", "亡灵摄魂箭", "激光炮",
      "森林之力", "猎魔多重箭", "夺命爪刺"}},
    {"群体",
     {"灵魂喷涌", "诡术魔法牌", "霹雳箭雨", "直破苍穹", "咒术锤打", "巨力神锤", "死灵暴雷术", "石震冰川", "末日陨石",
      "烈焰爆炸", "神之裁决", "五芒星剑阵", "死神炸弹", "虹吸漩涡"}},
    {"近身群体", {"暗影锤击", "深海喷涌"}},
    {"群体治疗", {"抚慰众生", "治愈灵瞳", "暗教群疗术"}},
};

TEST_F(ShippedData, EveryNamedSkillIsInTheTableOfItsShape) {
  // Pins the length of the two long lists, so a name added or dropped by accident fails here.
  // Whoever changes a list on purpose has to change its count as well.
  EXPECT_EQ(kNamedSkills.at("单体").size(), 67u);
  EXPECT_EQ(kNamedSkills.at("单列").size(), 45u);
  // The name lists turned round, from skill to shape, for the second loop. A name listed under two
  // shapes cannot pass the first loop, because its table row has a single Skill_AnimType to
  // compare with both.
  std::map<std::string, std::string> shape_of;
  for (auto& [shape, names] : kNamedSkills)
    for (auto& n : names) {
      shape_of[n] = shape;
      auto it = d().SkillDict.find(n);
      // Stops the test at a missing name, since the iterator is dereferenced on the next line.
      ASSERT_NE(it, d().SkillDict.end()) << n;
      EXPECT_EQ(it->second->Skill_AnimType, shape) << n;
    }
  const std::set<std::string> attack_types{"物理攻击", "魔法攻击", "魔法穿透攻击", "混合攻击", "治疗"};
  // Now the other way, from every skill in the table back to the name lists, so that a new row
  // without a listed name is found.
  for (auto& [name, s] : d().SkillDict) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(attack_types.count(s->Skill_AttackType)) << s->Skill_AttackType;
    EXPECT_GE(s->Skill_Mp, 0);
    EXPECT_LE(s->Skill_Mp, 100);
    const auto& shape = s->Skill_AnimType;
    // These three shapes need no entry in the name lists. The group heal is not among them: its
    // skills have to be listed by name.
    bool fixed = shape == "单体治疗" || shape == "群体增益" || shape == "群体减益";
    // A skill outside the name tables would deal no damage of its own.
    EXPECT_TRUE(fixed || shape_of.count(name)) << shape;
    // Compared as two booleans below, so both directions are checked. A 群体减益 skill, for example,
    // passes as a fixed shape but is not friendly, and fails if its Grounp is 友方.
    bool friendly = shape == "单体治疗" || shape == "群体治疗" || shape == "群体增益";
    EXPECT_EQ(s->Grounp == "友方", friendly) << s->Grounp;
    if (shape == "单体治疗" || shape == "群体治疗") {
      EXPECT_EQ(s->Skill_AttackType, "治疗");
    }
  }
}

TEST_F(ShippedData, UnitsCarryANormalAttackAndSkillsTheBattleCanPlay) {
  // An ASSERT inside the lambda leaves only the lambda, so one faulty unit does not keep the
  // others from being checked. Heroes need one or two skills, while enemies may have none and at
  // most two.
  auto check_unit = [&](const StaffClass& u, bool hero) {
    SCOPED_TRACE(u.Name);
    ASSERT_TRUE(u.NormalAttack);
    // Auto fight aims normal attacks at the other side, so they are plain single-target hits.
    EXPECT_EQ(u.NormalAttack->Skill_AnimType, "单体");
    if (hero) {
      EXPECT_GE(u.SkillList.size(), 1u);
      EXPECT_LE(u.SkillList.size(), 2u);
    }
    EXPECT_LE(u.SkillList.size(), 2u);
    for (auto& s : u.SkillList) {
      ASSERT_TRUE(s);
      EXPECT_TRUE(d().SkillDict.count(s->Skill_Name)) << s->Skill_Name;
      // An enemy with a single heal would aim it at a hero.
      if (!hero) {
        EXPECT_NE(s->Skill_AnimType, "单体治疗") << s->Skill_Name;
      }
    }
    EXPECT_GT(u.MaxHp, 0);
    EXPECT_GT(u.Speed, 0);
  };
  for (auto& [id, h] : d().StaffDict) check_unit(*h, true);
  for (auto& [id, e] : d().EnemyStaffDict) check_unit(*e, false);
}

TEST_F(ShippedData, RecruitingPoolsHoldHeroesOfTheirGradeWithOneShardKindEach) {
  struct Pool {
    int lo, hi, min_q, max_q;
  };
  // Both ends of each id range and of each quality range are included. The pools hold 6, 10, 11
  // and 10 ids, 37 together, so the size check after the loop means that no hero stands outside a
  // pool.
  for (auto p : {Pool{1, 6, 5, 5}, Pool{101, 110, 4, 4}, Pool{111, 121, 3, 3}, Pool{201, 210, 1, 2}})
    for (int id = p.lo; id <= p.hi; ++id) {
      ASSERT_TRUE(d().StaffDict.count(id)) << id;
      auto& h = *d().StaffDict.at(id);
      EXPECT_GE(h.Color_Prop, p.min_q) << id;
      EXPECT_LE(h.Color_Prop, p.max_q) << id;
      ASSERT_TRUE(d().StaffChipDict.count(h.StaffChipsID)) << id;
      // The shard has to point back at the same hero, so two heroes cannot share one kind.
      // Together with the equal table sizes below, this makes heroes and shards pair off one to
      // one.
      EXPECT_EQ(d().StaffChipDict.at(h.StaffChipsID)->YuanGodID, id);
      EXPECT_EQ(d().StaffChipDict.at(h.StaffChipsID)->StaffColor, h.Color_Prop);
    }
  EXPECT_EQ(d().StaffDict.size(), 37u);
  EXPECT_EQ(d().StaffChipDict.size(), d().StaffDict.size());
  // The tutorial's gift can earn stars (quality 1 cannot).
  EXPECT_GE(d().StaffDict.at(210)->Color_Prop, 2);
}

TEST_F(ShippedData, ForgingRangesLieInsideTheirSlotAndTier) {
  // The empty first entry lets the slot numbers 1 to 6 index the array directly.
  const char* slots[] = {"", "武器", "裤子", "手套", "头盔", "鞋子", "衣服"};
  for (int tier = 0; tier <= 60; tier += 10)
    for (int slot = 1; slot <= 6; ++slot) {
      // Recipe 23, for example, is tier 20 and slot 3: each id in its range must be a 手套 piece of
      // grade 20 to 29. Tier 0 covers grades 1 to 9, and tier 60 covers grade 60 alone.
      int key = tier + slot;
      SCOPED_TRACE("recipe " + std::to_string(key));
      ASSERT_TRUE(d().ForgingDict.count(key));
      auto& f = *d().ForgingDict.at(key);
      // A reversed range would make the loop below run zero times and hide the mistake, so it ends
      // the test here.
      ASSERT_LE(f.Min_EquipID, f.Max_EquipID);
      for (int e = f.Min_EquipID; e <= f.Max_EquipID; ++e) {
        ASSERT_TRUE(d().EquipDict.count(e)) << e;
        auto& eq = *d().EquipDict.at(e);
        EXPECT_EQ(eq.Type_, slots[slot]) << e;
        EXPECT_GE(eq.Grade, std::max(1, tier)) << e;
        EXPECT_LE(eq.Grade, tier == 60 ? 60 : tier + 9) << e;
      }
      EXPECT_FALSE(f.ConsumeDic.empty());
      for (auto& [i, n] : f.ConsumeDic) EXPECT_TRUE(is_item(i)) << i;
    }
  // Weapons are the ids up to 3200: the forge tells weapon and armour apart by that.
  for (auto& [id, e] : d().EquipDict) EXPECT_EQ(e->Type_ == "武器", id <= 3200) << id;
}

TEST_F(ShippedData, StarterGearSuitsAndEveryLevelAPieceCanReach) {
  std::map<int, std::string> starter{{3001, "武器"}, {3201, "裤子"}, {3301, "手套"},
                                     {3401, "头盔"}, {3501, "鞋子"}, {3601, "衣服"}};
  for (auto& [id, slot] : starter) {
    ASSERT_TRUE(d().EquipDict.count(id)) << id;
    EXPECT_EQ(d().EquipDict.at(id)->Type_, slot);
    EXPECT_EQ(d().EquipDict.at(id)->Grade, 1);
  }
  // Filled while the pieces are checked: the slots each suit covers. The insert fails when a suit
  // has two pieces for one slot, and pieces whose suit is 无 are left out.
  std::map<std::string, std::set<std::string>> suit_slots;
  for (auto& [id, e] : d().EquipDict) {
    EXPECT_GE(e->Grade, 1) << id;
    EXPECT_LE(e->Grade, 60) << id;  // heroes stop at level 60
    if (e->SuitName == "无") continue;
    EXPECT_NE(e->Type_, "武器") << id;
    EXPECT_TRUE(suit_slots[e->SuitName].insert(e->Type_).second) << id;
  }
  for (auto* s : {"幽暗", "死灵", "远征军", "烈焰", "无畏", "暗黑", "神圣", "众神", "贤者", "教主"}) {
    EXPECT_TRUE(d().SuitDict.count(s)) << s;
    // With weapons excluded, five slots remain, and a suit has to fill them all. A suit that no
    // piece names gets an empty set from the lookup and fails with size 0.
    EXPECT_EQ(suit_slots[s].size(), 5u) << s;
  }
  // Every level reaches its row; from level 15 each attempt has 2 %, so 99 is out of reach.
  for (int level = 0; level < 100; ++level) EXPECT_TRUE(d().StrengthenDict.count(100001 + level)) << level;
}

TEST_F(ShippedData, TheItemsThePartsNameAreThereWithTheirUse) {
  for (int id : {2004, 2005, 2007, 2016, 2017, 2018, 2019, 2029, 2031, 2035, 2043, 2045, 2053, 2055, 2056, 2057, 2048,
                 2054, 2060, 2202, 2205, 2209})
    EXPECT_TRUE(is_item(id)) << id;
  EXPECT_EQ(item(2062).UseState, 2);
  EXPECT_EQ(item(2214).UseState, 2);
  for (int id = 2401; id <= 2428; ++id) EXPECT_EQ(item(id).UseState, 2) << id;
  // A null name accepts any item of that shape. The five 道具治疗 entries each give a name, so one
  // healing item cannot stand in for the others.
  struct BattleItem {
    const char* shape;
    const char* name;
    bool friendly;
  };
  for (auto b : {BattleItem{"道具治疗", "药草泥", true}, {"道具治疗", "小瓶生命试剂", true}, {"道具治疗", "中瓶生命药水", true},
                 {"道具治疗", "大瓶生命药水", true}, {"道具治疗", "特级生命药水", true}, {"道具解寒", nullptr, true},
                 {"道具解晕", nullptr, true}, {"道具破甲", nullptr, false}, {"道具坚固", nullptr, true},
                 {"道具增速", nullptr, true}, {"道具增攻", nullptr, true}, {"道具增血", nullptr, true},
                 {"道具眩晕", nullptr, false}}) {
    bool found = false;
    for (auto& [id, k] : d().KnapsackDict)
      if (k->UseState == 1 && k->AnimType == b.shape && (!b.name || k->Name == b.name)) {
        // The scan goes on after a match, so every item that fits is checked for the right side,
        // not just the first.
        found = true;
        EXPECT_EQ(k->Grounp == "友方", b.friendly) << k->Name;
      }
    EXPECT_TRUE(found) << b.shape << " " << (b.name ? b.name : "");
  }
  std::set<int> grades;
  for (auto& [id, k] : d().KnapsackDict) grades.insert(k->Color);
  // Compared as whole sets: each grade from 1 to 5 must occur, and a grade outside that range
  // fails too. The gem levels below are compared the same way, per colour.
  EXPECT_EQ(grades, (std::set<int>{1, 2, 3, 4, 5}));
  for (int id = 2901; id <= 2904; ++id) EXPECT_FALSE(item(id).Name.empty()) << id;
  std::map<std::string, std::set<int>> gem_levels;
  for (auto& [id, g] : d().GemsDict) gem_levels[g->B_Type].insert(g->B_Level);
  for (auto* c : {"红宝石", "黄宝石", "蓝宝石", "绿宝石"}) EXPECT_EQ(gem_levels[c], (std::set<int>{1, 2, 3, 4, 5, 6, 7})) << c;
}

TEST_F(ShippedData, FixedRowsCarryTheNamesBattleAndHeroesLookFor) {
  std::map<int, std::string> buffs{{6001, "持续治疗"}, {6002, "增加攻击"}, {6003, "增加防御"}, {6004, "流血"},
                                   {6005, "碎甲"},     {6006, "灼烧"},     {6007, "寒冷"},     {6008, "恐惧"}};
  for (auto& [id, name] : buffs) EXPECT_EQ(d().BuffDict.at(id)->Buff_Name, name);
  // Goes one row further than the names above: 6009 must have a duration, but its name is not
  // fixed here.
  for (int id = 6001; id <= 6009; ++id) EXPECT_GE(d().BuffDict.at(id)->Buff_Time, 1);
  const char* entries[] = {"力量", "智力", "体魄", "耐力", "敏捷", "生命上限", "物理攻击", "魔法攻击", "物理防御", "魔法防御", "速度"};
  for (int i = 0; i < 11; ++i) EXPECT_EQ(d().EntryDict.at(6501 + i)->Name, entries[i]);
  const char* practice[] = {"物攻强化", "魔攻强化", "物防强化", "魔防强化", "生命强化"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(d().PracticeDict.at(i + 1)->Name, practice[i]);
  for (int n = 1; n <= 61; ++n) EXPECT_GT(d().LevelDict.at(230000 + n)->Max_Exp, 0) << n;
  for (int id = 90001; id <= 90005; ++id) EXPECT_FALSE(d().translateDict.at(id)->Treasure_Content.empty());
  EXPECT_TRUE(d().TreasureMapDict.count(7001));
}

TEST_F(ShippedData, BuildingsKeepTheIdSplitAndTheFiveInns) {
  std::set<std::string> inns;
  bool any_farm = false;
  for (auto& [id, b] : d().BuildDict) {
    SCOPED_TRACE(b->Name);
    // The build event and the follow-up of main task 20006 count farms, and farms only.
    EXPECT_EQ(b->Bulid_Type == 1, id <= 10099);
    any_farm = any_farm || b->Bulid_Type == 1;
    auto& p = *d().BuildPrefabDict.at(id);
    // Buildings of type 3, the inns, use prefab type 2 and all others type 1. The task test below
    // relies on this when it counts only the products of type 1 prefabs.
    EXPECT_EQ(p.BuildPrefab_Type, b->Bulid_Type == 3 ? 2 : 1);
    EXPECT_EQ(p.BuildPrefabFoodDic.size(), 1u);
    EXPECT_GT(p.ProduceTime, 0);
    if (b->Bulid_Type == 3) {
      inns.insert(p.BuildPrefab_Name);
    } else {
      EXPECT_GT(p.DefendPrice, 0);
    }
  }
  // Without a single farm the id check above could still pass, as long as all ids lay above 10099,
  // so their presence is checked separately.
  EXPECT_TRUE(any_farm);
  EXPECT_EQ(inns, (std::set<std::string>{"迷你帐篷", "风情民宿", "休闲旅馆", "中华院子", "顶级别墅"}));
}

TEST_F(ShippedData, ZonesOpenFromLevelThirtyWithTheirMonsterSteps) {
  ASSERT_TRUE(d().ZoneDict.count(50001));
  EXPECT_EQ(d().ZoneDict.at(50001)->ZoneLevel, 30);
  int previous_level = 0;
  for (auto& [id, z] : d().ZoneDict) {
    SCOPED_TRACE(z->ZoneName);
    // Levels may repeat from one zone to the next but must not fall in the order the dictionary is
    // walked.
    EXPECT_GE(z->ZoneLevel, previous_level);
    previous_level = z->ZoneLevel;
    EXPECT_GE(z->StarNum, 1);
    EXPECT_LE(z->StarNum, 5);
    // Collects the step numbers that have a monster; several monsters may share one. With
    // ZoneMonsterNum 3, the steps 1, 2 and 3 must all be in the set.
    std::set<int> steps;
    for (auto& [m, pos] : z->MonsterDic) {
      steps.insert(m->MonsterNum);
      EXPECT_TRUE(d().StageDict.count(m->MonsterStageClass->StageID));
    }
    // Every step from 1 to the last shows a monster, or the run could not go on.
    for (int s = 1; s <= z->ZoneMonsterNum; ++s) EXPECT_TRUE(steps.count(s)) << s;
  }
}

// What each "其他" and "矿洞" id counts is reported by some action of the game.
const std::set<int> kReportedActions{200001, 200002, 200003, 2202,   2205,   2209,   200004, 200005, 200006,
                                     200007, 200008, 200009, 200010, 200011, 200012, 200015, 200016, 200017,
                                     200020, 200021, 200022, 200028, 200029, 200030, 200031};

TEST_F(ShippedData, EveryTaskTargetCountsSomethingThatHappensInPlay) {
  // What play can offer, gathered once before the tasks are walked. The stage set holds world-map
  // stages only, while enemies and rewards are taken from every place that fights.
  std::set<int> world_stages, enemies_fought, obtainable;
  for (auto& [id, w] : d().WorldMapDict) world_stages.insert(w->WorldMapStageClass->StageID);
  for (auto sid : fought_stages()) {
    auto& st = *d().StageDict.at(sid);
    for (auto& m : st.MonsterIDAndVec2) enemies_fought.insert(m.Monster_Id);
    for (auto& r : st.StageReward) obtainable.insert(r.RewardID);
  }
  for (auto& [id, p] : d().BuildPrefabDict)
    if (p->BuildPrefab_Type == 1)
      for (auto& [i, n] : p->BuildPrefabProductDict) obtainable.insert(i);
  for (auto& [id, f] : d().FactoryDict) obtainable.insert(f->FactoryProduct_ID);
  for (auto& [id, m] : d().MarkeDict) obtainable.insert(m->M_Goods_Id);
  for (auto& [id, s] : d().ShopDict) obtainable.insert(s->Goods_Id);
  for (auto& [id, f] : d().FishDict) obtainable.insert(f->Fish_KnapsackID);

  for (auto& [id, t] : d().TaskDict) {
    SCOPED_TRACE("task " + std::to_string(id));
    ASSERT_FALSE(t->TaskTarget.empty());
    for (auto& g : t->TaskTarget) {
      EXPECT_GT(g->TagetCount, 0);
      int what = g->TagetID;
      const auto& type = t->TaskType;
      // The task type decides which table or set gives the target id its meaning; the same number
      // may be valid for one type and not for another. A type without a branch fails at the end.
      if (type == "通关") {
        EXPECT_TRUE(world_stages.count(what)) << "stage " << what << " is not on the world map";
      } else if (type == "打怪") {
        EXPECT_TRUE(enemies_fought.count(what)) << "enemy " << what << " is in no line-up";
      } else if (type == "副本") {
        EXPECT_TRUE(d().ZoneDict.count(what)) << "zone " << what;
      } else if (type == "矿洞") {
        EXPECT_TRUE(what >= 200050 && what <= 200054) << what;
      } else if (type == "收集") {
        // Both halves are needed: stage rewards can put gold (2901) into the obtainable set, and
        // is_item rejects it as something to collect.
        EXPECT_TRUE(is_item(what) && obtainable.count(what)) << "item " << what;
      } else if (type == "其他") {
        EXPECT_TRUE(kReportedActions.count(what)) << "action " << what << " is never reported";
      } else {
        ADD_FAILURE() << "type " << type;
      }
    }
    // Task rewards pay gold, experience and items; other pseudo-items would only be announced.
    for (auto& [r, n] : t->Task_Prop) {
      EXPECT_TRUE(r == 2901 || r == 2903 || is_item(r)) << r;
      EXPECT_GT(n, 0);
    }
  }
}

TEST_F(ShippedData, TradeAndCraftingPointAtRealGoods) {
  for (auto& [id, f] : d().FactoryDict)
    EXPECT_TRUE(f->Factory_Type == "食品" || f->Factory_Type == "药水" || f->Factory_Type == "材料") << id;
  std::set<std::string> shop_kinds;
  for (auto& [id, s] : d().ShopDict) shop_kinds.insert(s->Goods_Typ);
  EXPECT_EQ(shop_kinds, (std::set<std::string>{"药水", "材料", "宝石", "英雄碎片"}));
  // The minimums start at the highest grade and the maximums below the lowest, so a tier's first
  // fish replaces both.
  std::map<int, int> fish_tier_grade_min{{1, 5}, {2, 5}, {3, 5}}, fish_tier_grade_max{{1, 0}, {2, 0}, {3, 0}};
  for (auto& [id, f] : d().FishDict) {
    int tier = id <= 4509 ? 1 : id <= 4520 ? 2 : 3;
    fish_tier_grade_min[tier] = std::min(fish_tier_grade_min[tier], f->Fish_Color);
    fish_tier_grade_max[tier] = std::max(fish_tier_grade_max[tier], f->Fish_Color);
  }
  // Rarer tiers hold rarer fish.
  EXPECT_LE(fish_tier_grade_max[1], fish_tier_grade_min[3]);
  // Rules out equal tiers, which the line above lets through: if both tiers held only grade 3
  // fish, 3 <= 3 would pass there but 3 < 3 fails here. The middle tier is gathered but not
  // compared.
  EXPECT_LT(fish_tier_grade_min[1], fish_tier_grade_min[3]);
}

TEST_F(ShippedData, ScenesMatchTheTables) {
  auto areas = scene("areas.json");
  std::set<int> markers;
  std::set<std::string> stall_npcs, city_tags;
  for (auto& a : areas["areas"]) {
    for (auto& o : a["objects"]) {
      std::string tag = o["tag"];
      // Tags are gathered for this one scene only, while markers and stall keepers are looked for
      // in every area.
      if (a["scene"] == "天空之城") city_tags.insert(tag);
      if (tag == "WorldMonster") {
        EXPECT_TRUE(markers.insert(o["data"]["WorldMapID"].get<int>()).second);
      }
      if (tag == "Mark_NPC") stall_npcs.insert(o["data"]["MarkeNpcName"].get<std::string>());
    }
  }
  std::set<int> entries;
  for (auto& [id, w] : d().WorldMapDict) entries.insert(id);
  // Set equality works both ways: a marker without a table entry fails, and so does an entry
  // without a marker. Two markers for one entry are already caught by the insert above.
  EXPECT_EQ(markers, entries) << "one marker per world-map entry";
  EXPECT_EQ(city_tags, (std::set<std::string>{"Gem_NPC", "Mining_NPC", "Ad_NPC", "Practice_NPC", "CDkey_NPC", "Zone",
                                               "Forging", "SaveGame_NPC", "Factory_NPC", "Task_NPC", "SpaceShip"}));

  std::set<std::string> stalls;
  auto market = scene("market.json");
  for (auto& s : market["stalls"]) {
    std::string name = s["MarkeNpcName"];
    EXPECT_TRUE(stalls.insert(name).second) << name;
    int lo = s["MinKey"], hi = s["MaxKey"];
    EXPECT_GE(hi - lo + 1, 3) << name;
    // A stall draws every key of its range, so none may be missing.
    for (int k = lo; k <= hi; ++k) EXPECT_TRUE(d().MarkeDict.count(k)) << name << " key " << k;
    EXPECT_GT(s["RenewTime"].get<int>(), 0);
  }
  // Each stall in market.json needs a keeper standing in some area, and each keeper needs a stall,
  // matched by name.
  EXPECT_EQ(stalls, stall_npcs);

  auto battle = scene("battle.json");
  int columns = battle["columns"], rows = battle["rows"];
  std::set<int> cell_numbers;
  std::set<std::pair<int, int>> cells;
  for (auto& c : battle["formation"]) {
    EXPECT_TRUE(cell_numbers.insert(c["GridNumber"].get<int>()).second);
    int x = c["Staff_Location"]["x"], y = c["Staff_Location"]["y"];
    // Positions count from 0, so a grid with 6 columns takes x from 0 to 5. Cell numbers and
    // positions must each be unique.
    EXPECT_TRUE(x >= 0 && x < columns && y >= 0 && y < rows);
    EXPECT_TRUE(cells.insert({x, y}).second);
  }
  EXPECT_TRUE(cross_check(d(), BattleGridSize{columns, rows}).empty());

  std::set<int> plots;
  auto land = scene("land.json");
  for (auto& p : land["plots"]) EXPECT_TRUE(plots.insert(p["GroundPropersID"].get<int>()).second);
  EXPECT_GE(plots.size(), 4u);
  auto spin = scene("lucky_spin.json");
  EXPECT_GE(spin["prizes"].size(), 2u);
  for (auto& p : spin["prizes"]) {
    int id = p["RewardID"];
    // Prizes are narrower than stage rewards: gold, diamonds or real items, but no experience
    // (2903) and no stamina (2904).
    EXPECT_TRUE(id == 2901 || id == 2902 || is_item(id)) << id;
  }
  EXPECT_EQ(scene("settings.json")["GiftCode"], "QuillRover%&(*#^&Marbly");
}

TEST(ShippedDataErrors, AMalformedLineInAnyTableNamesItsFileAndLine) {
  auto dir = fs::temp_directory_path() / ("skycity_shipped_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  for (auto& entry : fs::directory_iterator(kData + "/tables")) {
    if (entry.path().extension() != ".txt") continue;
    std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    // The copy is made afresh for every table, so only one file is broken at a time and the error
    // can come from no other.
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (auto& other : fs::directory_iterator(kData + "/tables")) fs::copy(other.path(), dir / other.path().filename());
    // Cut the last line down to its id: too few fields.
    std::string text = read_file(entry.path());
    auto last = text.rfind('\n');
    int line = 1;
    for (char ch : text) line += ch == '\n';
    std::string broken = text.substr(0, last == std::string::npos ? 0 : last + 1) + "999999";
    // The temporary stream closes at the end of the statement, so the broken table is fully
    // written before ReadAll opens it.
    std::ofstream(dir / name, std::ios::binary) << broken;
    GameDictionary g;
    g.bind_from_directory(dir.string());
    try {
      g.ReadAll();
      ADD_FAILURE() << "no error";
    } catch (const DataError& e) {
      std::string what = e.what();
      EXPECT_NE(what.find(name + ":" + std::to_string(line)), std::string::npos) << what;
    }
  }
  fs::remove_all(dir);
}

// Every picture name of the tables and scenes has an icon, and each entry names one icon of the two sets.
TEST_F(ShippedData, EveryPictureNameHasAnIcon) {
  EXPECT_EQ(check_pictures(d(), kData), std::vector<std::string>{});
  auto list = nlohmann::json::parse(read_file(kData + "/pictures.json"));
  // An icon set, a colon, a lower-case name and, if wanted, a colour of six lower-case hex digits.
  // The whole string has to match, so trailing text is refused.
  const std::regex ref("(fluent-emoji-flat|game-icons):[a-z0-9-]+(#[0-9a-f]{6})?");
  for (auto& [name, icon] : list.items()) {
    ASSERT_TRUE(icon.is_string()) << name;
    EXPECT_TRUE(std::regex_match(icon.get<std::string>(), ref)) << name << ": " << icon;
  }
  // Different things look different: no two items and no two heroes share a picture.
  for (const std::string folder : {"Icon/Knapsack_Icon/Prop_", "Icon/Staff_Icon/", "All_Prefeb/Staff_Prefeb/Monster_Prefeb/"}) {
    std::map<std::string, std::string> seen;
    for (auto& [name, icon] : list.items()) {
      // True for names that do not begin with the folder; searching from position 0 backwards
      // makes this a prefix test.
      if (name.rfind(folder, 0) != 0) continue;
      // Keyed by the full icon text, colour included, so one drawing in two colours counts as two
      // pictures. When the icon is already there, the iterator leads to the earlier name for the
      // message.
      auto [it, fresh] = seen.emplace(icon.get<std::string>(), name);
      EXPECT_TRUE(fresh) << name << " and " << it->second << " both show " << icon;
    }
  }
}

// A name without an entry is reported with the file, row or key, and field it came from.
TEST_F(ShippedData, APictureNameWithoutAnEntryIsNamed) {
  fs::path dir = fs::temp_directory_path() / "skycity-pictures-test";
  fs::remove_all(dir);
  fs::create_directories(dir / "scenes");
  auto list = nlohmann::json::parse(read_file(kData + "/pictures.json"));
  // The tables stay as shipped, and only the picture list loses this entry. Both the item row and
  // the reward row that use it must therefore be reported, and the extra scene adds the third
  // problem.
  list.erase("Icon/Knapsack_Icon/Prop_Wheat");
  std::ofstream(dir / "pictures.json") << list.dump();
  std::ofstream(dir / "scenes" / "extra.json") << R"({"objects": [{"id": "a", "image": "Npc/Nobody"}]})";
  auto problems = check_pictures(d(), dir.string());
  auto has = [&](const std::string& part) {
    return std::any_of(problems.begin(), problems.end(), [&](auto& p) { return p.find(part) != std::string::npos; });
  };
  EXPECT_TRUE(has("KnapsackData.txt: 2001: Icon: no picture \"Icon/Knapsack_Icon/Prop_Wheat\"")) << ::testing::PrintToString(problems);
  EXPECT_TRUE(has("data/scenes/extra.json: objects[0].image: no picture \"Npc/Nobody\"")) << ::testing::PrintToString(problems);
  EXPECT_TRUE(has("RewardData.txt: 2001: RewardIcon: no picture \"Icon/Knapsack_Icon/Prop_Wheat\"")) << ::testing::PrintToString(problems);
  // The exact count shows that nothing beyond the three expected problems is reported.
  EXPECT_EQ(problems.size(), 3u) << ::testing::PrintToString(problems);
  fs::remove(dir / "pictures.json");
  // Without the picture list there is one problem in all, not one for each name that can no longer
  // be looked up.
  EXPECT_EQ(check_pictures(d(), dir.string()).size(), 1u);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace sky::test
