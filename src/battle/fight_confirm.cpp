/*
 * Leads from a zone monster, a wanted target or the mine cave to the battle itself. The zone route
 * has two steps: ZoneConfim remembers the monster and lists its enemies, then the fight button
 * runs StartFighting, which uses what was remembered. The other two routes check stamina and
 * formation, charge the stamina and start the battle within one call. Stages and enemies come
 * through the callbacks in places, whose Get step runs before the matching enemy lists are read.
 */
#include "battle/fight_confirm.h"

#include <fmt/format.h>

#include "battle/battle_texts.h"
#include "battle/fight.h"
#include "battle/fight_group.h"
#include "core/data/game_dictionary.h"
#include "core/game_player.h"
#include "core/messages.h"
#include "core/texts.h"

namespace bt = sky::battle;

namespace {
constexpr const char* kNoHero = "战斗队列中没有发现英雄！";
constexpr int kArrestStamina = 30;
constexpr int kCaveStamina = 10;
}  // namespace

FightConfirm_InfoWin::FightConfirm_InfoWin(InstanceManager& im, BattlePlaces& places)
    : WindowBase(im, "FightConfirm_InfoWin", sky::Layer::Window),
      ContentTrans(root.add_list("ContentTrans")),
      FightBtn(root.add_button("FightBtn", "战斗", [this] { StartFighting(); })),
      CloseBtn(root.add_button("CloseBtn", "关闭", [this] { Hide(); })),
      places(places) {
  root.add_text("TitleText", "敌人情报").set_style("title");
  ContentTrans.set_layout(sky::Widget::Layout::Rows);
  FightBtn.set_spends(true);
  root.set_active(false);
}

FightConfirm_InfoWin::~FightConfirm_InfoWin() = default;

// Reads the list the formation window last built, not its cells, so a hero placed while that
// window is still open does not count until it closes.
bool FightConfirm_InfoWin::formation_empty() const { return im.fightGroup_InfoWin->FriendStaffClass_List.empty(); }

void FightConfirm_InfoWin::Hide() { hide_window(); }

void FightConfirm_InfoWin::ZoneConfim(const std::shared_ptr<MonsterClass>& monster) {
  show_window();
  CurrentMc = monster;
  if (places.GetZoneEnemyStaffPropAndClass) places.GetZoneEnemyStaffPropAndClass(monster);
  ContentTrans.clear_cells();
  auto lists = places.ZoneEnemies ? places.ZoneEnemies() : BattlePlaces::EnemyLists{};
  // Without lists the window stays open with no rows, because the old cells are already cleared.
  if (!lists) return;
  for (auto& e : *lists.classes) {
    auto& cell = ContentTrans.add_cell();
    cell.add_text("NameText", e->Name);
    cell.add_text("HpText", fmt::format("生命 {}", e->Z_Hp));
    cell.add_text("SpeedText", fmt::format("速度 {}", e->Speed));
  }
}

void FightConfirm_InfoWin::StartFighting() {
  if (formation_empty()) {
    im.tip->ShowContent(kNoHero);
    Hide();
    return;
  }
  auto lists = places.ZoneEnemies ? places.ZoneEnemies() : BattlePlaces::EnemyLists{};
  Hide();
  // CurrentMc is still null if ZoneConfim never ran, and its stage is read on the next line.
  if (!lists || !CurrentMc) return;
  im.fight->StartBattle(sky::text::ZoneScene, CurrentMc->MonsterStageClass, *lists.classes, *lists.props);
}

void FightConfirm_InfoWin::ArrestConfim(const std::shared_ptr<ArrestClass>& arrest) {
  auto& gp = *im.gamePlayer_ControlCenter;
  // Exactly 30 is enough; 29 is refused before any callback runs.
  if (gp.Stamina() < kArrestStamina) {
    im.tip->ShowContent("体力不足！");
    return;
  }
  if (places.ArrestGetStageClass) places.ArrestGetStageClass(arrest);
  if (formation_empty()) {
    im.tip->ShowContent(kNoHero);
    BattlePlaces::run(places.HideArrestWindow);
    return;
  }
  // Charged after the formation check, so an empty formation costs nothing. A player with 45
  // stamina goes on with 15.
  gp.Stamina(gp.Stamina() - kArrestStamina);
  std::shared_ptr<StageClass> stage;
  if (arrest) {
    auto& stages = im.gameDictionary->StageDict;
    auto it = stages.find(arrest->ArrestStageID);
    // An id that is not in the table leaves stage null, and StartBattle is still called with it.
    if (it != stages.end()) stage = it->second;
  }
  BattlePlaces::run(places.ArrestGetEnemyStaffPropAndClass);
  auto lists = places.ArrestEnemies ? places.ArrestEnemies() : BattlePlaces::EnemyLists{};
  BattlePlaces::run(places.HideArrestWindow);
  if (!lists) return;
  im.fight->StartBattle(bt::Arrest, stage, *lists.classes, *lists.props);
}

void FightConfirm_InfoWin::MiningCaveConfim() {
  auto& gp = *im.gamePlayer_ControlCenter;
  if (gp.Stamina() < kCaveStamina) {
    im.tip->ShowContent("体力不足!");  // the cave's own message, with an ASCII mark
    return;
  }
  BattlePlaces::run(places.MiningCaveGetStageClass);
  if (formation_empty()) {
    im.tip->ShowContent(kNoHero);
    return;
  }
  // As with the wanted list, the price comes after both checks: 10 stamina passes and leaves 0.
  gp.Stamina(gp.Stamina() - kCaveStamina);
  auto stage = places.MiningCaveStage ? places.MiningCaveStage() : nullptr;
  BattlePlaces::run(places.MiningCaveGetEnemyStaffPropAndClass);
  auto lists = places.MiningCaveEnemies ? places.MiningCaveEnemies() : BattlePlaces::EnemyLists{};
  BattlePlaces::run(places.HideMiningCave);
  if (!lists) return;
  im.fight->StartBattle(sky::text::MiningCave, stage, *lists.classes, *lists.props);
}
