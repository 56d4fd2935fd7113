// Every action that writes a key at once leaves the store holding the whole game as it stood:
// a fresh game continued from what was committed saves exactly what the live game saves.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>

#include "battle/battle_texts.h"
#include "battle/victory_or_death.h"
#include "core/game_player.h"
#include "core/guide_controller.h"
#include "core/texts.h"
#include "game/game_save.h"
#include "heroes/recruit.h"
#include "inventory/look_knapsack.h"
#include "kingdom/land_fixture.h"
#include "tasks/task_manager.h"

namespace sky::test {
namespace {

class ImmediateWriteTest : public LandTest {
 protected:
  void SetUp() override {}  // every case starts a game of its own
  void fresh() {
    // A new store for each case, so nothing written by an earlier action can hide a key that this
    // one fails to write.
    rows = std::make_shared<MemorySaveBackend>();
    LandTest::SetUp();
  }
  // Saves the whole game and returns a copy of the rows, so later writes to the store do not
  // change a result already taken.
  std::map<std::string, StoredValue> full_save() {
    im().game_Save->ExitGameSaveGame();
    commit();
    return rows->rows();
  }
  void look(int item) { im().lookKnapsack_InfoWin->Show(im().knapsack->KnapsackPropDict.at(item)); }
};

TEST_F(ImmediateWriteTest, AFreshGameContinuedFromTheCommittedSaveEqualsTheLiveGame) {
  struct Case {
    const char* action;
    std::function<void()> before;  // runs before the full save that starts the case
    std::function<void()> act;
  };
  // The lambdas look up im() and gp() when they run, not when the table is built, because no game
  // exists until fresh() is called in the loop.
  const Case cases[] = {
      {"sale", [&] { give(2053, 6); },
       [&] {
         look(2053);
         press("LookKnapsack_InfoWin/ResBtn");
         ASSERT_EQ(game->set("LookKnapsack_InfoWin/ChooseSlider", 4.0).status, 200);
         press("LookKnapsack_InfoWin/EnterBtn");
       }},
      {"item use", [&] { give(2428, 3), gp().Stamina(10); },
       [&] {
         look(2428);
         press("LookKnapsack_InfoWin/Use_Btn");
       }},
      {"starter gift", [&] { give(2062, 1); },
       [&] {
         look(2062);
         press("LookKnapsack_InfoWin/Use_Btn");
       }},
      {"one recruit", [&] { gp().Diamond(1000); }, [&] { im().recruitConfirm_InfoWin->OneCost(100); }},
      {"ten recruits", [&] { gp().Diamond(1000); }, [&] { im().recruitConfirm_InfoWin->TenCost(900); }},
      {"buy plot", [&] { gp().Glod(50000); },
       [&] {
         tap("ground_1");
         press("BuyGround_InfoWin/BuyBtn");
       }},
      {"build", [&] {
         gp().Glod(300000);
         tap("ground_1");
         press("BuyGround_InfoWin/BuyBtn");
       },
       [&] {
         tap("ground_1");
         press_build(10001);
       }},
      {"harvest", [&] {
         give(2101, 100);
         buy_and_build(1, 10001);
         finish_cycle(1);
       },
       [&] {
         tap("ground_1");
         press("FarmInfoWin/GetProductBtn");
       }},
      {"level-up", [&] { gp().Current_Exp = gp().Max_exp + 7; }, [&] { gp().UpPlayerLevel(); }},
      {"task reward", [&] { gp().player_Level = 2, im().taskManager->AddTask(20090); },
       [&] {
         auto& tm = *im().taskManager;
         for (auto& t : tm.SaveTaskList)
           if (t->TaskID == 20090)
             for (auto& g : t->TaskTarget) g->CurrentCount = g->TagetCount, g->Is_TagetFinish = true;
         // Sets the selected task directly, in place of the click on its cell, because
         // FinishedTask works on the selection.
         tm.ClickTc = tm.SaveTaskList.front();
         tm.FinishedTask();
       }},
      {"battle reward", [&] { gp().Player_Level(3); },
       [&] {
         auto st = std::make_shared<StageClass>();
         st->StageID = 10001;
         for (auto [id, n] : {std::pair{2901, 10}, {2001, 2}, {3001, 1}}) {
           st->StageReward.emplace_back();
           auto& r = st->StageReward.back();
           r.RewardID = id, r.RewardCount = n, r.Reward_Odds = 100;  // always paid
         }
         im().victoryOrDeath_InfoWin->Show(battle::Victory, text::WorldMap, st);
         // Rewards are paid out over time, so the game runs on before the store is compared.
         advance(1.0);
       }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.action);
    fresh();
    c.before();
    // The case starts from a store that holds the whole game, so what differs after the action was
    // written by the action itself.
    auto saved = full_save();
    c.act();
    commit();
    // Copied before the next full save, which would write the missing keys too and hide what the
    // action left out.
    auto committed = rows->rows();
    // Without this check, an action that writes nothing and changes nothing would pass.
    ASSERT_NE(committed, saved) << "the action wrote nothing at once";
    auto live = full_save();

    // Taking the live save overwrote the store. The committed rows are put back, so the restarted
    // game sees just what a process stopped after the action would have left.
    rows->rows() = committed;
    restart();
    press("GameMain_InfoWin/ContinueGame_Btn");
    advance(1.1);
    auto loaded = full_save();
    // Goes through the keys of the live save: each must be present in the reloaded game's save
    // with the same value.
    for (auto& [key, value] : live) {
      if (key == "游戏时间") continue;  // the clock runs on between commits
      ASSERT_TRUE(loaded.count(key)) << key;
      EXPECT_TRUE(loaded.at(key) == value) << key << " differs";
    }
  }
}

}  // namespace
}  // namespace sky::test
