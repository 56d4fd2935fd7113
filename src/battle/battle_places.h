#pragma once
// What the battle asks of the places it is fought at: the zone, the wanted list and the mine
// cave. Each place fills its entries when it joins the game (they are empty until then, and an
// empty entry is that place's "nothing to do"). The world map needs none: it starts its battles
// itself through Fight::StartBattle.
#include <functional>
#include <memory>

#include "battle/battle_types.h"

struct ArrestClass;
struct StageClass;
struct MonsterClass;

struct BattlePlaces {
  // The lists a place builds its line-up into (its EnemyStaffClass_List and EnemyStaffProp_List).
  struct EnemyLists {
    StaffClassList* classes = nullptr;
    StaffPropList* props = nullptr;
    explicit operator bool() const { return classes && props; }
  };

  // ---- dungeon zone ----
  // Remembers the tapped monster and builds the zone manager's enemy lists for it.
  std::function<void(const std::shared_ptr<MonsterClass>&)> GetZoneEnemyStaffPropAndClass;
  std::function<EnemyLists()> ZoneEnemies;
  std::function<int()> ZoneStarNum;  // the current zone's StarNum
  std::function<void()> ZoneKill;    // the zone's victory handling (drops, next step)
  std::function<void()> SetZonePos;  // camera back to the current zone

  // ---- wanted list ----
  std::function<void(const std::shared_ptr<ArrestClass>&)> ArrestGetStageClass;  // picks the bounty's stage
  std::function<void()> ArrestGetEnemyStaffPropAndClass;
  std::function<EnemyLists()> ArrestEnemies;
  std::function<int()> ArrestDifficultyNumber;
  // Marks the current bounty as done and saves the board under "通缉列表".
  std::function<void()> SetArrestClassIsKill;
  std::function<void()> HideArrestWindow;

  // ---- endless mine cave ----
  std::function<void()> MiningCaveGetStageClass;  // draws the layer's stage, sets the difficulty
  std::function<std::shared_ptr<StageClass>()> MiningCaveStage;
  std::function<void()> MiningCaveGetEnemyStaffPropAndClass;
  std::function<EnemyLists()> MiningCaveEnemies;
  std::function<int()> MiningCaveDifficultyNumber;
  std::function<void()> MiningCaveAddLayers;
  std::function<void()> HideMiningCave;

  // Helpers: an empty entry gives the value of a place that is not there.
  static int value(const std::function<int()>& f) { return f ? f() : 0; }
  static void run(const std::function<void()>& f) {
    if (f) f();
  }
};
