/*
 * Runs fishing as a chain of delayed callbacks: a cast waits some seconds, a bite picks the fish,
 * a countdown limits the time to pull, and the force bar's marker must then be stopped inside a
 * random zone to win the fish. CurrentFc, IsPull and GetFishState carry the state from one
 * callback to the next. The window and the bar each schedule under their own address, so
 * cancelling one's callbacks leaves the other's running.
 */
#include "kingdom/get_fish.h"

#include <fmt/format.h>

#include "core/data/records.h"
#include "core/messages.h"
#include "core/scene_hooks.h"
#include "inventory/knapsack.h"
#include "inventory/trade.h"
#include "platform/media.h"

namespace {
constexpr double kStep = 0.02;  // the marker moves one step this often
}  // namespace

// ---- force bar ----

ForceBar_Slider::ForceBar_Slider(InstanceManager& im, sky::Widget& parent)
    : ForceTrans(parent.add_panel("ForceTrans")),
      ForceSlider(ForceTrans.add_slider("ForceSlider", 0, 20, 0, {})),
      CatchTrans(parent.add_panel("CatchTrans")),
      FishNameText(CatchTrans.add_text("FishNameText")),
      FishIcon(CatchTrans.add_image("FishIcon")),
      CatchCloseBtn(CatchTrans.add_button("CatchCloseBtn", "确定", [this] { CatchTrans.set_active(false); })),
      im(im) {
  ForceSlider.set_interactable(false);
  ForceTrans.set_active(false);
  CatchTrans.set_active(false);
}

// The queued step holds this bar's address and must not run once the bar is gone.
ForceBar_Slider::~ForceBar_Slider() { im.platform.scheduler.cancel_owner(this); }

// Scales the slider's value to the bar's handle coordinates, in which the zone is kept. With a
// slider of 0 to 20 and handles of -100 to 100, value 5 gives -50. An empty slider range returns
// HandleMin instead of dividing by zero.
int ForceBar_Slider::HandlePosition() const {
  auto& l = Layout;
  int span = l.SliderMax - l.SliderMin;
  if (span <= 0) return l.HandleMin;
  double v = ForceSlider.value();
  return static_cast<int>(l.HandleMin + (l.HandleMax - l.HandleMin) * (v - l.SliderMin) / span);
}

void ForceBar_Slider::PullGetFish() {
  SetRangImage();
  // Drops a sweep still queued from an earlier pull; two chains at once would move the marker
  // twice per step.
  im.platform.scheduler.cancel_owner(this);
  LeftRightMove();
}

void ForceBar_Slider::SetRangImage() {
  // Style 1 moves down and 0 moves up. Starting at the minimum with 1 makes the first step turn
  // round and rise.
  Style = 1;
  ForceSlider.set_range(Layout.SliderMin, Layout.SliderMax);
  ForceSlider.set_value(Layout.SliderMin);
  IsClick = true;
  auto& rnd = im.platform.random;
  // Each pull draws up to the authored width, so the zone does not narrow for good.
  int width = static_cast<int>(rnd.range_real(40, Layout.ZoneWidth));
  // The right limit leaves room for the width: on a bar from 0 to 200 a zone of 60 starts between
  // 0 and 140.
  int x = static_cast<int>(rnd.range_real(Layout.HandleMin, Layout.HandleMax - width));
  RangMin = x;
  RangMax = x + width;
  // The page draws the zone from this hint: its left edge and width in percent of the bar.
  double span = Layout.HandleMax - Layout.HandleMin;
  // On that bar, a zone from 50 with width 60 gives "zone:25.0:30.0".
  ForceSlider.set_style(fmt::format("zone:{:.1f}:{:.1f}", (RangMin - Layout.HandleMin) * 100 / span, width * 100 / span));
}

void ForceBar_Slider::LeftRightMove() {
  im.platform.scheduler.after(this, kStep, [this] {
    if (!IsClick) return;
    double v = ForceSlider.value();
    // The turn is tested before the move, so the marker stays within the range: at a maximum of 20
    // it flips and goes to 19.
    if (Style == 1 && v <= Layout.SliderMin) Style = 0, v = Layout.SliderMin;
    else if (Style == 0 && v >= Layout.SliderMax) Style = 1, v = Layout.SliderMax;
    ForceSlider.set_value(v + (Style == 0 ? 1 : -1));
    LeftRightMove();
  });
}

// Stops the marker before reading its position, then returns whether the fish was caught. A null
// fish is a miss, and so are the zone's edges: for 50 to 110, positions 51 to 109 win.
bool ForceBar_Slider::DoSomething(const std::shared_ptr<FishClass>& fc) {
  IsClick = false;
  im.platform.scheduler.cancel_owner(this);
  int at = HandlePosition();
  if (!fc || at <= RangMin || at >= RangMax) return false;
  CatchTrans.set_active(true);
  FishNameText.set_text(fc->Fish_Name);
  sky::show_item_icon(im, FishIcon, fc->Fish_KnapsackID);
  ForceTrans.set_active(false);
  im.knapsack->AddKnapsackList(fc->Fish_KnapsackID, 1);
  sky::hooks::monitor_task(im, sky::trade_text::Other, 200031);
  return true;
}

void ForceBar_Slider::Stop() {
  IsClick = false;
  im.platform.scheduler.cancel_owner(this);
  ForceTrans.set_active(false);
  CatchTrans.set_active(false);
}

// ---- window ----

GetFish_InfoWin::GetFish_InfoWin(InstanceManager& im)
    : WindowBase(im, "GetFish_InfoWin", sky::Layer::Window),
      TitleText(root.add_text("TitleText", "钓鱼")),
      RodImage(root.add_image("RodImage", "AllTextrue/Other_T/FishRod_UI")),
      TipText(root.add_text("TipText")),
      ThrowBtn(root.add_button("ThrowBtn", "抛竿", [this] { InitThrowData(); })),
      PullBtn(root.add_button("PullBtn", "拉竿", [this] { InitPullData(); })),
      TakeBtn(root.add_button("TakeBtn", "收竿", [this] { Take(); })),
      CloseBtn(root.add_button("CloseBtn", "关闭", [this] { Hide(); })),
      forceBar_Slider(std::make_unique<ForceBar_Slider>(im, root)) {
  TitleText.set_style("title");
  root.set_active(false);
}

GetFish_InfoWin::~GetFish_InfoWin() = default;

void GetFish_InfoWin::SetFishAnim(const char* state) { RodImage.set_text(state); }

void GetFish_InfoWin::Show() {
  show_window();
  TipText.set_active(false);
  ThrowBtn.set_active(true);
  PullBtn.set_active(false);
  TakeBtn.set_active(false);
  forceBar_Slider->ForceTrans.set_active(false);
  SetFishAnim("");
}

void GetFish_InfoWin::InitThrowData() {
  SetFishAnim("抛竿");
  ThrowBtn.set_active(false);
  forceBar_Slider->ForceTrans.set_active(false);
  forceBar_Slider->CatchTrans.set_active(false);
  IsPull = false;
  // Forgets the last fish, so nothing can be won from this cast before a new bite.
  CurrentFc.reset();
  GetFishState = 0;
  WaitTime = pf.random.range(5, 8);
  UpdateThrow();
}

// The first tick comes after one second and each tick lowers WaitTime, so a wait of 5 brings the
// bite five seconds after the cast.
void GetFish_InfoWin::UpdateThrow() {
  scheduler().after(this, 1, [this] {
    TipText.set_active(true);
    // Then once a second until the bite.
    auto step = std::make_shared<std::function<void()>>();
    *step = [this, step] {
      if (WaitTime <= 0) return;
      --WaitTime;
      TipText.set_text("钓鱼中.......");
      if (WaitTime == 0) {
        bite();
        return;
      }
      scheduler().after(this, 1, [step] { (*step)(); });
    };
    (*step)();
  });
}

int GetFish_InfoWin::Rand_Odds(std::initializer_list<int> rate, int total) {
  int a = pf.random.range(1, total + 1);
  int sum = 0, i = 0;
  for (int r : rate) {
    sum += r;
    if (sum > a) return i;
    ++i;
  }
  return 0;
}

// Returns null when the drawn id is not in SaveFishDic; the force bar later treats that as a miss.
std::shared_ptr<FishClass> GetFish_InfoWin::fish_between(int lo, int hi) {
  auto it = SaveFishDic.find(pf.random.range(lo, hi));
  return it == SaveFishDic.end() ? nullptr : it->second;
}

void GetFish_InfoWin::bite() {
  int outcome = Rand_Odds({50, 25, 20, 5}, 100);
  if (outcome == 1) {
    GetFishState = 0;
    IsPull = true;
    TipText.set_active(false);
    ThrowBtn.set_active(true);
    reel_in();
    im.tip->ShowContent("狡猾的鱼逃走了!");
    return;
  }
  // The commas keep all three assignments inside each branch. Every outcome sets its own id range
  // and countdown: 5, 4 or 3.
  if (outcome == 0) GetFishState = 1, CurrentFc = fish_between(4501, 4510), OperateTime = 5;
  else if (outcome == 2) GetFishState = 2, CurrentFc = fish_between(4510, 4521), OperateTime = 4;
  else GetFishState = 3, CurrentFc = fish_between(4521, 4526), OperateTime = 3;
  SetFishAnim("咬钩");
  PullBtn.set_active(true);
  scheduler().after(this, 1, [this] { UpdateFishData(); });
}

// Shows the remaining time before lowering it and gives up below zero. The first call comes a
// second after the bite, so a countdown of 5 loses the fish after six seconds. IsPull ends the
// chain once the player has pulled.
void GetFish_InfoWin::UpdateFishData() {
  if (IsPull) return;
  TipText.set_text("没有操作！剩余时间: " + std::to_string(OperateTime) + "s");
  --OperateTime;
  if (OperateTime < 0) {
    TipText.set_active(false);
    ThrowBtn.set_active(true);
    PullBtn.set_active(false);
    reel_in();
    im.tip->ShowContent("操作时间太长！鱼脱钩了");
    IsPull = true;
    return;
  }
  scheduler().after(this, 1, [this] { UpdateFishData(); });
}

void GetFish_InfoWin::reel_in() { SetFishAnim(""); }

void GetFish_InfoWin::InitPullData() {
  TipText.set_active(false);
  PullBtn.set_active(false);
  TakeBtn.set_active(true);
  forceBar_Slider->ForceTrans.set_active(true);
  IsPull = true;
  scheduler().cancel_owner(this);  // the countdown ends with the pull
  // The marker sweeps only with something on the hook and time left.
  if (GetFishState != 0 && OperateTime >= 0) forceBar_Slider->PullGetFish();
}

void GetFish_InfoWin::Take() {
  reel_in();
  ThrowBtn.set_active(true);
  PullBtn.set_active(false);
  TakeBtn.set_active(false);
  forceBar_Slider->DoSomething(CurrentFc);
  // One try per bite: the fish is forgotten whether it was caught or not.
  CurrentFc.reset();
}

void GetFish_InfoWin::Hide() {
  // The cast ends with the window, the force bar's sweep too.
  forceBar_Slider->Stop();
  // A countdown step that is still queued sees this flag and returns without touching the window.
  IsPull = true;
  CurrentFc.reset();
  hide_window();
}
