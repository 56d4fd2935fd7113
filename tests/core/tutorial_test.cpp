// The tutorial: a new lord is led control by control from the first dialog to the first fight,
// only the highlighted control usable; a continued game is never held by it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/camera_pos.h"
#include "core/data/records.h"
#include "core/dialogs.h"
#include "core/guide_controller.h"
#include "core/save_keys.h"
#include "core/save_steps.h"
#include "fixtures/game_fixture.h"
#include "heroes/card_info_win.h"
#include "inventory/knapsack.h"

namespace sky::test {
namespace {

class TutorialTest : public GameTest {
 protected:
  GuideController& guide() { return *im().guideController; }
  int count(int id) {
    auto& d = im().knapsack->KnapsackPropDict;
    auto it = d.find(id);
    return it == d.end() ? 0 : it->second->Count_Int;
  }
  bool mask() { return guide().MaskShown(); }
  std::string target() { return guide().MaskShown() ? text("RectGuide/RectTarget") : ""; }
  bool hand() { return guide().rectGuide.HelpAnimationTrans.active(); }
  int dialog() { return shown("Dialog_InfoWin") ? im().dialog_InfoWin->CurrentID : 0; }
  std::string snapshot() { return game->snapshot().dump(); }
  // A press the mask must refuse: 409, and nothing in the game moves.
  void refused(const std::string& path) {
    auto before = snapshot();
    int index = guide().GuideIndex;
    auto r = game->press(path);
    EXPECT_EQ(r.status, 409) << path;
    EXPECT_NE(r.body.dump().find("新手指引"), std::string::npos) << path << ": " << r.body.dump();
    EXPECT_EQ(guide().GuideIndex, index) << path;
    EXPECT_TRUE(snapshot() == before) << path << " changed the game";
  }
};

// One row of the path: what the player presses, where the mask then is (empty: no mask, a
// dialog instead), with the hand or not, and another shown button the mask must refuse.
struct Step {
  int index;
  std::string press;
  std::string target;
  bool hand;
  int dialog;
  std::string other;
};

TEST_F(TutorialTest, ANewLordIsLedThroughEveryStepWithOnlyTheHighlightedControlUsable) {
  new_game();
  const std::string menu = "ShrinkMenu_InfoWin/";
  const std::vector<Step> path = {
      {1, "Dialog_InfoWin/DialogCloseBtn", menu + "ShrinkBtn", true, 0, "GamePlayer_InfoWin/AddGlodBtn"},
      {2, menu + "ShrinkBtn", menu + "KnapsackBtn", true, 0, menu + "GameSetBtn"},
      {3, menu + "KnapsackBtn", "KnapsackWin/ContentTrans", false, 0, "KnapsackWin/CloseBtn"},
      {4, "KnapsackWin/ContentTrans/0/Current_ClikBtn", "LookKnapsack_InfoWin/Use_Btn", true, 0,
       "LookKnapsack_InfoWin/CloseBtn"},
      {5, "LookKnapsack_InfoWin/Use_Btn", "", false, 90002, ""},
      {6, "Dialog_InfoWin/DialogCloseBtn", menu + "ViewCardBtn", true, 0, menu + "KnapsackBtn"},
      {7, menu + "ViewCardBtn", "Card_InfoWin/StaffContent", false, 0, "Card_InfoWin/CloseBtn"},
      {8, "Card_InfoWin/StaffContent/0/Current_ClikBtn", "StaffProp_InfoWin/WeaponBtn", true, 0, "StaffProp_InfoWin/CloseBtn"},
      {9, "StaffProp_InfoWin/WeaponBtn", "Equip_InfoWin/EquipContent", false, 0, "Equip_InfoWin/CloseBtn"},
      {10, "Equip_InfoWin/EquipContent/0/Current_ClikBtn", "LookEquip_InfoWin/Select_Btn", true, 0,
       "LookEquip_InfoWin/CloseBtn"},
      {11, "LookEquip_InfoWin/Select_Btn", "StaffProp_InfoWin/CloseBtn", true, 0, "StaffProp_InfoWin/WeaponBtn"},
      {12, "StaffProp_InfoWin/CloseBtn", "", false, 90003, ""},
      {13, "Dialog_InfoWin/DialogCloseBtn", menu + "KnapsackBtn", true, 0, menu + "ViewCardBtn"},
      {14, menu + "KnapsackBtn", "KnapsackWin/ContentTrans", false, 0, "KnapsackWin/CloseBtn"},
      {15, "KnapsackWin/ContentTrans/0/Current_ClikBtn", "LookKnapsack_InfoWin/Use_Btn", true, 0,
       "LookKnapsack_InfoWin/CloseBtn"},
      {16, "LookKnapsack_InfoWin/Use_Btn", "", false, 90004, ""},
      {17, "Dialog_InfoWin/DialogCloseBtn", "GamePlayer_InfoWin/UpLevelBtn", true, 0, menu + "KnapsackBtn"},
      {18, "GamePlayer_InfoWin/UpLevelBtn", "GamePlayer_InfoWin/EnterUpBtn", true, 0, "GamePlayer_InfoWin/CloseTipBtn"},
      {19, "GamePlayer_InfoWin/EnterUpBtn", menu + "FightGroupBtn", true, 0, menu + "KnapsackBtn"},
      {20, menu + "FightGroupBtn", "FightGroup_InfoWin/GroupTrans", false, 0, "FightGroup_InfoWin/CloseBtn"},
      {21, "FightGroup_InfoWin/GroupTrans/0/AddBtn", "Card_InfoWin/StaffContent", false, 0, "Card_InfoWin/CloseBtn"},
      {22, "Card_InfoWin/StaffContent/0/Current_ClikBtn", "FightGroup_InfoWin/CloseBtn", true, 0,
       "FightGroup_InfoWin/GroupTrans/1/AddBtn"},
      // Closing the formation opens the travel window (23), which highlights its world-map button.
      {24, "FightGroup_InfoWin/CloseBtn", "Transfer_InfoWin/WorldMapScenceBtn", true, 0, "Transfer_InfoWin/CloseBtn"},
      // Entering the world map opens the tutorial's stage (25) and highlights its fight button.
      {26, "Transfer_InfoWin/WorldMapScenceBtn", "WorldMapConfirm_InfoWin/FightBtn", true, 0,
       "WorldMapConfirm_InfoWin/CloseBtn"},
  };
  // After each step the hole shrinks for a second: everything is refused, its target too, until
  // a full second has passed; then only the target (or a cell inside it) goes through.
  const Step* masked = nullptr;
  for (auto& s : path) {
    SCOPED_TRACE("step " + std::to_string(s.index));
    if (masked) {
      refused(s.press);
      advance(0.1);
      EXPECT_FALSE(guide().rectGuide.IsScaling);
      refused(masked->other);
    }
    press(s.press);
    EXPECT_EQ(guide().GuideIndex, s.index);
    EXPECT_EQ(target(), s.target);
    EXPECT_EQ(dialog(), s.dialog);
    masked = s.target.empty() ? nullptr : &s;
    if (!masked) {
      EXPECT_FALSE(mask());
      continue;
    }
    ASSERT_TRUE(mask());
    EXPECT_TRUE(guide().rectGuide.IsScaling);
    ASSERT_TRUE(shown(s.other)) << s.other;
    refused(s.other);
    advance(0.95);
    EXPECT_TRUE(guide().rectGuide.IsScaling);
    EXPECT_EQ(hand(), s.hand);
  }
  EXPECT_EQ(count(2062), 0);  // the starter gift came once and was used
  EXPECT_TRUE(im().card_InfoWin->StaffClassDict.at(210)->Is_Have);
  EXPECT_FALSE(shown("Card_InfoWin"));  // step 12 closed the roster with the hero view
  EXPECT_EQ(count(2428), 9);  // ten from the dialog, one drunk at step 16
  EXPECT_EQ(im().cameraPos->CurrentScene(), "世界地图");
  refused("WorldMapConfirm_InfoWin/FightBtn");
  advance(0.1);
  press("WorldMapConfirm_InfoWin/FightBtn");
  EXPECT_FALSE(guide().OpenGuide);
  EXPECT_FALSE(mask());
  EXPECT_EQ(guide().rectGuide.RectTarget.text(), "");
}

TEST_F(TutorialTest, TheHandComesSevenTenthsOfASecondAfterTheMask) {
  new_game();
  press("Dialog_InfoWin/DialogCloseBtn");
  advance(0.65);
  EXPECT_FALSE(hand());
  advance(0.1);
  EXPECT_TRUE(hand());
  // The list steps show no hand; a new step takes the old one away at once.
  advance(0.3);
  press("ShrinkMenu_InfoWin/ShrinkBtn");
  EXPECT_FALSE(hand());
}

TEST_F(TutorialTest, SettingAValueOutsideTheHoleIsRefusedToo) {
  new_game();
  press("Dialog_InfoWin/DialogCloseBtn");
  advance(1.05);
  press("ShrinkMenu_InfoWin/ShrinkBtn");  // menu open, mask on the bag
  advance(1.05);
  press("ShrinkMenu_InfoWin/KnapsackBtn");  // mask on the bag's list: its page may turn
  advance(1.05);
  EXPECT_EQ(game->set("KnapsackWin/ContentTrans", 0).status, 200);
  auto r = game->set("GameSet_InfoWin/BackGroudMusicSlider", 5.0);
  EXPECT_EQ(r.status, 409);  // hidden: refused before the mask is asked
}

TEST_F(TutorialTest, AContinuedGameIsNeverHeldAndHandsOutNoGiftAgain) {
  new_game();
  // Through step 7 (the roster, the first hero owned), then saved as the game saves.
  for (auto* path : {"Dialog_InfoWin/DialogCloseBtn", "ShrinkMenu_InfoWin/ShrinkBtn", "ShrinkMenu_InfoWin/KnapsackBtn",
                     "KnapsackWin/ContentTrans/0/Current_ClikBtn", "LookKnapsack_InfoWin/Use_Btn",
                     "Dialog_InfoWin/DialogCloseBtn", "ShrinkMenu_InfoWin/ViewCardBtn"}) {
    press(path);
    advance(1.05);
  }
  ASSERT_EQ(guide().GuideIndex, 7);
  im().game_Save->ExitGameSaveGame();
  commit();

  restart();
  press("GameMain_InfoWin/ContinueGame_Btn");
  advance(1.05);
  commit();
  EXPECT_TRUE(guide().OpenGuide);
  EXPECT_EQ(guide().GuideIndex, 0);
  int potions = count(2428);
  // Open, close and open the menu: the second press is the second call, as step 2 is.
  for (int i = 0; i < 3; ++i) {
    press("ShrinkMenu_InfoWin/ShrinkBtn");
    advance(0.35);
    EXPECT_FALSE(mask()) << i;
  }
  press("ShrinkMenu_InfoWin/KnapsackBtn");
  EXPECT_FALSE(mask());
  press("KnapsackWin/CloseBtn");
  for (int i = 0; i < 2; ++i) {  // the hero view opened and closed, twice
    press("ShrinkMenu_InfoWin/ViewCardBtn");
    press("Card_InfoWin/StaffContent/0/Current_ClikBtn");
    ASSERT_TRUE(shown("StaffProp_InfoWin"));
    EXPECT_FALSE(mask());
    press("StaffProp_InfoWin/CloseBtn");
    EXPECT_NE(dialog(), 90003);
    EXPECT_FALSE(mask());
    press("Card_InfoWin/CloseBtn");
  }
  EXPECT_EQ(count(2428), potions);

  // Any world-map fight ends it.
  press("ShrinkMenu_InfoWin/ShrinkBtn");
  advance(0.35);
  game->tap_object("ship");
  press("Transfer_InfoWin/WorldMapScenceBtn");
  advance(1.5);
  EXPECT_FALSE(mask());
  ASSERT_EQ(game->tap_object("world_monster_65001").status, 200);
  press("WorldMapConfirm_InfoWin/FightBtn");
  EXPECT_FALSE(guide().OpenGuide);
}

TEST_F(TutorialTest, AfterTheLastStepNothingActsAndTheSaveSaysSo) {
  new_game();
  press("Dialog_InfoWin/DialogCloseBtn");
  guide().SetGuideStep(nullptr, 27);
  EXPECT_FALSE(guide().OpenGuide);
  EXPECT_FALSE(mask());
  advance(2);
  EXPECT_FALSE(hand());  // the hand's wait went with it
  int counted = guide().GuideIndex;
  for (int i = 1; i <= 27; ++i) guide().SetGuideStep(nullptr, i);
  EXPECT_EQ(guide().GuideIndex, counted);
  EXPECT_FALSE(mask());
  EXPECT_EQ(dialog(), 0);
  press("ShrinkMenu_InfoWin/ShrinkBtn");
  advance(0.35);
  press("ShrinkMenu_InfoWin/KnapsackBtn");
  EXPECT_FALSE(mask());
  im().game_Save->ExitGameSaveGame();
  commit();
  EXPECT_FALSE(pf().save.get_bool(save_key::Guide));
}

}  // namespace
}  // namespace sky::test
