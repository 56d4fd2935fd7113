/*
 * Runs the mine's layer counter, draws a stage for the layer and builds its enemies. GetStageClass
 * has to run before GetEnemyStaffPropAndClass, which reads the CurrentSc it sets. AddLayers moves
 * the counter on and refreshes the window. Show keeps the current layer; only InitLayers puts it
 * back to 1.
 */
#include "world/mining_cave.h"

#include <spdlog/spdlog.h>

#include "battle/battle_grid.h"
#include "battle/fight_confirm.h"
#include "core/camera_pos.h"
#include "core/data/game_dictionary.h"
#include "core/scene_hooks.h"

namespace {
constexpr int kFirstStage = 45001;
constexpr int kStageEnd = 45101;  // one past the last
// Layers whose drawing counts for the cave's tasks, with the event each reports.
constexpr std::pair<int, int> kLayerEvents[] = {{5, 200050}, {10, 200051}, {15, 200052}, {20, 200053}, {30, 200054}};
}  // namespace

MiningCave_InfoWin::MiningCave_InfoWin(InstanceManager& im)
    : WindowBase(im, "MiningCave_InfoWin", sky::Layer::Window),
      LayersText(root.add_text("LayersText")),
      NextLayersBtn(root.add_button("NextLayersBtn", "挑战（体力 10）", [this] { this->im.fightConfirm_InfoWin->MiningCaveConfim(); })),
      CloseBtn(root.add_button("CloseBtn", "关闭", [this] { BackKingCity(); })) {
  root.add_text("TitleText", "无尽矿洞").set_style("title");
  LayersText.set_style("title");
  root.set_active(false);
}

MiningCave_InfoWin::~MiningCave_InfoWin() = default;

void MiningCave_InfoWin::InitLayers() { CurrentLayers = 1; }

void MiningCave_InfoWin::Show() {
  sky::hooks::monitor_task(im, "其他", 200009);
  show_window();
  UpdateShow();
}

void MiningCave_InfoWin::UpdateShow() {
  LayersText.set_text(std::to_string(CurrentLayers) + " 层");
  // Only an exact match reports: layer 10 sends 200051, layer 11 nothing. Each refresh on a listed
  // layer reports again, including one caused by reopening the window.
  for (auto [layer, id] : kLayerEvents)
    if (CurrentLayers == layer) sky::hooks::monitor_task(im, "矿洞", id);
}

void MiningCave_InfoWin::AddLayers() {
  ++CurrentLayers;
  UpdateShow();
}

void MiningCave_InfoWin::GetStageClass() {
  miningCave_DifficultyNumber = CurrentLayers;
  // The upper bound is exclusive: 45001 to 45100, drawn without regard to the layer.
  RandomStageID = pf.random.range(kFirstStage, kStageEnd);
  auto& stages = im.gameDictionary->StageDict;
  auto it = stages.find(RandomStageID);
  if (it == stages.end()) {
    spdlog::error("mine cave: no stage {}", RandomStageID);
    // Drops the previous layer's stage, so the line-up built next comes out empty instead of
    // repeating the old one.
    CurrentSc.reset();
    return;
  }
  CurrentSc = it->second;
}

void MiningCave_InfoWin::GetEnemyStaffPropAndClass() {
  EnemyStaffClass_List.clear();
  EnemyStaffProp_List.clear();
  if (!CurrentSc) return;
  im.battleGrid->GetEnemyStaffPropAndClass(*CurrentSc, EnemyStaffClass_List, EnemyStaffProp_List);
}

void MiningCave_InfoWin::BackKingCity() {
  im.cameraPos->SetKingCityPos();
  Hide();
}

void MiningCave_InfoWin::Hide() { hide_window(); }
