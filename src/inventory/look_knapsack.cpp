/*
 * Shows one item and lets the player use it or sell a chosen number of it. The record on display
 * can be older than the bag, so both actions look the count up by id first, and with nothing held
 * they say so and close. Otherwise the effect or the payment comes first, then the count drops,
 * the item grid is rebuilt and the window closes.
 */
#include "inventory/look_knapsack.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "core/data/records.h"
#include "core/game_player.h"
#include "core/guide_controller.h"
#include "core/messages.h"
#include "core/save_steps.h"
#include "core/texts.h"
#include "core/save_keys.h"
#include "inventory/knapsack.h"
#include "inventory/knapsack_win.h"

int sky::sale_price(int grade) {
  constexpr std::array<int, 5> kPrices = {10, 30, 50, 100, 300};
  // Grade 1 reads index 0, so grade 4 brings 100 apiece; grades 0 and 6 bring nothing.
  return grade >= 1 && grade <= 5 ? kPrices[grade - 1] : 0;
}

LookKnapsack_InfoWin::LookKnapsack_InfoWin(InstanceManager& im)
    : WindowBase(im, "LookKnapsack_InfoWin", sky::Layer::Popup),
      Icon(root.add_image("Icon")),
      Name(root.add_text("Name")),
      Depict_Text(root.add_text("Depict_Text")),
      Use_Btn(root.add_button("Use_Btn", "使用", [this] { Use_Props(); })),
      ResBtn(root.add_button("ResBtn", "出售", [this] { OpenChooseNumTrans(); })),
      ChooseNumTrans(root.add_panel("ChooseNumTrans")),
      ChooseSlider(ChooseNumTrans.add_slider("ChooseSlider", 1, 1, 1, [this](double) { SetNumValueChanged(); })),
      NumText(ChooseNumTrans.add_text("NumText", "1")),
      PriceText(ChooseNumTrans.add_text("PriceText")),
      EnterBtn(ChooseNumTrans.add_button("EnterBtn", "确定出售", [this] { ResolveEquip(); })),
      CancelBtn(ChooseNumTrans.add_button("CancelBtn", "取消", [this] { ChooseNumTrans.set_active(false); })),
      CloseBtn(root.add_button("CloseBtn", "关闭", [this] { Hide(); })) {
  ChooseSlider.set_style("slider");
  Use_Btn.set_spends(true);
  EnterBtn.set_spends(true);
  ChooseNumTrans.set_active(false);
  root.set_active(false);
}

void LookKnapsack_InfoWin::Show(std::shared_ptr<KnapsackClass> kc) {
  show_window();
  // The number chooser may still be open from the item shown before, with that item's range.
  ChooseNumTrans.set_active(false);
  UpdateContentShow(std::move(kc));
  auto* guide = im.guideController;
  if (guide->GuideIndex == 14) guide->SetGuideStep(&Use_Btn, 15);
  else if (guide->GuideIndex == 3) guide->SetGuideStep(&Use_Btn, 4);
}

void LookKnapsack_InfoWin::Hide() { hide_window(); }

void LookKnapsack_InfoWin::UpdateContentShow(std::shared_ptr<KnapsackClass> kc) {
  CurrentKc = std::move(kc);
  auto& k = *CurrentKc;
  auto& colors = *im.publicFontColor;
  Name.set_text(colors.SetPropColor(k.Color, k.Name));
  colors.SetIcon(Icon, sky::resource_path("Icon/Knapsack_Icon", k.Icon), k.Name, k.Color);
  Depict_Text.set_text(k.Description);
  ResBtn.set_active(k.Id != StarterGift);
  Use_Btn.set_active(k.UseState == 2);
}

void LookKnapsack_InfoWin::Use_Props() {
  if (!CurrentKc) return;
  auto* guide = im.guideController;
  if (guide->GuideIndex == 15) guide->SetGuideStep(nullptr, 16);
  else if (guide->GuideIndex == 4) guide->SetGuideStep(nullptr, 5);
  // A pointer of its own keeps the record alive whatever the calls below do to CurrentKc.
  auto kc = CurrentKc;
  if (held(kc->Id) <= 0) return refuse_not_held();
  apply_effect(kc->Id);
  im.knapsack->AddKnapsackList(kc->Id, -1);
  im.events.emit(sky::ItemUsed{kc->Id});
  // Saved after the effect and the loss of the item, so that the lowered count is what gets
  // stored.
  im.game_Save->Save(sky::save_key::Items);
  im.knapsackWin->UpdateShow();
  Hide();
}

// Decides by id alone and leaves the count to Use_Props, which takes one off whichever branch ran.
void LookKnapsack_InfoWin::apply_effect(int id) {
  auto& gp = *im.gamePlayer_ControlCenter;
  if (id == StarterGift) {
    gp.AddExp(60);
    gp.AddGlod(10000);
    gp.AddDiamond(1000);
    // Each piece is rolled on its own; a full bag refuses the rest with its message.
    for (int equip : {3001, 3201, 3301, 3401, 3501, 3601}) im.knapsack->AddEquips(equip);
    return;
  }
  if (id == 2214) {
    gp.AddExp(200);
    return;
  }
  if (id < 2401 || id > 2428) return;  // used up without an effect
  // An id in the range without a case of its own falls to the default: 2402 gives 100, while 2413
  // gives 50.
  switch (id) {
    case 2401: case 2403: case 2410: case 2413: gp.AddStamina(50); break;
    case 2404: case 2406: case 2420: gp.AddStamina(40); break;
    case 2409: case 2424: gp.AddStamina(30); break;
    case 2411: gp.AddStamina(60); break;
    default: gp.AddStamina(100); break;
  }
}

void LookKnapsack_InfoWin::OpenChooseNumTrans() {
  if (!CurrentKc) return;
  ChooseNumTrans.set_active(true);
  // The range is set before the value, so that 1 is judged against this item's limits and not
  // those of the last one.
  ChooseSlider.set_range(1, CurrentKc->Count_Int);
  ChooseSlider.set_value(1);
  NumText.set_text("1");
  ChooseNum = 1;
  // The price of a single item, to match the slider that was just put back to 1.
  PriceText.set_text(fmt::format("可得 {} 金币", sky::sale_price(CurrentKc->Color)));
}

void LookKnapsack_InfoWin::SetNumValueChanged() {
  // The fraction is cut off, so 3.9 counts as 3. ResolveEquip converts the same way, so the number
  // shown is the number sold unless the bag holds fewer by then.
  int n = static_cast<int>(ChooseSlider.value());
  NumText.set_text(std::to_string(n));
  // Widened before multiplying, because 10000000 items at 300 make 3000000000, which does not fit
  // an int.
  if (CurrentKc) PriceText.set_text(fmt::format("可得 {} 金币", static_cast<long long>(n) * sky::sale_price(CurrentKc->Color)));
}

void LookKnapsack_InfoWin::ResolveEquip() {
  if (!CurrentKc) return;
  auto kc = CurrentKc;
  // The chooser's maximum is from when it opened; farms may have eaten some since.
  int have = held(kc->Id);
  if (have <= 0) return refuse_not_held();
  // With 10 chosen and 6 left, 6 are sold and paid for. The check above makes sure the upper bound
  // is at least 1, as clamp requires.
  ChooseNum = std::clamp(static_cast<int>(ChooseSlider.value()), 1, have);
  auto pay = std::int64_t{ChooseNum} * sky::sale_price(kc->Color);
  // The message takes an int, so it gets a capped figure, while AddGlod below is given the full
  // 64-bit amount.
  GlodNum = sky::add_capped(0, pay);
  auto& gp = *im.gamePlayer_ControlCenter;
  gp.AddGlod(pay);
  im.promptMessage_InFoWin->ShowMessages(2901, GlodNum);
  im.knapsack->AddKnapsackList(kc->Id, -ChooseNum);
  im.knapsackWin->UpdateShow();
  Hide();
}

// What the bag holds now (the record shown may be from before a load replaced the bag).
int LookKnapsack_InfoWin::held(int id) const {
  // An id without a record counts as 0, so callers need only one test for both cases.
  auto& items = im.knapsack->KnapsackPropDict;
  auto it = items.find(id);
  return it == items.end() ? 0 : it->second->Count_Int;
}

// Rebuilding the grid also removes the outdated cell, so the same item cannot be tapped again
// while none is held.
void LookKnapsack_InfoWin::refuse_not_held() {
  im.tip->ShowContent(sky::text::ItemShort);
  im.knapsackWin->UpdateShow();
  Hide();
}
