/*
 * Checks the loaded game tables against each other and against the id ranges the game relies on,
 * returning one line of text per problem. cross_check() goes through the tables with a Checker,
 * whose helpers append to one shared list. A problem does not end the check, so a single run
 * covers all tables, and an empty result means that no rule objected. The dictionary is only read.
 * The row order is checked last, from the raw table text.
 */
#include "core/data/data_check.h"

#include <fmt/format.h>

#include <initializer_list>
#include <set>
#include <string_view>

#include "core/data/game_dictionary.h"
#include "core/data/record_layout.h"
#include "core/data/table_reader.h"

namespace sky {
namespace {

// The table's word for belonging to no suit, accepted without a lookup in the suit table.
constexpr std::string_view kNoSuit = "无";
constexpr std::string_view kCollect = "收集";
// The same six names that forging_slot() returns; a name changed in one place must be changed in
// the other, or the recipes stop matching their equipment.
const std::set<std::string_view> kSlots{"武器", "衣服", "鞋子", "头盔", "裤子", "手套"};
const std::set<std::string_view> kGemColours{"红宝石", "蓝宝石", "绿宝石", "黄宝石"};
const std::set<std::string_view> kTaskTypes{"打怪", "通关", "副本", "矿洞", "收集", "其他"};

// Forging recipe slot numbers, by the last digit of the recipe id.
std::string_view forging_slot(int id) {
  // A recipe id is a tier plus a slot number, so 23 is slot 3 of tier 20 and makes gloves. The
  // digits 0 and 7-9 give an empty name, which the forging check takes as nothing to compare.
  switch (id % 10) {
    case 1: return "武器";
    case 2: return "裤子";
    case 3: return "手套";
    case 4: return "头盔";
    case 5: return "鞋子";
    case 6: return "衣服";
    default: return "";
  }
}

// Gathers the problems for cross_check(). It keeps a reference to the dictionary, which must
// therefore outlive it.
class Checker {
 public:
  explicit Checker(const GameDictionary& d) : d(d) {}

  void problem(std::string_view table, int id, const std::string& what) {
    out.push_back(fmt::format("{}: {}: {}", d.table_file(table), id, what));
  }

  // Every id lo..hi must be present; a run of missing ids is one line.
  template <class Map>
  void all_present(std::string_view table, const Map& m, int lo, int hi, std::string_view what) {
    // For the range 1-6 with 3 and 4 absent, the loop stops at 3, moves last on to 4, writes one
    // line for 3-4 and goes on with 5.
    for (int id = lo; id <= hi; ++id) {
      if (m.count(id)) continue;
      int last = id;
      while (last < hi && !m.count(last + 1)) ++last;
      if (last == id)
        out.push_back(fmt::format("{}: {}: missing ({} {}-{} must all be present)", d.table_file(table), id, what, lo, hi));
      else
        out.push_back(fmt::format("{}: {}-{}: missing ({} {}-{} must all be present)", d.table_file(table), id, last,
                                  what, lo, hi));
      id = last;
    }
  }

  template <class Map>
  void ids_within(std::string_view table, const Map& m, std::initializer_list<std::pair<int, int>> ranges,
                  std::string_view what) {
    // An id has to fit just one of the ranges, bounds included: with 2001-2899 and 2901-2904, the
    // id 2900 is reported. Absent ids are not noticed here; all_present() covers those.
    for (auto& [id, rec] : m) {
      bool ok = false;
      for (auto& [lo, hi] : ranges) ok = ok || (id >= lo && id <= hi);
      if (!ok) problem(table, id, fmt::format("id outside the range of {}", what));
    }
  }

  // Field names in the messages are the table's own, from the record's layout.
  template <class R>
  void grade(std::string_view table, int id, const R& r, int R::*field) {
    // The field comes as a pointer to member, so one helper serves several record types and can
    // also look up the column's heading for the message.
    int value = r.*field;
    if (value < 1 || value > 5)
      problem(table, id, fmt::format("{} {} is not a colour grade 1-5", layout::heading(field), value));
  }

  // Being in the item table is not enough: the pseudo-items from 2901 up are there too, and the
  // limit keeps them out of recipes and goods.
  bool is_item(int id) const { return id < 2900 && d.KnapsackDict.count(id); }

  template <class R>
  void items_exist(std::string_view table, int id, const R& r, IdMap R::*field) {
    for (auto& [item, count] : r.*field)
      if (!is_item(item)) problem(table, id, fmt::format("{} names {}, which is not an item", layout::heading(field), item));
  }

  // Works on the table's text because the order of its rows can no longer be told from a
  // dictionary keyed by id. Equal ids count as a problem too, so this also finds duplicates.
  void ascending(const GameDictionary::TableText& t) {
    bool have_previous = false;
    int previous = 0;
    for (auto line : split(*t.text, '\n')) {
      auto id = parse_int(split(line, '|')[0]);
      if (!id) continue;  // reading reports it
      if (have_previous && *id <= previous)
        out.push_back(fmt::format("{}: {}: ids must ascend (it follows {})", t.file, *id, previous));
      // Moves on even after a problem, so each row is compared with the one just before it: 5, 9,
      // 7, 8 reports only the 7.
      previous = *id;
      have_previous = true;
    }
  }

  const GameDictionary& d;
  std::vector<std::string> out;
};

}  // namespace

std::vector<std::string> cross_check(const GameDictionary& d, const BattleGridSize& grid) {
  Checker c(d);

  // Items, with the pseudo-items for gold, diamonds, experience and stamina.
  c.ids_within("KnapsackData", d.KnapsackDict, {{2001, 2899}, {2901, 2904}}, "items (2001-2899, 2901-2904)");
  // The range check above accepts an empty table, so the four pseudo-items are demanded
  // separately.
  c.all_present("KnapsackData", d.KnapsackDict, 2901, 2904, "the pseudo-items");
  c.all_present("RewardData", d.RewardDict, 2901, 2904, "the pseudo-items");
  for (auto& [id, k] : d.KnapsackDict) c.grade("KnapsackData", id, *k, &KnapsackClass::Color);

  c.ids_within("GemsData", d.GemsDict, {{4000, 4499}}, "gems (4000-4499)");
  for (auto& [id, g] : d.GemsDict) {
    if (!kGemColours.count(g->B_Type)) c.problem("GemsData", id, fmt::format("B_Type {} is not a gem colour", quote(g->B_Type)));
    // Only levels 1-7 have a sale price.
    if (g->B_Level < 1 || g->B_Level > 7) c.problem("GemsData", id, fmt::format("B_Level {} is not 1-7", g->B_Level));
  }

  // Equipment and its entries.
  c.ids_within("EquipData", d.EquipDict, {{3000, 3999}}, "equipment (3000-3999)");
  for (auto& [id, e] : d.EquipDict) {
    if (!kSlots.count(e->Type_)) c.problem("EquipData", id, fmt::format("Type {} is not an equipment slot", quote(e->Type_)));
    if (e->SuitName != kNoSuit && !d.SuitDict.count(e->SuitName))
      c.problem("EquipData", id, fmt::format("SuitName {} is neither a suit nor \"无\"", quote(e->SuitName)));
    // Suits count armour only: a suit weapon would open a bonus again at an unchanged count.
    if (e->Type_ == "武器" && e->SuitName != kNoSuit)
      c.problem("EquipData", id, fmt::format("a weapon cannot belong to a suit (SuitName {})", quote(e->SuitName)));
  }
  c.all_present("EntryData", d.EntryDict, 6501, 6511, "the entries drawn for new equipment");
  for (auto& [id, e] : d.EntryDict) c.grade("EntryData", id, *e, &EntryClass::Color_);

  c.ids_within("TreasureMapData", d.TreasureMapDict, {{7001, 7499}}, "treasure maps (7001-7499)");
  c.all_present("TreasureMapData", d.TreasureMapDict, 7001, 7001, "the treasure map handed out");

  // Heroes and their shards.
  for (auto& [id, h] : d.StaffDict) {
    if (id < 1 || id > 1000) c.problem("StaffData", id, "hero ids are 1-1000 (larger ids are shards)");
    c.grade("StaffData", id, *h, &StaffClass::Color_Prop);
    // Half of a link that is checked from both ends; the shard table is compared with the heroes
    // below.
    if (!d.StaffChipDict.count(h->StaffChipsID))
      c.problem("StaffData", id, fmt::format("StaffChipsID {} is not a shard", h->StaffChipsID));
  }
  // Only these blocks are demanded. Ids in the gaps, such as 7-100, may be absent.
  for (auto [lo, hi] : {std::pair{1, 6}, {101, 110}, {111, 121}, {201, 210}})
    c.all_present("StaffData", d.StaffDict, lo, hi, "the recruiting pool's heroes");
  c.ids_within("StaffChipData", d.StaffChipDict, {{8001, 8499}}, "hero shards (8001-8499)");
  for (auto& [id, s] : d.StaffChipDict) {
    c.grade("StaffChipData", id, *s, &StaffChipClass::StaffColor);
    auto h = d.StaffDict.find(s->YuanGodID);
    // The hero is looked up before its record is read, so an unknown id gets a message of its own.
    // Otherwise the hero must point back: shard 8001 naming hero 1 passes only if hero 1 names
    // 8001. Two shards therefore cannot both claim the same hero without a report.
    if (h == d.StaffDict.end())
      c.problem("StaffChipData", id, fmt::format("YuanGodID {} is not a hero", s->YuanGodID));
    else if (h->second->StaffChipsID != id)
      c.problem("StaffChipData", id,
                fmt::format("hero {} has StaffChipsID {}, not this shard", s->YuanGodID, h->second->StaffChipsID));
  }

  c.all_present("LevelData", d.LevelDict, 230001, 230061, "the player levels");
  c.ids_within("PracticeData", d.PracticeDict, {{1, 5}}, "practice (1-5)");
  c.all_present("PracticeData", d.PracticeDict, 1, 5, "the practice rows");
  c.all_present("BuffData", d.BuffDict, 6001, 6009, "the buffs battle applies");
  c.all_present("TranslateData", d.translateDict, 90001, 90005, "the tutorial dialogs");

  // Forging: the recipes of every tier and slot, and ranges the forge can draw from.
  for (int tier = 0; tier <= 60; tier += 10) c.all_present("ForgingData", d.ForgingDict, tier + 1, tier + 6, "the recipes of a tier");
  for (auto& [id, f] : d.ForgingDict) {
    // Tested on its own because the loop below would run zero times over a reversed range and
    // report nothing.
    if (f->Min_EquipID > f->Max_EquipID) {
      c.problem("ForgingData", id, fmt::format("Min_EquipID {} is above Max_EquipID {}", f->Min_EquipID, f->Max_EquipID));
    } else {
      auto slot = forging_slot(id);
      // The counter is wider than int so that the loop still ends when Max_EquipID is the largest
      // int. The cast back is exact, as the counter never exceeds that field inside the loop.
      for (long long e = f->Min_EquipID; e <= f->Max_EquipID; ++e) {
        auto it = d.EquipDict.find(static_cast<int>(e));
        if (it == d.EquipDict.end()) {
          c.problem("ForgingData", id, fmt::format("equipment {} of its range is not in the equipment table", e));
          // One line is enough for a broken range; without the break a wide range would add a line
          // for each absent id.
          break;
        }
        // Every piece the recipe can draw must fit its slot: all equipment in the range of recipe
        // 15 has to be shoes.
        if (!slot.empty() && it->second->Type_ != slot) {
          c.problem("ForgingData", id, fmt::format("equipment {} is {}, not {}", e, quote(it->second->Type_), quote(slot)));
          break;
        }
      }
    }
    c.items_exist("ForgingData", id, *f, &ForgingClass::ConsumeDic);
  }
  for (auto& [id, s] : d.StrengthenDict) {
    // The id follows from the level: level 0 belongs at 100001 and level 7 at 100008.
    if (id != 100001 + s->StrengthenLevel)
      c.problem("StrengthenData", id, fmt::format("the row of level {} must have id {}", s->StrengthenLevel, 100001 + s->StrengthenLevel));
    c.items_exist("StrengthenData", id, *s, &StrengthenClass::MaterialDic);
  }
  // Looks for holes up to the highest id present, so the table may grow without a change here. The
  // guard is needed because an empty map has no last element to read.
  if (!d.StrengthenDict.empty()) c.all_present("StrengthenData", d.StrengthenDict, 100001, d.StrengthenDict.rbegin()->first, "the strengthening levels");

  // Stages and where they are fought.
  for (auto& [id, st] : d.StageDict) {
    // Made anew for each stage, so only enemies of the same stage can collide. An enemy outside
    // the grid is reported for that alone and never enters the set.
    std::set<std::pair<int, int>> cells;
    for (auto& m : st->MonsterIDAndVec2) {
      if (!d.EnemyStaffDict.count(m.Monster_Id)) c.problem("StageData", id, fmt::format("enemy {} is not an enemy unit", m.Monster_Id));
      auto [x, y] = m.Monster_Location;
      // Positions count from 0: a grid of 6 columns takes x from 0 to 5.
      if (x < 0 || x >= grid.columns || y < 0 || y >= grid.rows)
        c.problem("StageData", id,
                  fmt::format("enemy {} stands at ({}, {}), outside the battle grid ({} columns, {} rows)", m.Monster_Id, x, y,
                              grid.columns, grid.rows));
      else if (!cells.insert({x, y}).second)
        c.problem("StageData", id, fmt::format("two enemies stand at ({}, {})", x, y));
    }
  }
  c.all_present("StageData", d.StageDict, 45001, 45100, "the mine-cave stages");
  c.all_present("WorldMapData", d.WorldMapDict, 65001, 65001, "the world-map entry the tutorial opens");
  for (auto& [id, a] : d.ArrestDict)
    if (!d.StageDict.count(a->ArrestStageID)) c.problem("ArrestData", id, fmt::format("ArrestStageID {} is not a stage", a->ArrestStageID));
  c.all_present("ArrestData", d.ArrestDict, 55001, 55009, "the wanted entries drawn");
  for (auto& [id, z] : d.ZoneDict) {
    if (id < 50001) c.problem("ZoneData", id, "zone ids start at 50001");
    for (int r : z->RewardList)
      if (!d.RewardDict.count(r)) c.problem("ZoneData", id, fmt::format("reward {} is not in the reward table", r));
    // A run goes step by step: a step without a monster would stall it until the clock runs out.
    std::set<int> steps;
    for (auto& [mc, pos] : z->MonsterDic) {
      // An entry without a monster fills no step; if nothing else stands there, the step is
      // reported as empty below.
      if (!mc) continue;
      if (mc->MonsterNum < 1 || mc->MonsterNum > z->ZoneMonsterNum)
        c.problem("ZoneData", id, fmt::format("monster {} stands at step {}, outside steps 1-{}", mc->MonsterID, mc->MonsterNum, z->ZoneMonsterNum));
      // Steps outside the range go in as well, which does no harm because the final loop asks only
      // for 1 to ZoneMonsterNum. Several monsters may share a step.
      steps.insert(mc->MonsterNum);
      // Zone loot is picked up as an item, gold, diamonds or experience; nothing else can be.
      if (mc->MonsterStageClass)
        for (auto& r : mc->MonsterStageClass->StageReward)
          if (!(r.RewardID < 2900 || (r.RewardID >= 2901 && r.RewardID <= 2903)))
            c.problem("StageData", mc->MonsterStageClass->StageID,
                      fmt::format("zone monster {} drops {}: zone loot can only be items (below 2900) or 2901-2903", mc->MonsterID, r.RewardID));
    }
    for (int step = 1; step <= z->ZoneMonsterNum; ++step)
      if (!steps.count(step)) c.problem("ZoneData", id, fmt::format("step {} has no monster", step));
  }

  // Tasks.
  c.all_present("TaskData", d.TaskDict, 20001, 20091, "the main-line tasks");
  c.all_present("TaskData", d.TaskDict, 21001, 21095, "the random tasks");
  c.all_present("TaskData", d.TaskDict, 22001, 22118, "the chain tasks");
  for (auto& [id, t] : d.TaskDict) {
    // The bounds repeat those of the three presence checks above, so a longer task line has to be
    // changed in both places. An id outside them gets the range message alone, as there is no tag
    // to expect.
    std::string_view tag = id >= 20001 && id <= 20091 ? "主线" : id >= 21001 && id <= 21095 ? "随机" : id >= 22001 && id <= 22118 ? "任务链" : "";
    if (tag.empty())
      c.problem("TaskData", id, "id outside the task ranges (20001-20091, 21001-21095, 22001-22118)");
    else if (t->TaskTag != tag)
      c.problem("TaskData", id, fmt::format("TaskTag {} where the id range is {}", quote(t->TaskTag), quote(tag)));
    if (!kTaskTypes.count(t->TaskType)) c.problem("TaskData", id, fmt::format("TaskType {} is not a task type", quote(t->TaskType)));
    for (auto& [r, count] : t->Task_Prop)
      if (!d.RewardDict.count(r)) c.problem("TaskData", id, fmt::format("reward {} is not in the reward table", r));
    // Only collecting tasks have their targets looked up as items; the target ids of other task
    // types are not compared with a table here.
    if (t->TaskType == kCollect)
      for (auto& target : t->TaskTarget)
        if (!c.is_item(target->TagetID))
          c.problem("TaskData", id, fmt::format("target {} collects {}, which is not an item", target->ID, target->TagetID));
  }

  // Buildings, trade and crafting.
  for (auto& [id, b] : d.BuildDict)
    if (!d.BuildPrefabDict.count(id)) c.problem("BuildData", id, "has no production row of the same id");
  // What a building uses up and what it makes must both be real items. The link to the buildings
  // is checked one way only: a production row without a building is not reported.
  for (auto& [id, p] : d.BuildPrefabDict) {
    c.items_exist("BuildPrefabData", id, *p, &BuildPrefabClass::BuildPrefabFoodDic);
    c.items_exist("BuildPrefabData", id, *p, &BuildPrefabClass::BuildPrefabProductDict);
  }
  // The goods type decides which table has to hold the id. An unknown type ends in false, so it is
  // reported just like goods that do not exist.
  for (auto& [id, s] : d.ShopDict) {
    bool ok = s->Goods_Typ == "宝石" ? d.GemsDict.count(s->Goods_Id) > 0
              : s->Goods_Typ == "英雄碎片" ? d.StaffChipDict.count(s->Goods_Id) > 0
              : (s->Goods_Typ == "药水" || s->Goods_Typ == "材料") ? c.is_item(s->Goods_Id)
                                                                  : false;
    if (!ok) c.problem("ShopData", id, fmt::format("goods {} is not a {}", s->Goods_Id, quote(s->Goods_Typ)));
  }
  for (auto& [id, m] : d.MarkeDict) {
    // Type 6 is looked up among the gems; every other type number is treated as an item.
    bool ok = m->M_Goods_Typ == 6 ? d.GemsDict.count(m->M_Goods_Id) > 0 : c.is_item(m->M_Goods_Id);
    if (!ok) c.problem("MarkeData", id, fmt::format("goods {} is not {}", m->M_Goods_Id, m->M_Goods_Typ == 6 ? "a gem" : "an item"));
  }
  for (auto& [id, f] : d.FactoryDict) {
    if (!c.is_item(f->FactoryProduct_ID)) c.problem("FactoryData", id, fmt::format("product {} is not an item", f->FactoryProduct_ID));
    c.items_exist("FactoryData", id, *f, &FactoryClass::SaveProductDict);
  }
  c.all_present("FishData", d.FishDict, 4501, 4525, "the fish");
  for (auto& [id, f] : d.FishDict) {
    c.grade("FishData", id, *f, &FishClass::Fish_Color);
    if (!c.is_item(f->Fish_KnapsackID)) c.problem("FishData", id, fmt::format("Fish_KnapsackID {} is not an item", f->Fish_KnapsackID));
  }

  for (auto& t : d.table_texts()) c.ascending(t);
  // The list is a member of a local object, not a local itself, so without the move it would be
  // copied.
  return std::move(c.out);
}

}  // namespace sky
