/*
 * Draws the bounty board, shows it, and tracks the bounty being fought. RandomCreateArrest fills
 * SaveArrestClassList, from which UpdateArrest builds one Arrest_InfoGrid per bounty.
 * ArrestManager takes a bounty in GetStageClass, which must come before GetEnemyStaffPropAndClass,
 * and marks it won in SetArrestClassIsKill. Board and manager share bounties through shared_ptr,
 * so a mark set by the manager is seen by the window's list.
 */
#include "world/arrest.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "battle/battle_grid.h"
#include "battle/fight_confirm.h"
#include "core/data/game_dictionary.h"
#include "core/game_player.h"
#include "core/messages.h"
#include "core/save_keys.h"
#include "core/save_steps.h"
#include "core/scene_hooks.h"
#include "inventory/reward_grid.h"

namespace {
constexpr int kMaxStars = 5;
constexpr int kFirstArrest = 55001;
constexpr int kArrestEnd = 55010;  // one past the last drawn
}  // namespace

// The button's handler captures this, so a grid must keep its address; the window holds its grids
// through unique_ptr for that.
Arrest_InfoGrid::Arrest_InfoGrid(InstanceManager& im, sky::Widget& cell, std::shared_ptr<ArrestClass> ac)
    : CurrentAc(std::move(ac)),
      Frame(cell.add_image("Frame")),
      Icon(cell.add_image("Icon")),
      NameText(cell.add_text("NameText")),
      StarTrans(cell.add_panel("StarTrans")),
      CompleteImage(cell.add_image("CompleteImage", "AllTextrue/Other_T/Complete")),
      RewardTrans(cell.add_list("RewardTrans")),
      ReceivingBtn(cell.add_button("ReceivingBtn", "追捕（体力 30）", [this] { this->im.fightConfirm_InfoWin->ArrestConfim(CurrentAc); })),
      im(im) {
  StarTrans.set_style("stars");
  RewardTrans.set_style("icons");
  CompleteImage.set_text("已完成");
  for (int i = 1; i <= kMaxStars; ++i) StarTrans.add_image(fmt::format("Star{}", i), "AllTextrue/Other_T/Star");
}

void Arrest_InfoGrid::UpdateShow() {
  auto& ac = *CurrentAc;
  Frame.set_style(im.publicFontColor->SetIconBg(ac.DifficultyNum));
  Icon.set_image(sky::resource_path("Icon/Arrest_Icon", ac.ArrestIcon));
  NameText.set_text(ac.ArrestName);
  // All five stars exist from construction and are only switched: difficulty 3 shows Star1 to
  // Star3 and hides the other two.
  for (int i = 1; i <= kMaxStars; ++i) StarTrans.field(fmt::format("Star{}", i)).set_active(i <= ac.DifficultyNum);
  CompleteImage.set_active(ac.Is_Kill);
  ReceivingBtn.set_active(!ac.Is_Kill);
  RewardTrans.clear_cells();
  rewards_.clear();
  auto& stages = im.gameDictionary->StageDict;
  // A stage id that is not in the dictionary leaves the reward list empty.
  if (auto it = stages.find(ac.ArrestStageID); it != stages.end()) {
    for (auto& r : it->second->StageReward) {
      auto grid = std::make_unique<Reward_InfoGrid>(im, RewardTrans.add_cell());
      grid->UpdateGrid(r.RewardID, r.RewardCount);
      rewards_.push_back(std::move(grid));
    }
  }
}

Arrest_InfoWin::Arrest_InfoWin(InstanceManager& im)
    : WindowBase(im, "Arrest_InfoWin", sky::Layer::Window),
      ArrestList(root.add_list("ArrestList")),
      RenovateBtn(root.add_button("RenovateBtn", "刷新（钻石 100）", [this] { RandomCreateArrest(); })),
      CloseBtn(root.add_button("CloseBtn", "关闭", [this] { Hide(); })) {
  root.add_text("TitleText", "通缉令").set_style("title");
  ArrestList.set_style("rows");
  root.set_active(false);
}

Arrest_InfoWin::~Arrest_InfoWin() = default;

void Arrest_InfoWin::Show() {
  sky::hooks::monitor_task(im, "其他", 200012);
  show_window();
  UpdateArrest();
}

void Arrest_InfoWin::Hide() { hide_window(); }

void Arrest_InfoWin::UpdateArrest() {
  // Cells and grids are dropped together, since each grid keeps references to widgets inside its
  // cell.
  ArrestList.clear_cells();
  grids_.clear();
  for (auto& ac : SaveArrestClassList) {
    auto grid = std::make_unique<Arrest_InfoGrid>(im, ArrestList.add_cell(), ac);
    grid->UpdateShow();
    grids_.push_back(std::move(grid));
  }
}

void Arrest_InfoWin::RandomCreateArrest() {
  auto& gp = *im.gamePlayer_ControlCenter;
  // Exactly 100 diamonds are enough; with 99 the old board stays and nothing is spent.
  if (gp.Diamond() < RenovateCost) {
    im.tip->ShowContent("钻石不足，无法刷新!");
    return;
  }
  gp.Diamond(gp.Diamond() - RenovateCost);
  SaveArrestClassList.clear();
  auto& rnd = pf.random;
  auto& table = im.gameDictionary->ArrestDict;
  for (int i = 0; i < BoardSize; ++i) {
    NumOdd = rnd.range(0, 100);
    // The upper bound is exclusive, so ids run from 55001 to 55009. Draws are independent, and one
    // id can appear twice on a board.
    RandomId = rnd.range(kFirstArrest, kArrestEnd);
    auto it = table.find(RandomId);
    if (it == table.end()) {
      spdlog::error("wanted list: no entry {}", RandomId);
      // A missing entry is not redrawn, so the board can hold fewer than BoardSize bounties.
      continue;
    }
    // A copy, because the difficulty and the kill mark belong to this board: writing them through
    // the table's pointer would change the shared entry, and both bounties when an id is drawn
    // twice.
    auto ac = std::make_shared<ArrestClass>(*it->second);
    ac->Is_Kill = false;
    // NumOdd runs from 0 to 99: the 91 values up to 90 give one to three stars, the other 9 give
    // four or five.
    ac->DifficultyNum = NumOdd <= 90 ? rnd.range(1, 4) : rnd.range(4, 6);
    SaveArrestClassList.push_back(std::move(ac));
  }
  UpdateArrest();
  // The board goes into the store with the diamonds it cost, in the same commit.
  im.game_Save->Save(sky::save_key::ArrestList);
}

void ArrestManager::GetStageClass(const std::shared_ptr<ArrestClass>& ac) {
  CurrentAc = ac;
  // Cleared before the lookup, so an unknown stage id cannot leave the previous bounty's stage in
  // place.
  CurrentSc.reset();
  difficultyNumber = ac ? ac->DifficultyNum : 0;
  if (!ac) return;
  auto& stages = im.gameDictionary->StageDict;
  if (auto it = stages.find(ac->ArrestStageID); it != stages.end()) CurrentSc = it->second;
}

void ArrestManager::GetEnemyStaffPropAndClass() {
  EnemyStaffClass_List.clear();
  EnemyStaffProp_List.clear();
  if (!CurrentSc) return;
  im.battleGrid->GetEnemyStaffPropAndClass(*CurrentSc, EnemyStaffClass_List, EnemyStaffProp_List);
}

void ArrestManager::SetArrestClassIsKill() {
  // A second call for the same bounty returns here and does not save again. The window's widgets
  // are not touched; they show the mark at the next UpdateArrest, which Show calls.
  if (!CurrentAc || CurrentAc->Is_Kill) return;
  CurrentAc->Is_Kill = true;
  im.game_Save->Save(sky::save_key::ArrestList);
}
