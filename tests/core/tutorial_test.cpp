// The tutorial's first steps, followed the way its dialogs tell a new lord to.
#include <gtest/gtest.h>

#include "core/data/records.h"
#include "core/dialogs.h"
#include "core/guide_controller.h"
#include "fixtures/game_fixture.h"
#include "heroes/card_info_win.h"

namespace sky::test {
namespace {

class TutorialTest : public GameTest {};

TEST_F(TutorialTest, UsingTheStarterGiftLeadsToTheFirstHero) {
  new_game();
  press("Dialog_InfoWin/DialogCloseBtn");  // 90001: the gift, step 1
  press("ShrinkMenu_InfoWin/ShrinkBtn");    // step 2
  advance(0.35);
  press("ShrinkMenu_InfoWin/KnapsackBtn");  // the bag at step 2: step 3
  press("KnapsackWin/ContentTrans/0/Current_ClikBtn");  // the gift's detail: step 4
  press("LookKnapsack_InfoWin/Use_Btn");    // used: step 5 closes the bag and tells of the hero
  EXPECT_FALSE(shown("KnapsackWin/CloseBtn"));
  EXPECT_EQ(im().dialog_InfoWin->CurrentID, 90002);
  EXPECT_FALSE(im().card_InfoWin->StaffClassDict.at(210)->Is_Have);
  press("Dialog_InfoWin/DialogCloseBtn");
  EXPECT_TRUE(im().card_InfoWin->StaffClassDict.at(210)->Is_Have);
  EXPECT_EQ(im().guideController->GuideIndex, 6);
}

TEST_F(TutorialTest, TheLastStepEndsItAndLaterCallsDoNothing) {
  new_game();
  auto& g = *im().guideController;
  g.SetGuideStep(nullptr, 27);
  EXPECT_FALSE(g.OpenGuide);
  int count = g.GuideIndex;
  g.SetGuideStep(nullptr, 5);
  EXPECT_EQ(g.GuideIndex, count);
  EXPECT_FALSE(shown("Dialog_InfoWin/Content") && im().dialog_InfoWin->CurrentID == 90002);
}

}  // namespace
}  // namespace sky::test
