#pragma once
// The places battles are fought at besides the world map — the dungeon zones, the endless mine
// cave and the wanted list — assembled and bound into the registry, with the battle's entries
// they fill, their world taps and their menu button. Create it after the battle and the world.
#include <memory>
#include <string>

#include "core/instance_manager.h"

struct ZonesModule {
  ZonesModule(InstanceManager& im, const std::string& scenes_dir);
  ~ZonesModule();
  ZonesModule(const ZonesModule&) = delete;
  ZonesModule& operator=(const ZonesModule&) = delete;

  std::unique_ptr<Zone_InfoWin> zoneWin;
  std::unique_ptr<ZoneManager> zoneManager;
  std::unique_ptr<MiningCave_InfoWin> miningCave;
  std::unique_ptr<Arrest_InfoWin> arrestWin;
  std::unique_ptr<ArrestManager> arrestManager;
};
