// The formation window and cells, the lists battles use, and the formation across a save.
#include "battle_fixture.h"

namespace sky::test {
namespace {

class FormationTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    for (int id : {1, 2, 3}) own(id);
    gp().UnLockMenu(1);
  }
  void open() {
    press("ShrinkMenu_InfoWin/ShrinkBtn");
    press("ShrinkMenu_InfoWin/FightGroupBtn");
  }
  std::string cell(int i) { return "FightGroup_InfoWin/GroupTrans/" + std::to_string(i); }
  // Picks the roster's `n`th owned hero for formation cell index `i`.
  void pick(int i, int n) {
    press(cell(i) + "/AddBtn");
    ASSERT_TRUE(shown("Card_InfoWin"));
    press("Card_InfoWin/StaffContent/" + std::to_string(n) + "/Current_ClikBtn");
  }
  StaffClass& hero_rec(int id) { return *own(id); }
};

TEST_F(FormationTest, HeroesArePlacedThroughThePickerAndTheListsFollowOnClose) {
  open();
  EXPECT_EQ(text(cell(0) + "/NameText"), "无");
  EXPECT_FALSE(shown(cell(0) + "/RemoveBtn"));
  pick(0, 0);  // hero 1 on cell 1
  EXPECT_FALSE(shown("Card_InfoWin"));
  EXPECT_EQ(text(cell(0) + "/NameText"), "星辰剑圣");
  EXPECT_EQ(pf().ui.find(cell(0) + "/Icon")->image(), "AllTextrue/Staff_T/Staff_1");
  EXPECT_EQ(hero_rec(1).State, 1);
  EXPECT_EQ(hero_rec(1).VecInt, 1);
  // A placed hero is busy: picking it for another cell only closes the picker.
  pick(4, 0);
  EXPECT_EQ(text(cell(4) + "/NameText"), "无");
  // The lists change only when the window closes.
  EXPECT_TRUE(formation().FriendStaffClass_List.empty());
  press("FightGroup_InfoWin/CloseBtn");
  ASSERT_EQ(formation().FriendStaffClass_List.size(), 1u);
  EXPECT_EQ(formation().FriendStaffClass_List[0]->Id, 1);
  EXPECT_EQ(formation().FriendStaffProp_List[0], &hero(0, 0));
}

TEST_F(FormationTest, PlacingOnAnOccupiedCellFreesTheHeroThere) {
  open();
  pick(0, 0);  // hero 1
  pick(0, 1);  // hero 2 replaces it
  EXPECT_EQ(text(cell(0) + "/NameText"), "烈焰法神");
  EXPECT_EQ(hero_rec(1).State, 0);
  EXPECT_EQ(hero_rec(1).VecInt, 0);
  EXPECT_EQ(hero_rec(2).State, 1);
}

TEST_F(FormationTest, RemovingFreesTheHeroAndKeepsItsCellNumber) {
  open();
  pick(5, 2);  // hero 3 on cell 6
  press(cell(5) + "/RemoveBtn");
  EXPECT_EQ(text(cell(5) + "/NameText"), "无");
  EXPECT_EQ(hero_rec(3).State, 0);
  EXPECT_EQ(hero_rec(3).VecInt, 6);
  EXPECT_EQ(formation().cells[5]->Key, -1);
}

TEST_F(FormationTest, ABattleUsesTheListsOfTheLastClose) {
  open();
  pick(0, 0);
  press("FightGroup_InfoWin/CloseBtn");
  open();
  pick(1, 1);  // not closed: the battle still sees one hero
  start(text::WorldMap, stage_of({slot("Clear", 1001, 0, 0)}));
  EXPECT_EQ(fight().FriendStaffList.size(), 1u);
  EXPECT_EQ(fight().FriendFightGroup, &formation().FriendStaffClass_List);
}

TEST_F(FormationTest, TheFormationIsKeptInTheSaveAndComesBackOnContinue) {
  open();
  pick(0, 0);
  pick(4, 2);  // hero 3 on cell 5: back column, row 1
  press("FightGroup_InfoWin/CloseBtn");
  game->tap_object("save_npc");
  commit();
  ASSERT_TRUE(rows->rows().count("战斗队列"));
  restart();
  press("GameMain_InfoWin/ContinueGame_Btn");
  advance(1.05);
  auto& f = *im().fightGroup_InfoWin;
  ASSERT_EQ(f.FriendStaffClass_List.size(), 2u);
  EXPECT_EQ(f.FriendStaffClass_List[0], im().card_InfoWin->StaffClassDict.at(1));  // the roster's own record
  EXPECT_EQ(f.FriendStaffClass_List[1]->Id, 3);
  EXPECT_EQ(f.FriendStaffProp_List[1], im().battleGrid->Unit(1, 1, 1));
  EXPECT_EQ(f.cells[4]->Key, 3);
  EXPECT_EQ(im().card_InfoWin->StaffClassDict.at(3)->VecInt, 5);
  EXPECT_EQ(im().card_InfoWin->StaffClassDict.at(3)->State, 1);
}

}  // namespace
}  // namespace sky::test
