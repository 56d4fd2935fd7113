#pragma once
// The roster's picker modes, compared as text by the windows that open it.
namespace sky::text {
inline constexpr const char* FormationScene = "单机布阵";
inline constexpr const char* PlantScene = "种植场景";
inline constexpr const char* BreedScene = "养殖场景";
}  // namespace sky::text
