// The roster window, its picker modes, shards, renaming, recruiting and the heroes' save keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>

#include <spdlog/spdlog.h>

#include "core/data/game_dictionary.h"
#include "core/data/records.h"
#include "core/dialogs.h"
#include "core/game_player.h"
#include "core/guide_controller.h"
#include "core/messages.h"
#include "core/shrink_menu.h"
#include "equipment/set_equip_info.h"
#include "fixtures/game_fixture.h"
#include "game/game_save.h"
#include "heroes/card_info_win.h"
#include "heroes/recruit.h"

namespace sky::test {
namespace {

// Each test starts in a fresh game with the tutorial skipped, the recruit button unlocked and the
// side menu's toggle pressed, so it can go straight for the roster or recruit button. The helpers
// look their object up through im() on each call, so they still reach the current one after
// restart().
class RosterTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    new_game_without_tutorial();
    gp().UnLockMenu(1);  // the recruit button opens at level 1
    // The tests press ViewCardBtn and Recruit_Btn in this menu without touching its toggle
    // themselves.
    press("ShrinkMenu_InfoWin/ShrinkBtn");
    // Every draw names its grade in the log; hundreds of them would bury the test output.
    log_level_ = spdlog::get_level();
    spdlog::set_level(spdlog::level::warn);
  }
  // The spdlog level is global to the process, so without this the raised level would carry over
  // into whatever test runs next.
  void TearDown() override { spdlog::set_level(log_level_); }
  spdlog::level::level_enum log_level_ = spdlog::level::info;
  GamePlayer_ControlCenter& gp() { return *im().gamePlayer_ControlCenter; }
  Card_InfoWin& roster() { return *im().card_InfoWin; }
  Recruit_InfoWin& recruit() { return *im().recruit_InfoWin; }
  // at() throws on an unknown id, so a mistyped id ends the test instead of adding an empty entry.
  StaffClass& staff(int id) { return *roster().StaffClassDict.at(id); }
  StaffChipClass& chip(int id) { return *roster().StaffChip_Save.at(id); }
  std::size_t cells(const std::string& list) { return pf().ui.find(list)->cell_count(); }
  // Sets the balance, it does not add to it: with 99 left over, give_diamonds(100) followed by a
  // 100-diamond draw leaves 0, not 99.
  void give_diamonds(int n) { gp().Diamond(n); }
  // One scripted draw: the grade die, then the index in the pool.
  void script_draw(int r, int index) { pf().random.script({r, index}); }
};

TEST_F(RosterTest, TheRosterHoldsEveryHeroButListsOnlyOwnedOnesAndHeldShards) {
  EXPECT_EQ(roster().StaffClassDict.size(), im().gameDictionary->StaffDict.size());
  EXPECT_NE(roster().StaffClassDict.at(1), im().gameDictionary->StaffDict.at(1));  // its own records
  // 205 is marked before 1 on purpose: the cells below must still come out in id order, not in the
  // order the heroes were gained.
  staff(205).Is_Have = true;
  staff(1).Is_Have = true;
  chip(8001).Chips_Count = 3;
  press("ShrinkMenu_InfoWin/ViewCardBtn");
  ASSERT_TRUE(shown("Card_InfoWin"));
  ASSERT_EQ(cells("Card_InfoWin/StaffContent"), 2u);
  EXPECT_EQ(text("Card_InfoWin/StaffContent/0/Icon"), staff(1).Name);  // map order
  EXPECT_EQ(pf().ui.find("Card_InfoWin/StaffContent/0/Icon")->style(), "Wupink_Cheng");
  EXPECT_EQ(text("Card_InfoWin/StaffContent/1/LevelText"), "Lv.1");
  EXPECT_FALSE(shown("Card_InfoWin/StaffContent/1/FightMark"));

  press("Card_InfoWin/ChipsTabBtn");
  EXPECT_FALSE(shown("Card_InfoWin/StaffContent"));
  // Just one shard record has a count above zero, so the tab shows one cell however many shard
  // records the roster holds.
  ASSERT_EQ(cells("Card_InfoWin/ChipsContent"), 1u);
  EXPECT_EQ(text("Card_InfoWin/ChipsContent/0/CountText"), "3");
  press("Card_InfoWin/ChipsContent/0/Current_ClikBtn");
  EXPECT_TRUE(shown("Information_Chip_InfoWin"));
  EXPECT_EQ(text("Information_Chip_InfoWin/Concontent"), chip(8001).Concontent);
  // The chip detail covers the card window; whatever closes the card window closes it too.
  pf().ui.find("Card_InfoWin/CloseBtn")->press();
  // The button was pressed on the element itself, because a press by path is refused while another
  // window covers its target.
  EXPECT_FALSE(shown("Card_InfoWin"));
  EXPECT_FALSE(shown("Information_Chip_InfoWin"));
}

TEST_F(RosterTest, ClosingTheSecondTutorialDialogGivesHero210) {
  EXPECT_FALSE(staff(210).Is_Have);
  // The fixture skipped the tutorial, so the dialog is opened directly by its id.
  im().help_ConctrlCenter->ShowDialog(90002);
  press("Dialog_InfoWin/DialogCloseBtn");
  EXPECT_TRUE(staff(210).Is_Have);
  press("ShrinkMenu_InfoWin/ViewCardBtn");
  // One cell also shows that a new game starts with no hero of its own.
  EXPECT_EQ(cells("Card_InfoWin/StaffContent"), 1u);
}

TEST_F(RosterTest, PickerModesHandFreeHeroesOnAndOnlyCloseForBusyOnes) {
  std::vector<std::pair<std::string, int>> picked;
  // Each mode gets its own handler, and the handler records its mode, so a pick delivered to the
  // wrong one shows up as a wrong prefix such as "种植场景:205".
  for (const char* mode : {"默认场景", "单机布阵", "种植场景", "养殖场景"})
    roster().SetPickHandler(mode, [&picked, mode](const std::shared_ptr<StaffClass>& h, int cell) {
      picked.emplace_back(std::string(mode) + ":" + std::to_string(h->Id), cell);
    });
  staff(205).Is_Have = true;
  // handed says whether the handler must be called, stays_open whether the roster must still be on
  // screen after the click. The two are independent: a busy hero is not handed on, yet the window
  // closes.
  struct Case {
    const char* mode;
    int cell;
    int state;
    bool handed;
    bool stays_open;
  };
  // State 0 is a free hero, 1 and 2 are busy ones. The default mode hands on even a busy hero and
  // stays open. The other three hand on a free hero only, and close whichever was clicked.
  const Case cases[] = {
      {"默认场景", -1, 0, true, true},  {"默认场景", -1, 2, true, true},   {"单机布阵", 4, 0, true, false},
      {"单机布阵", 4, 2, false, false}, {"单机布阵", 4, 1, false, false},  {"种植场景", -1, 0, true, false},
      {"种植场景", -1, 1, false, false}, {"养殖场景", -1, 0, true, false}, {"养殖场景", -1, 2, false, false},
  };
  for (auto& c : cases) {
    picked.clear();
    staff(205).State = c.state;
    // The cell passed here must reach the handler unchanged: 4 for a place on the field, -1 where
    // the mode has no cell.
    roster().Show(c.mode, c.cell);
    press("Card_InfoWin/StaffContent/0/Current_ClikBtn");
    if (c.handed) {
      ASSERT_EQ(picked.size(), 1u) << c.mode << " state " << c.state;
      EXPECT_EQ(picked[0], std::make_pair(std::string(c.mode) + ":205", c.cell));
    } else {
      EXPECT_TRUE(picked.empty()) << c.mode << " state " << c.state;
    }
    EXPECT_EQ(roster().is_shown(), c.stays_open) << c.mode << " state " << c.state;
    // The default mode leaves the roster open, so it is closed here to give the next case the same
    // start.
    roster().Hide();
  }
}

TEST_F(RosterTest, TheRenameButtonSitsOnEachHeroInTheRosterAndChangesTheName) {
  staff(205).Is_Have = true;
  press("ShrinkMenu_InfoWin/ViewCardBtn");
  press("Card_InfoWin/StaffContent/0/ChangeNameBtn");
  ASSERT_TRUE(shown("ChangeName_InfoWin"));
  // The input opens with the current name in it, not empty.
  EXPECT_EQ(text("ChangeName_InfoWin/NameInput"), "猎户");
  ASSERT_EQ(game->set("ChangeName_InfoWin/NameInput", "神箭手阿木").status, 200);
  press("ChangeName_InfoWin/CloseBtn");
  EXPECT_EQ(staff(205).Name, "猎户");  // closing keeps the old name
  press("Card_InfoWin/StaffContent/0/ChangeNameBtn");
  ASSERT_EQ(game->set("ChangeName_InfoWin/NameInput", "神箭手阿木").status, 200);
  press("ChangeName_InfoWin/Yes");
  EXPECT_FALSE(shown("ChangeName_InfoWin"));
  EXPECT_EQ(staff(205).Name, "神箭手阿木");
  // The roster behind the dialog was not reopened, so its cell has to be refreshed by the rename
  // itself.
  EXPECT_EQ(text("Card_InfoWin/StaffContent/0/Icon"), "神箭手阿木");
  // An empty or blank name is refused and the window stays for another try.
  for (const char* blank : {"", "   ", "\u3000\u3000", " \t"}) {
    press("Card_InfoWin/StaffContent/0/ChangeNameBtn");
    ASSERT_EQ(game->set("ChangeName_InfoWin/NameInput", blank).status, 200);
    press("ChangeName_InfoWin/Yes");
    EXPECT_EQ(text("Tip/Content"), "名字不能为空！") << '"' << blank << '"';
    // The tip has to go before the rename window's own button is pressed below.
    press("Tip/CloseBtn");
    EXPECT_TRUE(shown("ChangeName_InfoWin"));
    EXPECT_EQ(staff(205).Name, "神箭手阿木");
    press("ChangeName_InfoWin/CloseBtn");
  }
  // Picking a hero for a job offers no renaming.
  roster().Show("单机布阵", 1);
  EXPECT_FALSE(shown("Card_InfoWin/StaffContent/0/ChangeNameBtn"));
}

// The 2000 and 20000 in the button names are not the prices: the buttons take 100 and 900
// diamonds. Each price is tried one diamond short and then exactly, which pins the limit from both
// sides.
TEST_F(RosterTest, PricesAreOneHundredAndNineHundredDiamonds) {
  press("ShrinkMenu_InfoWin/Recruit_Btn");
  ASSERT_TRUE(shown("RecruitConfirm_InfoWin"));
  give_diamonds(99);
  press("RecruitConfirm_InfoWin/Cost2000Btn");
  EXPECT_EQ(text("Tip/Content"), "钻石不足！");
  EXPECT_EQ(gp().Diamond(), 99);
  // A refused draw must leave no trace: balance untouched and no result panel.
  EXPECT_FALSE(shown("RecruitConfirm_InfoWin/OneRecruitTrans"));
  press("Tip/CloseBtn");

  give_diamonds(100);
  press("RecruitConfirm_InfoWin/Cost2000Btn");
  EXPECT_EQ(gp().Diamond(), 0);
  EXPECT_TRUE(shown("RecruitConfirm_InfoWin/OneRecruitTrans"));
  EXPECT_EQ(cells("RecruitConfirm_InfoWin/OneRecruitGrid"), 1u);
  press("RecruitConfirm_InfoWin/MaskCloseBtn");
  EXPECT_FALSE(shown("RecruitConfirm_InfoWin/OneRecruitTrans"));

  give_diamonds(899);
  press("RecruitConfirm_InfoWin/Cost20000Btn");
  EXPECT_EQ(text("Tip/Content"), "钻石不足！");
  EXPECT_EQ(gp().Diamond(), 899);
  EXPECT_FALSE(shown("Recruit_InfoWin"));
  press("Tip/CloseBtn");
  give_diamonds(900);
  press("RecruitConfirm_InfoWin/Cost20000Btn");
  EXPECT_EQ(gp().Diamond(), 0);
  // No time has been advanced, so the ten results are settled at the press. The reveal only shows
  // them afterwards.
  EXPECT_EQ(recruit().Recruit_LS.size(), 10u);
}

TEST_F(RosterTest, NothingUnderTheTenDrawWindowCanBePressed) {
  press("ShrinkMenu_InfoWin/Recruit_Btn");
  // 900 for the ten-draw and 100 over, enough for a single draw. A refusal below therefore comes
  // from the covering window and not from a lack of diamonds.
  give_diamonds(1000);
  press("RecruitConfirm_InfoWin/Cost20000Btn");
  ASSERT_TRUE(shown("Recruit_InfoWin"));
  // The single draw and the menu lie under the pop-up, as out of reach as for a tap.
  for (auto* path : {"RecruitConfirm_InfoWin/Cost2000Btn", "ShrinkMenu_InfoWin/ShrinkBtn"}) {
    // Pressed through game directly, because the refusal and its reason are what is being checked.
    auto r = game->press(path);
    EXPECT_EQ(r.status, 409) << path;
    EXPECT_EQ(r.body.value("error", ""), "covered by Recruit_InfoWin") << path;
  }
  EXPECT_EQ(gp().Diamond(), 100);
  EXPECT_TRUE(shown("Recruit_InfoWin"));
  // Once the draws are shown and the pop-up closed, the menu answers again.
  advance(10);
  // Windows are closed from the top down, since each one blocks those beneath it. The ten cells
  // need one second to appear, and the close button shows only after the last.
  press("Recruit_InfoWin/CloseBtn");
  press("RecruitConfirm_InfoWin/CloseBtn");
  press("ShrinkMenu_InfoWin/ShrinkBtn");
}

TEST_F(RosterTest, TheGradeDieChoosesThePool) {
  struct Case {
    int r, index, hero;
  };
  // The index counts from 0 within the pool, so {49, 9} is the last of ten common heroes, 210, and
  // {79, 10} the last of eleven, 121. The rolls sit on the edges of each range: 1-49 and 100,
  // 50-79, 80-98, and 99 alone. No hero occurs twice, as a second draw would yield a shard id
  // instead.
  const Case cases[] = {{1, 0, 201},  {49, 9, 210}, {100, 3, 204}, {50, 0, 111}, {79, 10, 121},
                        {80, 0, 101}, {98, 9, 110}, {99, 0, 1},    {99, 5, 6}};
  for (auto& c : cases) {
    // Start from an empty list, so that the size and the first entry belong to this draw alone.
    recruit().Recruit_LS.clear();
    script_draw(c.r, c.index);
    recruit().CreatRandom(1);
    ASSERT_EQ(recruit().Recruit_LS.size(), 1u);
    EXPECT_EQ(recruit().Recruit_LS[0], c.hero) << "r " << c.r << " index " << c.index;
    EXPECT_TRUE(staff(c.hero).Is_Have);
  }
}

TEST_F(RosterTest, ADuplicateTurnsIntoShardsByQuality) {
  press("ShrinkMenu_InfoWin/Recruit_Btn");
  // Enough for exactly two single draws.
  give_diamonds(200);
  script_draw(1, 4);  // hero 205, not owned yet
  press("RecruitConfirm_InfoWin/Cost2000Btn");
  EXPECT_TRUE(staff(205).Is_Have);
  EXPECT_EQ(text("RecruitConfirm_InfoWin/OneRecruitGrid/0/Name"), "<color=#86E55C>猎户</color>");
  EXPECT_EQ(pf().ui.find("RecruitConfirm_InfoWin/OneRecruitGrid/0/Icon")->image(), "AllTextrue/Staff_T/Staff_205");
  EXPECT_FALSE(shown("RecruitConfirm_InfoWin/OneRecruitGrid/0/ChipCount"));

  script_draw(1, 4);  // the same hero again: quality 2 gives 8 shards
  press("RecruitConfirm_InfoWin/Cost2000Btn");
  EXPECT_EQ(chip(8032).Chips_Count, 8);
  // For a duplicate the result list holds the shard's id in place of the hero's. The first draw's
  // 205 is gone, so the button starts a new list each time.
  EXPECT_EQ(recruit().Recruit_LS, std::vector<int>{8032});
  EXPECT_TRUE(shown("RecruitConfirm_InfoWin/OneRecruitGrid/0/ChipCount"));
  EXPECT_EQ(text("RecruitConfirm_InfoWin/OneRecruitGrid/0/ChipCount"), "8");
  EXPECT_EQ(pf().ui.find("RecruitConfirm_InfoWin/OneRecruitGrid/0/Icon")->style(), "half");
  EXPECT_EQ(pf().ui.find("RecruitConfirm_InfoWin/OneRecruitGrid/0/Bg")->image(), "Icon/Other_Icon/Wupink_Lv");
  // New notices go to the end, so the last cell is the one from this draw.
  auto& notices = *pf().ui.find("PromptMessage_InFoWin/MessageTrans");
  EXPECT_EQ(notices.cell(notices.cell_count() - 1).field("MessageContent").text(), "猎户碎片 x 8");

  // Every quality, drawn as a duplicate of hero 201.
  struct Case {
    int quality, chips;
  };
  // Higher quality gives fewer shards. 0 and 6 lie outside the known range and give none, without
  // failing.
  for (auto c : {Case{1, 10}, Case{2, 8}, Case{3, 6}, Case{4, 5}, Case{5, 3}, Case{0, 0}, Case{6, 0}}) {
    staff(201).Is_Have = true;
    // Quality is read from the roster's record at the draw, so changing it here changes the
    // shards. It does not move the hero to another pool: the die still finds 201 among the common
    // ones.
    staff(201).Color_Prop = c.quality;
    // Reset so that the count below is this draw's yield and not a running total.
    chip(8028).Chips_Count = 0;
    recruit().Recruit_LS.clear();
    script_draw(1, 0);
    recruit().CreatRandom(1);
    EXPECT_EQ(chip(8028).Chips_Count, c.chips) << "quality " << c.quality;
    EXPECT_EQ(recruit().Recruit_LS, std::vector<int>{8028});  // the shard id even without shards
  }
}

TEST_F(RosterTest, OneRecruitmentNeverRepeatsATopGradeHeroEvenWhenAllSixAreOut) {
  // Ten top-grade draws, always the first hero left in the pool.
  for (int i = 0; i < 10; ++i) script_draw(99, 0);
  recruit().Recruit_LS.clear();
  recruit().CreatRandom(10);
  // Must be fatal: the next line takes the first six entries and would run past the end of a
  // shorter list.
  ASSERT_EQ(recruit().Recruit_LS.size(), 10u);
  std::vector<int> top(recruit().Recruit_LS.begin(), recruit().Recruit_LS.begin() + 6);
  EXPECT_EQ(top, (std::vector<int>{1, 2, 3, 4, 5, 6}));
  // The seventh to tenth fall to the next grade: 101 joins, then turns into its shards.
  EXPECT_EQ(recruit().Recruit_LS[6], 101);
  EXPECT_EQ(recruit().Recruit_LS[7], 8007);
  // Results eight to ten are three duplicates of 101, each worth 5 shards.
  EXPECT_EQ(chip(8007).Chips_Count, 3 * 5);

  // The pools are whole again at the next recruitment; other grades may repeat within one.
  script_draw(99, 0);
  script_draw(99, 0);
  script_draw(1, 2);
  script_draw(1, 2);
  recruit().Recruit_LS.clear();
  recruit().CreatRandom(4);
  // Heroes 1 and 2 are owned since the first recruitment, so they come back as shards. The second
  // roll also uses index 0 but gets 2, because 1 has left the pool for this recruitment. 203 is
  // new, then repeats as 8030.
  EXPECT_EQ(recruit().Recruit_LS, (std::vector<int>{8001, 8002, 203, 8030}));
}

TEST_F(RosterTest, SeededTenDrawsKeepTopGradeHeroesDistinct) {
  pf().random.seed(2024);
  int top_draws = 0;
  for (int round = 0; round < 300; ++round) {
    // Nobody is owned at the start of a round, so a top-grade repeat within it would come out as
    // shards.
    for (auto& [id, h] : roster().StaffClassDict) h->Is_Have = false;
    recruit().Recruit_LS.clear();
    recruit().CreatRandom(10);
    std::vector<int> top;
    // Shards 8001-8006 are mapped back to heroes 1-6, so hero 3 followed by its shards 8003 counts
    // as the same hero twice and fails the check below.
    for (int id : recruit().Recruit_LS)
      if ((id >= 1 && id <= 6) || (id >= 8001 && id <= 8006)) top.push_back(id >= 8001 ? id - 8000 : id);
    std::set<int> distinct(top.begin(), top.end());
    ASSERT_EQ(distinct.size(), top.size()) << "round " << round;
    top_draws += static_cast<int>(top.size());
  }
  // Guards against a check that passes on nothing: at 1% a draw, 3000 draws should bring about 30
  // top-grade results.
  EXPECT_GT(top_draws, 0);
}

TEST_F(RosterTest, TheTenDrawRevealsACellEveryTenthOfASecondAndSavesAtOnce) {
  press("ShrinkMenu_InfoWin/Recruit_Btn");
  give_diamonds(900);
  press("RecruitConfirm_InfoWin/Cost20000Btn");
  // The clock has not moved since the press, so whatever is written now was queued by the
  // recruitment itself.
  commit();
  // Saved before the reveal has finished.
  EXPECT_TRUE(rows->rows().count("英雄"));
  EXPECT_TRUE(rows->rows().count("英雄碎片"));
  ASSERT_TRUE(shown("Recruit_InfoWin"));
  EXPECT_EQ(cells("Recruit_InfoWin/RecruitContent"), 0u);
  EXPECT_FALSE(shown("Recruit_InfoWin/CloseBtn"));
  advance(0.1);
  EXPECT_EQ(cells("Recruit_InfoWin/RecruitContent"), 1u);
  advance(0.5);
  // 0.6 seconds in total, hence six cells.
  EXPECT_EQ(cells("Recruit_InfoWin/RecruitContent"), 6u);
  EXPECT_FALSE(shown("Recruit_InfoWin/CloseBtn"));
  // The close button cannot be used while cells are still appearing, even by a direct press.
  EXPECT_EQ(game->press("Recruit_InfoWin/CloseBtn").status, 409);
  advance(0.4);
  EXPECT_EQ(cells("Recruit_InfoWin/RecruitContent"), 10u);
  EXPECT_TRUE(shown("Recruit_InfoWin/CloseBtn"));
  EXPECT_EQ(recruit().Recruit_Num, 0);
  press("Recruit_InfoWin/CloseBtn");
  EXPECT_FALSE(shown("Recruit_InfoWin"));
  // Closing empties the grid, so the next ten-draw starts from zero cells.
  EXPECT_EQ(cells("Recruit_InfoWin/RecruitContent"), 0u);
}

TEST_F(RosterTest, HeroesAndShardsComeBackFromTheSaveWithTheLaterRecruits) {
  staff(205).Is_Have = true;
  staff(205).Level_Staff = 7;
  staff(205).Name = "阿木";
  // The worn piece is stored along with its hero; EquipsKey is checked after loading to see that
  // this very piece came back.
  auto worn = std::make_shared<EquipClass>();
  worn->Id = 3002;
  worn->EquipsKey = 42;
  worn->WearEquip = true;
  staff(205).Weapon = worn;
  chip(8003).Chips_Count = 12;
  game->tap_object("save_npc");
  press("Tip/CloseBtn");
  commit();
  // After the save: a recruit writes both keys at once.
  press("ShrinkMenu_InfoWin/Recruit_Btn");
  give_diamonds(100);
  script_draw(99, 1);  // hero 2
  press("RecruitConfirm_InfoWin/Cost2000Btn");
  commit();

  // From here on the state comes from the stored rows, not from the objects set up above.
  restart();
  press("GameMain_InfoWin/ContinueGame_Btn");
  advance(1.05);
  commit();
  EXPECT_TRUE(staff(205).Is_Have);
  EXPECT_EQ(staff(205).Level_Staff, 7);
  EXPECT_EQ(staff(205).Name, "阿木");
  ASSERT_NE(staff(205).Weapon, nullptr);
  EXPECT_EQ(staff(205).Weapon->EquipsKey, 42);
  EXPECT_TRUE(staff(2).Is_Have);
  // Index 1 drew hero 2, and loading must not turn the heroes nobody owns into owned ones.
  EXPECT_FALSE(staff(1).Is_Have);
  // The recruit rewrote the shard key after the save, and had to keep these 12.
  EXPECT_EQ(chip(8003).Chips_Count, 12);
  // Loading fills in the full set of records; it does not shrink the roster to the owned heroes.
  EXPECT_EQ(roster().StaffClassDict.size(), im().gameDictionary->StaffDict.size());
}

TEST_F(RosterTest, AHeroKeyOfTheWrongKindStopsTheLoad) {
  game->tap_object("save_npc");
  commit();
  // The right kind, but an array as content. The second attempt below has another kind altogether.
  // Both must make ReadSave return false.
  rows->rows()["英雄"] = StoredValue{"StaffMap", "[1, 2, 3]", 1};
  restart();
  std::string problem;
  EXPECT_FALSE(im().game_Load->ReadSave(problem));
  // The message has to name the key that could not be read.
  EXPECT_NE(problem.find("英雄"), std::string::npos) << problem;
  rows->rows()["英雄"] = StoredValue{"text", "\"x\"", 1};
  EXPECT_FALSE(im().game_Load->ReadSave(problem));
}

// The grade (0 common .. 3 top) a recruit result came from: a new hero by its id, shards by the
// hero they belong to.
int grade_of(Card_InfoWin& roster, const Recruit_InfoWin& recruit, int id) {
  // Hero ids stay far below 1000 and shard ids start above 8000, so the size tells them apart:
  // 8032 leads to hero 205, which is in D, grade 0.
  if (id > 1000) id = roster.StaffChip_Save.at(id)->YuanGodID;
  // From common to top, so the index is the grade and matches the order of Odds().grades. Callers
  // ask after the draw, so A must still list a top hero who was just drawn.
  const std::vector<int>* pools[] = {&recruit.D, &recruit.C, &recruit.B, &recruit.A};
  for (int g = 0; g < 4; ++g)
    if (std::ranges::find(*pools[g], id) != pools[g]->end()) return g;
  // Records the failure without stopping; the 0 returned keeps the caller's array index valid.
  ADD_FAILURE() << "result " << id << " is in no pool";
  return 0;
}

TEST_F(RosterTest, ThePublishedOddsAreShownAndHoldOverTwentyThousandDraws) {
  press("ShrinkMenu_InfoWin/Recruit_Btn");
  press("RecruitConfirm_InfoWin/OddsBtn");
  ASSERT_TRUE(shown("RecruitConfirm_InfoWin/OddsTrans"));
  auto odds = recruit().Odds();
  // What the window says, row by row from the top grade down.
  std::vector<std::string> rows;
  auto& list = *pf().ui.find("RecruitConfirm_InfoWin/OddsList");
  for (std::size_t i = 0; i < list.cell_count(); ++i) rows.push_back(list.cell(i).field("Text").text());
  ASSERT_EQ(rows.size(), 12u);
  // One percent shared by six heroes is 0.1667%, shown rounded to 0.17%.
  EXPECT_EQ(rows[1], "特级英雄（6名）：1.00%，其中每名 0.17%");
  EXPECT_EQ(rows[4], "普通英雄（10名）：50.00%，其中每名 5.00%");
  // At least one in ten is 1 - 0.99^10 = 9.56%. For the common grade below it is 1 - 0.5^10 =
  // 99.90%.
  EXPECT_EQ(rows[6], "特级英雄：至少一名 9.56%，平均 0.10 名");
  EXPECT_EQ(rows[9], "普通英雄：至少一名 99.90%，平均 5.00 名");
  EXPECT_NE(rows[10].find("不会重复"), std::string::npos);

  // Compares a measured share with its published chance, allowing 4.5 standard deviations of a
  // binomial count. For p = 0.01 and n = 20000 sigma is about 0.0007, so the share may lie between
  // roughly 0.68% and 1.32%.
  auto within = [](int hits, int n, double p, const std::string& what) {
    double sigma = std::sqrt(p * (1 - p) / n);
    EXPECT_NEAR(hits / double(n), p, 4.5 * sigma) << what;
  };
  const int n = 20000;
  // A fixed seed makes the run repeatable, so it cannot fail now and then by chance.
  pf().random.seed(7);
  // Single draws: each grade and each hero of it.
  std::array<int, 4> grade_hits{};
  std::map<int, int> hero_hits;
  for (int i = 0; i < n; ++i) {
    recruit().Recruit_LS.clear();
    recruit().CreatRandom(1);
    ++grade_hits[static_cast<std::size_t>(grade_of(roster(), recruit(), recruit().Recruit_LS.at(0)))];
    // CurrentSc is the hero drawn, even when the list holds the shard id, so duplicates count for
    // their hero too.
    ++hero_hits[recruit().CurrentSc->Id];
  }
  const std::vector<int>* pools[] = {&recruit().D, &recruit().C, &recruit().B, &recruit().A};
  for (std::size_t g = 0; g < 4; ++g) {
    auto& grade = odds.grades[g];
    within(grade_hits[g], n, grade.perDraw, grade.name);
    // A hero never drawn reads as 0 hits from the map and is still held to the published chance.
    for (int id : *pools[g]) within(hero_hits[id], n, grade.perHero, "hero " + std::to_string(id));
  }
  // Ten-draws, 2000 of them (20000 draws): at least one of each grade, and how many on average.
  const int tens = n / 10;
  std::array<int, 4> at_least{}, total{};
  for (int i = 0; i < tens; ++i) {
    recruit().Recruit_LS.clear();
    recruit().CreatRandom(10);
    std::array<int, 4> got{};
    for (int id : recruit().Recruit_LS) ++got[static_cast<std::size_t>(grade_of(roster(), recruit(), id))];
    // The comparison adds 1 at most per ten-draw, while total adds each result of the grade.
    for (std::size_t g = 0; g < 4; ++g) at_least[g] += got[g] > 0, total[g] += got[g];
  }
  for (std::size_t g = 0; g < 4; ++g) {
    auto& grade = odds.grades[g];
    within(at_least[g], tens, grade.tenAtLeast, grade.name + " at least one");
    // The spread of an average over many ten-draws: one ten-draw has variance 10p(1 - p), divided
    // by the number of ten-draws. For the common grade that is sqrt(2.5 / 2000), about 0.035, so
    // the mean may stray about 0.16 from 5.
    double sigma = std::sqrt(10 * grade.perDraw * (1 - grade.perDraw) / tens);
    EXPECT_NEAR(total[g] / double(tens), grade.tenMean, 4.5 * sigma) << grade.name << " mean";
  }
  press("RecruitConfirm_InfoWin/OddsCloseBtn");
  EXPECT_FALSE(shown("RecruitConfirm_InfoWin/OddsTrans"));
}

TEST_F(RosterTest, TheOddsFollowTheDieAndThePools) {
  // The die's index over every r, as Rand_Odds gives it: 1-49 and 100 common, 99 top.
  auto chances = SetEquipInfo::OddsChances({50, 30, 19, 1});
  // 49 values from 1 to 49, plus 100, make 50 of 100.
  EXPECT_DOUBLE_EQ(chances[0], 0.50);
  EXPECT_DOUBLE_EQ(chances[3], 0.01);
  EXPECT_EQ(SetEquipInfo::OddsIndex(100, {50, 30, 19, 1}), 0);
  // Other weights move what is published with them: 40/40/15/5 over pools of 10/11/10/6.
  auto skewed = SetEquipInfo::OddsChances({40, 40, 15, 5});
  EXPECT_DOUBLE_EQ(skewed[1], 0.40);
  EXPECT_DOUBLE_EQ(skewed[3], 0.05);
  // A ten-draw's top grade: on average a little under ten times one draw, since a seventh top draw
  // falls to the high grade; never above it.
  auto odds = recruit().Odds();
  EXPECT_LE(odds.grades[3].tenMean, 10 * odds.grades[3].perDraw);
  // The no-repeat rule starts to matter after six top draws, so it cannot change the chance of
  // getting at least one.
  EXPECT_NEAR(odds.grades[3].tenAtLeast, 1 - std::pow(0.99, 10), 1e-12);
  double sum = 0;
  for (auto& g : odds.grades) sum += g.tenMean;
  // Each draw lands in exactly one grade, so what the top grade loses to the rule the high grade
  // gains, and the means still add up to ten.
  EXPECT_NEAR(sum, 10, 1e-9);
}

}  // namespace
}  // namespace sky::test
