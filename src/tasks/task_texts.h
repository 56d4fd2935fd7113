/*
 * Chinese words for a task's source, type, progress and availability; as plain pointers they need
 * a string object on one side of ==, and the world windows pass 矿洞 and 其他 as literals.
 */
#pragma once
// Task vocabulary compared as text.
namespace sky::text {
inline constexpr const char* TaskMain = "主线";
inline constexpr const char* TaskRandom = "随机";
inline constexpr const char* TaskChain = "任务链";
inline constexpr const char* TypeKill = "打怪";
inline constexpr const char* TypeClear = "通关";
inline constexpr const char* TypeZone = "副本";
inline constexpr const char* TypeMine = "矿洞";
inline constexpr const char* TypeCollect = "收集";
inline constexpr const char* TypeOther = "其他";
inline constexpr const char* StateRunning = "进行中";
inline constexpr const char* StateDone = "已完成";
inline constexpr const char* CanTake = "可接取";
inline constexpr const char* CannotTake = "不可接取";
}  // namespace sky::text
