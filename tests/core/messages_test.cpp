// The message box, gain notices, tutorial dialogs and grade colours.
#include <gtest/gtest.h>

#include "core/data/game_dictionary.h"
#include "core/data/records.h"
#include "core/dialogs.h"
#include "core/guide_controller.h"
#include "core/messages.h"
#include "fixtures/game_fixture.h"
#include "inventory/knapsack.h"

namespace sky::test {
namespace {

// No game is started here: the tests run on the bare fixture, and the one that needs the tutorial
// calls new_game() itself.
class MessagesTest : public GameTest {
 protected:
  Widget& notices() { return *pf().ui.find("PromptMessage_InFoWin/MessageTrans"); }
  // at() needs an entry for the id even when none is held, so the zero checked for 2062 below is a
  // stored count and not a missing item.
  int count(int id) { return im().knapsack->KnapsackPropDict.at(id)->Count_Int; }
};

// Messages are not queued: the second text replaces the first, so after one close nothing older
// comes up.
TEST_F(MessagesTest, TheLastMessageWinsAndOneCloseHidesIt) {
  im().tip->ShowContent("金币不够，去攒一些金币吧");
  im().tip->ShowContent("保存成功");
  EXPECT_EQ(text("Tip/Content"), "保存成功");
  press("Tip/CloseBtn");
  EXPECT_FALSE(shown("Tip/Content"));
}

TEST_F(MessagesTest, NoticesStackAndEachLivesTwoSecondsThenTheBoxCloses) {
  auto& pm = *im().promptMessage_InFoWin;
  pm.ShowMessages(2901, 50);
  pm.ShowMessages(2904, 10);
  // An assertion, because the paths below address the cell by its index 0.
  ASSERT_EQ(notices().cell_count(), 2u);
  auto& gold = *im().gameDictionary->KnapsackDict.at(2901);
  EXPECT_EQ(text("PromptMessage_InFoWin/MessageTrans/0/MessageContent"), gold.Name + " x 50");
  EXPECT_EQ(pf().ui.find("PromptMessage_InFoWin/MessageTrans/0/MessageIcon")->image(), "Icon/Knapsack_Icon/" + gold.Icon);
  advance(1.5);
  // Added at 1.5 s, this notice ends at 3.5 s, and its own look at the box falls at 4.5 s. A
  // notice looks one second after it ends and closes the box only when no cell is left.
  pm.ShowMessages(2902, 1);
  advance(0.55);  // 2.05 s
  EXPECT_EQ(notices().cell_count(), 1u);  // the first two are gone, the third still shows
  advance(1);     // 3.05 s: the first two look again and find the third still there
  EXPECT_TRUE(shown("PromptMessage_InFoWin/MessageTrans"));
  advance(0.5);   // 3.55 s: the third is gone
  EXPECT_EQ(notices().cell_count(), 0u);
  EXPECT_TRUE(pf().ui.window("PromptMessage_InFoWin")->active());  // one second before it closes
  advance(1);
  EXPECT_FALSE(pf().ui.window("PromptMessage_InFoWin")->active());
}

// An id outside the known ranges still takes a cell, with an empty text, and that cell must leave
// after the same two seconds so that it cannot hold the box open.
TEST_F(MessagesTest, ANoticeForAnUnknownRangeShowsAnEmptyCell) {
  im().promptMessage_InFoWin->ShowMessages(5000, 3);
  ASSERT_EQ(notices().cell_count(), 1u);
  EXPECT_EQ(text("PromptMessage_InFoWin/MessageTrans/0/MessageContent"), "");
  advance(2.05);
  EXPECT_EQ(notices().cell_count(), 0u);
}

TEST_F(MessagesTest, GradeColoursAndFrames) {
  auto& c = *im().publicFontColor;
  EXPECT_EQ(c.SetEquipColor(3, "长剑"), "<color=#00B6FF>长剑</color>");
  EXPECT_EQ(c.SetPropColor(5, "药草"), "<color=#FF5109>药草</color>");
  // A grade without a colour gives an empty string, so the name is lost too; callers have to pass
  // a grade that exists. SetIconBg does the same for grade 6 below.
  EXPECT_EQ(c.SetPropColor(0, "药草"), "");
  EXPECT_EQ(c.SetIconBg(1), "Wupink_Hui");
  EXPECT_EQ(c.SetIconBg(6), "");
}

// The gifts come from closing a dialog and not from showing it, so each ShowDialog is followed by
// a press before the counts are read.
TEST_F(MessagesTest, ClosingATutorialDialogHandsOutItsGift) {
  new_game();
  auto& help = *im().help_ConctrlCenter;
  EXPECT_EQ(count(2062), 0);
  press("Dialog_InfoWin/DialogCloseBtn");  // 90001
  EXPECT_EQ(count(2062), 1);
  EXPECT_EQ(im().guideController->GuideIndex, 1);
  EXPECT_FALSE(shown("Dialog_InfoWin/Content"));
  im().guideController->HideMaskGuide();  // the mask of step 1 would refuse the dialogs below
  help.ShowDialog(90003);
  EXPECT_EQ(text("Dialog_InfoWin/Content"), im().gameDictionary->translateDict.at(90003)->Treasure_Content);
  press("Dialog_InfoWin/DialogCloseBtn");
  EXPECT_EQ(count(2428), 10);
  help.ShowDialog(90005);
  press("Dialog_InfoWin/DialogCloseBtn");
  for (int id : {2019, 2029, 2045}) EXPECT_EQ(count(id), 100) << id;
  help.ShowDialog(90004);
  // Read after the dialog is shown and just before it closes, so the step of one belongs to the
  // closing. It is relative because the earlier dialogs may have moved the index.
  int before = im().guideController->GuideIndex;
  press("Dialog_InfoWin/DialogCloseBtn");
  EXPECT_EQ(im().guideController->GuideIndex, before + 1);
}

}  // namespace
}  // namespace sky::test
