// The second main task, "第一笔买卖", is finished by one purchase at any stall of the shipped market.
#include <gtest/gtest.h>

#include "core/data/records.h"
#include "core/game_player.h"
#include "core/guide_controller.h"
#include "game/game.h"
#include "tasks/task_manager.h"

namespace sky {
namespace {

TEST(MarketTask, OnePurchaseAtAStallFinishesTheFirstTrade) {
  Game game(GameOptions{SKYCITY_SOURCE_DIR "/data", nullptr, 11, true});
  // ASSERT_EQ returns from this lambda and not from the test, so after a failed step the later
  // ones still run.
  auto ok = [&](ApiResult r) { ASSERT_EQ(r.status, 200) << r.body.dump(); };
  ok(game.press("GameMain_InfoWin/StartGame_Btn"));
  ok(game.press("GameMain_InfoWin/Enter_Btn"));
  game.run_game_seconds(1);
  ok(game.press("Dialog_InfoWin/DialogCloseBtn"));
  auto& im = game.im();
  im.guideController->EndGuide();
  im.taskManager->AddTask(20002);
  // The reference owns nothing. It stays valid as long as the task list, or another shared
  // pointer, keeps the task alive.
  auto& task = *im.taskManager->SaveTaskList.back();
  ASSERT_EQ(task.TaskID, 20002);
  ASSERT_FALSE(task.TaskTarget.front()->Is_TagetFinish);

  ok(game.tap_object("space_ship"));
  ok(game.press("Transfer_InfoWin/MarkeScenceBtn"));
  game.run_game_seconds(1.5);
  // Sets the purse to a known amount before the stall is opened, so the purchase does not depend
  // on what a new game starts with.
  im.gamePlayer_ControlCenter->Glod(100000);
  ok(game.tap_object("marke_npc_3"));
  ok(game.press("Marke_InfoWin/GoodsContent/0/SelectBtn"));
  ok(game.press("Marke_InfoWin/BuyBtn"));
  EXPECT_TRUE(task.TaskTarget.front()->Is_TagetFinish);
  EXPECT_EQ(task.TaskTarget.front()->CurrentCount, 1);
}

}  // namespace
}  // namespace sky
