// The knapsack window, the item detail with use and sale, the quantity chooser and reward cells.
#include <gtest/gtest.h>

#include <limits>

#include "core/data/records_json.h"

#include "core/data/game_dictionary.h"
#include "core/data/records.h"
#include "core/game_player.h"
#include "core/guide_controller.h"
#include "fixtures/game_fixture.h"
#include "inventory/choose_num.h"
#include "inventory/knapsack.h"
#include "inventory/knapsack_win.h"
#include "inventory/look_knapsack.h"
#include "inventory/reward_grid.h"

namespace sky::test {
namespace {

// Drives the bag by pressing widget paths as a player would, then checks both the game state and
// what the windows show. Set-up starts a game whose bag already holds item 2062. From there
// open_bag() leads from the menu to the bag and open_item() from a cell to its detail, where items
// are sold or used. open_item() needs the bag open and the item listed. Tests that look at saved
// data call commit() before they read the rows. The last two tests leave the bag for the quantity
// chooser and a reward cell.
class KnapsackWinTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    new_game_without_tutorial();  // the starter gift 2062 is in the bag now
    press("ShrinkMenu_InfoWin/ShrinkBtn");
  }
  GamePlayer_ControlCenter& gp() { return *im().gamePlayer_ControlCenter; }
  Knapsack_ConctrlCenter& kn() { return *im().knapsack; }
  // An item that is used up keeps its entry with a count of 0, so this still works after the last
  // one is sold. An id without an entry makes at() throw.
  int count(int id) { return kn().KnapsackPropDict.at(id)->Count_Int; }
  Widget& list() { return *pf().ui.find("KnapsackWin/ContentTrans"); }
  // From wherever the last step left it, as a player would: close what is open, then the menu.
  void open_bag() {
    // The detail lies over the bag's close button, so it has to be closed first. Closing and
    // reopening the bag also lists items added since it was last drawn.
    if (shown("LookKnapsack_InfoWin")) press("LookKnapsack_InfoWin/CloseBtn");
    if (shown("KnapsackWin")) press("KnapsackWin/CloseBtn");
    press("ShrinkMenu_InfoWin/KnapsackBtn");
  }
  // Opens the detail of the cell showing item `id`.
  void open_item(int id) {
    // The cell is found by the name in its Icon text, not by a fixed position, because positions
    // shift with the grades of the other items held.
    auto& name = kn().KnapsackPropDict.at(id)->Name;
    for (std::size_t i = 0; i < list().cell_count(); ++i)
      if (list().cell(i).field("Icon").text() == name) return press("KnapsackWin/ContentTrans/" + std::to_string(i) + "/Current_ClikBtn");
    // Reached only when no cell matched, since a match returns from inside the loop. The failure
    // is recorded but does not stop the test.
    ADD_FAILURE() << "item " << id << " is not listed";
  }
  std::string last_notice() {
    auto& n = *pf().ui.find("PromptMessage_InFoWin/MessageTrans");
    // The last cell is taken as the newest notice. With no cells the result is an empty string,
    // which avoids computing an index below zero.
    return n.cell_count() ? n.cell(n.cell_count() - 1).field("MessageContent").text() : "";
  }
};

TEST_F(KnapsackWinTest, ItemsAreListedHighestGradeFirstWithTheirFramesAndCounts) {
  // Taking out the gift leaves only the items set up below. Three of them have a positive count,
  // and their grades 5, 3 and 1 give the order 2057, 2018, 2004, which differs from the order they
  // were added in.
  kn().AddKnapsackList(2062, -1);
  kn().AddKnapsackList(2004, 2);  // grade 1
  kn().AddKnapsackList(2057, 1);  // grade 5
  kn().AddKnapsackList(2018, 7);  // grade 3
  kn().AddKnapsackList(2005, 0);  // held 0 times: not listed
  kn().KnapsackPropDict.at(2007)->Count_Int = -2;  // a debt is not listed either
  open_bag();
  ASSERT_TRUE(shown("KnapsackWin"));
  ASSERT_EQ(list().cell_count(), 3u);
  EXPECT_EQ(text("KnapsackWin/ContentTrans/0/Icon"), "龙鳞");
  EXPECT_EQ(text("KnapsackWin/ContentTrans/1/Icon"), "金矿");
  EXPECT_EQ(text("KnapsackWin/ContentTrans/2/Icon"), "铁矿石");
  EXPECT_EQ(text("KnapsackWin/ContentTrans/1/Count"), "7");
  EXPECT_EQ(pf().ui.find("KnapsackWin/ContentTrans/0/IconBg")->image(), "Icon/Other_Icon/Wupink_Cheng");
  EXPECT_EQ(pf().ui.find("KnapsackWin/ContentTrans/2/Icon")->image(), "Icon/Knapsack_Icon/Mat_TieKuang");
  press("KnapsackWin/CloseBtn");
  EXPECT_FALSE(shown("KnapsackWin"));
}

TEST_F(KnapsackWinTest, TheDetailOffersUseOnlyForBagItemsAndSaleForAllButTheGift) {
  kn().AddKnapsackList(2053, 1);  // a material
  open_bag();
  open_item(2062);
  ASSERT_TRUE(shown("LookKnapsack_InfoWin"));
  EXPECT_EQ(text("LookKnapsack_InfoWin/Name"), "<color=#FF5109>新手礼包</color>");
  EXPECT_TRUE(shown("LookKnapsack_InfoWin/Use_Btn"));
  EXPECT_FALSE(shown("LookKnapsack_InfoWin/ResBtn"));
  // The chooser belongs to the sale and stays hidden until the sale button is pressed.
  EXPECT_FALSE(shown("LookKnapsack_InfoWin/ChooseNumTrans"));
  press("LookKnapsack_InfoWin/CloseBtn");
  open_item(2053);
  EXPECT_FALSE(shown("LookKnapsack_InfoWin/Use_Btn"));
  EXPECT_TRUE(shown("LookKnapsack_InfoWin/ResBtn"));
  EXPECT_EQ(text("LookKnapsack_InfoWin/Depict_Text"), "尚未打磨的宝石。");
  // The bag's close button takes the detail with it (the detail covers it from a player).
  pf().ui.find("KnapsackWin/CloseBtn")->press();
  EXPECT_FALSE(shown("LookKnapsack_InfoWin"));
}

TEST_F(KnapsackWinTest, SellingFourGradeFourItemsPaysFourHundredGold) {
  kn().AddKnapsackList(2053, 6);
  gp().Glod(50);
  // Writes the six items and 50 gold beforehand, so the row checks at the end depend on the sale
  // itself having its changes written.
  commit();
  open_bag();
  open_item(2053);
  press("LookKnapsack_InfoWin/ResBtn");
  ASSERT_TRUE(shown("LookKnapsack_InfoWin/ChooseNumTrans"));
  auto& slider = *pf().ui.find("LookKnapsack_InfoWin/ChooseSlider");
  EXPECT_EQ(slider.min_value(), 1);
  EXPECT_EQ(slider.max_value(), 6);
  EXPECT_EQ(text("LookKnapsack_InfoWin/NumText"), "1");
  ASSERT_EQ(game->set("LookKnapsack_InfoWin/ChooseSlider", 4.0).status, 200);
  EXPECT_EQ(text("LookKnapsack_InfoWin/NumText"), "4");
  press("LookKnapsack_InfoWin/EnterBtn");
  // 50 gold plus 4 x 100 makes 450, and 6 - 4 leaves 2 items.
  EXPECT_EQ(gp().Glod(), 450);
  EXPECT_EQ(count(2053), 2);
  EXPECT_EQ(last_notice(), "金币 x 400");
  EXPECT_FALSE(shown("LookKnapsack_InfoWin"));
  EXPECT_EQ(text("KnapsackWin/ContentTrans/1/Count"), "2");  // redrawn (the gift is grade 5)
  commit();
  EXPECT_EQ(rows->rows().at("金币").json, "450");
  // The items sold are written with the gold they paid.
  ASSERT_TRUE(rows->rows().count("物品"));
  EXPECT_EQ(nlohmann::json::parse(rows->rows().at("物品").json)["2053"]["Count_Int"], 2);
}

// The chooser keeps the maximum it opened with; what is sold is what the bag holds at the sale.
TEST_F(KnapsackWinTest, TheSaleAndTheUseTestTheCountHeldAgain) {
  kn().AddKnapsackList(2053, 6);  // grade 4: 100 gold each
  kn().AddKnapsackList(2428, 1);
  open_bag();
  open_item(2053);
  press("LookKnapsack_InfoWin/ResBtn");
  ASSERT_EQ(game->set("LookKnapsack_InfoWin/ChooseSlider", 6.0).status, 200);
  kn().AddKnapsackList(2053, -4);  // a farm eats some meanwhile
  int gold = gp().Glod();
  press("LookKnapsack_InfoWin/EnterBtn");
  // Six were chosen but only 6 - 4 = 2 are held, so two are sold at 100 each. The notice has to
  // name the 200 really paid, not the 600 chosen.
  EXPECT_EQ(count(2053), 0);
  EXPECT_EQ(gp().Glod(), gold + 200);
  EXPECT_EQ(last_notice(), "金币 x 200");

  struct Case {
    const char* what;
    const char* button;
  };
  // With nothing left at all, a sale is no longer cut down but refused with a tip, and so is a
  // use. Gold and stamina must both stay as they were.
  for (auto c : {Case{"sale", "LookKnapsack_InfoWin/EnterBtn"}, Case{"use", "LookKnapsack_InfoWin/Use_Btn"}}) {
    // Brings the count to exactly one whatever the previous pass left: a count of 1 adds 0, a
    // count of 0 adds 1.
    kn().AddKnapsackList(2428, 1 - count(2428));
    // The bag is still open here, so it is redrawn by hand. Otherwise open_item() could search
    // cells that lack the item just added.
    im().knapsackWin->UpdateShow();
    open_item(2428);
    // The sale's confirm button sits in the chooser, which has to be opened first. Use acts
    // straight from the detail.
    if (std::string(c.what) == "sale") press("LookKnapsack_InfoWin/ResBtn");
    kn().AddKnapsackList(2428, -1);  // gone before the press
    gold = gp().Glod();
    int stamina = gp().Stamina();
    press(c.button);
    EXPECT_EQ(text("Tip/Content"), "道具不足！") << c.what;
    press("Tip/CloseBtn");
    EXPECT_EQ(count(2428), 0) << c.what;
    EXPECT_EQ(gp().Glod(), gold) << c.what;
    EXPECT_EQ(gp().Stamina(), stamina) << c.what;
    EXPECT_FALSE(shown("LookKnapsack_InfoWin")) << c.what;
  }
}

TEST_F(KnapsackWinTest, SalesAndTheGiftStopThePurseAtTheLargestValue) {
  constexpr int kMax = std::numeric_limits<int>::max();
  kn().AddKnapsackList(2053, 3);
  // Three items at 100 each would bring the purse to kMax + 200, past what an int can hold. The
  // gold stops at kMax, yet all three items are still taken.
  gp().Glod(kMax - 100);
  open_bag();
  open_item(2053);
  press("LookKnapsack_InfoWin/ResBtn");
  ASSERT_EQ(game->set("LookKnapsack_InfoWin/ChooseSlider", 3.0).status, 200);
  press("LookKnapsack_InfoWin/EnterBtn");
  EXPECT_EQ(gp().Glod(), kMax);
  EXPECT_EQ(count(2053), 0);

  // The gift's 1000 diamonds and 60 experience both exceed the room left here, 5 and 10, and the
  // gold is already full. Each amount must stop at kMax by itself.
  gp().Diamond(kMax - 5);
  gp().Current_Exp = kMax - 10;
  open_bag();
  open_item(2062);
  press("LookKnapsack_InfoWin/Use_Btn");
  EXPECT_EQ(gp().Glod(), kMax);
  EXPECT_EQ(gp().Diamond(), kMax);
  EXPECT_EQ(gp().Current_Exp, kMax);
  commit();
  EXPECT_EQ(rows->rows().at("金币").json, std::to_string(kMax));
}

TEST_F(KnapsackWinTest, SalePricesFollowTheGrade) {
  struct Case {
    int id, price;
  };
  for (auto c : {Case{2004, 10}, Case{2016, 30}, Case{2018, 50}, Case{2053, 100}, Case{2057, 300}}) {
    EXPECT_EQ(sale_price(kn().KnapsackPropDict.at(c.id)->Color), c.price) << c.id;
    gp().Glod(0);
    // Three are held while the chooser starts at one, so a sale of the whole stack would show:
    // grade 4 would pay 300 instead of 100.
    kn().AddKnapsackList(c.id, 3);
    open_bag();
    open_item(c.id);
    press("LookKnapsack_InfoWin/ResBtn");
    press("LookKnapsack_InfoWin/EnterBtn");  // one by default
    EXPECT_EQ(gp().Glod(), c.price) << c.id;
  }
  // Grades 1 to 5 have prices; the values just outside that range give 0.
  EXPECT_EQ(sale_price(0), 0);
  EXPECT_EQ(sale_price(6), 0);
}

TEST_F(KnapsackWinTest, TheStarterGiftGivesExperienceGoldDiamondsAndSixRolledPieces) {
  int exp = gp().Current_Exp, glod = gp().Glod(), diamond = gp().Diamond();
  open_bag();
  open_item(2062);
  press("LookKnapsack_InfoWin/Use_Btn");
  EXPECT_EQ(gp().Current_Exp, exp + 60);
  EXPECT_EQ(gp().Glod(), glod + 10000);
  EXPECT_EQ(gp().Diamond(), diamond + 1000);
  // The equipment bag starts empty, so its whole content comes from the gift and can be compared
  // in order below.
  ASSERT_EQ(kn().EquipList.size(), 6u);
  std::vector<int> ids;
  for (auto& e : kn().EquipList) {
    ids.push_back(e->Id);
    EXPECT_NE(e->Color_, 0);  // rolled by the generator
  }
  EXPECT_EQ(ids, (std::vector<int>{3001, 3201, 3301, 3401, 3501, 3601}));
  EXPECT_EQ(count(2062), 0);
  EXPECT_FALSE(shown("LookKnapsack_InfoWin"));
  EXPECT_EQ(list().cell_count(), 0u);
  commit();
  ASSERT_TRUE(rows->rows().count("物品"));
  auto saved = nlohmann::json::parse(rows->rows().at("物品").json);
  EXPECT_EQ(saved["2062"].get<KnapsackClass>().Count_Int, 0);  // read as a load reads it
}

TEST_F(KnapsackWinTest, WithAFullEquipmentBagTheGiftsLastPiecesAreRefused) {
  while (kn().EquipList.size() < 197) kn().AddEquips(3002);
  open_bag();
  open_item(2062);
  press("LookKnapsack_InfoWin/Use_Btn");
  // Of the six pieces only 200 - 197 = 3 fit. They are added in the gift's order, so 3301 is the
  // last one in and the three after it are refused.
  EXPECT_EQ(kn().EquipList.size(), 200u);
  EXPECT_EQ(kn().EquipList.back()->Id, 3301);
  EXPECT_EQ(text("Tip/Content"), "装备背包已满，无法获取装备！");
  EXPECT_EQ(count(2062), 0);  // the gift is used up all the same
}

TEST_F(KnapsackWinTest, UsableItemsHaveTheirEffects) {
  struct Case {
    int id;
    int stamina, exp;
  };
  const Case cases[] = {{2401, 50, 0}, {2404, 40, 0}, {2409, 30, 0}, {2428, 100, 0}, {2214, 0, 200}};
  for (auto& c : cases) {
    // Starting at 100 keeps even the largest gain, 100, far below the cap of 1000, so each effect
    // shows in full.
    gp().Stamina(100);
    int exp = gp().Current_Exp;
    kn().AddKnapsackList(c.id, 1);
    open_bag();
    open_item(c.id);
    press("LookKnapsack_InfoWin/Use_Btn");
    EXPECT_EQ(gp().Stamina(), 100 + c.stamina) << c.id;
    EXPECT_EQ(gp().Current_Exp, exp + c.exp) << c.id;
    EXPECT_EQ(count(c.id), 0) << c.id;
  }
  // 990 + 100 would be 1090, so only 10 of the potion's 100 points count.
  gp().Stamina(990);  // capped at the maximum
  kn().AddKnapsackList(2428, 1);
  open_bag();
  open_item(2428);
  press("LookKnapsack_InfoWin/Use_Btn");
  EXPECT_EQ(gp().Stamina(), 1000);
}

TEST_F(KnapsackWinTest, TheTutorialMovesThroughTheBagAtItsSteps) {
  auto& guide = *im().guideController;
  // The fixture started the game without the tutorial, so it is switched on here and put at the
  // step that waits for the bag.
  guide.OpenGuide = true;
  guide.GoToStep(2);
  open_bag();
  EXPECT_EQ(guide.GuideIndex, 3);
  EXPECT_EQ(guide.RectTarget, &list());
  advance(1.05);  // the mask's hole settles on its target
  open_item(2062);
  // Each action moves the tutorial one step: opening the bag 2 to 3, opening the detail 3 to 4,
  // using the gift 4 to 5. The highlighted target moves along to the next thing to press.
  EXPECT_EQ(guide.GuideIndex, 4);
  EXPECT_EQ(guide.RectTarget, pf().ui.find("LookKnapsack_InfoWin/Use_Btn"));
  advance(1.05);
  press("LookKnapsack_InfoWin/Use_Btn");
  EXPECT_EQ(guide.GuideIndex, 5);
  press("Dialog_InfoWin/DialogCloseBtn");  // the step's dialog covers the menu
  // At other counts the windows leave the tutorial alone.
  guide.HideMaskGuide();  // the mask of step 6 would keep the bag shut
  guide.GuideIndex = 9;
  open_bag();
  EXPECT_EQ(guide.GuideIndex, 9);
}

TEST_F(KnapsackWinTest, TheQuantityChooserStaysBetweenOneAndItsMaximum) {
  auto& c = *im().chooseNum_InfoWin;
  // Opens the chooser with a maximum of 3 and a starting quantity of 1.
  c.ChipsShow(3);
  ASSERT_TRUE(shown("ChooseNum_InfoWin"));
  EXPECT_EQ(c.EnterBtnTyp, 1);
  press("ChooseNum_InfoWin/ReduceBtn");
  EXPECT_EQ(text("ChooseNum_InfoWin/Num_Text"), "1");
  // Five presses from 1 would reach 6; the number stops at 3 and the slider follows it.
  for (int i = 0; i < 5; ++i) press("ChooseNum_InfoWin/AddBtn");
  EXPECT_EQ(c.Current_Int, 3);
  EXPECT_EQ(pf().ui.find("ChooseNum_InfoWin/NumberSlider")->value(), 3);
  ASSERT_EQ(game->set("ChooseNum_InfoWin/NumberSlider", 2.0).status, 200);
  EXPECT_EQ(text("ChooseNum_InfoWin/Num_Text"), "2");
  press("ChooseNum_InfoWin/EnterBtn");
  EXPECT_FALSE(shown("ChooseNum_InfoWin"));
}

TEST_F(KnapsackWinTest, ARewardCellShowsTheRewardsIcon) {
  // A window made just for this test gives the grid a cell to draw in.
  auto& win = pf().ui.add_window("RewardProbe");
  auto& cells = win.add_list("Rewards");
  // Takes whichever reward comes first, so the expected icon is read from its record and not
  // written out here.
  auto& [id, reward] = *im().gameDictionary->RewardDict.begin();
  Reward_InfoGrid grid(im(), cells.add_cell());
  grid.UpdateGrid(id, 5);
  EXPECT_EQ(grid.Current_Rc, reward);
  EXPECT_EQ(pf().ui.find("RewardProbe/Rewards/0/Icon")->image(), "Icon/Knapsack_Icon/" + reward->RewardIcon);
}

}  // namespace
}  // namespace sky::test
