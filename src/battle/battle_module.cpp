/*
 * Builds the parts of a battle one after another and puts each raw pointer into the
 * InstanceManager before the next part is built. The module keeps ownership through its unique_ptr
 * members, so the registry entries are valid no longer than the module. Afterwards it hooks the
 * battle into the shrink menu, the hero picker and the tap dispatcher, which must already be in
 * the registry because they are used without a null check.
 */
#include "battle/battle_module.h"

#include <spdlog/spdlog.h>

#include "battle/battle_grid.h"
#include "battle/battle_log_win.h"
#include "battle/fight.h"
#include "battle/fight_anim.h"
#include "battle/fight_confirm.h"
#include "battle/fight_group.h"
#include "battle/fight_knapsack.h"
#include "battle/staff_prop.h"
#include "battle/victory_or_death.h"
#include "core/click_control.h"
#include "core/data/game_dictionary.h"
#include "core/shrink_menu.h"
#include "heroes/card_info_win.h"
#include "heroes/hero_texts.h"
#include "platform/platform.h"

BattleModule::BattleModule(InstanceManager& im, sky::BattleLayout read) : layout(std::move(read)) {
  changeHpFloat = std::make_unique<ChangeHpFloat>();
  im.changeHpFloat = changeHpFloat.get();
  battleGrid = std::make_unique<BattleGrid>(im, layout);  // every unit object, hidden
  im.battleGrid = battleGrid.get();
  fightAnim = std::make_unique<FightAnim>(im, layout);
  im.fightAnim = fightAnim.get();
  fight = std::make_unique<Fight>(im, places);
  im.fight = fight.get();
  // FightAnim is built before Fight, so this link can't be passed to its constructor.
  fightAnim->fight = fight.get();
  fightGroup = std::make_unique<FightGroup_InfoWin>(im, layout);
  im.fightGroup_InfoWin = fightGroup.get();
  fightKnapsack = std::make_unique<FightKnapsack_InfoWin>(im);
  im.fightKnapsack_InfoWin = fightKnapsack.get();
  victoryOrDeath = std::make_unique<VictoryOrDeath_InfoWin>(im, places);
  im.victoryOrDeath_InfoWin = victoryOrDeath.get();
  battleLog = std::make_unique<BattleLog_InfoWin>(im, fight->Log());
  im.battleLog_InfoWin = battleLog.get();
  // The window is looked up at the click, not captured, so `im` must outlive the button.
  fight->LogBtn.set_on_click([&im] { im.battleLog_InfoWin->Show(); });
  victoryOrDeath->LogBtn.set_on_click([&im] { im.battleLog_InfoWin->Show(); });
  fightConfirm = std::make_unique<FightConfirm_InfoWin>(im, places);
  im.fightConfirm_InfoWin = fightConfirm.get();

  auto& menu = *im.shrinkMenu_InfoWin;
  menu.SetOpener(menu.FightGroupBtn, [&im] { im.fightGroup_InfoWin->Show(); });

  im.card_InfoWin->SetPickHandler(sky::text::FormationScene, [&im](const std::shared_ptr<StaffClass>& hero, int cell) {
    im.fightGroup_InfoWin->AddGroupStaff(hero, cell);
  });
  im.card_InfoWin->FormationGuideTarget = &fightGroup->CloseBtn;

  // A tap on a shown target marker chooses the target of the pending command.
  im.click_ControlCenter->Register("Staff_Collder", [&im](sky::WorldObject& o) {
    // A tapped object that belongs to no unit gives null and is ignored.
    if (auto* unit = im.battleGrid->UnitOfSelect(o.id)) im.fight->ChooseTarget(*unit);
  });
}

// Defined here, where the types held by the unique_ptr members are complete, as their deletion
// needs.
BattleModule::~BattleModule() = default;
