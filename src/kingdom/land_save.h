#pragma once
// The land under its three save keys: "土地数量" (plots bought), "土地" (every plot in scene
// order) and "建筑属性" (plot id → production record of every built plot). Reading checks the
// whole stored land before anything is put in place.
#include <functional>
#include <map>
#include <string>
#include <memory>
#include <vector>

#include "core/instance_manager.h"
#include "core/save_sections.h"

struct BuildClass;
struct BuildPrefabClass;

namespace sky {

class SaveStore;

struct StoredGround {
  int GroundPropersID = 0;
  int OrderinLayer = 0;
  int groundState = 0;
  std::shared_ptr<BuildClass> CurrentBc;
  std::shared_ptr<BuildPrefabClass> CurrentBpc;
};

struct LandRead {
  int GroundCount = 0;
  std::vector<StoredGround> Grounds;
  std::map<int, std::shared_ptr<BuildPrefabClass>> Builds;
};

// The land's save section (its three keys), built on the four steps below.
SaveSection land_section(InstanceManager& im);
// Hands the three keys' values (key, layout name, JSON text) to `put`.
void write_land(InstanceManager& im, const SavePut& put);
// Reads and checks the three keys; throws SaveFormatError or SaveStoreError naming the problem.
LandRead read_land(SaveStore& store);
// Puts a read land into the plots of the world, matched by plot id, and rebuilds the buildings.
void put_land(InstanceManager& im, LandRead& land);
// After a load: every worker stands in exactly one existing building and no hero is left
// marked as working where no building names it.
void settle_workers(InstanceManager& im);

}  // namespace sky
