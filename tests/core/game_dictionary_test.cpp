// Reading the thirty tables into GameDictionary, the records they make, their JSON form for the
// save store, and the cross-checks of the data.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <fmt/format.h>

#include <nlohmann/json.hpp>
#include <string>

#include "core/data/data_check.h"
#include "core/data/game_dictionary.h"
#include "core/data/records.h"
#include "core/data/records_json.h"
#include "game/game.h"
#include "kingdom/get_fish.h"

namespace sky {
namespace {

using nlohmann::json;

// The reader puts this path in front of its error texts, so expected messages below are built from
// it instead of being written out.
std::string tables_dir() { return std::string(SKYCITY_TEST_DATA) + "/tables"; }

// Binds the table texts without parsing them. A test can still append or change rows in the text
// members, which must happen before ReadAll turns them into records.
GameDictionary bound() {
  GameDictionary d;
  d.bind_from_directory(tables_dir());
  return d;
}

// The tables as they are on disk, already parsed, for tests that look at records. A test that
// alters a text starts from bound() instead.
GameDictionary loaded() {
  auto d = bound();
  d.ReadAll();
  return d;
}

// Returns the text of the DataError that stops the read. Another kind of exception passes through
// and fails the test, and a read that succeeds gives "no error", which then shows up in the failed
// comparison.
std::string read_error(GameDictionary& d) {
  try {
    d.ReadAll();
  } catch (const DataError& e) {
    return e.what();
  }
  return "no error";
}

// ASSERT_NE needs a function returning void, and on failure it leaves this function, not the
// calling test, which is still marked as failed. The first match alone is replaced, so `from` must
// be long enough to hit the intended row first.
void replace_once(std::string& text, const std::string& from, const std::string& to) {
  auto pos = text.find(from);
  ASSERT_NE(pos, std::string::npos) << from;
  text.replace(pos, from.size(), to);
}

TEST(GameDictionaryTest, TheTestDataSetReadsAndPassesEveryCheck) {
  auto d = bound();
  d.ReadAll();
  // Reports each problem as a failure of its own without stopping, so one run shows all that is
  // wrong with the data set.
  for (auto& p : cross_check(d)) ADD_FAILURE() << p;
  EXPECT_EQ(d.LevelDict.size(), 61u);
  EXPECT_EQ(d.TaskDict.size(), 91u + 95u + 118u);
  // Name-keyed tables keep their table order.
  EXPECT_EQ(d.SkillDict.begin()->first, "上勾拳");
  EXPECT_EQ(d.SuitDict.begin()->second->Suit_Name, "幽暗");
}

TEST(GameDictionaryTest, RecordsStartWithTheirCreationValues) {
  auto d = loaded();
  auto& hero = *d.StaffDict.at(1);
  EXPECT_EQ(hero.Level_Staff, 1);
  EXPECT_EQ(hero.Max_StaffExp, 100);
  EXPECT_EQ(hero.MaxPoints, 5);
  EXPECT_TRUE(hero.SaveStaffSuit.empty());
  // The Z_ values begin equal to the plain ones but are fields of their own: hero_with_worn_piece
  // below raises Z_Attack and leaves Attack as it was.
  EXPECT_EQ(hero.Z_Hp, hero.MaxHp);
  EXPECT_EQ(hero.Z_Attack, hero.Attack);
  EXPECT_EQ(hero.Z_Speed, hero.Speed);
  EXPECT_EQ(hero.Z_HitDamage, hero.HitDamage);
  EXPECT_EQ(hero.Weapon, nullptr);
  EXPECT_EQ(hero.Icon, "Staff_1");  // heroes keep their figure name
  auto& skill = *d.SkillDict.at("血魔斩");
  EXPECT_TRUE(skill.CD_Active);
  // The counter starts at the skill's full Skill_CD, not at zero, while CD_Active is already true.
  EXPECT_EQ(skill.CD_Num, skill.Skill_CD);
  auto& farm = *d.BuildPrefabDict.at(10001);
  EXPECT_EQ(farm.House_Level, 1);
  EXPECT_EQ(farm.StaffId, -1);
  EXPECT_EQ(farm.BuildPrefabFoodDic.size(), 1u);
  EXPECT_TRUE(d.FactoryDict.at(1)->IsMaterialEnough);
  EXPECT_TRUE(d.ZoneDict.at(50001)->ZoneLock);
  EXPECT_TRUE(d.EquipDict.at(3001)->EntryList.empty());
}

TEST(GameDictionaryTest, UnitsShareTheNormalAttackButOwnTheirSkills) {
  auto d = bound();
  // An appended row brings its own leading line feed, because a table text has none after its last
  // row. Without it the new fields would run on into the last record.
  d.StaffData += "\n901|A|甲|100|10|10|10|10|10|10|150|上勾拳|血魔斩|1|人族|8001";
  d.StaffData += "\n902|B|乙|100|10|10|10|10|10|10|150|上勾拳|血魔斩-血魔斩|1|人族|8002";
  d.ReadAll();
  auto& a = *d.StaffDict.at(901);
  auto& b = *d.StaffDict.at(902);
  auto& table = d.SkillDict.at("上勾拳");
  // These compare pointers, not contents: both units hold the skill table's own record as their
  // normal attack, so a change to it would be seen by both.
  EXPECT_EQ(a.NormalAttack, table);
  EXPECT_EQ(b.NormalAttack, table);
  ASSERT_EQ(a.SkillList.size(), 1u);
  ASSERT_EQ(b.SkillList.size(), 2u);
  auto& row = *d.SkillDict.at("血魔斩");
  // Unit 902 names the same skill twice, so three copies of one row are checked. Each must be a
  // separate object, or counting down CD_Num for one would move it for another.
  for (auto* s : {a.SkillList[0].get(), b.SkillList[0].get(), b.SkillList[1].get()}) {
    EXPECT_NE(s, &row);
    EXPECT_EQ(s->Skill_ID, row.Skill_ID);
    EXPECT_EQ(s->Skill_AnimType, row.Skill_AnimType);
    EXPECT_EQ(s->Skill_Mp, row.Skill_Mp);
    EXPECT_EQ(s->Grounp, row.Grounp);
    EXPECT_EQ(s->Introduce, row.Introduce);
    // Compared with the row's Skill_CD, not its CD_Num: a unit's copy has to start with the full
    // count.
    EXPECT_EQ(s->CD_Num, row.Skill_CD);
  }
  EXPECT_NE(a.SkillList[0], b.SkillList[0]);
  EXPECT_NE(b.SkillList[0], b.SkillList[1]);
}

TEST(GameDictionaryTest, EnemyUnitsMayHaveNoSkillsAndIgnoreTheColourColumn) {
  auto d = bound();
  // Field 12 is "无", which gives an enemy an empty skill list; the same word in a hero's row is a
  // data error, as the malformed rows below show. Field 13 holds text that would stop the read if
  // it were parsed as a number, so a successful read proves the column is skipped.
  d.EnemyStaffData += "\n1901|Bat|蝙蝠|100|10|0|5|5|12|30|150|上勾拳|无|not a number|野兽|0";
  d.ReadAll();
  auto& bat = *d.EnemyStaffDict.at(1901);
  EXPECT_TRUE(bat.SkillList.empty());
  EXPECT_EQ(bat.Color_Prop, 0);
  // Enemy icons get a folder put in front of the figure name, unlike heroes, whose icon is the
  // bare name.
  EXPECT_EQ(bat.Icon, "Monster_Prefeb/Bat");
  EXPECT_EQ(bat.NormalAttack, d.SkillDict.at("上勾拳"));
}

TEST(GameDictionaryTest, StagesCopyTheirRewardsAndKeepTheirLineUp) {
  auto d = loaded();
  auto& first = *d.StageDict.at(10001);
  auto& camp = *d.StageDict.at(10003);
  ASSERT_EQ(first.MonsterIDAndVec2.size(), 3u);
  // The third entry of stage 10001 reads Elite*1002*1*1: type, unit id, column, row. The entries
  // keep the order in which they are written.
  EXPECT_EQ(first.MonsterIDAndVec2[2].MonsterType, "Elite");
  EXPECT_EQ(first.MonsterIDAndVec2[2].Monster_Id, 1002);
  EXPECT_EQ(first.MonsterIDAndVec2[2].Monster_Location, (Point2i{1, 1}));
  // Both list the gold reward, each with its own count and odds.
  ASSERT_EQ(first.StageReward[0].RewardID, 2901);
  ASSERT_EQ(camp.StageReward[0].RewardID, 2901);
  EXPECT_EQ(first.StageReward[0].RewardCount, 100);
  EXPECT_EQ(camp.StageReward[0].RewardCount, 200);
  EXPECT_EQ(first.StageReward[2].Reward_Odds, 50);
  EXPECT_EQ(first.StageReward[0].RewardName, d.RewardDict.at(2901)->RewardName);
  // The reward table's own record still counts 0, so the 100 and the 200 above were put on copies.
  // If the stages shared the record, the second one read would overwrite the count of the first.
  EXPECT_EQ(d.RewardDict.at(2901)->RewardCount, 0);
  // Monsters and world-map entries fight the stage table's own records.
  EXPECT_EQ(d.MonsterDict.at(60001)->MonsterStageClass, d.StageDict.at(10003));
  EXPECT_EQ(d.WorldMapDict.at(65001)->WorldMapStageClass, d.StageDict.at(10001));
}

TEST(GameDictionaryTest, AZoneHoldsTwoMonstersOnOneSpot) {
  auto d = bound();
  // Entries are joined by '-' and their parts by '*', so this places monsters 60001 and 60002 both
  // at (1, 2). A spot may repeat, but a monster may not: listing 60001 twice is refused, as the
  // malformed rows below show.
  d.ZoneData += "\n50003|I|S|双怪|1|60001*1*2-60002*1*2|1|50|2901|小心。";
  d.ReadAll();
  auto& zone = *d.ZoneDict.at(50003);
  ASSERT_EQ(zone.MonsterDic.size(), 2u);
  EXPECT_EQ(zone.MonsterDic[0].first, d.MonsterDict.at(60001));
  EXPECT_EQ(zone.MonsterDic[1].first, d.MonsterDict.at(60002));
  EXPECT_FLOAT_EQ(zone.MonsterDic[1].second.x, 1.0f);
  EXPECT_FLOAT_EQ(zone.MonsterDic[1].second.y, 2.0f);
  EXPECT_EQ(d.ZoneDict.at(50001)->MonsterDic[2].second.x, 7.0f);
  EXPECT_EQ(zone.RewardList, (std::vector<int>{2901}));
}

TEST(GameDictionaryTest, ATaskNamingATargetTwiceHoldsItTwiceAndATakenTaskGetsFreshTargets) {
  auto d = bound();
  // The target field "4-4" names target 4 twice, and the reader must not fold the two into one.
  d.TaskData += "\n22119|任务链|打怪|双倍|2901*5-2903*1|4-4|两次。";
  d.ReadAll();
  auto& row = *d.TaskDict.at(22119);
  ASSERT_EQ(row.TaskTarget.size(), 2u);
  // In the table row both entries point at the one record of the target table. This is why a task
  // has to go through copy_task before progress is counted on it.
  EXPECT_EQ(row.TaskTarget[0], d.TaskTagetDict.at(4));
  EXPECT_EQ(row.TaskTarget[1], d.TaskTagetDict.at(4));

  auto taken = copy_task(row);
  ASSERT_EQ(taken.TaskTarget.size(), 2u);
  EXPECT_NE(taken.TaskTarget[0], row.TaskTarget[0]);
  // The two copies must also differ from each other, although they come from the same target;
  // otherwise progress on one would count for both.
  EXPECT_NE(taken.TaskTarget[0], taken.TaskTarget[1]);
  // Counting on the first copy has to leave the target table at 0, so that a later copy of the
  // task starts from nothing.
  taken.TaskTarget[0]->CurrentCount = 3;
  EXPECT_EQ(d.TaskTagetDict.at(4)->CurrentCount, 0);
  EXPECT_EQ(taken.TaskTarget[1]->TagetCount, d.TaskTagetDict.at(4)->TagetCount);
  EXPECT_EQ(taken.Task_Prop, row.Task_Prop);
  EXPECT_EQ(taken.Task_Prop.begin()->first, 2901);  // written order
  EXPECT_EQ(taken.TaskInformation, "两次。");
}

TEST(GameDictionaryTest, MalformedRowsStopTheReadNamingFileLineAndField) {
  struct Case {
    // A pointer to member picks the text to change, so one loop can serve all the tables.
    std::string GameDictionary::*text;
    const char* row;
    const char* table;    // the file's reference name
    const char* message;  // after "<file>:<line>"
  };
  // Field numbers in the messages count from 0: in "10007|x|y|Boss*x*1*2|..." the line-up is field
  // 3. The wording is part of what is tested, so a changed message in the reader needs the same
  // change here. The last case appends an empty row, which leaves the text ending in a line feed.
  const Case cases[] = {
      {&GameDictionary::StageData, "10007|x|y|Boss*x*1*2|2901*1*1",
       "StageData", ": field 3 (MonsterIDAndVec2): entry \"Boss*x*1*2\": \"x\" is not a number"},
      {&GameDictionary::StageData, "10007|x|y|Boss*1001*1*2|9999*1*1",
       "StageData", ": field 4 (StageReward): entry \"9999*1*1\": no reward 9999 in the reward table"},
      {&GameDictionary::StageData, "10007|x|y|Boss*1001*1|2901*1*1",
       "StageData", ": field 3 (MonsterIDAndVec2): entry \"Boss*1001*1\": has 3 parts separated by '*', 4 expected"},
      {&GameDictionary::StaffData, "999|A|甲|1|1|1|1|1|1|1|1|上勾拳|无|1|人族|8001",
       "StaffData", ": field 12 (SkillList): \"无\" (no skills) is only allowed for enemy units; every hero has a "
       "skill"},
      {&GameDictionary::StaffData, "999|A|甲|1|1|1|1|1|1|1|1|不存在|血魔斩|1|人族|8001",
       "StaffData", ": field 11 (NormalAttack): no skill named \"不存在\" in the skill table"},
      {&GameDictionary::StaffData, "999|A|甲|1|1|1|1|1|1|1|1|上勾拳|血魔斩-火|1|人族|8001",
       "StaffData", ": field 12 (SkillList): entry \"火\": no skill of that name in the skill table"},
      {&GameDictionary::StaffData, "999|A|甲|1|1|1|1|1|1|1|1|上勾拳|血魔斩-|1|人族|8001",
       "StaffData", ": field 12 (SkillList): entry \"\": a name is empty"},
      {&GameDictionary::StaffData, "999|A|甲|1|1|1|1|1|1|1|1|上勾拳|血魔斩|1|人族",
       "StaffData", ": field 15 (StaffChipsID): missing (the line has 15 fields, the table needs 16)"},
      {&GameDictionary::BuildPrefabData, "10103|1|田|I|2101*10-2102*5|2102*5|3|1",
       "BuildPrefabData", ": field 4 (BuildPrefabFoodDic): \"2101*10-2102*5\": exactly one id*count pair "
       "expected, found 2 entries"},
      {&GameDictionary::MonsterData, "60006|I|1|19999", "MonsterData", ": field 3 (MonsterStageClass): no stage 19999 in the stage table"},
      {&GameDictionary::WorldMapData, "65003|W|1|19999|d", "WorldMapData", ": field 3 (WorldMapStageClass): no stage 19999 in the stage table"},
      {&GameDictionary::ZoneData, "50003|I|S|Z|1|60001*0*0-60001*1*1|1|50|2901|s",
       "ZoneData", ": field 5 (MonsterDic): entry \"60001*1*1\": monster 60001 is listed twice"},
      {&GameDictionary::ZoneData, "50003|I|S|Z|1|69999*0*0|1|50|2901|s",
       "ZoneData", ": field 5 (MonsterDic): entry \"69999*0*0\": no monster 69999 in the monster table"},
      {&GameDictionary::TaskData, "22119|任务链|打怪|t|2901*1|4-99|i",
       "TaskData", ": field 5 (TaskTarget): entry \"99\": no target 99 in the task target table"},
      {&GameDictionary::KnapsackData, "2001|I|重复|1|无|0|无|1|d", "KnapsackData", ": field 0 (Id): key 2001 is already present"},
      {&GameDictionary::SkillData, "999|I|上勾拳|单体|物理攻击|0|0|敌方|d",
       "SkillData", ": field 2 (Skill_Name): key \"上勾拳\" is already present"},
      {&GameDictionary::SuitData, "11||a|b", "SuitData", ": field 1 (Suit_Name): is empty"},
      {&GameDictionary::LevelData, "", "LevelData", ": empty line (records are one per line, with no line feed after the last)"},
  };
  for (auto& c : cases) {
    // A new dictionary for each case, because the bad row stays in the text and the failed read
    // leaves the dictionary partly filled.
    auto d = bound();
    auto line = std::count((d.*c.text).begin(), (d.*c.text).end(), '\n') + 2;  // the appended row
    d.*c.text += std::string("\n") + c.row;
    EXPECT_EQ(read_error(d), fmt::format("{}/{}.txt:{}{}", tables_dir(), c.table, line, c.message)) << c.row;
  }
}

TEST(GameDictionaryTest, AMissingTableFileIsNamed) {
  auto dir = std::filesystem::temp_directory_path() / "skycity_reader_missing_table";
  // An earlier run that stopped midway may have left the directory behind, and copy fails on files
  // that already exist, so it is cleared first.
  std::filesystem::remove_all(dir);
  std::filesystem::copy(tables_dir(), dir);
  std::filesystem::remove(dir / "MarkeData.txt");
  GameDictionary d;
  try {
    // Binding opens the files, so a missing one is reported here, before ReadAll parses anything.
    d.bind_from_directory(dir.string());
    FAIL() << "bound without MarkeData.txt";
  } catch (const DataError& e) {
    EXPECT_EQ(std::string(e.what()), (dir / "MarkeData.txt").string() + ": cannot open the table file");
  }
  std::filesystem::remove_all(dir);
}

// The start reads the tables on a few threads; what it reports must be what reading them in
// one go reports: a missing file before a faulty row, the first faulty table in reading order
// even when a later one sits in a lane that finishes first.
TEST(GameDictionaryTest, ReadingOnThreadsStopsAtTheFirstErrorOfTheReadInOneGo) {
  namespace fs = std::filesystem;
  struct Case {
    std::vector<std::string> broken, missing;  // tables given a short last row, tables removed
    std::string first;                         // the table the error names
  };
  // The expected names follow the reading order, not the order inside the lists: SkillData is
  // listed ahead of KnapsackData, yet KnapsackData is reported. Moving a table in the reading
  // order can change what these cases expect.
  const Case cases[] = {
      {{"StrengthenData", "RewardData"}, {}, "RewardData.txt:"},
      {{"SkillData", "KnapsackData"}, {}, "KnapsackData.txt:"},
      {{"TranslateData", "TaskData"}, {}, "TaskData.txt:"},
      {{"RewardData"}, {}, "RewardData.txt:"},  // not the stages that read it
      {{"BuildData"}, {"MarkeData"}, "MarkeData.txt: cannot open"},
      {{}, {"StrengthenData", "BuildData"}, "BuildData.txt: cannot open"},
  };
  auto dir = fs::temp_directory_path() / "skycity_reader_threads";
  for (auto& c : cases) {
    // Starts from a clean copy in each round, so that the rows broken and the files removed for
    // one case do not reach the next.
    fs::remove_all(dir);
    fs::copy(tables_dir(), dir);
    // Appends a row with a single field, too short for the table. The temporary stream closes at
    // the end of the statement, so the row is on disk before the reads below begin.
    for (auto& t : c.broken) std::ofstream(dir / (t + ".txt"), std::ios::app) << "\n999999";
    for (auto& t : c.missing) fs::remove(dir / (t + ".txt"));
    std::string in_one_go = "no error", on_threads = "no error";
    try {
      GameDictionary d;
      d.bind_from_directory(dir.string());
      d.ReadAll();
    } catch (const DataError& e) {
      in_one_go = e.what();
    }
    try {
      // Construction and finish() stand in the same try, so the check does not depend on which of
      // the two lets the error out.
      GameDictionary::Reading(dir.string()).finish();
    } catch (const DataError& e) {
      on_threads = e.what();
    }
    EXPECT_EQ(on_threads, in_one_go);
    // Equal texts alone would also pass if both ways named the same wrong table or reported no
    // error, so the expected table is checked as well.
    EXPECT_NE(on_threads.find(c.first), std::string::npos) << on_threads;
  }
  fs::remove_all(dir);
}

// A game's options, its tables read in one go or on threads begun beforehand, as the program's
// start begins them.
GameOptions options_of(const std::string& dir, bool on_threads) {
  GameOptions o{dir, nullptr, 7, false};
  // The game takes the data directory, while the reading takes the tables directory inside it;
  // both must belong to the same data set. The options then own the reading through a unique_ptr,
  // so they can be moved but not copied.
  if (on_threads) o.tables = std::make_unique<GameDictionary::Reading>(dir + "/tables");
  return o;
}

// The areas are read while the tables are: a faulty table is still what the start reports.
TEST(GameDictionaryTest, TheStartReportsAFaultyTableBeforeFaultyAreas) {
  namespace fs = std::filesystem;
  auto dir = fs::temp_directory_path() / "skycity_start_errors";
  fs::remove_all(dir);
  // The recursive option is needed because tables and scenes are subdirectories; a plain copy
  // takes just the files directly inside.
  fs::copy(SKYCITY_TEST_DATA, dir, fs::copy_options::recursive);
  // Builds a whole Game to get the message of a failed start. The two ways of starting run through
  // the same code and differ only in the options.
  auto start_error = [&](bool on_threads) {
    try {
      Game game(options_of(dir.string(), on_threads));
    } catch (const DataError& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  // Opened without append, so this replaces the whole file. It is still valid JSON, and the error
  // comes from "areas" being a number. With the tables intact, this fault is the one reported.
  std::ofstream(dir / "scenes" / "areas.json") << "{\"areas\": 5}";
  for (bool on_threads : {false, true})
    EXPECT_EQ(start_error(on_threads), (dir / "scenes" / "areas.json").string() + ": \"areas\" must be a list");
  // Now both files are faulty, and the table's error has to win. This comes after the loop above,
  // which needs the tables unbroken.
  std::ofstream(dir / "tables" / "TaskData.txt", std::ios::app) << "\n999999";
  for (bool on_threads : {false, true})
    EXPECT_NE(start_error(on_threads).find((dir / "tables" / "TaskData.txt").string() + ":"), std::string::npos);
  fs::remove_all(dir);
}

// The scene files the later parts read are read ahead while the tables are: a fault in one is
// reported by its own reader, the same as in a start that reads them in turn.
TEST(GameDictionaryTest, AFaultySceneFileReadAheadStopsTheStartAsItsReaderWould) {
  namespace fs = std::filesystem;
  auto dir = fs::temp_directory_path() / "skycity_scene_errors";
  for (auto* file : {"battle.json", "land.json", "market.json", "zone.json"}) {
    // Restores all the files for each round, so that a single scene file is faulty at a time and
    // the error can be tied to it.
    fs::remove_all(dir);
    fs::copy(SKYCITY_TEST_DATA, dir, fs::copy_options::recursive);
    // The comma before the closing bracket makes this invalid JSON. The bracket is the tenth
    // character of the first line, hence the ":1:10:" expected below.
    std::ofstream(dir / "scenes" / file) << "{\"a\": [1,]}";
    std::string errors[2];
    // The try block is itself the loop body, and the bool serves as the index: errors[0] is the
    // start that reads in turn, errors[1] the one with its tables on threads.
    for (bool on_threads : {false, true}) try {
        Game game(options_of(dir.string(), on_threads));
        errors[on_threads] = "no error";
      } catch (const DataError& e) {
        errors[on_threads] = e.what();
      }
    EXPECT_EQ(errors[1], errors[0]) << file;
    // Guards against both starts agreeing on the wrong thing, such as "no error" twice or another
    // file's fault.
    EXPECT_NE(errors[1].find(std::string(file) + ":1:10: not valid JSON"), std::string::npos) << errors[1];
  }
  fs::remove_all(dir);
}

TEST(GameDictionaryTest, AGameStartedWithItsTablesOnThreadsLooksTheSame) {
  Game one(options_of(SKYCITY_TEST_DATA, false));
  Game threads(options_of(SKYCITY_TEST_DATA, true));
  EXPECT_EQ(threads.snapshot(), one.snapshot());
  // Both ways, the fishing window's map holds the very records of the fish table.
  for (Game* g : {&one, &threads}) {
    auto& fish = g->im().getFish_InfoWin->SaveFishDic;
    auto& table = g->im().gameDictionary->FishDict;
    ASSERT_EQ(fish.size(), table.size());
    // Compares pointers, so a map filled with equal copies would fail. A reader on threads that
    // replaced the fish records after the window took them would show up here.
    for (auto& [id, record] : table) EXPECT_EQ(fish.at(id), record) << id;
  }
}

TEST(GameDictionaryTest, ReadingOnThreadsGivesTheSameTables) {
  auto one = loaded();
  auto read = GameDictionary::Reading(tables_dir()).finish();
  // A reference into what finish() handed over, so `read` has to stay in scope for as long as d is
  // used.
  auto& d = *read;
  auto a = one.table_texts(), b = d.table_texts();
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(*b[i].text, *a[i].text) << a[i].reference;
  // Tables that read others, and one from each lane, record by record.
  auto same = [](auto& x, auto& y, const char* table) {
    ASSERT_EQ(x.size(), y.size()) << table;
    for (auto& [key, rec] : x) {
      auto it = y.find(key);
      ASSERT_NE(it, y.end()) << table << " " << key;
      EXPECT_EQ(json(*it->second), json(*rec)) << table << " " << key;
    }
  };
  same(one.TaskDict, d.TaskDict, "TaskData");
  same(one.StaffDict, d.StaffDict, "StaffData");
  same(one.EnemyStaffDict, d.EnemyStaffDict, "EnemyStaffData");
  same(one.EquipDict, d.EquipDict, "EquipData");
  same(one.ArrestDict, d.ArrestDict, "ArrestData");
  EXPECT_EQ(d.StageDict.size(), one.StageDict.size());
  EXPECT_EQ(d.ZoneDict.size(), one.ZoneDict.size());
  for (auto& p : cross_check(d)) ADD_FAILURE() << p;
}

TEST(GameDictionaryTest, TextsBoundDirectlyAreNamedByTheirReference) {
  GameDictionary d;
  // The text is set by hand and no directory is bound, so the message has no path to show and
  // falls back on the table's reference name. The faulty "x" is the last of six fields, number 5.
  d.BuildData = "1|1|1|r|n|x";
  try {
    d.ReadBuildData();
    FAIL() << "read a bad price";
  } catch (const DataError& e) {
    EXPECT_EQ(std::string(e.what()), "BuildData.txt:1: field 5 (Price): \"x\" is not a number");
  }
}

// ---- JSON for the save store ----

StaffClass hero_with_worn_piece(const GameDictionary& d) {
  auto hero = new_staff_from_row(*d.StaffDict.at(2));
  hero.Is_Have = true;
  hero.State = 1;
  // Set to something other than 0 because this field is not saved: the round trip has to bring it
  // back as 0, not 4.
  hero.VecInt = 4;
  hero.Level_Staff = 12;
  hero.Z_Attack += 77;
  hero.Save_Pwoer = 3;
  auto piece = std::make_shared<EquipClass>(new_equip_from_row(*d.EquipDict.at(3202)));
  // A copy by value, so that changing EntryValue does not touch the table's record. The suit below
  // is copied for the same reason.
  auto entry = *d.EntryDict.at(6501);
  entry.EntryValue = 6;
  piece->EntryList.push_back(entry);
  piece->Entrys_Pwoer = 6;
  piece->Color_ = 2;
  piece->GemKong = 4;
  // Shares the gem table's own record. After a load the piece must hold a gem of its own with
  // equal values. Kong2 stays empty, so a null socket is covered too.
  piece->Kong1 = d.GemsDict.at(4001);
  // Far above 2147483647, the largest 32-bit value, so a key cut to 32 bits anywhere on the way
  // through JSON would be noticed.
  piece->EquipsKey = 1234567890123LL;
  piece->WearEquip = true;
  hero.Pants = piece;
  auto suit = *d.SuitDict.at("幽暗");
  suit.Suit3_Open = true;
  suit.Suit3_AddHP = 40;
  hero.SaveStaffSuit.emplace("幽暗", suit);
  return hero;
}

TEST(RecordsJsonTest, AHeroWithWornEquipmentComesBackAsFreshEqualRecords) {
  auto d = loaded();
  auto hero = hero_with_worn_piece(d);
  json j = hero;
  EXPECT_FALSE(j.contains("VecInt"));
  EXPECT_EQ(j["Pants"]["EquipsKey"].get<std::int64_t>(), 1234567890123LL);
  EXPECT_TRUE(j["Weapon"].is_null());
  EXPECT_EQ(j["NormalAttack"]["Skill_Name"], hero.NormalAttack->Skill_Name);

  // Goes through text and back, as a stored save would, instead of converting the JSON object
  // directly.
  auto back = json::parse(j.dump()).get<StaffClass>();
  // Turning the loaded hero into JSON again compares all the saved fields at once; the checks
  // below cover what that cannot show, such as separate records and the unsaved VecInt.
  EXPECT_EQ(json(back), j);
  EXPECT_EQ(back.VecInt, 0);
  ASSERT_NE(back.Pants, nullptr);
  EXPECT_NE(back.Pants, hero.Pants);  // a separate record, matched by its key
  EXPECT_EQ(back.Pants->EquipsKey, hero.Pants->EquipsKey);
  ASSERT_EQ(back.Pants->EntryList.size(), 1u);
  EXPECT_EQ(back.Pants->EntryList[0].EntryValue, 6);
  ASSERT_NE(back.Pants->Kong1, nullptr);
  EXPECT_NE(back.Pants->Kong1, d.GemsDict.at(4001));
  EXPECT_EQ(back.Pants->Kong1->B_Hp, d.GemsDict.at(4001)->B_Hp);
  EXPECT_EQ(back.Pants->Kong2, nullptr);
  EXPECT_NE(back.NormalAttack, hero.NormalAttack);  // the hero's own copy after a load
  EXPECT_TRUE(back.SaveStaffSuit.at("幽暗").Suit3_Open);
  EXPECT_EQ(back.SaveStaffSuit.at("幽暗").Suit3_AddHP, 40);
  EXPECT_EQ(back.Z_Attack, hero.Z_Attack);
}

TEST(RecordsJsonTest, ATakenTaskRoundTripsWithItsTargetsAndRewardOrder) {
  auto d = loaded();
  auto task = copy_task(*d.TaskDict.at(20003));
  // The larger id stands first on purpose: a container or JSON form that sorted its ids would
  // bring 2901 to the front and fail the check below.
  task.Task_Prop = IdMap{{2903, 100}, {2901, 500}};
  // Task 20003 has one target of its own, so this makes two. Progress is put on the second, which
  // shows that each target keeps its own count and place.
  task.TaskTarget.push_back(new_taget_copy(*d.TaskTagetDict.at(9)));
  task.TaskTarget[1]->CurrentCount = 2;
  task.GetTaskLevel = 7;
  task.TaskState = "进行中";
  json j = task;
  auto back = j.get<TaskClass>();
  EXPECT_EQ(json(back), j);
  ASSERT_EQ(back.TaskTarget.size(), 2u);
  EXPECT_EQ(back.TaskTarget[1]->CurrentCount, 2);
  EXPECT_EQ(back.Task_Prop.begin()->first, 2903);
  EXPECT_EQ(back.TaskState, "进行中");
}

TEST(RecordsJsonTest, FieldsAnOlderSaveLacksTakeTheirCreationValues) {
  // Holds two fields and nothing else. The others must take their creation values, such as level
  // 1, and must not be refused as missing.
  auto hero = json{{"Id", 7}, {"Name", "旧英雄"}}.get<StaffClass>();
  EXPECT_EQ(hero.Id, 7);
  EXPECT_EQ(hero.Level_Staff, 1);
  EXPECT_EQ(hero.Max_StaffExp, 100);
  EXPECT_EQ(hero.MaxPoints, 5);
  auto bpc = json::object().get<BuildPrefabClass>();
  EXPECT_EQ(bpc.House_Level, 1);
  EXPECT_EQ(bpc.StaffId, -1);
  EXPECT_TRUE(json::object().get<SkillClass>().CD_Active);
}

TEST(RecordsJsonTest, AFieldOfTheWrongTypeNamesTheRecordAndField) {
  struct Case {
    const char* json;
    const char* message;
  };
  // The message is built from the inside out: the inner record names itself and its field, and
  // each record around it puts its own name in front, as in StaffClass.Weapon: EquipClass.Kong2:
  // GemsClass.B_Type. 3000000000 is a whole number but lies above the 32-bit limit of 2147483647,
  // so it gets a message of its own.
  const Case cases[] = {
      {R"({"Level_Staff": "3"})", "StaffClass.Level_Staff: expected a whole number, found string"},
      {R"({"Is_Have": 1})", "StaffClass.Is_Have: expected true or false, found number"},
      {R"({"Weapon": {"Hp": true}})", "StaffClass.Weapon: EquipClass.Hp: expected a whole number, found boolean"},
      {R"({"Weapon": {"Kong2": {"B_Type": 4}}})",
       "StaffClass.Weapon: EquipClass.Kong2: GemsClass.B_Type: expected a text, found number"},
      {R"({"SkillList": [{"Skill_Mp": []}]})", "StaffClass.SkillList[0]: SkillClass.Skill_Mp: expected a whole number, found array"},
      {R"({"SaveStaffSuit": []})", "StaffClass.SaveStaffSuit: expected an object, found array"},
      {R"({"MaxHp": 3000000000})", "StaffClass.MaxHp: 3000000000 does not fit a 32-bit number"},
      {R"({"MaxHp": 1.5})", "StaffClass.MaxHp: expected a whole number, found number"},
      {R"([1, 2])", "StaffClass: expected an object, found array"},
  };
  for (auto& c : cases) {
    try {
      json::parse(c.json).get<StaffClass>();
      ADD_FAILURE() << "read " << c.json;
    } catch (const SaveFormatError& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.json;
    }
  }
  // Rewards are stored as a list of pairs, because a JSON object here sorts its keys and would
  // lose their order. An object is refused, and so is a pair that lacks its count.
  EXPECT_THROW(json::parse(R"({"Task_Prop": {"2901": 5}})").get<TaskClass>(), SaveFormatError);
  EXPECT_THROW(json::parse(R"({"Task_Prop": [[2901]]})").get<TaskClass>(), SaveFormatError);
}

// ---- cross-checks ----

TEST(CrossCheckTest, EachBrokenReferenceIsOneLineNamingTableAndId) {
  struct Case {
    std::string GameDictionary::*text;
    const char* from;
    const char* to;
    const char* problem;  // after the tables directory
  };
  // Each change leaves the rows readable, since ReadAll below has to succeed; the fault lies in
  // what they say or refer to. An enemy id such as 1999 in a stage's line-up is left for
  // cross_check to find, whereas an unknown reward id already stops the read.
  const Case cases[] = {
      {&GameDictionary::EquipData, "3602|Equip_3602|幽暗铠甲|衣服|150|0|0|20|15|2|0|0|10|幽暗",
       "3602|Equip_3602|幽暗铠甲|衣服|150|0|0|20|15|2|0|0|10|幽冥",
       "/EquipData.txt: 3602: SuitName \"幽冥\" is neither a suit nor \"无\""},
      {&GameDictionary::EquipData, "3002|Equip_3002|精钢长剑|武器|0|60|40|0|0|2|10|20|10|无",
       "3002|Equip_3002|精钢长剑|武器|0|60|40|0|0|2|10|20|10|幽暗",
       "/EquipData.txt: 3002: a weapon cannot belong to a suit (SuitName \"幽暗\")"},
      {&GameDictionary::EquipData, "3601|Equip_3601|布衣|衣服", "3601|Equip_3601|布衣|披风",
       "/EquipData.txt: 3601: Type \"披风\" is not an equipment slot"},
      {&GameDictionary::ForgingData, "1|3001|3001|", "1|3001|3003|",
       "/ForgingData.txt: 1: equipment 3003 of its range is not in the equipment table"},
      {&GameDictionary::ForgingData, "2|3201|3201|", "2|3001|3001|", "/ForgingData.txt: 2: equipment 3001 is \"武器\", not \"裤子\""},
      {&GameDictionary::ForgingData, "3|3301|3301|", "3|3302|3301|", "/ForgingData.txt: 3: Min_EquipID 3302 is above Max_EquipID 3301"},
      {&GameDictionary::StageData, "Elite*1002*1*1|", "Elite*1002*2*1|",
       "/StageData.txt: 10001: enemy 1002 stands at (2, 1), outside the battle grid (2 columns, 3 rows)"},
      {&GameDictionary::StageData, "Elite*1002*1*1|", "Elite*1002*0*0|", "/StageData.txt: 10001: two enemies stand at (0, 0)"},
      {&GameDictionary::StageData, "Elite*1002*1*1|", "Elite*1999*1*1|", "/StageData.txt: 10001: enemy 1999 is not an enemy unit"},
      {&GameDictionary::StaffChipData, "8001|Chip_1|星辰剑圣碎片|1|", "8001|Chip_1|星辰剑圣碎片|2|",
       "/StaffChipData.txt: 8001: hero 2 has StaffChipsID 8002, not this shard"},
      {&GameDictionary::StaffChipData, "8001|Chip_1|星辰剑圣碎片|1|", "8001|Chip_1|星辰剑圣碎片|999|",
       "/StaffChipData.txt: 8001: YuanGodID 999 is not a hero"},
      {&GameDictionary::LevelData, "\n230061|3720", "",
       "/LevelData.txt: 230061: missing (the player levels 230001-230061 must all be present)"},
      {&GameDictionary::TranslateData, "90003|", "90006|", "/TranslateData.txt: 90003: missing (the tutorial dialogs 90001-90005 must all be present)"},
      {&GameDictionary::TaskTagetData, "7|2102|", "7|9999|", "/TaskData.txt: 20003: target 7 collects 9999, which is not an item"},
      {&GameDictionary::TaskData, "20002|主线|", "20002|随机|", "/TaskData.txt: 20002: TaskTag \"随机\" where the id range is \"主线\""},
      {&GameDictionary::BuffData, "6001|Buff_ZhiLiao|持续治疗|1|3\n6002|Buff_GongJi|增加攻击|1|3",
       "6002|Buff_GongJi|增加攻击|1|3\n6001|Buff_ZhiLiao|持续治疗|1|3", "/BuffData.txt: 6001: ids must ascend (it follows 6002)"},
      {&GameDictionary::KnapsackData, "2001|Prop_CaoYaoNi|药草泥|10|道具治疗|1|友方|1|", "2001|Prop_CaoYaoNi|药草泥|10|道具治疗|1|友方|0|",
       "/KnapsackData.txt: 2001: Color 0 is not a colour grade 1-5"},
      {&GameDictionary::KnapsackData, "2901|", "2950|", "/KnapsackData.txt: 2950: id outside the range of items (2001-2899, 2901-2904)"},
      {&GameDictionary::ArrestData, "55003|Arrest_3|通缉要犯3号|10006", "55003|Arrest_3|通缉要犯3号|10099",
       "/ArrestData.txt: 55003: ArrestStageID 10099 is not a stage"},
      {&GameDictionary::ShopData, "4|4001|宝石|", "4|2001|宝石|", "/ShopData.txt: 4: goods 2001 is not a \"宝石\""},
      {&GameDictionary::FishData, "4501|Fish_4501|鲫鱼|2501|1", "4501|Fish_4501|鲫鱼|2999|1",
       "/FishData.txt: 4501: Fish_KnapsackID 2999 is not an item"},
      // Zone loot is picked up as an item, gold, diamonds or experience only.
      {&GameDictionary::StageData, "2901*400*100-2054*1*20", "2901*400*100-3002*1*20",
       "/StageData.txt: 10004: zone monster 60002 drops 3002: zone loot can only be items (below 2900) or 2901-2903"},
      // Every step of a run has a monster, and none stands beyond the last.
      {&GameDictionary::ZoneData, "50002|Zone_Ogre|Zone_Cave|食人魔洞穴|2|", "50002|Zone_Ogre|Zone_Cave|食人魔洞穴|3|",
       "/ZoneData.txt: 50002: step 3 has no monster"},
      {&GameDictionary::ZoneData, "50002|Zone_Ogre|Zone_Cave|食人魔洞穴|2|", "50002|Zone_Ogre|Zone_Cave|食人魔洞穴|1|",
       "/ZoneData.txt: 50002: monster 60005 stands at step 2, outside steps 1-1"},
      {&GameDictionary::GemsData, "4008|Gem_4008|2级绿宝石|2|", "4008|Gem_4008|2级绿宝石|8|", "/GemsData.txt: 4008: B_Level 8 is not 1-7"},
      {&GameDictionary::GemsData, "4001|Gem_4001|1级红宝石|1|", "4001|Gem_4001|1级红宝石|0|", "/GemsData.txt: 4001: B_Level 0 is not 1-7"},
  };
  for (auto& c : cases) {
    auto d = bound();
    replace_once(d.*c.text, c.from, c.to);
    d.ReadAll();
    auto problems = cross_check(d);
    auto want = tables_dir() + c.problem;
    // Looks for the expected line among the problems and allows others beside it, since one change
    // may upset more than one check.
    EXPECT_NE(std::find(problems.begin(), problems.end(), want), problems.end())
        << want << "\nfound:\n" << ::testing::PrintToString(problems);
  }
}

TEST(CrossCheckTest, RunsOfMissingIdsAreOneLine) {
  auto d = bound();
  auto& t = d.StageData;
  auto from = t.find("\n45050|");
  auto to = t.find("\n45053|");
  ASSERT_NE(from, std::string::npos);
  // Both positions are at the line feed before a row, so this removes rows 45050 to 45052 with
  // their line feeds and leaves row 45053 on a line of its own.
  t.erase(from, to - from);
  d.ReadAll();
  auto problems = cross_check(d);
  // An ASSERT, because problems[0] below may not be read from an empty list.
  ASSERT_EQ(problems.size(), 1u) << ::testing::PrintToString(problems);
  EXPECT_EQ(problems[0], tables_dir() + "/StageData.txt: 45050-45052: missing (the mine-cave stages 45001-45100 must all be present)");
}

TEST(CrossCheckTest, TheBattleGridSizeCanBeGiven) {
  auto d = bound();
  // Columns and rows count from 0. The default grid has 2 columns and 3 rows, so at (2, 2) the row
  // fits but the column does not, which gives one problem. In a grid of 3 by 3 the same spot is
  // inside.
  replace_once(d.StageData, "Elite*1002*1*1|", "Elite*1002*2*2|");
  d.ReadAll();
  EXPECT_EQ(cross_check(d).size(), 1u);
  EXPECT_TRUE(cross_check(d, BattleGridSize{3, 3}).empty());
}

}  // namespace
}  // namespace sky
