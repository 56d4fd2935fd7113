// Gold, diamonds, stamina, experience, level-ups and the menu unlocking.
#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "core/data/game_dictionary.h"
#include "core/dialogs.h"
#include "core/game_player.h"
#include "core/camera_pos.h"
#include "core/shrink_menu.h"
#include "fixtures/game_fixture.h"
#include "tasks/task_manager.h"
#include "core/data/records.h"

namespace sky::test {
namespace {

// Each test begins with a new game without the tutorial. The purse accessors are overloaded:
// Glod() reads the amount and Glod(n) sets it, and the others follow the same pattern.
class PurseTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    new_game_without_tutorial();
  }
  GamePlayer_ControlCenter& gp() { return *im().gamePlayer_ControlCenter; }
  // Both signs must agree: a button that takes presses under a visible lock, or one that is dead
  // without a lock, does not count as unlocked.
  bool unlocked(sky::Widget* b) { return b->interactable() && !b->field("LockImage").active(); }
};

TEST_F(PurseTest, PurseChangesAreStoredAtOnceAndDrawn) {
  // The stored 250 below also shows that a new game starts with no gold, as the amount is added to
  // the present one.
  gp().Glod(gp().Glod() + 250);
  gp().Diamond(7);
  commit();
  EXPECT_EQ(rows->rows().at("金币").json, "250");
  EXPECT_EQ(rows->rows().at("钻石").json, "7");
  EXPECT_EQ(text("GamePlayer_InfoWin/GlodText"), "250");
  EXPECT_EQ(text("GamePlayer_InfoWin/DiamondText"), "7");
}

TEST_F(PurseTest, StaminaStopsAtTheCapAndTheNoticeShowsWhatWasAdded) {
  struct Case { int from; int expect; const char* notice; };
  // Adding 10 to 500 fits; 995 has room for only 5 below the cap of 1000, and the notice must say
  // 5; at 1000 nothing is added, so a null notice means that none may appear.
  for (auto c : {Case{500, 510, " x 10"}, Case{995, 1000, " x 5"}, Case{1000, 1000, nullptr}}) {
    gp().Stamina(c.from);
    auto* list = pf().ui.find("PromptMessage_InFoWin/MessageTrans");
    // No time passes between the cases, so cells of earlier cases are still in the list. Hence the
    // count is compared with the one before the call, and the text is read from the last cell.
    auto before = list->cell_count();
    gp().AddStamina(10);
    EXPECT_EQ(gp().Stamina(), c.expect) << c.from;
    if (!c.notice) {
      EXPECT_EQ(list->cell_count(), before) << "a notice though nothing was added, from " << c.from;
      continue;
    }
    ASSERT_GT(list->cell_count(), before) << c.from;
    EXPECT_NE(list->children().back()->field("MessageContent").text().find(c.notice), std::string::npos) << c.from;
  }
}

TEST_F(PurseTest, NoStaminaNoticeInBattle) {
  // Moving the camera to the fight position is what makes this a battle; only the notice is
  // checked, not the amount.
  im().cameraPos->SetFightPos();
  auto before = pf().ui.find("PromptMessage_InFoWin/MessageTrans")->cell_count();
  gp().AddStamina(10);
  EXPECT_EQ(pf().ui.find("PromptMessage_InFoWin/MessageTrans")->cell_count(), before);
}

TEST_F(PurseTest, ALevelUpCarriesTheSurplusAndTakesTheNextRequirement) {
  // Subtracting what is already there brings the total to exactly 150, whatever the gift was. The
  // first level costs 60, which leaves the 90 checked below.
  gp().AddExp(150 - gp().Current_Exp);  // the starter gift may have given some already
  // Having more than enough experience does not raise the level by itself: the player has to ask
  // for it and then confirm.
  ASSERT_EQ(gp().Player_Level(), 0);
  press("GamePlayer_InfoWin/UpLevelBtn");
  EXPECT_TRUE(shown("GamePlayer_InfoWin/EnterUpBtn"));
  press("GamePlayer_InfoWin/EnterUpBtn");
  commit();
  EXPECT_EQ(gp().Player_Level(), 1);
  EXPECT_EQ(gp().Current_Exp, 90);
  // The next requirement comes from the record of the level just reached, 230001 for level 1.
  EXPECT_EQ(gp().Max_exp, im().gameDictionary->LevelDict.at(230001)->Max_Exp);
  EXPECT_EQ(text("GamePlayer_InfoWin/Prop_LevelText"), "1");
  EXPECT_EQ(rows->rows().at("玩家等级").json, "1");
  EXPECT_FALSE(shown("GamePlayer_InfoWin/EnterUpBtn"));
  EXPECT_TRUE(unlocked(gp().FightGroupBtn));
  EXPECT_TRUE(unlocked(gp().RecruitBtn));
  // Level 1 opens the fight group and recruiting, while the task button waits for level 2.
  EXPECT_FALSE(unlocked(gp().TaskBtn));
}

TEST_F(PurseTest, LevelUpRefusals) {
  // 10 is less than the 60 the first level costs, so the refusal must leave the level at 0.
  gp().Current_Exp = 10;
  gp().UpPlayerLevel();
  EXPECT_EQ(text("Tip/Content"), "经验值不够，请努力获得经验值！");
  EXPECT_EQ(gp().Player_Level(), 0);
  // Sets the level directly, without the 61 level-ups and what they bring.
  gp().Player_Level(61);
  gp().Current_Exp = 5;
  gp().AddExp(1000);
  EXPECT_EQ(gp().Current_Exp, 5);  // no experience at the top
  // With only 5 experience, the message about the top level is still the one expected, not the one
  // about missing experience.
  gp().UpPlayerLevel();
  EXPECT_EQ(text("Tip/Content"), "恭喜达到最高等级，无法升级!");
  EXPECT_EQ(gp().Player_Level(), 61);
}

TEST_F(PurseTest, ReachingLevelTwoTakesTheFirstTaskAndShowsItsDialogOnce) {
  for (int i = 0; i < 3; ++i) {
    // Exactly the required amount is enough, so the three rounds reach levels 1, 2 and 3 with no
    // surplus.
    gp().Current_Exp = gp().Max_exp;
    gp().UpPlayerLevel();
    if (gp().Player_Level() == 2) {
      EXPECT_EQ(im().dialog_InfoWin->CurrentID, 90005);
      // Closed inside the loop, so a dialog still visible after level 3 would mean that it had
      // been shown a second time.
      press("Dialog_InfoWin/DialogCloseBtn");
    }
  }
  EXPECT_EQ(gp().Player_Level(), 3);
  ASSERT_EQ(im().taskManager->SaveTaskList.size(), 1u);
  EXPECT_EQ(im().taskManager->SaveTaskList[0]->TaskID, 20001);
  EXPECT_EQ(im().taskManager->SaveTaskList[0]->GetTaskLevel, 2);
  EXPECT_FALSE(shown("Dialog_InfoWin/Content"));
}

TEST_F(PurseTest, UnlockOnReachingALevelAndOnLoadingDiffer) {
  // level, the buttons open after UnLockMenu(1..level), and those open after a load at that level
  struct Case {
    int level;
    std::vector<std::string> by_play, by_load;
  };
  // The lists name buttons that must be open, not all that are; other open buttons pass unnoticed
  // except in the two checks further down. At level 4 a load already opens the shop, while play
  // opens it at 5.
  const std::vector<Case> cases = {
      {1, {"FightGroupBtn", "Recruit_Btn"}, {"FightGroupBtn", "Recruit_Btn"}},
      {4, {"TaskBtn"}, {"TaskBtn", "ForgingFurnaceBtn", "ShopMallBtn", "LuckySpin_Btn"}},
      {9, {"ShopMallBtn", "LuckySpin_Btn"}, {"ForgingFurnaceBtn"}},
      {11, {"ForgingFurnaceBtn"}, {"TreasureMapBtn", "Arrest_Btn"}},
      {26, {"TreasureMapBtn", "Arrest_Btn"}, {"GetFish_Btn"}},
  };
  const std::vector<std::string> all = {"TreasureMapBtn", "LuckySpin_Btn", "ShopMallBtn", "FightGroupBtn", "Recruit_Btn",
                                        "GetFish_Btn", "Arrest_Btn", "TaskBtn", "ForgingFurnaceBtn"};
  auto opened = [&] {
    std::set<std::string> out;
    for (auto& n : all)
      if (unlocked(pf().ui.find("ShrinkMenu_InfoWin/" + n))) out.insert(n);
    return out;
  };
  for (auto& c : cases) {
    // Both runs of each case start from a fresh game, since buttons opened by the run before would
    // hide a missing unlock.
    restart();
    new_game();
    // Play passes through each level in turn, so every level's call is made; the load below makes
    // a single call for the level it finds.
    for (int l = 1; l <= c.level; ++l) gp().UnLockMenu(l);
    auto play = opened();
    for (auto& b : c.by_play) EXPECT_TRUE(play.count(b)) << "play to " << c.level << ": " << b;
    restart();
    new_game();
    gp().Player_Level(c.level);
    gp().LoadGameUnLockMenu();
    auto load = opened();
    for (auto& b : c.by_load) EXPECT_TRUE(load.count(b)) << "load at " << c.level << ": " << b;
    if (c.level == 4) {
      EXPECT_FALSE(play.count("ShopMallBtn"));  // played to 4: the shop waits for 5
    }
    if (c.level == 26) {
      EXPECT_FALSE(play.count("GetFish_Btn"));  // and fishing for 30
    }
  }
  restart();
  new_game();
  gp().Player_Level(61);
  gp().LoadGameUnLockMenu();
  // opened() can only return names from the list, so equal sizes mean that every button is open.
  EXPECT_EQ(opened().size(), all.size());
}

TEST_F(PurseTest, LandPriceAndRenaming) {
  EXPECT_EQ(gp().Price(), 1000);
  // Price() is worked out from the present count of grounds: setting the field alone raises it
  // from 1000 to 6000.
  gp().GroundCount = 3;
  EXPECT_EQ(gp().Price(), 6000);
  press("GamePlayer_InfoWin/NameBtn");
  ASSERT_EQ(game->set("GamePlayer_InfoWin/NameField", "云上的王").status, 200);
  press("GamePlayer_InfoWin/NameEnterBtn");
  EXPECT_EQ(text("GamePlayer_InfoWin/NameText"), "云上的王");
  press("GamePlayer_InfoWin/NameBtn");
  // Opening the field again clears it, so confirming without typing stores an empty name instead
  // of keeping the old one.
  EXPECT_EQ(text("GamePlayer_InfoWin/NameField"), "");
  press("GamePlayer_InfoWin/NameEnterBtn");  // an empty name is a name too
  EXPECT_EQ(text("GamePlayer_InfoWin/NameText"), "");
}

TEST_F(PurseTest, GainsStopAtTheLargestValueAndTheDevRouteRefusesNegatives) {
  constexpr int kMax = std::numeric_limits<int>::max();
  gp().Glod(kMax - 1);
  // The plain sum would pass the largest int by 999; it must stop at the limit and not wrap to a
  // negative amount.
  gp().AddGlod(1000);
  EXPECT_EQ(gp().Glod(), kMax);
  gp().Diamond(kMax);
  gp().AddDiamond(kMax);
  EXPECT_EQ(gp().Diamond(), kMax);
  // A purse at the limit can still go down, and a negative gain is an ordinary subtraction.
  gp().AddGlod(-1);
  EXPECT_EQ(gp().Glod(), kMax - 1);
  gp().Current_Exp = kMax - 3;
  gp().AddExp(100);
  EXPECT_EQ(gp().Current_Exp, kMax);

  // Both refusals must leave the values as they were, which the two checks after them confirm.
  EXPECT_EQ(game->dev_set("Glod", -1).status, 400);
  EXPECT_EQ(game->dev_set("Current_Exp", -5).status, 400);
  EXPECT_EQ(gp().Glod(), kMax - 1);
  EXPECT_EQ(gp().Current_Exp, kMax);
  // Zero is accepted: the route's lower bound lies just below it.
  EXPECT_EQ(game->dev_set("Stamina", 0).status, 200);
  EXPECT_EQ(gp().Stamina(), 0);
}

}  // namespace
}  // namespace sky::test
