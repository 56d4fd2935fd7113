/*
 * Creates the world map, its confirm window and the transfer window, publishes a plain pointer to
 * each in the registry, and routes taps on two kinds of world object to them.
 */
#include "world/world_module.h"

#include "core/click_control.h"
#include "platform/platform.h"
#include "world/transfer.h"
#include "world/world_map.h"

WorldModule::WorldModule(InstanceManager& im) {
  worldMap = std::make_unique<WorldMapManager>(im);
  im.worldMapManager = worldMap.get();
  worldMapConfirm = std::make_unique<WorldMapConfirm_InfoWin>(im);
  im.worldMapConfirm_InfoWin = worldMapConfirm.get();
  transfer = std::make_unique<Transfer_InfoWin>(im);
  im.transfer_InfoWin = transfer.get();

  im.sceneHooks.world_map_opened = [&im] { im.worldMapManager->CentreOnNewestStage(); };

  auto& click = *im.click_ControlCenter;
  click.Register("SpaceShip", [&im](sky::WorldObject&) { im.transfer_InfoWin->Show(); });
  click.Register("WorldMonster", [&im](sky::WorldObject& marker) {
    // The stage is picked before the confirm opens; a marker without WorldMapID passes 0.
    im.worldMapManager->GetStageClass(marker.data.value("WorldMapID", 0));
    im.worldMapConfirm_InfoWin->Confim();
  });
}

WorldModule::~WorldModule() = default;
