// The feed (消息): each entry comes once, at the game minute the thing became ready, taps through
// to its place, and goes when the thing is dealt with; a loaded game gets its ready products back.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "core/timer_feed.h"
#include "inventory/marke_win.h"
#include "inventory/treasure_map.h"
#include "kingdom/land_fixture.h"
#include "world/zone.h"

namespace sky::test {
namespace {

class FeedTest : public LandTest {
 protected:
  Feed_InfoWin& feed() { return *im().feed_InfoWin; }
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (auto& e : feed().Entries()) out.push_back(e.text);
    return out;
  }
  // The clock as the feed stamps an entry.
  std::string clock() {
    auto& t = *im().timeAndWeather;
    return fmt::format("{}天 {:02}:{:02}", t.Day, t.Hour, t.Minute);
  }
  // The texts of the entries of plot `id`.
  std::vector<std::string> of_plot(int id) {
    std::vector<std::string> out;
    for (auto& e : feed().Entries())
      if (e.kind == Feed_InfoWin::Kind::Product && e.plot == id) out.push_back(e.text);
    return out;
  }
  std::string badge() { return shown("GamePlayer_InfoWin/FeedBtn") ? text("GamePlayer_InfoWin/FeedBtn/FeedCount") : ""; }
  // Opens the list from the status bar and taps the entry whose text is `entry`.
  void tap_entry(const std::string& entry) {
    press("GamePlayer_InfoWin/FeedBtn");
    ASSERT_TRUE(shown("Feed_InfoWin"));
    auto* list = pf().ui.find("Feed_InfoWin/FeedList");
    for (std::size_t i = 0; i < list->cell_count(); ++i)
      if (list->cell(i).field("GoBtn").text() == entry) {
        press("Feed_InfoWin/FeedList/" + std::to_string(i) + "/GoBtn");
        commit();
        EXPECT_FALSE(shown("Feed_InfoWin"));
        return;
      }
    FAIL() << entry << " is not listed";
  }
};

TEST_F(FeedTest, AReadyProductComesOnceAtItsMinuteAndGoesWhenCollected) {
  struct Case {
    int plot, building;
    const char* window;
    const char* words;
  };
  const Case cases[] = {{1, 10001, "FarmInfoWin", "：作物成熟了，可以收获"},
                        {2, 10002, "PastrueInfoWin", "：产品可以收取了"},
                        {3, 10101, "House_InfoWin", "：租金可以收取了"}};
  give(2101, 1000);
  give(2103, 1000);
  for (auto& c : cases) {
    // The buildings of earlier cases go on and may be ready again: only this plot's entries count.
    buy_and_build(c.plot, c.building);
    auto& b = *plot(c.plot).CurrentBpc();
    const std::string entry = b.BuildPrefab_Name + c.words;
    to_minute_start();
    minutes(b.ProduceTime - b.CurrentProductTime - 1);
    EXPECT_TRUE(of_plot(c.plot).empty()) << entry << ": a minute early";
    const auto before = feed().Entries().size();
    minutes(1);
    ASSERT_EQ(of_plot(c.plot), std::vector<std::string>{entry});
    EXPECT_EQ(feed().Entries()[0].plot, c.plot);  // the newest on top
    EXPECT_EQ(feed().Entries()[0].when, clock());
    EXPECT_EQ(badge(), std::to_string(before + 1));
    minutes(5);  // waiting adds nothing
    EXPECT_EQ(of_plot(c.plot), std::vector<std::string>{entry});

    // From the king city the tap goes to the land and opens the building.
    press("CameraPos/ReturnBtn");
    commit();
    tap_entry(entry);
    EXPECT_EQ(im().cameraPos->CurrentScene(), "农场");
    ASSERT_TRUE(shown(std::string(c.window) + "/GetProductBtn")) << c.window;
    EXPECT_EQ(of_plot(c.plot), std::vector<std::string>{entry});  // looking is not collecting
    press(std::string(c.window) + "/GetProductBtn");
    EXPECT_TRUE(of_plot(c.plot).empty()) << entry;
    press(std::string(c.window) + "/CloseBtn");
  }
}

TEST_F(FeedTest, ADemolishedBuildingTakesItsEntryAlong) {
  give(2101, 1000);
  buy_and_build(1, 10001);
  finish_cycle(1);
  ASSERT_EQ(feed().Entries().size(), 1u);
  tap("ground_1");
  press("FarmInfoWin/ChaichuBtn");
  EXPECT_TRUE(feed().Entries().empty());
}

TEST_F(FeedTest, AStallRestockComesAtItsMinuteAndGoesWhenTheStallIsOpened) {
  auto& stall = *im().marke_InfoWin->Stall("粮油商人");
  to_minute_start();
  minutes(stall.time_Num - 1);
  for (auto& e : feed().Entries()) EXPECT_NE(e.stall, "粮油商人");
  minutes(1);
  const std::string entry = "粮油商人：商品已刷新";
  auto count = [&] { return std::ranges::count(texts(), entry); };
  ASSERT_EQ(count(), 1);
  EXPECT_EQ(feed().Entries()[0].when, clock());
  // The next restock with the entry still unread leaves one entry.
  minutes(stall.RenewTime);
  EXPECT_EQ(count(), 1);
  tap_entry(entry);
  EXPECT_EQ(im().cameraPos->CurrentScene(), "集贸市场");
  EXPECT_TRUE(shown("Marke_InfoWin"));
  EXPECT_EQ(text("Marke_InfoWin/TitleText"), "粮油商人");
  EXPECT_EQ(count(), 0);
}

TEST_F(FeedTest, FullStaminaComesOnceAndGoesWhenSomeIsSpent) {
  gp().Stamina(gp().StaminaMax - 15);
  to_minute_start();
  minutes(1);
  EXPECT_TRUE(feed().Entries().empty());
  minutes(1);  // +10 a minute reaches the cap
  ASSERT_EQ(texts(), std::vector<std::string>{"体力已满"});
  EXPECT_EQ(feed().Entries()[0].when, clock());
  minutes(3);
  EXPECT_EQ(texts(), std::vector<std::string>{"体力已满"});
  press("CameraPos/ReturnBtn");
  commit();
  tap_entry("体力已满");
  EXPECT_EQ(im().cameraPos->CurrentScene(), "世界地图");
  gp().Stamina(gp().StaminaMax - 1);
  EXPECT_TRUE(feed().Entries().empty());
}

TEST_F(FeedTest, AZoneRunsLastMinuteAndADigNearlyOutComeAndGoWithTheirClocks) {
  auto& zone = *im().zoneManager;
  zone.ZoneShow(im().gameDictionary->ZoneDict.begin()->second);
  const std::string entry = zone.CurrentZc->ZoneName + "：只剩1分钟了！";
  advance(539.5);
  EXPECT_TRUE(feed().Entries().empty());
  advance(1);
  ASSERT_EQ(texts(), std::vector<std::string>{entry});
  EXPECT_EQ(text("ZoneManager/MinuteText"), "1m");
  EXPECT_EQ(text("ZoneManager/SecondText"), "0s");
  zone.CloseZoneTime();
  EXPECT_TRUE(feed().Entries().empty());

  auto& dig = *im().lookTreasureMap_InfoWin;
  im().knapsack->AddTreasureMap();
  dig.Show(im().knapsack->TreasureMapList.back());
  advance(LookTreasureMap_InfoWin::Seconds - LookTreasureMap_InfoWin::TimeLow - 0.5);
  EXPECT_TRUE(feed().Entries().empty());
  advance(1);
  ASSERT_EQ(texts(), std::vector<std::string>{"挖宝时间只剩5秒了！"});
  EXPECT_EQ(badge(), "1");
  advance(5);  // time out
  EXPECT_FALSE(dig.is_shown());
  EXPECT_TRUE(feed().Entries().empty());
}

TEST_F(FeedTest, NoTapLeavesAZoneRun) {
  give(2101, 1000);
  buy_and_build(1, 10001);
  finish_cycle(1);
  im().zoneManager->ZoneShow(im().gameDictionary->ZoneDict.begin()->second);
  im().cameraPos->SetZone(*im().zoneManager->CurrentZc);
  commit();
  tap_entry(texts().at(0));
  EXPECT_EQ(im().cameraPos->CurrentScene(), "副本");
  EXPECT_EQ(text("Tip/Content"), "请先结束当前的冒险");
}

TEST_F(FeedTest, TheFeedIsNotSavedButALoadedGameGetsItsReadyProductsBack) {
  give(2101, 1000);
  buy_and_build(1, 10001);
  finish_cycle(1);
  ASSERT_EQ(feed().Entries().size(), 1u);
  press("CameraPos/ReturnBtn");
  ASSERT_EQ(game->tap_object("save_npc").status, 200);
  press("Tip/CloseBtn");
  commit();
  restart();
  EXPECT_TRUE(feed().Entries().empty());
  press("GameMain_InfoWin/ContinueGame_Btn");
  advance(1.05);
  commit();
  ASSERT_EQ(feed().Entries().size(), 1u);
  EXPECT_EQ(feed().Entries()[0].plot, 1);
  EXPECT_EQ(badge(), "1");
}

}  // namespace
}  // namespace sky::test
