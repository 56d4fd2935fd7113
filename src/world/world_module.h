#pragma once
// The world map, its battle confirm and the transfer window, assembled and bound into the
// registry, with the world taps they answer to. Create it after the land.
#include <memory>

#include "core/instance_manager.h"

struct WorldModule {
  explicit WorldModule(InstanceManager& im);
  ~WorldModule();
  WorldModule(const WorldModule&) = delete;
  WorldModule& operator=(const WorldModule&) = delete;

  std::unique_ptr<WorldMapManager> worldMap;
  std::unique_ptr<WorldMapConfirm_InfoWin> worldMapConfirm;
  std::unique_ptr<Transfer_InfoWin> transfer;
};
