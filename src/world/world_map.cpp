/*
 * Links the map's markers to their stages, shows a chosen stage and starts its fight. The manager
 * checks and labels the markers once, when built. For a fight, its GetStageClass picks the entry,
 * then Confim copies it into the window and has the manager build the enemy lists that
 * StartFighting hands to the battle. Window and manager each hold a CurrentWmc, and the two must
 * name the same stage, or the fight would mix one stage with another's enemies.
 */
#include "world/world_map.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <algorithm>

#include "battle/battle_grid.h"
#include "battle/battle_texts.h"
#include "battle/fight.h"
#include "battle/fight_group.h"
#include "core/camera_pos.h"
#include "core/data/game_dictionary.h"
#include "core/data/table_reader.h"
#include "core/game_player.h"
#include "core/guide_controller.h"
#include "core/messages.h"
#include "core/texts.h"
#include "inventory/reward_grid.h"
#include "platform/platform.h"

namespace {
constexpr int kGuideWorldMapID = 65001;

// What a marker says under its name: the stage's number as its level, and the strongest rank in
// its line-up, in the words of the battle's own badges.
std::string marker_note(const WorldMapClass& wm) {
  int rank = 0;
  // An entry without a stage keeps rank 0 and the plain badge. One boss among elites gives rank 2,
  // as the highest rank wins whatever the order.
  if (wm.WorldMapStageClass)
    for (auto& m : wm.WorldMapStageClass->MonsterIDAndVec2)
      rank = std::max(rank, m.MonsterType == "Boss" ? 2 : m.MonsterType == "Elite" ? 1 : 0);
  const char* words[] = {sky::battle::BadgeClear, sky::battle::BadgeElite, sky::battle::BadgeBoss};
  return fmt::format("Lv.{} {}", wm.StageNum, words[rank]);
}
}

// ---- manager ----

WorldMapManager::WorldMapManager(InstanceManager& im) : im(im) {
  // The dictionary must be loaded before this runs. A marker with a bad or unknown id stops
  // construction with an error naming it, which lets the lookups by at() here and in NewestStage
  // rely on the id.
  for (auto* o : im.platform.world.with_tag("WorldMonster")) {
    if (!o->data.contains("WorldMapID") || !o->data["WorldMapID"].is_number_integer())
      throw sky::DataError(fmt::format("areas.json: marker \"{}\": \"WorldMapID\" is missing or not a whole number", o->id));
    int id = o->data["WorldMapID"].get<int>();
    if (!im.gameDictionary->WorldMapDict.count(id))
      throw sky::DataError(fmt::format("areas.json: marker \"{}\": world-map entry {} is not in WorldMapData", o->id, id));
    Grids.push_back({o->id, id});
    o->note = marker_note(*im.gameDictionary->WorldMapDict.at(id));
  }
}

const WorldMapGrid* WorldMapManager::NewestStage() const {
  const int level = im.gamePlayer_ControlCenter->Player_Level();
  auto& dict = im.gameDictionary->WorldMapDict;
  const WorldMapGrid* best = nullptr;   // the highest number not above the level
  const WorldMapGrid* first = nullptr;  // the lowest number
  auto num = [&](const WorldMapGrid* g) { return dict.at(g->WorldMapID)->StageNum; };
  // With stages 1, 5 and 10, level 7 gives 5, and level 0 finds no best and falls back to 1. On
  // equal numbers the earlier marker stays. The result points into Grids, so it lasts only while
  // that vector is unchanged.
  for (auto& g : Grids) {
    if (!first || num(&g) < num(first)) first = &g;
    if (num(&g) <= level && (!best || num(&g) > num(best))) best = &g;
  }
  return best ? best : first;
}

void WorldMapManager::CentreOnNewestStage() {
  const auto* g = NewestStage();
  if (!g) return;
  auto& world = im.platform.world;
  // Only x follows the marker, held within the drag limits; y is fixed. If the object is not
  // found, the view stays where it was.
  if (auto* o = world.object(g->ObjectId))
    world.set_view(std::clamp(o->x, CameraMove::MinX, CameraMove::MaxX), CameraMove::FixedY);
}

void WorldMapManager::GetStageClass(int id) {
  auto& dict = im.gameDictionary->WorldMapDict;
  auto it = dict.find(id);
  if (it == dict.end()) {
    spdlog::error("no world-map entry {}", id);
    // An unknown id keeps the stage chosen before.
    return;
  }
  CurrentWmc = it->second;
}

void WorldMapManager::GetWorldMapEnemyStaffPropAndClass() {
  // Emptied first, so without a stage the lists hold no enemies from an earlier one.
  EnemyStaffProp_List.clear();
  EnemyStaffClass_List.clear();
  if (!CurrentWmc || !CurrentWmc->WorldMapStageClass) return;
  im.battleGrid->GetEnemyStaffPropAndClass(*CurrentWmc->WorldMapStageClass, EnemyStaffClass_List, EnemyStaffProp_List);
}

// ---- confirmation window ----

WorldMapConfirm_InfoWin::WorldMapConfirm_InfoWin(InstanceManager& im)
    : WindowBase(im, "WorldMapConfirm_InfoWin", sky::Layer::Window),
      ScenceName(root.add_text("ScenceName")),
      DescriptionText(root.add_text("DescriptionText")),
      RewardLabel(root.add_text("RewardLabel", "可能获得")),
      RewardContent(root.add_list("RewardContent")),
      FightBtn(root.add_button("FightBtn", "战斗（体力 30）", [this] {
        StartFighting();
        this->im.guideController->SetGuideStep(&FightBtn, 27);
      })),
      CloseBtn(root.add_button("CloseBtn", "关闭", [this] { Hide(); })) {
  ScenceName.set_style("title");
  RewardContent.set_layout(sky::Widget::Layout::Grid);
  FightBtn.set_spends(true);
  root.set_active(false);
}

WorldMapConfirm_InfoWin::~WorldMapConfirm_InfoWin() = default;

void WorldMapConfirm_InfoWin::Confim() {
  Show();
  // Needs the manager's stage to be chosen already. The lists built here are the ones
  // StartFighting uses, so opening the window through Show alone would leave them as they were.
  im.worldMapManager->GetWorldMapEnemyStaffPropAndClass();
}

void WorldMapConfirm_InfoWin::Show() {
  show_window();
  UpdateContent();
}

void WorldMapConfirm_InfoWin::UpdateContent() {
  CurrentWmc = im.worldMapManager->CurrentWmc;
  fill();
}

// Unlike UpdateContent it does not copy the manager's stage, so the entry GuideShow has just set
// in the window is kept.
void WorldMapConfirm_InfoWin::UpdateGuideContent() { fill(); }

void WorldMapConfirm_InfoWin::fill() {
  RewardContent.clear_cells();
  grids_.clear();
  // With no entry the rewards are gone but the name and description keep their last text.
  if (!CurrentWmc) return;
  ScenceName.set_text(CurrentWmc->WorldMapName);
  DescriptionText.set_text(CurrentWmc->Description);
  if (!CurrentWmc->WorldMapStageClass) return;
  for (auto& reward : CurrentWmc->WorldMapStageClass->StageReward) {
    auto grid = std::make_unique<Reward_InfoGrid>(im, RewardContent.add_cell());
    grid->UpdateGrid(reward.RewardID, reward.RewardCount);
    grids_.push_back(std::move(grid));
  }
}

void WorldMapConfirm_InfoWin::StartFighting() {
  auto& gp = *im.gamePlayer_ControlCenter;
  // Exactly 30 stamina is enough.
  if (gp.Stamina() < StaminaCost) {
    im.tip->ShowContent("体力不足！");
    return;
  }
  auto& group = *im.fightGroup_InfoWin;
  if (group.FriendStaffClass_List.empty()) {
    im.tip->ShowContent("战斗队列中没有发现英雄！");
    // An empty team closes the window, while too little stamina leaves it open.
    Hide();
    return;
  }
  if (!CurrentWmc) return;
  // Paid only after every check has passed, so a refused fight costs nothing.
  gp.Stamina(gp.Stamina() - StaminaCost);
  auto& mgr = *im.worldMapManager;
  // The common start: scene and stage, the manager's own lists, the formation, the units shown,
  // the backdrop, the first round and the camera.
  im.fight->StartBattle(sky::text::WorldMap, CurrentWmc->WorldMapStageClass, mgr.EnemyStaffClass_List,
                        mgr.EnemyStaffProp_List);
  Hide();
}

void WorldMapConfirm_InfoWin::GuideShow() {
  auto& dict = im.gameDictionary->WorldMapDict;
  auto it = dict.find(kGuideWorldMapID);
  if (it == dict.end()) {
    spdlog::error("no world-map entry {} for the tutorial", kGuideWorldMapID);
    return;
  }
  // Sets the window's entry directly, as the tutorial's stage is fixed and no marker was tapped.
  CurrentWmc = it->second;
  show_window();
  UpdateGuideContent();
  // Gives the manager the same entry before its lists are built; otherwise they would come from
  // the stage last chosen.
  im.worldMapManager->GetStageClass(kGuideWorldMapID);
  im.worldMapManager->GetWorldMapEnemyStaffPropAndClass();
  im.guideController->SetGuideStep(&FightBtn, 26);
}

void WorldMapConfirm_InfoWin::Hide() { hide_window(); }
