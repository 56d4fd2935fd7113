#pragma once
// The strengthening and forging furnaces, the inlay, the gem list and the gem view, assembled
// and bound into the registry, the main menu and the world taps. Create it after the knapsack.
#include <memory>

#include "core/instance_manager.h"

struct FurnacesModule {
  explicit FurnacesModule(InstanceManager& im);
  ~FurnacesModule();
  FurnacesModule(const FurnacesModule&) = delete;
  FurnacesModule& operator=(const FurnacesModule&) = delete;

  std::unique_ptr<StrengthenFurnace_InfoWin> strengthen;
  std::unique_ptr<ForgingFurnace_InfoWin> forging;
  std::unique_ptr<XiangQian_InfoWin> inlay;
  std::unique_ptr<Gem_InfoWin> gems;
  std::unique_ptr<LookGems_InfoWin> lookGems;
};
