/*
 * Creates the land controller and its windows, puts each into the registry as soon as it exists,
 * and routes land taps to the controller. The controller comes first because window constructors
 * reach it through the registry.
 */
#include "kingdom/kingdom_module.h"

#include <filesystem>

#include "core/click_control.h"
#include "core/data/game_dictionary.h"
#include "kingdom/build_win.h"
#include "kingdom/buy_ground.h"
#include "kingdom/farm_win.h"
#include "kingdom/house_win.h"
#include "kingdom/land_control.h"
#include "platform/platform.h"

namespace {
// The scene files sit beside the tables: <data>/tables/X.txt → <data>/scenes.
std::string scenes_dir(InstanceManager& im) {
  // A bare file name has no folder to climb from, so the result is empty; the controller then
  // finds no scene file and starts without plots.
  std::filesystem::path table(im.gameDictionary->table_file("BuildData"));
  if (!table.has_parent_path()) return {};
  return (table.parent_path().parent_path() / "scenes").string();
}
}  // namespace

KingdomModule::KingdomModule(InstanceManager& im) {
  auto scenes = scenes_dir(im);
  land = std::make_unique<Land_ConctrlCenter>(im, scenes.empty() ? std::string() : scenes + "/land.json");
  im.land_ConctrlCenter = land.get();
  buyGround = std::make_unique<BuyGround_InfoWin>(im);
  im.buyGround_InfoWin = buyGround.get();
  build = std::make_unique<Build_InfoWin>(im);
  im.build_InfoWin = build.get();
  farm = std::make_unique<FarmInfoWin>(im);
  im.farmInfoWin = farm.get();
  pastrue = std::make_unique<PastrueInfoWin>(im);
  im.pastrueInfoWin = pastrue.get();
  house = std::make_unique<House_InfoWin>(im);
  im.house_InfoWin = house.get();

  // The plots take the land taps; the marks and buildings drawn over them pass the tap on.
  for (const char* tag : {"Ground", "LandMark", "Build", "LandSelect"})
    im.click_ControlCenter->Register(tag, [&im](sky::WorldObject&) {
      auto& c = *im.click_ControlCenter;
      im.land_ConctrlCenter->PointerDown(c.targetChooseRay_x, c.targetChooseRay_y);
    });
}

// Members go in reverse order: the house window first, the land controller last.
KingdomModule::~KingdomModule() = default;
