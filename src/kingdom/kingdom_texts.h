#pragma once
// Messages and state texts of the land and its buildings.
namespace sky::text {
inline constexpr const char* NotEnoughGold = "金币不够，去攒一些金币吧";
inline constexpr const char* CannotChangeWorker = "生产中，不可以替换英雄！";
inline constexpr const char* UpgradeMaterialShort = "升级材料不足!";
inline constexpr const char* Producing = "生产中";
inline constexpr const char* ProductDone = "完成";
inline constexpr const char* ReadyToCollect = "可收获";
inline constexpr const char* InnRunning = "运营中";
inline constexpr const char* InnRentReady = "收取租金";
}  // namespace sky::text
