#pragma once
// The land with its plots and buildings and their windows, assembled and bound into the registry,
// with the land taps they answer to. Create it after the battle, before the world map.
#include <memory>

#include "core/instance_manager.h"

struct KingdomModule {
  explicit KingdomModule(InstanceManager& im);
  ~KingdomModule();
  KingdomModule(const KingdomModule&) = delete;
  KingdomModule& operator=(const KingdomModule&) = delete;

  std::unique_ptr<Land_ConctrlCenter> land;
  std::unique_ptr<BuyGround_InfoWin> buyGround;
  std::unique_ptr<Build_InfoWin> build;
  std::unique_ptr<FarmInfoWin> farm;
  std::unique_ptr<PastrueInfoWin> pastrue;
  std::unique_ptr<House_InfoWin> house;
};
