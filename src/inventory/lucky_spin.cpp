/*
 * Charges gold for a spin, draws the prize, turns the wheel to it and pays it out. OpenVideoUI
 * takes the cost, TurnWheel draws a place and stores it in pending_, SpinTheWheel runs the
 * animation on the scheduler, and ShowReward pays half a second after the wheel stops. The draw
 * settles the result before the wheel moves; the animation merely shows it. pending_ ties the
 * steps together: it bars a second charge and lets Hide pay a prize whose animation was cut short.
 */
#include "inventory/lucky_spin.h"

#include <fmt/format.h>

#include <cmath>

#include "core/data/game_dictionary.h"
#include "core/game_player.h"
#include "core/messages.h"
#include "inventory/knapsack.h"
#include "inventory/trade.h"

LuckySpin_InfoWin::LuckySpin_InfoWin(InstanceManager& im, std::vector<LuckySpinReward> rewards, std::vector<SpinCurve> curves)
    : WindowBase(im, "LuckySpin_InfoWin", sky::Layer::Window),
      RewardList(std::move(rewards)),
      animationCurves(std::move(curves)),
      anglePerItem(RewardList.empty() ? 0 : FULL_CIRCLE / static_cast<int>(RewardList.size())),
      TitleText(root.add_text("TitleText", "幸运转盘")),
      WheelImage(root.add_image("WheelImage", "AllTextrue/Other_T/LuckySpin_UI")),
      PrizeContent(root.add_list("PrizeContent")),
      Highlight(root.add_image("Highlight", "AllTextrue/Other_T/LuckySpinLight_UI")),
      ClikeButton(root.add_button("ClikeButton", fmt::format("转动 ({}金币)", Cost), [this] { OpenVideoUI(); })),
      CloseBtn(root.add_button("CloseBtn", "关闭", [this] { Hide(); })),
      RewardTrans(root.add_panel("RewardTrans")),
      RewardIcon(RewardTrans.add_image("RewardIcon")),
      RewardCountText(RewardTrans.add_text("RewardCountText")),
      EnterButton(RewardTrans.add_button("EnterButton", "确定", [this] { RewardTrans.set_active(false); })),
      OddsBtn(root.add_button("OddsBtn", "概率公示", [this] { ShowOdds(); })),
      OddsTrans(root.add_panel("OddsTrans")),
      OddsList(OddsTrans.add_list("OddsList")),
      OddsCloseBtn(OddsTrans.add_button("OddsCloseBtn", "关闭", [this] { OddsTrans.set_active(false); })) {
  TitleText.set_style("title");
  PrizeContent.set_layout(sky::Widget::Layout::Grid);
  ClikeButton.set_spends(true);
  RewardTrans.set_shows_result(true);
  // The cells follow the order of RewardList and are made once, as anglePerItem is, so a later
  // change to the list would reach the draw but neither the cells nor the angle.
  for (auto& r : RewardList) {
    auto& cell = PrizeContent.add_cell();
    sky::show_item_icon(im, cell.add_image("Icon"), r.RewardID);
    cell.add_text("CountText", std::to_string(r.RewardCount));
  }
  set_angle(0);
  RewardTrans.set_active(false);
  OddsTrans.add_text("OddsTitle", "概率公示").set_style("title");
  OddsTrans.set_style("mask");
  OddsList.set_layout(sky::Widget::Layout::Rows);
  OddsTrans.set_active(false);
  root.set_active(false);
}

int LuckySpin_InfoWin::DrawPrize() { return im.platform.random.range(0, static_cast<int>(RewardList.size())); }

std::vector<double> LuckySpin_InfoWin::PrizeOdds() const {
  // DrawPrize takes a whole number uniform over the places, so each has the same share.
  return std::vector<double>(RewardList.size(), RewardList.empty() ? 0.0 : 1.0 / static_cast<double>(RewardList.size()));
}

// Rows are made anew at each opening; a reward without a dictionary row shows its id. With 8
// places each share is 0.125, printed as 12.50%.
void LuckySpin_InfoWin::ShowOdds() {
  OddsList.clear_cells();
  auto odds = PrizeOdds();
  auto& items = im.gameDictionary->KnapsackDict;
  for (std::size_t i = 0; i < RewardList.size(); ++i) {
    auto& r = RewardList[i];
    auto it = items.find(r.RewardID);
    std::string name = it != items.end() ? it->second->Name : std::to_string(r.RewardID);
    OddsList.add_cell().add_text("Text", fmt::format("{} ×{}：{:.2f}%", name, r.RewardCount, odds[i] * 100));
  }
  OddsList.add_cell().add_text("Text", fmt::format("每次转动花费 {} 金币，停在每一格的机会相同。", Cost));
  OddsTrans.set_active(true);
}

LuckySpin_InfoWin::~LuckySpin_InfoWin() = default;

void LuckySpin_InfoWin::set_angle(double a) {
  Angle = a;
  // The page turns the wheel picture by this hint.
  WheelImage.set_style(fmt::format("turn:{:.1f}", a));
}

// Finds the first key at or after t and interpolates from the key before it, so keys must be in
// rising time order. With keys (0, 0), (0.5, 0.8), (1, 1) and t = 0.25 the result is 0.8 * 0.25 /
// 0.5 = 0.4. Times outside the keys take the nearer end's value, and an empty curve gives t
// itself, a steady turn.
double LuckySpin_InfoWin::Evaluate(const SpinCurve& curve, double t) {
  if (curve.empty()) return t;
  if (t <= curve.front().first) return curve.front().second;
  for (std::size_t i = 1; i < curve.size(); ++i) {
    auto [t1, v1] = curve[i];
    if (t <= t1) {
      auto [t0, v0] = curve[i - 1];
      return t1 > t0 ? v0 + (v1 - v0) * (t - t0) / (t1 - t0) : v1;
    }
  }
  return curve.back().second;
}

void LuckySpin_InfoWin::Show() {
  show_window();
  RewardTrans.set_active(false);
  OddsTrans.set_active(false);
}

void LuckySpin_InfoWin::OpenVideoUI() {
  // A spin running (or its prize not paid yet) takes no second charge.
  if (spinning || pending_ || RewardList.empty()) return;
  auto& gp = *im.gamePlayer_ControlCenter;
  if (gp.Glod() < Cost) {
    im.tip->ShowContent(sky::trade_text::NotEnoughGold);
    return;
  }
  gp.AddGlod(-Cost);
  TurnWheel();
}

void LuckySpin_InfoWin::TurnWheel() {
  if (spinning) return;
  CloseBtn.set_interactable(false);
  Highlight.set_active(false);
  RewardTrans.set_active(false);
  itemNumber = DrawPrize();
  // Set before the animation starts, so that closing the window during the spin still finds the
  // prize owed.
  pending_ = itemNumber;
  // The target is an absolute angle, so the resting place depends on the prize alone. With 8
  // prizes anglePerItem is 45 and place 3 gives 135 + 1800 + 20 = 1955 degrees, the same picture
  // as 155. Hide repeats this sum and must stay in step with it.
  SpinTheWheel(nbAnimationTime, itemNumber * anglePerItem + FULL_CIRCLE * nbSpinTime + 20);
}

void LuckySpin_InfoWin::SpinTheWheel(double time, double maxAngle) {
  spinning = true;
  ClikeButton.set_interactable(false);
  // Drops the full turns of the last spin: from 1955 the wheel starts at 155, which looks the
  // same.
  double start = std::fmod(Angle, FULL_CIRCLE);
  const SpinCurve* curve = nullptr;
  if (!animationCurves.empty())
    curve = &animationCurves[im.platform.random.range(0, static_cast<int>(animationCurves.size()))];
  double began = scheduler().game_time();
  auto frame = scheduler().every_frame(this, [this, start, maxAngle, time, began, curve] {
    double t = scheduler().game_time() - began;
    if (t < time) set_angle(start + (maxAngle - start) * (curve ? Evaluate(*curve, t / time) : t / time));
  });
  scheduler().after(this, time, [this, frame, maxAngle] {
    // The frame task draws nothing once t reaches time, so the exact final angle has to be set
    // here.
    scheduler().cancel(frame);
    set_angle(maxAngle);
    // The prize stays unpaid for another half second; until then pending_ is what keeps
    // OpenVideoUI from charging again.
    spinning = false;
    CloseBtn.set_interactable(true);
    ShowReward(itemNumber);
  });
}

void LuckySpin_InfoWin::ShowReward(int index) {
  scheduler().after(this, 0.5, [this, index] {
    ClikeButton.set_interactable(true);
    Highlight.set_active(true);
    auto& r = RewardList.at(index);
    sky::show_item_icon(im, RewardIcon, r.RewardID);
    RewardCountText.set_text(std::to_string(r.RewardCount));
    RewardTrans.set_active(true);
    pay(index);
  });
}

void LuckySpin_InfoWin::pay(int index) {
  // Pays a drawn prize once: the mark is cleared before the reward is given, so a second call for
  // the same spin returns here.
  if (!pending_ || *pending_ != index) return;
  pending_.reset();
  auto& r = RewardList.at(index);
  auto& gp = *im.gamePlayer_ControlCenter;
  if (r.RewardID == 2902) gp.AddDiamond(r.RewardCount);
  else if (r.RewardID == 2901) gp.AddGlod(r.RewardCount);
  else im.knapsack->AddKnapsackList(r.RewardID, r.RewardCount);
}

void LuckySpin_InfoWin::Hide() {
  // The wheel's sequences end with the window; a prize already drawn (and paid for) is paid now.
  bool owed = pending_.has_value();
  hide_window();
  if (owed) {
    // Closed in mid-spin, the wheel is put where the animation would have ended, so it rests on
    // the prize being paid.
    if (spinning) set_angle(itemNumber * anglePerItem + FULL_CIRCLE * nbSpinTime + 20);
    spinning = false;
    pay(*pending_);
  }
  // The callbacks that would have restored these widgets ended with the window, so they are
  // restored here for the next opening.
  CloseBtn.set_interactable(true);
  ClikeButton.set_interactable(true);
  Highlight.set_active(true);
  RewardTrans.set_active(false);
}
