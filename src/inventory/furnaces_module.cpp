/*
 * Builds the strengthening, forging and gem windows, owns them, and leaves a plain pointer to each
 * in the instance manager, so those pointers are good only while the module lives. It then ties
 * two main-menu buttons and two world taps to them; the handlers look the window up in the
 * registry when pressed.
 */
#include "inventory/furnaces_module.h"

#include "core/click_control.h"
#include "core/shrink_menu.h"
#include "core/texts.h"
#include "inventory/forging_furnace.h"
#include "inventory/gem_windows.h"
#include "inventory/strengthen_furnace.h"

FurnacesModule::FurnacesModule(InstanceManager& im) {
  strengthen = std::make_unique<StrengthenFurnace_InfoWin>(im);
  im.strengthenFurnace_InfoWin = strengthen.get();
  forging = std::make_unique<ForgingFurnace_InfoWin>(im);
  im.forgingFurnace_InfoWin = forging.get();
  inlay = std::make_unique<XiangQian_InfoWin>(im);
  im.xiangQian_InfoWin = inlay.get();
  gems = std::make_unique<Gem_InfoWin>(im);
  im.gem_InfoWin = gems.get();
  lookGems = std::make_unique<LookGems_InfoWin>(im);
  im.lookGems_InfoWin = lookGems.get();

  // The menu and the tap control are dereferenced here, so both must be registered before this
  // constructor runs.
  auto& menu = *im.shrinkMenu_InfoWin;
  menu.SetOpener(menu.ForgingFurnaceBtn, [&im] { im.strengthenFurnace_InfoWin->Show(); });
  menu.SetOpener(menu.Gem_Btn, [&im] { im.gem_InfoWin->GemsShow(sky::text::None, sky::text::DefaultScene); });
  auto& click = *im.click_ControlCenter;
  click.Register("Forging", [&im](sky::WorldObject&) { im.forgingFurnace_InfoWin->Show(); });
  click.Register("Gem_NPC", [&im](sky::WorldObject&) { im.xiangQian_InfoWin->Show(); });
}

FurnacesModule::~FurnacesModule() = default;
