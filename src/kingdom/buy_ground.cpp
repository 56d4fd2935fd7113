/*
 * Sells one tapped plot for gold. Show remembers the plot and displays the current price;
 * BuyGrounds checks the gold, pays, counts the plot and turns it into bought land, then closes
 * through Hide. A null CurrentGp means nothing is bought and no gold is taken.
 */
#include "kingdom/buy_ground.h"

#include "core/game_player.h"
#include "core/messages.h"
#include "core/save_steps.h"
#include "core/scene_hooks.h"
#include "core/save_keys.h"
#include "kingdom/ground_propers.h"
#include "kingdom/kingdom_texts.h"
#include "kingdom/land_control.h"

BuyGround_InfoWin::BuyGround_InfoWin(InstanceManager& im)
    : WindowBase(im, "BuyGround_InfoWin", sky::Layer::Window),
      PriceText(root.add_text("PriceText")),
      BuyBtn(root.add_button("BuyBtn", "购买", [this] { BuyGrounds(); })),
      CloseBtn(root.add_button("CloseBtn", "关闭", [this] { Hide(); })) {
  root.add_text("TitleText", "购买土地").set_style("title");
  root.add_text("PriceLabel", "购买这块土地需要金币：");
  BuyBtn.set_spends(true);
  root.set_active(false);
}

void BuyGround_InfoWin::Show(GroundPropers& gp) {
  show_window();
  CurrentGp = &gp;
  PriceText.set_text(std::to_string(im.gamePlayer_ControlCenter->Price()));
}

void BuyGround_InfoWin::BuyGrounds() {
  auto& gp = *im.gamePlayer_ControlCenter;
  // Read once, before GroundCount rises: the price follows the number of owned plots, so a later
  // call would give the price of the next plot.
  int price = gp.Price();
  if (gp.Glod() < price) {
    im.tip->ShowContent(sky::text::NotEnoughGold);
  } else if (CurrentGp) {
    sky::hooks::monitor_task(im, "其他", 200004);
    gp.Glod(gp.Glod() - price);
    ++gp.GroundCount;
    CurrentGp->Ground_State(GroundPropers::Bought);
    CurrentGp->CreateLand();
    // The gold is stored at once; so is the plot it paid for.
    im.game_Save->Save(sky::save_key::Grounds);
  }
  Hide();
}

void BuyGround_InfoWin::Hide() {
  hide_window();
  im.land_ConctrlCenter->HideSelect();
}
