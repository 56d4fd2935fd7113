#pragma once
// The world map's stages: the manager that remembers the tapped stage and builds its line-up,
// and the confirmation window that shows it and starts the fight for 30 stamina.
#include <memory>
#include <string>
#include <vector>

#include "battle/battle_types.h"
#include "core/window_base.h"

struct WorldMapClass;
class Reward_InfoGrid;

// A stage marker of the world map: an authored world object tagged "WorldMonster" that carries
// the id of its world-map entry.
struct WorldMapGrid {
  std::string ObjectId;
  int WorldMapID = 0;
};

class WorldMapManager {
 public:
  explicit WorldMapManager(InstanceManager& im);
  void GetStageClass(int id);
  void GetWorldMapEnemyStaffPropAndClass();
  // The marker of the furthest stage meant for the player's level: the stage whose number is the
  // highest not above the level (the first stage below that). nullptr without markers.
  const WorldMapGrid* NewestStage() const;
  // Turns the view to that marker, as far as the map's drag allows.
  void CentreOnNewestStage();

  std::shared_ptr<WorldMapClass> CurrentWmc;
  StaffClassList EnemyStaffClass_List;
  StaffPropList EnemyStaffProp_List;
  // The markers of the world map, in scene order.
  std::vector<WorldMapGrid> Grids;

 private:
  InstanceManager& im;
};

class WorldMapConfirm_InfoWin : public sky::WindowBase {
 public:
  static constexpr int StaminaCost = 30;

  explicit WorldMapConfirm_InfoWin(InstanceManager& im);
  ~WorldMapConfirm_InfoWin() override;
  void Confim();
  void Show();
  void UpdateContent();
  void UpdateGuideContent();
  void StartFighting();
  void GuideShow();
  void Hide();

  std::shared_ptr<WorldMapClass> CurrentWmc;
  sky::Widget& ScenceName;
  sky::Widget& DescriptionText;
  sky::Widget& RewardLabel;
  sky::Widget& RewardContent;
  sky::Widget& FightBtn;
  sky::Widget& CloseBtn;

 private:
  void fill();
  std::vector<std::unique_ptr<Reward_InfoGrid>> grids_;
};
