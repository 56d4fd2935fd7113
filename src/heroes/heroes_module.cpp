/*
 * Creates the windows for heroes, equipment, recruiting and the knapsack, and enters each in the
 * registry through which they find one another. The module owns them and the registry holds plain
 * pointers, so it must live as long as those are used. The menu, the knapsack and the other core
 * entries must already be in place.
 */
#include "heroes/heroes_module.h"

#include "core/shrink_menu.h"
#include "core/texts.h"
#include "equipment/set_equip_info.h"
#include "heroes/card_info_win.h"
#include "heroes/change_name.h"
#include "heroes/equip_win.h"
#include "heroes/practice.h"
#include "heroes/staff_growth.h"
#include "heroes/staff_prop_win.h"
#include "heroes/information_chip.h"
#include "heroes/recruit.h"
#include "inventory/choose_num.h"
#include "inventory/knapsack_win.h"
#include "inventory/look_knapsack.h"

HeroesModule::HeroesModule(InstanceManager& im) {
  // The generator first: every piece handed out from here on is rolled.
  setEquipInfo = std::make_unique<SetEquipInfo>(im);
  im.setEquipInfo = setEquipInfo.get();

  chipWin = std::make_unique<Information_Chip_InfoWin>(im);
  im.information_Chip_InfoWin = chipWin.get();
  changeName = std::make_unique<ChangeName_InfoWin>(im);
  card = std::make_unique<Card_InfoWin>(im);  // copies the hero and shard tables
  im.card_InfoWin = card.get();
  // The roster borrows this window. changeName is declared before card, so it is destroyed after
  // it.
  card->changeName_InfoWin = changeName.get();

  recruitConfirm = std::make_unique<RecruitConfirm_InfoWin>(im);
  im.recruitConfirm_InfoWin = recruitConfirm.get();
  recruit = std::make_unique<Recruit_InfoWin>(im);
  im.recruit_InfoWin = recruit.get();

  chooseNum = std::make_unique<ChooseNum_InfoWin>(im);
  im.chooseNum_InfoWin = chooseNum.get();
  lookKnapsack = std::make_unique<LookKnapsack_InfoWin>(im);
  im.lookKnapsack_InfoWin = lookKnapsack.get();
  knapsackWin = std::make_unique<KnapsackWin>(im);
  im.knapsackWin = knapsackWin.get();

  staffProp = std::make_unique<StaffProp_InfoWin>(im);
  im.staffProp_InfoWin = staffProp.get();
  // Both belong to staffProp, not to the module, so these pointers last only as long as that
  // window.
  im.upGrade_InfoWin = staffProp->upGrade.get();
  im.propertyPoints_InfoWin = staffProp->points.get();
  equipWin = std::make_unique<Equip_InfoWin>(im);
  im.equip_InfoWin = equipWin.get();
  lookEquip = std::make_unique<LookEquip_InfoWin>(im);
  im.lookEquip_InfoWin = lookEquip.get();
  practice = std::make_unique<PracticeInfoWin>(im);
  im.practiceInfoWin = practice.get();
  // A hero picked while looking through the roster opens its view over it.
  card->SetPickHandler(sky::text::DefaultScene,
                       [&im](const std::shared_ptr<StaffClass>& hero, int) { im.staffProp_InfoWin->Show(hero); });

  // The openers capture just the registry and look the window up at each click.
  auto& menu = *im.shrinkMenu_InfoWin;
  menu.SetOpener(menu.Equip_Btn, [&im] { im.equip_InfoWin->Show(sky::text::None, sky::text::DefaultScene); });
  menu.SetOpener(menu.KnapsackBtn, [&im] { im.knapsackWin->Show(); });
  menu.SetOpener(menu.ViewCardBtn, [&im] { im.card_InfoWin->Show(sky::text::DefaultScene, -1); });
  menu.SetOpener(menu.Recruit_Btn, [&im] { im.recruitConfirm_InfoWin->Show(); });
}

// Defined here, where the window types are complete, as the unique_ptr members need in order to
// delete them.
HeroesModule::~HeroesModule() = default;
