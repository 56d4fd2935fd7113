#pragma once
// Game words compared in more than one place.
namespace sky::text {
inline constexpr const char* KingCity = "天空之城";
inline constexpr const char* Farm = "农场";
inline constexpr const char* Market = "集贸市场";
inline constexpr const char* WorldMap = "世界地图";
inline constexpr const char* ZoneScene = "副本";
inline constexpr const char* MiningCave = "无尽矿洞";
inline constexpr const char* FightScene = "战斗";
inline constexpr const char* NetFight = "联网战斗";
inline constexpr const char* DefaultScene = "默认场景";
inline constexpr const char* None = "无";
// Shown while the save file cannot be written.
inline constexpr const char* SaveFailed = "存档写入失败，进度尚未保存";
inline constexpr const char* BackupFailed = "保存成功，但存档备份写入失败";
// An item to spend is no longer in the bag.
inline constexpr const char* ItemShort = "道具不足！";
// How the tutorial's mask shows its target: with the pointing hand, or without.
inline constexpr const char* GuidePlayAnimation = "播放动画";
inline constexpr const char* GuideNoAnimation = "无动画";
}  // namespace sky::text
