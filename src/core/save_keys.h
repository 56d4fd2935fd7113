#pragma once
// The save's keys, each written once here. They are the file layout: never change one.
namespace sky::save_key {

inline constexpr const char* Saved = "保存游戏";  // a full save was completed
inline constexpr const char* FrameRate = "游戏帧率";
inline constexpr const char* Heroes = "英雄";
inline constexpr const char* HeroChips = "英雄碎片";
inline constexpr const char* Equips = "装备";
inline constexpr const char* EquipsKey = "装备Key";
inline constexpr const char* Gems = "宝石";
inline constexpr const char* Items = "物品";
inline constexpr const char* TreasureMaps = "藏宝图";
inline constexpr const char* GroundCount = "土地数量";
inline constexpr const char* Grounds = "土地";
inline constexpr const char* Buildings = "建筑属性";
inline constexpr const char* Formation = "战斗队列";
inline constexpr const char* Clock = "游戏时间";
inline constexpr const char* Tasks = "任务列表";
inline constexpr const char* PlayerLevel = "玩家等级";
inline constexpr const char* CurrentExp = "玩家当前经验值";
inline constexpr const char* MaxExp = "玩家最大经验值";
inline constexpr const char* PlayerName = "玩家名字";
inline constexpr const char* Glod = "金币";
inline constexpr const char* Diamond = "钻石";
inline constexpr const char* Stamina = "体力";
inline constexpr const char* Guide = "新手指引";
inline constexpr const char* Market = "市场属性";  // not required: older saves lack it
inline constexpr const char* ArrestList = "通缉列表";  // not required: a save without it has an empty board
inline constexpr const char* Practice = "人物修炼";  // not in saves of older builds

}  // namespace sky::save_key
