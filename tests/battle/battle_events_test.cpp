// What a battle tells the rest of the game: a fighter fell, a stage was cleared, an item was
// spent. The task list counts them; each is told once, where it happens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/battle_fixture.h"
#include "battle/battle_texts.h"
#include "core/events.h"
#include "inventory/knapsack.h"

namespace sky::test {
namespace {

namespace bt = sky::battle;

class BattleEventsTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    auto& ev = im().events;
    ev.subscribe<UnitFell>(this, [this](const UnitFell& e) { seen.push_back("fell " + std::to_string(e.staffId)); });
    ev.subscribe<StageCleared>(this, [this](const StageCleared& e) {
      seen.push_back("cleared " + e.scene + " " + std::to_string(e.stage ? e.stage->StageID : 0));
    });
    ev.subscribe<ItemUsed>(this, [this](const ItemUsed& e) { seen.push_back("used " + std::to_string(e.itemId)); });
  }
  void TearDown() override {
    im().events.unsubscribe(this);
    BattleTest::TearDown();
  }
  std::vector<std::string> seen;
};

TEST_F(BattleEventsTest, AFallIsToldOnceAndAWinClearsTheStageButADefeatDoesNot) {
  start_simple();
  enemy(0, 0).ChangeHp(-100000000, bt::TrueDamage, 1);
  enemy(0, 0).ChangeHp(-100, bt::TrueDamage, 1);  // already down: not a second fall
  EXPECT_EQ(seen, (std::vector<std::string>{"fell 1001"}));
  struct Case {
    const char* result;
    std::vector<std::string> told;
  };
  const Case cases[] = {{bt::Victory, {"cleared 世界地图 10001"}}, {bt::Defeat, {}}};
  for (auto& c : cases) {
    seen.clear();
    fight().EndFight(c.result);
    EXPECT_EQ(seen, c.told) << c.result;
    advance(3);
    press("VictoryOrDeath_InfoWin/BackKingScenceBtn");
    start_simple();
  }
}

TEST_F(BattleEventsTest, AnItemSpentInBattleIsTold) {
  im().knapsack->AddKnapsackList(2001, 3);
  start_simple();
  press("Fight_InfoWin/PropBtn");
  press("FightKnapsack_InfoWin/ContentTrans/0/UseBtn");
  tap(hero(0, 0));
  EXPECT_EQ(seen, (std::vector<std::string>{"used 2001"}));
  EXPECT_EQ(im().knapsack->KnapsackPropDict.at(2001)->Count_Int, 2);
}

}  // namespace
}  // namespace sky::test
