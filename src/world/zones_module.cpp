/*
 * Creates the zone, mine cave and wanted-list objects, publishes them in the registry, and
 * connects them to the battle, the scene hooks, world taps and the menu. The battle reaches them
 * through the callbacks in places: some prepare a line-up, some return pointers to it, and others
 * report results back. The callbacks hold plain pointers to objects this module owns, so they must
 * not be called after it is destroyed. The fight, the click control and the shrink menu must
 * already be in the registry.
 */
#include "world/zones_module.h"

#include "battle/battle_places.h"
#include "battle/fight.h"
#include "battle/fight_confirm.h"
#include "core/camera_pos.h"
#include "core/click_control.h"
#include "core/data/records.h"
#include "core/game_player.h"
#include "core/messages.h"
#include "core/shrink_menu.h"
#include "platform/platform.h"
#include "world/arrest.h"
#include "world/mining_cave.h"
#include "world/zone.h"

namespace {
// The refusal message below repeats this number as text, so change both.
constexpr int kCaveLevel = 20;
}

ZonesModule::ZonesModule(InstanceManager& im, const std::string& scenes_dir) {
  auto& places = im.fight->Places();
  zoneWin = std::make_unique<Zone_InfoWin>(im);
  im.zone_InfoWin = zoneWin.get();
  zoneManager = std::make_unique<ZoneManager>(im, places, load_zone_layout(scenes_dir));
  im.zoneManager = zoneManager.get();
  miningCave = std::make_unique<MiningCave_InfoWin>(im);
  im.miningCave_InfoWin = miningCave.get();
  arrestWin = std::make_unique<Arrest_InfoWin>(im);
  im.arrest_InfoWin = arrestWin.get();
  arrestManager = std::make_unique<ArrestManager>(im);
  im.arrestManager = arrestManager.get();

  // ---- the zone ----
  auto* zm = zoneManager.get();
  places.GetZoneEnemyStaffPropAndClass = [zm](const std::shared_ptr<MonsterClass>& mc) {
    zm->GetZoneEnemyStaffPropAndClass(mc);
  };
  // A zone fight starts only while its run's clock runs: no line-up otherwise.
  places.ZoneEnemies = [zm]() -> BattlePlaces::EnemyLists {
    if (!zm->TimeRunning()) return {};
    // These point at the manager's own lists, so GetZoneEnemyStaffPropAndClass has to fill them
    // before they are read, and a later call changes what they show.
    return {&zm->EnemyStaffClass_List, &zm->EnemyStaffProp_List};
  };
  // Before the first run there is no zone, and the answer is 0 stars.
  places.ZoneStarNum = [zm] { return zm->CurrentZc ? zm->CurrentZc->StarNum : 0; };
  places.ZoneKill = [zm] { zm->Kill(); };
  places.SetZonePos = [&im, zm] {
    // Without a zone to return to, the camera goes to the king city.
    if (zm->CurrentZc) im.cameraPos->SetZone(*zm->CurrentZc);
    else im.cameraPos->SetKingCityPos();
  };
  im.sceneHooks.close_zone_time = [zm] {
    // Does nothing when no run is on, so the hook can be called on any way home.
    if (zm->TimeRunning()) zm->CloseZoneTime();
  };

  // ---- the mine cave ----
  auto* cave = miningCave.get();
  places.MiningCaveGetStageClass = [cave] { cave->GetStageClass(); };
  places.MiningCaveStage = [cave] { return cave->CurrentSc; };
  places.MiningCaveGetEnemyStaffPropAndClass = [cave] { cave->GetEnemyStaffPropAndClass(); };
  places.MiningCaveEnemies = [cave]() -> BattlePlaces::EnemyLists {
    // Again pointers to the owner's lists and not copies, as for the arrest line-up below.
    return {&cave->EnemyStaffClass_List, &cave->EnemyStaffProp_List};
  };
  places.MiningCaveDifficultyNumber = [cave] { return cave->MiningCave_DifficultyNumber(); };
  places.MiningCaveAddLayers = [cave] { cave->AddLayers(); };
  places.HideMiningCave = [cave] { cave->Hide(); };
  im.sceneHooks.show_mining_cave = [cave] { cave->Show(); };

  // ---- the wanted list ----
  auto* am = arrestManager.get();
  auto* aw = arrestWin.get();
  places.ArrestGetStageClass = [am](const std::shared_ptr<ArrestClass>& ac) { am->GetStageClass(ac); };
  places.ArrestGetEnemyStaffPropAndClass = [am] { am->GetEnemyStaffPropAndClass(); };
  places.ArrestEnemies = [am]() -> BattlePlaces::EnemyLists {
    return {&am->EnemyStaffClass_List, &am->EnemyStaffProp_List};
  };
  places.ArrestDifficultyNumber = [am] { return am->DifficultyNumber(); };
  places.SetArrestClassIsKill = [am] { am->SetArrestClassIsKill(); };
  places.HideArrestWindow = [aw] { aw->Hide(); };

  // ---- taps and the menu ----
  auto& click = *im.click_ControlCenter;
  click.Register("Zone", [&im](sky::WorldObject&) { im.zone_InfoWin->Show(); });
  click.Register("Monster", [&im, zm](sky::WorldObject& o) {
    zm->GetMonsterGridAndClass(o.id);
    // The confirm opens only once a monster is selected; with none it would have nothing to show.
    if (zm->CurrentMc) im.fightConfirm_InfoWin->ZoneConfim(zm->CurrentMc);
  });
  click.Register("DropProps", [zm](sky::WorldObject& o) { zm->GetProp(o.id); });
  click.Register("TransferDoor", [zm](sky::WorldObject&) { zm->UseTransferDoor(); });
  click.Register("Mining_NPC", [&im, cave](sky::WorldObject&) {
    // Level 20 itself gets in, while 19 gets the message and neither the layers nor the camera are
    // touched.
    if (im.gamePlayer_ControlCenter->Player_Level() < kCaveLevel) {
      im.tip->ShowContent("需要玩家级别 >= 20");
      return;
    }
    // The layers are set up before the camera moves to the cave.
    cave->InitLayers();
    im.cameraPos->SetMiningCavePos();
  });
  auto& menu = *im.shrinkMenu_InfoWin;
  menu.SetOpener(menu.Arrest_Btn, [aw] { aw->Show(); });
}

// Defined here, where the headers above make the owned types complete for unique_ptr to delete.
ZonesModule::~ZonesModule() = default;
