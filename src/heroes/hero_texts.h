#pragma once
// The roster's picker modes and the equipment list's modes, compared as text by the windows
// that open them.
namespace sky::text {
inline constexpr const char* FormationScene = "单机布阵";
inline constexpr const char* PlantScene = "种植场景";
inline constexpr const char* BreedScene = "养殖场景";

inline constexpr const char* PropertyScene = "属性场景";  // an empty slot of the hero view
inline constexpr const char* ChangeScene = "换装场景";    // the change button of a worn piece
inline constexpr const char* StrengthenScene = "强化场景";
inline constexpr const char* InlayScene = "镶嵌场景";
inline constexpr const char* EnterResolve = "进入分解";
inline constexpr const char* ExitResolve = "退出分解";
inline constexpr const char* Weapon = "武器";
}  // namespace sky::text
