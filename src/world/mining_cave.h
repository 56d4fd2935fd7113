#pragma once
// The endless mine cave: a climb of up to a hundred layers, each a battle with a stage drawn at
// random and enemies that grow with the layer. Nothing of it is saved; every visit starts at 1.
#include <memory>

#include "battle/battle_types.h"
#include "core/window_base.h"

struct StageClass;

class MiningCave_InfoWin : public sky::WindowBase {
 public:
  explicit MiningCave_InfoWin(InstanceManager& im);
  ~MiningCave_InfoWin() override;

  void InitLayers();
  void Show();
  void UpdateShow();
  void AddLayers();
  // The layer's stage: drawn from the cave's hundred, its difficulty the layer.
  void GetStageClass();
  void GetEnemyStaffPropAndClass();
  void BackKingCity();
  void Hide();

  int MiningCave_DifficultyNumber() const { return miningCave_DifficultyNumber; }

  int CurrentLayers = 1;
  int miningCave_DifficultyNumber = 0;
  int RandomStageID = 0;
  std::shared_ptr<StageClass> CurrentSc;
  StaffClassList EnemyStaffClass_List;
  StaffPropList EnemyStaffProp_List;
  sky::Widget& LayersText;
  sky::Widget& NextLayersBtn;
  sky::Widget& CloseBtn;
};
