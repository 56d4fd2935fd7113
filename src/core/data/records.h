#pragma once
// The game's data records: one plain struct per kind, with the fields in their declared order and
// the values a freshly made record has. The tables fill them (game_dictionary.h); the using parts
// of the game copy them where they need state of their own.
//
// Sharing: a record held by shared_ptr may be held by several owners at once (the normal attack a
// hero shares with the skill table, the stage a world-map entry fights, a worn piece that sits in
// the bag and in the hero's slot). Nested records held by value are always the owner's own.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/data/ordered_map.h"

namespace sky {
// A pair of whole numbers: a battle-grid cell (column x, row y) or a treasure map's hidden spot.
struct Point2i {
  int x = 0;
  int y = 0;
  bool operator==(const Point2i&) const = default;
};
}  // namespace sky

// ---- items, gems, skills ----

struct KnapsackClass {
  int Id = 0;
  std::string Icon;
  std::string Name;
  int Price = 0;
  std::string AnimType;  // battle effect kind of a battle item
  int UseState = 0;      // 1 usable in battle, 2 usable from the knapsack, other not usable
  std::string Grounp;    // target side of a battle item
  int Color = 0;
  std::string Description;
  int Count_Int = 0;  // count held; only the knapsack's own copies count
  bool operator==(const KnapsackClass&) const = default;
};

struct GemsClass {
  int B_Id = 0;
  std::string B_Icon;
  std::string B_Name;
  int B_Level = 0;
  int B_Hp = 0;
  int B_Attack = 0;
  int B_MagicAttack = 0;
  int B_Defense = 0;
  int B_MagicDefense = 0;
  int B_Speed = 0;
  int B_Hit = 0;
  int B_HitDamage = 0;
  std::string Description;
  std::string B_Type;  // "红宝石", "蓝宝石", "绿宝石" or "黄宝石"
  int Count = 0;
};

struct SkillClass {
  int Skill_ID = 0;
  std::string Skill_Icon;
  std::string Skill_Name;        // the skill table's key; battle finds skills by it
  std::string Skill_AnimType;    // target shape
  std::string Skill_AttackType;  // damage kind
  int Skill_Mp = 0;
  int Skill_CD = 0;
  bool CD_Active = true;
  int CD_Num = 0;  // set to Skill_CD when a record is made from the table
  std::string Grounp;  // "友方" targets the own side, anything else the other side
  std::string Introduce;
};

// ---- equipment ----

// One rolled entry of a piece, copied from the entry table.
struct EntryClass {
  int Id = 0;
  std::string Name;  // the attribute it raises, e.g. "力量", "生命上限"
  int MinValue = 0;
  int MaxValue = 0;
  int Color_ = 0;
  int Other = 0;
  int EntryValue = 0;  // the rolled value; 0 in the table
};

struct SuitClass {
  int Suit_ID = 0;
  std::string Suit_Name;  // the suit table's key
  std::string Content_One;
  std::string Content_Two;
  bool Suit3_Open = false;
  bool Suit5_Open = false;
  // What a percentage bonus added, so exactly that can be taken back.
  int Suit3_AddHP = 0;
  int Suit3_AddMagicDefense = 0;
  int Suit5_AddAttack = 0;
  int Suit5_AddMagicAttack = 0;
  int Suit5_AddHP = 0;
  int Suit5_AddDefense = 0;
  int Suit5_AddMagicDefense = 0;
  int Suit5_AddHit = 0;
};

// One piece of equipment. The table row has only its table fields; a piece the player holds is
// a fresh copy (new_equip_from_row) made individual by the generator.
struct EquipClass {
  int Id = 0;
  std::string Icon;
  std::string Name;
  std::string Type_;  // slot: "武器", "衣服", "鞋子", "头盔", "裤子" or "手套"
  int Hp = 0;
  int Attack = 0;
  int MagicAttack = 0;
  int Defense = 0;
  int MagicDefense = 0;
  int Speed = 0;
  int Hit = 0;
  int HitDamage = 0;
  int Grade = 0;         // level the wearer needs
  std::string SuitName;  // a suit name or "无"
  int Color_ = 0;
  int GemKong = 0;    // usable sockets: the first GemKong of Kong1..Kong4
  int Entry_Num = 0;  // entries rolled at creation
  std::vector<EntryClass> EntryList;
  // Current values: base + strengthening + socketed gems.
  int Z_Equip_Hp = 0;
  int Z_Equip_Attack = 0;
  int Z_Equip_MagicAttack = 0;
  int Z_Equip_Defense = 0;
  int Z_Equip_MagicDefense = 0;
  int Z_Equip_Speed = 0;
  int Z_Equip_Hit = 0;
  int Z_Equip_HitDamage = 0;
  // Entry sums by kind.
  int Entrys_Pwoer = 0;
  int Entrys_Intelligence = 0;
  int Entrys_Physique = 0;
  int Entrys_Endurance = 0;
  int Entrys_Agile = 0;
  int Entrys_Hp = 0;
  int Entrys_Attack = 0;
  int Entrys_MagicAttack = 0;
  int Entrys_Defense = 0;
  int Entrys_MagicDefense = 0;
  int Entrys_Speed = 0;
  // The part of each current value that strengthening added.
  int StrengthenAttack = 0;
  int StrengthenMagicAttack = 0;
  int StrengthenHp = 0;
  int StrengthenSpeed = 0;
  int StrengthenDefense = 0;
  int StrengthenMagicDefense = 0;
  int StrengthenHit = 0;
  int StrengthenHitDamage = 0;
  int StrengLevel = 0;
  std::int64_t EquipsKey = 0;  // identifies the piece across saves
  bool WearEquip = false;
  // Sockets: red, yellow, blue, green; null when empty.
  std::shared_ptr<GemsClass> Kong1;
  std::shared_ptr<GemsClass> Kong2;
  std::shared_ptr<GemsClass> Kong3;
  std::shared_ptr<GemsClass> Kong4;
};

// ---- heroes and enemy units ----

// One hero, or one kind of enemy. The totals Z_* are kept up to date by every operation that
// changes them; nothing recomputes them.
struct StaffClass {
  int Id = 0;
  std::string Icon;
  std::string Name;
  int MaxHp = 0;
  int Attack = 0;
  int MagicAttack = 0;
  int Defense = 0;
  int MagicDefense = 0;
  int Speed = 0;
  int Hit = 0;
  int HitDamage = 0;
  std::shared_ptr<SkillClass> NormalAttack;  // the skill table's own record, shared
  std::vector<std::shared_ptr<SkillClass>> SkillList;  // the unit's own copies
  int Color_Prop = 0;
  std::string Camp;
  int StaffChipsID = 0;
  std::map<std::string, SuitClass> SaveStaffSuit;  // open suits by name, the hero's own copies
  int MaxPoints = 5;  // attribute points not yet allotted
  // Where the hero is; stored as its number.
  enum StaffState : int { Free = 0, InFormation = 1, Working = 2 };
  int State = Free;
  bool Is_Have = false;
  int VecInt = 0;  // formation cell while State is 1; not saved
  int Level_Staff = 1;
  int Current_StaffExp = 0;
  int Max_StaffExp = 100;
  int Star_Num = 0;
  int Z_Hp = 0;
  int Z_Attack = 0;
  int Z_MagicAttack = 0;
  int Z_Defense = 0;
  int Z_MagicDefense = 0;
  int Z_Speed = 0;
  int Z_Hit = 0;
  int Z_HitDamage = 0;
  int Pwoer = 0;
  int Intelligence = 0;
  int Physique = 0;
  int Endurance = 0;
  int Agile = 0;
  int Save_Pwoer = 0;
  int Save_Intelligence = 0;
  int Save_Physique = 0;
  int Save_Endurance = 0;
  int Save_Agile = 0;
  // The amounts of the latest attribute conversion.
  int Z_PointsHp = 0;
  int Z_PointsAttack = 0;
  int Z_PointsMagicAttack = 0;
  int Z_PointsDefense = 0;
  int Z_PointsMagicDefense = 0;
  int Z_PointsSpeed = 0;
  int Z_PointsHit = 0;
  // Equipment slots; a worn piece is the same object as in the bag's list. Null when empty.
  std::shared_ptr<EquipClass> Weapon;
  std::shared_ptr<EquipClass> Clothes;
  std::shared_ptr<EquipClass> Shoes;
  std::shared_ptr<EquipClass> Helmet;
  std::shared_ptr<EquipClass> Pants;
  std::shared_ptr<EquipClass> Glove;
};

struct StaffChipClass {
  int Id = 0;
  std::string Icon;
  std::string Name;
  int YuanGodID = 0;  // the hero the shard belongs to
  int StaffColor = 0;
  std::string Concontent;
  int Chips_Count = 0;
};

// ---- player progress tables ----

struct LevelClass {
  int Level_Num = 0;  // 230000 + level
  int Max_Exp = 0;
};

struct BuffClass {
  int Buff_ID = 0;
  std::string Buff_Icon;
  std::string Buff_Name;  // selects the effect
  int Buff_Type = 0;
  int Buff_Time = 0;  // length in the table; phases left in a unit's copy
  bool Is_Have = false;
  int Buff_AddAttack = 0;
  int Buff_AddMagicAttack = 0;
  int Buff_AddDefense = 0;
  int Buff_AddMagicDefense = 0;
  int Buff_AddSpeed = 0;
};

struct PracticeClass {
  int ID = 0;
  int Typ = 0;
  std::string Name;
  int ValueInt = 0;
  int MaxExp = 0;
  int Consume = 0;
  std::string Title;
  std::string Information;
  int Level = 0;
  int Exp = 0;
};

struct ForgingClass {
  int ID = 0;  // forging level + slot number
  int Min_EquipID = 0;
  int Max_EquipID = 0;  // inclusive
  sky::IdMap ConsumeDic;
};

struct StrengthenClass {
  int StrengthenID = 0;  // 100001 + strengthening level
  int StrengthenLevel = 0;
  sky::IdMap MaterialDic;
};

// One action's live skill effect on a battle unit.
struct SkillEffectClass {
  std::string FightEffectName;
  int FightEffectAttack = 0;
  int FightEffectMagicAttack = 0;
  int FightEffectHp = 0;
  int FightEffectDefense = 0;
  int FightEffectMagicDefense = 0;
  int FightEffectSpeed = 0;
  int FightEffectHit = 0;
  int FightEffectHitDamage = 0;
  int FightEffect_CDTime = 0;
  int Current_CDTime = 0;
  bool Is_Open = false;
};

// ---- buildings ----

struct BuildClass {
  int Id = 0;
  // Which window the building opens; the table's number.
  enum BuildKind : int { Farm = 1, Pastrue = 2, House = 3 };
  int Bulid_Type = 0;
  int Bulid_UIType = 0;  // tab of the build window
  std::string Resname;
  std::string Name;
  int Price = 0;
  bool operator==(const BuildClass&) const = default;
};

// A building's production. A building on a plot gets its own copy (new_build_prefab_from_row).
struct BuildPrefabClass {
  int BuildPrefab_ld = 0;
  int BuildPrefab_Type = 0;  // 1 consumes an item each minute, 2 charges diamonds each minute
  std::string BuildPrefab_Name;
  std::string BuildPrefab_Icon;
  sky::IdMap BuildPrefabFoodDic;      // exactly one entry in the table
  sky::IdMap BuildPrefabProductDict;  // products per cycle, or inn upgrade materials
  int ProduceTime = 0;  // game minutes per cycle
  int DefendPrice = 0;  // upkeep per game minute
  int CurrentProductTime = 0;
  bool Is_FoodEnough = false;
  bool Is_ProductEnough = false;
  bool Is_Product = false;
  int House_Level = 1;
  int StaffId = -1;  // the hero working there, -1 for none
  bool operator==(const BuildPrefabClass&) const = default;
};

// ---- stages, monsters, zones ----

struct RewardClass {
  int RewardID = 0;
  std::string RewardIcon;
  std::string RewardName;
  int RewardType = 0;
  int RewardCount = 0;  // set per stage entry
  int Reward_Odds = 0;  // set per stage entry
};

// One enemy slot of a stage's line-up.
struct MonsterInt {
  std::string MonsterType;  // rank: "Boss", "Elite", "Clear"
  int Monster_Id = 0;       // key in EnemyStaffDict
  sky::Point2i Monster_Location;  // enemy grid column x, row y
};

struct StageClass {
  int StageID = 0;
  std::string StageName;
  std::string StageScence;  // battle backdrop
  std::vector<MonsterInt> MonsterIDAndVec2;
  std::vector<RewardClass> StageReward;  // each the stage's own copy of a reward row
};

struct MonsterClass {
  int MonsterID = 0;
  std::string MonsterIcon;
  int MonsterNum = 0;  // the step of a zone run that shows it
  std::shared_ptr<StageClass> MonsterStageClass;  // the stage table's own record
};

struct WorldMapClass {
  int WorldMapID = 0;
  std::string WorldMapName;
  int StageNum = 0;
  std::shared_ptr<StageClass> WorldMapStageClass;  // the stage table's own record
  std::string Description;
  bool Is_Lock = false;
};

struct Vector2Wrapper {
  float x = 0;
  float y = 0;
};

struct ZoneClass {
  int ZoneID = 0;
  std::string ZoneIcon;
  std::string ZoneScence;
  std::string ZoneName;
  int ZoneMonsterNum = 0;
  // Monster → position, in written order; the monsters are the monster table's own records and
  // each appears once.
  std::vector<std::pair<std::shared_ptr<MonsterClass>, Vector2Wrapper>> MonsterDic;
  int StarNum = 0;
  int ZoneLevel = 0;
  std::vector<int> RewardList;
  std::string ZoneStrategy;
  bool ZoneLock = true;
};

struct ArrestClass {
  int ArrestID = 0;
  std::string ArrestIcon;
  std::string ArrestName;
  int ArrestStageID = 0;
  int DifficultyNum = 0;
  bool Is_Kill = false;
};

// ---- tasks ----

struct TaskTagetClass {
  int ID = 0;
  int TagetID = 0;  // what is counted, by the task's type
  std::string TagetContent;
  int TagetCount = 0;
  int CurrentCount = 0;
  bool Is_TagetFinish = false;
};

// A task. The table's rows hold the target table's own records; a task the player takes is a
// copy with fresh targets (copy_task).
struct TaskClass {
  int TaskID = 0;
  std::string TaskTag;   // "主线", "随机" or "任务链"
  std::string TaskType;  // "打怪", "通关", "副本", "矿洞", "收集" or "其他"
  std::string TaskTitle;
  sky::IdMap Task_Prop;  // rewards: id → count
  std::vector<std::shared_ptr<TaskTagetClass>> TaskTarget;
  std::string TaskInformation;
  int GetTaskLevel = 0;
  bool Is_TaskFnish = false;
  std::string TaskState;
};

// ---- trade, crafting, fishing, treasure, dialogs ----

struct ShopClass {
  int Goods_Key = 0;
  int Goods_Id = 0;
  std::string Goods_Typ;  // "药水", "材料", "宝石" or "英雄碎片"
  std::string Goods_Icon;
  std::string Goods_Name;
  int Goods_Price = 0;  // diamonds
  int Goods_Other = 0;
};

struct MarkeClass {
  int M_Goods_Key = 0;
  int M_Goods_Id = 0;
  std::string M_Goods_Icon;
  std::string M_Goods_Name;
  std::string M_Goods_Money;
  int M_Goods_Typ = 0;  // 6 gem, anything else item
  int M_Goods_Count = 0;
  int M_Goods_Price = 0;
  int Buy_Price = 0;
  int Sale_Price = 0;
};

struct FactoryClass {
  int Factory_ld = 0;
  int FactoryProduct_ID = 0;
  std::string Factory_Name;
  std::string Factory_Icon;
  std::string Factory_Type;
  sky::IdMap SaveProductDict;  // materials per unit
  int CostMoney = 0;
  bool IsMaterialEnough = true;
  bool IsSelect = false;
};

struct FishClass {
  int Fish_ld = 0;
  std::string Fish_Icon;
  std::string Fish_Name;
  int Fish_KnapsackID = 0;
  int Fish_Color = 0;
  int Fish_Conut = 0;
};

struct TreasureMapClass {
  int Treasure_ID = 0;
  std::string Treasure_Icon;
  std::string Treasure_Name;
  int Treasure_Key = 0;
  sky::Point2i Treasure_Vector2;  // the hidden spot of one map
};

struct TranslateClass {
  int Translate_ID = 0;
  std::string Treasure_Content;  // the dialog text
};

// ---- copies the game makes of table rows ----

namespace sky {

// A unit's own skill: every table field copied, ready (CD_Active true, CD_Num = Skill_CD).
std::shared_ptr<SkillClass> new_skill_copy(const SkillClass& row);

// A roster hero made from a hero-table row: the table values, the shared normal attack, its own
// copies of the skills, totals equal to the base values, level 1, nothing worn.
StaffClass new_staff_from_row(const StaffClass& row);

// A new piece from an equipment-table row: the table fields copied, an empty entry list and
// everything else as a new record has it.
EquipClass new_equip_from_row(const EquipClass& row);

// A building's own production record: the row's id, kind, name, icon, item maps, time and
// upkeep; counters and flags as new, House_Level 1, StaffId -1.
BuildPrefabClass new_build_prefab_from_row(const BuildPrefabClass& row);

// A taken task: the row's fields and reward map, fresh copies of its targets (count 0, not
// finished), level 0, not finished, no state text.
TaskClass copy_task(const TaskClass& row);

// A fresh target copy with nothing counted.
std::shared_ptr<TaskTagetClass> new_taget_copy(const TaskTagetClass& row);

}  // namespace sky

// The copy functions are reached without qualification, like the records themselves.
using sky::copy_task;
using sky::new_build_prefab_from_row;
using sky::new_equip_from_row;
using sky::new_skill_copy;
using sky::new_staff_from_row;
using sky::new_taget_copy;
