#pragma once
// The confirmation before a battle: the zone monster's line-up with its fight button, and the
// wanted-list and mine-cave entries, which check stamina and the formation and start the battle.
#include <memory>

#include "battle/battle_places.h"
#include "core/window_base.h"

struct MonsterClass;
struct ArrestClass;

class FightConfirm_InfoWin : public sky::WindowBase {
 public:
  FightConfirm_InfoWin(InstanceManager& im, BattlePlaces& places);
  ~FightConfirm_InfoWin() override;

  // A zone monster was touched: the window lists its enemies (table values, before scaling).
  void ZoneConfim(const std::shared_ptr<MonsterClass>& monster);
  // The fight button of the zone entry.
  void StartFighting();
  // The wanted list's hunt button.
  void ArrestConfim(const std::shared_ptr<ArrestClass>& arrest);
  // The mine cave's fight button.
  void MiningCaveConfim();
  void Hide();

  std::shared_ptr<MonsterClass> CurrentMc;
  sky::Widget& ContentTrans;
  sky::Widget& FightBtn;
  sky::Widget& CloseBtn;

 private:
  bool formation_empty() const;
  BattlePlaces& places;
};
