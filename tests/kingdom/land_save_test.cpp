// The land through a full save and a continue in a new run: plots by id, buildings rebuilt with
// their own records, the workers settled, and damaged land keys refused.
#include <gtest/gtest.h>

#include "game/game_save.h"
#include "kingdom/farm_win.h"
#include "kingdom/land_fixture.h"

namespace sky::test {
namespace {

class LandSaveTest : public LandTest {
 protected:
  void save() {
    ASSERT_EQ(game->tap_object("save_npc").status, 404);  // not in the land: use the city
    press("CameraPos/ReturnBtn");
    ASSERT_EQ(game->tap_object("save_npc").status, 200);
    EXPECT_EQ(text("Tip/Content"), "保存成功");
    press("Tip/CloseBtn");
    commit();
    go_to_land();
  }
  void continue_game() {
    restart();
    press("GameMain_InfoWin/ContinueGame_Btn");
    advance(1.05);
    commit();
  }
};

TEST_F(LandSaveTest, PlotsAndBuildingsComeBackAsTheyWere) {
  give(2101, 100);
  give(2054, 10);
  give(2060, 10);
  buy_and_build(1, 10001);  // a farm with a worker
  buy_and_build(3, 10101);  // an inn at level 2
  gp().Glod(gp().Glod() + gp().Price());
  tap("ground_5");
  press("BuyGround_InfoWin/BuyBtn");  // bought, not built
  auto hero = own_hero(101);
  tap("ground_1");
  im().farmInfoWin->UpdateChangeStaff(hero);
  tap("ground_3");
  press("House_InfoWin/UpgradeBtn");
  press("House_InfoWin/CloseBtn");
  to_minute_start();
  minutes(2);
  save();

  continue_game();
  EXPECT_EQ(gp().GroundCount, 3);
  for (int id : {2, 4, 6}) EXPECT_EQ(plot(id).Ground_State(), 0) << id;
  EXPECT_EQ(plot(5).Ground_State(), 1);
  EXPECT_TRUE(plot(5).HasLandMark());
  EXPECT_EQ(plot(5).Build(), nullptr);
  auto& farm = plot(1);
  ASSERT_EQ(farm.Ground_State(), 2);
  ASSERT_NE(farm.Build(), nullptr);
  EXPECT_EQ(farm.Build()->CurrentBpc, farm.CurrentBpc());
  EXPECT_EQ(farm.CurrentBc()->Id, 10001);
  EXPECT_EQ(farm.CurrentBpc()->CurrentProductTime, 2);
  EXPECT_EQ(farm.CurrentBpc()->StaffId, 101);
  EXPECT_EQ(im().card_InfoWin->StaffClassDict.at(101)->State, 2);
  EXPECT_NE(pf().world.object("ground_1/Build"), nullptr);
  EXPECT_TRUE(farm.Build()->IsListening());
  EXPECT_EQ(plot(3).CurrentBpc()->House_Level, 2);
  auto stored = nlohmann::json::parse(rows->rows().at("建筑属性").json);
  EXPECT_EQ(stored.size(), 2u);  // the bought-only plot has no building entry
  EXPECT_FALSE(stored.contains("5"));

  // The loaded farm goes on counting in the new run.
  go_to_land();
  to_minute_start();
  minutes(1);
  EXPECT_TRUE(farm.CurrentBpc()->Is_Product);
  tap("ground_1");
  EXPECT_EQ(text("FarmInfoWin/StaffAddText"), "增加 400%产量");
}

TEST_F(LandSaveTest, AReadyProductStaysReadyWithoutChargingAfterAContinue) {
  buy_and_build(1, 10101);
  to_minute_start();
  minutes(5);
  ASSERT_TRUE(plot(1).CurrentBpc()->Is_Product);
  save();
  continue_game();
  int diamonds = gp().Diamond();
  advance(180);
  EXPECT_EQ(gp().Diamond(), diamonds);
  EXPECT_EQ(plot(1).CurrentBpc()->CurrentProductTime, 5);
  EXPECT_FALSE(plot(1).Build()->IsListening());
  go_to_land();
  tap("ground_1");
  int gold = gp().Glod();
  press("House_InfoWin/GetProductBtn");
  EXPECT_EQ(gp().Glod(), gold + 100);
  EXPECT_TRUE(plot(1).Build()->IsListening());
}

TEST_F(LandSaveTest, WorkersAreSettledWhenTheLandAndTheRosterWereStoredApart) {
  give(2101, 100);
  buy_and_build(1, 10001);
  buy_and_build(2, 10001);
  auto a = own_hero(101), b = own_hero(111);
  tap("ground_1");
  im().farmInfoWin->UpdateChangeStaff(a);
  save();
  auto land = rows->rows().at("土地"), builds = rows->rows().at("建筑属性");
  // After the save the worker moves to the other farm and the game is saved again; the land of
  // the first save is put back, as an older build that wrote the roster alone left it.
  tap("ground_1");
  press("FarmInfoWin/RemoveBtn");
  tap("ground_2");
  im().farmInfoWin->UpdateChangeStaff(b);
  save();
  rows->rows()["土地"] = land;
  rows->rows()["建筑属性"] = builds;

  continue_game();
  // The land of the save decides: a works on farm 1, b works nowhere.
  EXPECT_EQ(plot(1).CurrentBpc()->StaffId, 101);
  EXPECT_EQ(plot(2).CurrentBpc()->StaffId, -1);
  EXPECT_EQ(im().card_InfoWin->StaffClassDict.at(101)->State, 2);
  EXPECT_EQ(im().card_InfoWin->StaffClassDict.at(111)->State, 0);
}

TEST_F(LandSaveTest, DamagedLandKeysAreReportedAndLeftUntouched) {
  buy_and_build(1, 10001);
  save();
  struct Case {
    const char* what;
    const char* key;
    std::optional<StoredValue> value;
  };
  const Case cases[] = {
      {"the land is not a list", "土地", StoredValue{"GroundList", "{\"1\": 2}"}},
      {"a state out of range", "土地", StoredValue{"GroundList", "[{\"GroundPropersID\":1,\"OrderinLayer\":10,\"groundState\":7}]"}},
      {"a built plot without its building", "建筑属性", StoredValue{"BuildPrefabMap", "{}"}},
      {"a count of the wrong type", "土地数量", StoredValue{"text", "\"two\""}},
      {"a missing key", "土地", std::nullopt},
  };
  for (auto& c : cases) {
    auto saved = rows->rows();
    if (c.value) rows->rows()[c.key] = *c.value;
    else rows->rows().erase(c.key);
    auto damaged = rows->rows();
    restart();
    press("GameMain_InfoWin/ContinueGame_Btn");
    advance(2);
    commit();
    EXPECT_EQ(text("Tip/Content"), "存档文件已损坏，无法继续游戏!") << c.what;
    EXPECT_TRUE(shown("GameMain_InfoWin/StartGame_Btn")) << c.what;
    EXPECT_EQ(plot(1).Ground_State(), 0) << c.what;
    EXPECT_EQ(rows->rows(), damaged) << c.what;
    rows->rows() = saved;
  }
}

TEST_F(LandSaveTest, APlotTheLandNoLongerHasIsLeftOut) {
  buy_and_build(1, 10001);
  save();
  auto plots = nlohmann::json::parse(rows->rows().at("土地").json);
  plots[0]["GroundPropersID"] = 99;
  plots[0]["groundState"] = 1;
  rows->rows()["土地"].json = plots.dump();
  continue_game();
  EXPECT_TRUE(shown("GamePlayer_InfoWin/GlodText"));
  EXPECT_EQ(plot(1).Ground_State(), 0);
  EXPECT_EQ(gp().GroundCount, 1);
}

}  // namespace
}  // namespace sky::test
