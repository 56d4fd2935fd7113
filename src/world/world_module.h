#pragma once
// The world map, the land with its buildings, and the task windows, assembled and bound into the
// registry, with the world taps and the menu button they answer to. Create it after the battle.
#include <memory>

#include "core/instance_manager.h"

struct WorldModule {
  explicit WorldModule(InstanceManager& im);
  ~WorldModule();
  WorldModule(const WorldModule&) = delete;
  WorldModule& operator=(const WorldModule&) = delete;

  std::unique_ptr<Land_ConctrlCenter> land;
  std::unique_ptr<BuyGround_InfoWin> buyGround;
  std::unique_ptr<Build_InfoWin> build;
  std::unique_ptr<FarmInfoWin> farm;
  std::unique_ptr<PastrueInfoWin> pastrue;
  std::unique_ptr<House_InfoWin> house;
  std::unique_ptr<WorldMapManager> worldMap;
  std::unique_ptr<WorldMapConfirm_InfoWin> worldMapConfirm;
  std::unique_ptr<Transfer_InfoWin> transfer;
  std::unique_ptr<GetTask_InfoWin> getTask;

 private:
  InstanceManager& im;
};
