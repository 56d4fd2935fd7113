#pragma once
// Battle words compared as text: target shapes, attack and command kinds, sides, results, places.
namespace sky::battle {

// Target shapes of skills.
inline constexpr const char* Single = "单体";
inline constexpr const char* SingleColumn = "单列";
inline constexpr const char* Group = "群体";
inline constexpr const char* ShortGroup = "近身群体";
inline constexpr const char* SingleHeal = "单体治疗";
inline constexpr const char* GroupHeal = "群体治疗";
inline constexpr const char* GroupGainShape = "群体增益";
inline constexpr const char* GroupSubShape = "群体减益";
inline constexpr const char* NoAction = "无操作";

// Item shapes.
inline constexpr const char* PropHeal = "道具治疗";
inline constexpr const char* PropUnCold = "道具解寒";
inline constexpr const char* PropUnStun = "道具解晕";
inline constexpr const char* PropBreakArmor = "道具破甲";
inline constexpr const char* PropSturdy = "道具坚固";
inline constexpr const char* PropSpeed = "道具增速";
inline constexpr const char* PropAttack = "道具增攻";
inline constexpr const char* PropHp = "道具增血";
inline constexpr const char* PropStun = "道具眩晕";

// Attack types, and the kinds buffs and items deal in.
inline constexpr const char* Physical = "物理攻击";
inline constexpr const char* Magic = "魔法攻击";
inline constexpr const char* MagicPierce = "魔法穿透攻击";
inline constexpr const char* Mixed = "混合攻击";
inline constexpr const char* Heal = "治疗";
inline constexpr const char* TrueDamage = "真实攻击";
inline constexpr const char* Nothing = "无";

// Command kinds of a queued action.
inline constexpr const char* NormalAttack = "普通攻击";
inline constexpr const char* Skill1 = "技能1";
inline constexpr const char* Skill2 = "技能2";
inline constexpr const char* UseItem = "使用物品";

// The own side, as skills and items name it.
inline constexpr const char* OwnSide = "友方";

// Results.
inline constexpr const char* Victory = "胜利";
inline constexpr const char* Defeat = "失败";

// Places a battle is fought at (the world map and zone names are the scene names).
inline constexpr const char* Arrest = "通缉令";

// Enemy ranks as the stages write them, and as the panels' badges name them.
inline constexpr const char* RankBoss = "Boss";
inline constexpr const char* RankElite = "Elite";
inline constexpr const char* RankClear = "Clear";
inline constexpr const char* BadgeClear = "小怪";
inline constexpr const char* BadgeElite = "精英";
inline constexpr const char* BadgeBoss = "领主";

// Suits with a battle effect.
inline constexpr const char* SuitFlame = "烈焰";
inline constexpr const char* SuitNecro = "死灵";
inline constexpr const char* SuitFearless = "无畏";
inline constexpr const char* SuitHoly = "神圣";
inline constexpr const char* SuitPope = "教主";
inline constexpr const char* SuitLegion = "远征军";

// Buff names that select an effect.
inline constexpr const char* BuffAddAttack = "增加攻击";
inline constexpr const char* BuffAddDefense = "增加防御";
inline constexpr const char* BuffBreakArmor = "碎甲";
inline constexpr const char* BuffCold = "寒冷";
inline constexpr const char* BuffFear = "恐惧";
inline constexpr const char* BuffRegen = "持续治疗";
inline constexpr const char* BuffBleed = "流血";
inline constexpr const char* BuffBurn = "灼烧";

// Buff ids the battle applies.
inline constexpr int BuffHealOverTime = 6001;
inline constexpr int BuffAttackUp = 6002;
inline constexpr int BuffDefenseUp = 6003;
inline constexpr int BuffBleedId = 6004;
inline constexpr int BuffArmorCrack = 6005;
inline constexpr int BuffBurnId = 6006;
inline constexpr int BuffColdId = 6007;
inline constexpr int BuffFearId = 6008;
inline constexpr int BuffStun = 6009;

// The tasks' event kinds the battle reports.
inline constexpr const char* TaskKill = "打怪";
inline constexpr const char* TaskClear = "通关";
inline constexpr const char* TaskOther = "其他";
inline constexpr int ArrestWonTaskId = 200021;

}  // namespace sky::battle
