/*
 * Shows how a battle ended and pays out its rewards. Show() picks the victory or defeat look and,
 * on a win, branches by scene: a zone callback, a fixed diamond payment, or the stage's reward
 * list. That list is copied into pending_ and next_ walks it on a timer; pay() works out each
 * amount, give() books it and logged() records what give() returned. Both ways out of the window
 * go through FinishReward(), so whatever the timer has not reached is paid then.
 */
#include "battle/victory_or_death.h"

#include <spdlog/spdlog.h>

#include "battle/battle_texts.h"
#include "battle/fight.h"
#include "core/camera_pos.h"
#include "core/data/game_dictionary.h"
#include "core/game_player.h"
#include "core/texts.h"
#include "inventory/knapsack.h"

namespace bt = sky::battle;

namespace {
// Seconds before each reward cell, so a stage with 5 rewards is fully paid 1.0 s after it is shown
// unless the window is left sooner.
constexpr double kRewardStep = 0.2;
constexpr int kNetFightDiamonds = 50;
// The multiplier in pay() still applies on this layer, while ClikContinue() goes on only from
// layers below it.
constexpr int kLastCaveLayer = 100;
}  // namespace

// Icon is bound to a member of reward_, so reward_ has to be built first; it is, because the
// header declares it above Icon.
FightReward_InfoGrid::FightReward_InfoGrid(InstanceManager& im, sky::Widget& cell)
    : reward_(im, cell), Icon(reward_.Icon), CountText(cell.add_text("CountText")) {}

void FightReward_InfoGrid::UpdateGrid(int id, int count) {
  reward_.UpdateGrid(id, count);
  CountText.set_text(std::to_string(count));
}

VictoryOrDeath_InfoWin::VictoryOrDeath_InfoWin(InstanceManager& im, BattlePlaces& places)
    : WindowBase(im, "VictoryOrDeath_InfoWin", sky::Layer::Window),
      ResultText(root.add_text("ResultText")),
      VictoryTrans(root.add_panel("VictoryTrans")),
      DeathTrans(root.add_panel("DeathTrans")),
      RewardTrans(root.add_list("RewardTrans")),
      ContinueBtn(root.add_button("ContinueBtn", "继续", [this] { ClikContinue(); })),
      BackKingScenceBtn(root.add_button("BackKingScenceBtn", "返回主城", [this] { ClikBackKingScence(); })),
      LogBtn(root.add_button("LogBtn", "战斗记录", {})),
      places(places) {
  ResultText.set_style("title");
  VictoryTrans.add_image("VictoryBg", "AllTextrue/Fight_T/Victory").set_text(bt::Victory);
  DeathTrans.add_image("DeathBg", "AllTextrue/Fight_T/Death").set_text(bt::Defeat);
  VictoryTrans.set_style("victory");
  DeathTrans.set_style("defeat");
  RewardTrans.set_layout(sky::Widget::Layout::Grid);
  root.set_shows_result(true);
  root.set_active(false);
}

VictoryOrDeath_InfoWin::~VictoryOrDeath_InfoWin() = default;

void VictoryOrDeath_InfoWin::victory_look() {
  ResultText.set_text(bt::Victory);
  VictoryTrans.set_active(true);
  DeathTrans.set_active(false);
}

void VictoryOrDeath_InfoWin::defeat_look() {
  ResultText.set_text(bt::Defeat);
  VictoryTrans.set_active(false);
  DeathTrans.set_active(true);
}

void VictoryOrDeath_InfoWin::Show(const std::string& result, const std::string& scene,
                                  const std::shared_ptr<StageClass>& stage) {
  FinishReward();  // a payout of an earlier result is never lost
  show_window();
  CurrentScence = scene;
  SuccessGroup = result;
  RewardTrans.clear_cells();
  const bool won = result == bt::Victory;
  if (!won) {
    defeat_look();
    return;
  }
  victory_look();
  if (scene == sky::text::ZoneScene) {
    BattlePlaces::run(places.ZoneKill);
  } else if (scene == sky::text::NetFight) {
    RewardTrans.clear_cells();
    FightReward_InfoGrid(im, RewardTrans.add_cell()).UpdateGrid(2902, kNetFightDiamonds);
    auto& gp = *im.gamePlayer_ControlCenter;
    // Paid at once instead of through pending_, so leaving the window has nothing left to pay
    // here. The -1 in the log entry stands for no map draw.
    gp.AddDiamond(kNetFightDiamonds);
    logged(2902, kNetFightDiamonds, -1, false);
  } else if (stage) {
    ShowReward(stage, scene);
  }
}

void VictoryOrDeath_InfoWin::ShowReward(const std::shared_ptr<StageClass>& stage, const std::string& scene) {
  RewardTrans.clear_cells();
  // Replaces the whole list, so an earlier one must be drained first, as Show() does.
  pending_ = stage->StageReward;  // the stage's counts stay as they are
  next_ = 0;
  payScene_ = scene;
  if (!pending_.empty()) scheduler().after(this, kRewardStep, [this] { pay_next(); });
}

void VictoryOrDeath_InfoWin::pay_next() {
  if (next_ >= pending_.size()) return;
  pay(pending_[next_++]);
  if (next_ < pending_.size()) scheduler().after(this, kRewardStep, [this] { pay_next(); });
}

// The timer is cancelled first: a tick left over would find the next result's list in pending_ and
// pay from it too early. With nothing pending, a repeated call changes nothing.
void VictoryOrDeath_InfoWin::FinishReward() {
  scheduler().cancel_owner(this);
  while (next_ < pending_.size()) pay(pending_[next_++]);
  pending_.clear();
  next_ = 0;
}

void VictoryOrDeath_InfoWin::pay(const RewardClass& r) {
  const int c = r.RewardCount;
  // The cell shows the stage's own count, even where the amount given below is multiplied.
  FightReward_InfoGrid(im, RewardTrans.add_cell()).UpdateGrid(r.RewardID, c);
  int n = c;
  int mapDraw = -1;
  bool map = false;
  if (payScene_ == sky::text::MiningCave) {
    const int F = BattlePlaces::value(places.MiningCaveDifficultyNumber);
    // Multiplies items only, and only on every tenth layer: a count of 2 gives 60 on layer 30 but
    // stays 2 on layer 31.
    if (r.RewardID < 2900 && F >= 10 && F <= kLastCaveLayer && F % 10 == 0) n = c * F;
  } else if (payScene_ == bt::Arrest) {
    // Drawn for each reward, so a stage with three rewards makes three map draws.
    const int b = mapDraw = pf.random.range(1, 101);
    BattlePlaces::run(places.SetArrestClassIsKill);
    const int D = BattlePlaces::value(places.ArrestDifficultyNumber);
    if (r.RewardID < 2900) n = c * D;
    map = D == 5 || (D == 4 && b < 70) || (D != 4 && D != 5 && b < 30);
    if (map) im.knapsack->AddTreasureMap();
  }
  // give() returns the amount after the level factor, so the log holds what was really paid.
  logged(r.RewardID, give(r.RewardID, n), mapDraw, map);
}

void VictoryOrDeath_InfoWin::logged(int id, int n, int mapDraw, bool map) {
  auto& log = im.fight->Log();
  if (auto* r = log.Current()) {
    r->Reward(id, n, mapDraw, map);
    log.Changed();
  }
}

int VictoryOrDeath_InfoWin::give(int id, int n) {
  auto& dict = *im.gameDictionary;
  auto& kn = *im.knapsack;
  auto& gp = *im.gamePlayer_ControlCenter;
  // Equipment, gems and treasure maps go where they are kept; everything else through the item
  // store, which also announces gold, diamonds and experience.
  if (dict.EquipDict.count(id)) {
    for (int i = 0; i < n; ++i) kn.AddEquips(id);
  } else if (dict.GemsDict.count(id)) {
    kn.AddGems(id, n);
  } else if (id >= 7001 && id < 7500) {
    for (int i = 0; i < n; ++i) kn.AddTreasureMap();
  } else {
    kn.AddKnapsackList(id, n);
  }
  // Read before AddExp(), so the returned amount matches the payment even if the level rises with
  // it. At level 12, 100 gold is paid and logged as 1200.
  const int L = gp.Player_Level();
  if (id == 2901) gp.AddGlod(std::int64_t{n} * L);
  else if (id == 2903) gp.AddExp(std::int64_t{n} * L);
  else if (id == 2902) gp.AddDiamond(n);
  // Gold and experience are paid by the lord's level.
  return id == 2901 || id == 2903 ? n * L : n;
}

void VictoryOrDeath_InfoWin::ClikContinue() {
  // Must come before MiningCaveAddLayers, because pay() reads the cave layer at the moment of
  // payment.
  FinishReward();
  auto& cam = *im.cameraPos;
  const bool won = SuccessGroup == bt::Victory;
  if (CurrentScence == sky::text::WorldMap) {
    cam.SetWorldMapPos();
  } else if (CurrentScence == sky::text::ZoneScene) {
    if (won && places.SetZonePos) places.SetZonePos();
    else cam.SetKingCityPos();
  } else if (CurrentScence == sky::text::MiningCave) {
    if (won && BattlePlaces::value(places.MiningCaveDifficultyNumber) < kLastCaveLayer) {
      cam.SetMiningCavePos();
      BattlePlaces::run(places.MiningCaveAddLayers);
    } else {
      cam.SetKingCityPos();
    }
  } else {
    cam.SetKingCityPos();
  }
  Hide();
}

void VictoryOrDeath_InfoWin::ClikBackKingScence() {
  FinishReward();
  im.cameraPos->SetKingCityPos();
  Hide();
}

void VictoryOrDeath_InfoWin::Hide() {
  FinishReward();
  hide_window();
}
