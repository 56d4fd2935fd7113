#pragma once
// A started game standing on the land, with helpers to tap plots and run game minutes.
#include <gtest/gtest.h>

#include <string>

#include "core/camera_pos.h"
#include "core/data/game_dictionary.h"
#include "core/time_and_weather.h"
#include "core/data/records.h"
#include "core/game_player.h"
#include "fixtures/game_fixture.h"
#include "heroes/card_info_win.h"
#include "inventory/knapsack.h"
#include "kingdom/ground_propers.h"
#include "kingdom/land_control.h"

namespace sky::test {

class LandTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    new_game_without_tutorial();
    go_to_land();
  }
  void go_to_land() {
    ASSERT_EQ(game->tap_object("ship").status, 200);
    press("Transfer_InfoWin/BuildScenceBtn");
    commit();
  }
  // A tap on a plot as the player makes it: the land handles it in the next frame.
  void tap(const std::string& id) {
    auto r = game->tap_object(id);
    ASSERT_EQ(r.status, 200) << r.body.dump();
    commit();
  }
  GamePlayer_ControlCenter& gp() { return *im().gamePlayer_ControlCenter; }
  Land_ConctrlCenter& land() { return *im().land_ConctrlCenter; }
  GroundPropers& plot(int id) { return *land().FindGround(id); }
  int items(int id) { return im().knapsack->KnapsackPropDict.at(id)->Count_Int; }
  void give(int id, int count) {
    im().knapsack->KnapsackPropDict.at(id)->Count_Int = count;
    im().knapsack->ItemChanged(id);
  }
  // Whole game minutes from a minute boundary of the clock.
  void minutes(int n) { advance(60.0 * n); }
  void to_minute_start() { advance(60.0 - im().timeAndWeather->Second - 0.5); }
  // Runs the building on plot `plotId` to the end of its cycle.
  void finish_cycle(int plotId) {
    auto& b = *plot(plotId).CurrentBpc();
    for (int i = 0; i < 20 && !b.Is_Product; ++i) minutes(1);
    ASSERT_TRUE(b.Is_Product);
  }

  // Buys plot `id` and builds `buildingId` on it with gold given for it.
  void buy_and_build(int id, int buildingId) {
    gp().Glod(gp().Glod() + gp().Price() + 200000);
    tap("ground_" + std::to_string(id));
    press("BuyGround_InfoWin/BuyBtn");
    tap("ground_" + std::to_string(id));
    press_build(buildingId);
  }
  // Presses the build button of `buildingId` in the open build window, switching tabs as needed.
  void press_build(int buildingId) {
    int ui = im().gameDictionary->BuildDict.at(buildingId)->Bulid_UIType;
    const char* tabs[] = {"", "Build_InfoWin/FarmToggle", "Build_InfoWin/PastrueToggle", "Build_InfoWin/OtherToggle"};
    ASSERT_EQ(game->set(tabs[ui], true).status, 200);
    auto* list = pf().ui.find("Build_InfoWin/BuildContent");
    for (std::size_t i = 0; i < list->cell_count(); ++i)
      if (list->cell(i).field("NameText").text() == im().gameDictionary->BuildDict.at(buildingId)->Name) {
        press("Build_InfoWin/BuildContent/" + std::to_string(i) + "/BuildBtn");
        return;
      }
    FAIL() << "building " << buildingId << " is not listed";
  }
  std::shared_ptr<StaffClass> own_hero(int id) {
    auto& hero = im().card_InfoWin->StaffClassDict.at(id);
    hero->Is_Have = true;
    im().card_InfoWin->heroesChanged.mark();
    return hero;
  }
};

}  // namespace sky::test
