// The hero view, suits, stars, attribute points, practice, and the equipment list and piece view.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/data/game_dictionary.h"
#include "core/data/records.h"
#include "core/game_player.h"
#include "core/guide_controller.h"
#include "core/messages.h"
#include "core/save_steps.h"
#include "fixtures/game_fixture.h"
#include "heroes/card_info_win.h"
#include "heroes/equip_win.h"
#include "heroes/practice.h"
#include "heroes/staff_class.h"
#include "heroes/staff_growth.h"
#include "heroes/staff_prop_win.h"
#include "heroes/suits.h"
#include "inventory/gem_windows.h"
#include "inventory/knapsack.h"
#include "inventory/strengthen_furnace.h"

namespace sky::test {
namespace {

// The seven totals a suit can move, compared as one value.
struct Totals {
  int hp = 0, attack = 0, magic = 0, defense = 0, magicDefense = 0, speed = 0, hit = 0;
  // Compares all seven fields, so one EXPECT_EQ also catches a bonus that landed on the wrong
  // value.
  bool operator==(const Totals&) const = default;
  Totals operator+(const Totals& o) const {
    return {hp + o.hp, attack + o.attack, magic + o.magic, defense + o.defense, magicDefense + o.magicDefense,
            speed + o.speed, hit + o.hit};
  }
};
// GoogleTest prints a failed comparison through this operator; without it the message would show
// raw bytes.
std::ostream& operator<<(std::ostream& os, const Totals& t) {
  return os << "{hp " << t.hp << " atk " << t.attack << " mag " << t.magic << " def " << t.defense << " mdef "
            << t.magicDefense << " spd " << t.speed << " hit " << t.hit << "}";
}
Totals totals(const StaffClass& sc) {
  return {sc.Z_Hp, sc.Z_Attack, sc.Z_MagicAttack, sc.Z_Defense, sc.Z_MagicDefense, sc.Z_Speed, sc.Z_Hit};
}
// Overwrites the seven totals and nothing else: level, attributes, Z_HitDamage and worn pieces
// stay as they were.
void set_totals(StaffClass& sc, const Totals& t) {
  sc.Z_Hp = t.hp, sc.Z_Attack = t.attack, sc.Z_MagicAttack = t.magic, sc.Z_Defense = t.defense;
  sc.Z_MagicDefense = t.magicDefense, sc.Z_Speed = t.speed, sc.Z_Hit = t.hit;
}

// The five armour pieces of the test data (all of suit "幽暗", grade 10).
constexpr int kArmour[] = {3602, 3502, 3402, 3202, 3302};

// Starts every test in a new game past the tutorial. Helpers write hero and piece records directly
// and drive the windows for the rule under test. Until a save and load, a worn piece is one shared
// record, held by both the bag and the hero's slot.
class HeroViewTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    new_game_without_tutorial();
  }
  StaffProp_InfoWin& view() { return *im().staffProp_InfoWin; }
  Equip_InfoWin& list() { return *im().equip_InfoWin; }
  LookEquip_InfoWin& look() { return *im().lookEquip_InfoWin; }
  Knapsack_ConctrlCenter& bag() { return *im().knapsack; }
  GamePlayer_ControlCenter& gp() { return *im().gamePlayer_ControlCenter; }
  // Makes a roster record owned at the given level without adding what real level-ups would give,
  // so totals stay at their starting values. The default of 30 is high enough for the grade 10
  // pieces used here.
  std::shared_ptr<StaffClass> hero(int id, int level = 30) {
    auto& h = im().card_InfoWin->StaffClassDict.at(id);
    h->Is_Have = true;
    h->Level_Staff = level;
    return h;
  }
  // A new bag piece of row `id`; `bare` takes every value and entry away so only suits move totals.
  std::shared_ptr<EquipClass> piece(int id, const std::string& suit = "", bool bare = false) {
    // AddEquips rolls quality, entries and values, and returns null once the bag is full, so a
    // test must stay below that limit.
    auto ec = bag().AddEquips(id);
    if (!suit.empty()) ec->SuitName = suit;
    if (bare) {
      // The record is emptied in place, not replaced, because the bag holds the same pointer.
      // EquipsKey has to survive, since it is what identifies a piece across a save; Type_ and
      // Grade are kept for the slot and the level check.
      auto keep = *ec;
      *ec = EquipClass{};
      ec->Id = keep.Id, ec->Name = keep.Name, ec->Icon = keep.Icon, ec->Type_ = keep.Type_, ec->Grade = keep.Grade;
      ec->SuitName = keep.SuitName, ec->Color_ = keep.Color_, ec->EquipsKey = keep.EquipsKey;
    }
    return ec;
  }
  void wear(const std::shared_ptr<StaffClass>& h, const std::shared_ptr<EquipClass>& ec) {
    // The put-on acts on the view's CurrentStaff, so the right hero must be shown first. Show is
    // skipped when it already is, as it would switch the view back to the values tab.
    if (view().CurrentStaff != h) view().Show(h);
    view().SetWearBtn(ec);
  }
  void take_off(const std::shared_ptr<StaffClass>& h, const std::shared_ptr<EquipClass>& ec) {
    if (view().CurrentStaff != h) view().Show(h);
    view().TX_EquipBtn(ec);
  }
  int items(int id) { return bag().KnapsackPropDict.at(id)->Count_Int; }
  int gems(int id) { return bag().KnapsackGemsDict.at(id)->Count; }
  bool listed(const std::shared_ptr<EquipClass>& ec) {
    // Compares pointers, not keys: after a restart, pass the record found in the loaded bag, not
    // one kept from before.
    return std::any_of(list().grids.begin(), list().grids.end(), [&](auto& g) { return g->CurrentEquip == ec; });
  }
  void close_tip() {
    if (shown("Tip")) press("Tip/CloseBtn");
  }
};

// ---- suits ----

struct SuitRow {
  const char* name;
  Totals three;  // added at the third piece
  // Percentages at five pieces work on totals that already hold the three-piece bonus. For "神圣"
  // attack goes from 1000 to 1030 at three, and the 103 added at five is a tenth of 1030.
  Totals five;   // added at the fifth
};
// From {hp 1000, atk 1000, mag 1000, def 1000, mdef 1000, spd 100, hit 100}.
const SuitRow kSuits[] = {
    {"幽暗", {0, 0, 0, 0, 0, 50, 50}, {0, 0, 0, 0, 0, 100, 30}},
    {"死灵", {0, 0, 50, 0, 0, 0, 0}, {0, 0, 210, 0, 0, 0, 0}},
    {"远征军", {0, 30, 0, 0, 100, 0, 0}, {}},
    {"烈焰", {0, 0, 100, 0, 0, 0, 0}, {0, 0, 300, 0, 0, 0, 0}},
    {"无畏", {0, 80, 0, 0, 0, 0, 0}, {}},
    {"暗黑", {0, 50, 0, 0, 0, 0, 0}, {0, 210, 0, 0, 0, 0, 0}},
    {"神圣", {100, 30, 0, 0, 0, 0, 0}, {0, 103, 0, 0, 0, 0, 0}},
    {"众神", {0, 0, 0, 50, 0, 0, 0}, {0, 0, 0, 210, 200, 0, 0}},
    {"贤者", {0, 0, 50, 0, 0, 0, 0}, {0, 0, 525, 0, 0, 0, 0}},
    {"教主", {0, 0, 30, 0, 0, 0, 0}, {0, 0, 50, 0, 0, 0, 0}},
};

// Runs each suit up to five pieces and back down to none, comparing all totals after nearly every
// step. The way down must mirror the way up, although the totals a percentage was taken from have
// changed by then.
TEST_F(HeroViewTest, EachSuitOpensAtThreeAndFiveAndClosesAtFourAndTwoWithExactlyWhatItAdded) {
  const Totals base{1000, 1000, 1000, 1000, 1000, 100, 100};
  for (auto& row : kSuits) {
    SCOPED_TRACE(row.name);
    auto h = hero(1);
    // Every row reuses hero 1, so suit entries and totals are put back before the next suit
    // starts.
    h->SaveStaffSuit.clear();
    set_totals(*h, base);
    std::vector<std::shared_ptr<EquipClass>> pieces;
    for (int id : kArmour) pieces.push_back(piece(id, row.name, true));
    // Index i is the state with i + 1 pieces worn: one and two give nothing, three and four the
    // first bonus, five both.
    const Totals expected_on[] = {base, base, base + row.three, base + row.three, base + row.three + row.five};
    for (int i = 0; i < 5; ++i) {
      wear(h, pieces[i]);
      EXPECT_EQ(totals(*h), expected_on[i]) << "piece " << i + 1 << " on";
    }
    ASSERT_TRUE(h->SaveStaffSuit.count(row.name));
    EXPECT_TRUE(h->SaveStaffSuit.at(row.name).Suit3_Open);
    EXPECT_TRUE(h->SaveStaffSuit.at(row.name).Suit5_Open);
    // Off to 4, 3, 2.
    take_off(h, pieces[4]);
    EXPECT_EQ(totals(*h), base + row.three);
    // With four pieces left just the five-piece flag closes; the entry itself must stay, because
    // it still carries the open three-piece bonus.
    EXPECT_FALSE(h->SaveStaffSuit.at(row.name).Suit5_Open);
    take_off(h, pieces[3]);
    EXPECT_EQ(totals(*h), base + row.three);
    take_off(h, pieces[2]);
    EXPECT_EQ(totals(*h), base);
    // At two pieces the whole entry is erased, so a missing entry means that no bonus of this suit
    // is open.
    EXPECT_FALSE(h->SaveStaffSuit.count(row.name));
    take_off(h, pieces[1]);
    take_off(h, pieces[0]);
    EXPECT_EQ(totals(*h), base);
  }
}

TEST_F(HeroViewTest, APercentageBonusIsFrozenAndEachHeroKeepsItsOwnAmount) {
  auto a = hero(1), b = hero(2);
  set_totals(*a, {1000, 1000, 1000, 1000, 1000, 100, 100});
  set_totals(*b, {1000, 2000, 1000, 1000, 1000, 100, 100});
  std::vector<std::shared_ptr<EquipClass>> pa, pb;
  for (int id : kArmour) pa.push_back(piece(id, "暗黑", true)), pb.push_back(piece(id, "暗黑", true));
  for (auto& p : pa) wear(a, p);
  for (auto& p : pb) wear(b, p);
  EXPECT_EQ(a->SaveStaffSuit.at("暗黑").Suit5_AddAttack, 210);  // 20 % of 1050
  EXPECT_EQ(b->SaveStaffSuit.at("暗黑").Suit5_AddAttack, 410);  // 20 % of 2050
  // Attack now stands at 1000 + 50 + 210 + 1000 = 2260. Closing must subtract the stored 210 and
  // leave 2050; working out 20 % afresh would take 452.
  a->Z_Attack += 1000;  // a level, a star, anything between opening and closing
  take_off(a, pa[0]);
  EXPECT_EQ(a->Z_Attack, 1000 + 1050);
  // Hero b opened the same suit from another base: 2000 + 50 = 2050, plus 410. Were the amount
  // kept per suit instead of per hero, closing a's bonus would disturb this one.
  EXPECT_EQ(b->Z_Attack, 2050 + 410);
  EXPECT_EQ(b->SaveStaffSuit.at("暗黑").Suit5_AddAttack, 410);
}

TEST_F(HeroViewTest, PiecesWithoutASuitAndWeaponsNeverChangeSuitState) {
  auto h = hero(1);
  set_totals(*h, {1000, 1000, 1000, 1000, 1000, 100, 100});
  std::vector<std::shared_ptr<EquipClass>> pieces;
  for (int id : kArmour) pieces.push_back(piece(id, "暗黑", true));
  for (int i = 0; i < 3; ++i) wear(h, pieces[i]);
  // Three bare pieces are on, so attack holds the 50 of the three-piece bonus. The weapon must
  // neither add it again nor take it away.
  const auto at_three = totals(*h);
  // A suit weapon (bad data) would re-run the count of three and replace the entry.
  auto sword = piece(3002, "暗黑", true);
  wear(h, sword);
  EXPECT_EQ(totals(*h), at_three);
  take_off(h, sword);
  EXPECT_EQ(totals(*h), at_three);
  auto plain = piece(3201, "无", true);
  take_off(h, pieces[2]);  // two left: the three-piece bonus closes
  wear(h, plain);          // a "无" piece in the pants slot changes nothing
  // Two suit pieces and one plain piece fill three slots, yet the count goes by suit name, so the
  // bonus stays closed.
  EXPECT_FALSE(h->SaveStaffSuit.count("暗黑"));
  // A count of 5 or 4 without an entry does nothing.
  h->SaveStaffSuit.clear();
  const auto before = totals(*h);
  sky::suit_after_take_off(*h, *pieces[0]);
  EXPECT_EQ(totals(*h), before);
}

// ---- wearing ----

TEST_F(HeroViewTest, WearingAndTakingOffReturnsEveryTotalAlsoAfterSaveAndLoad) {
  auto h = hero(1);
  // A copy by value: the shared record changes below, while these numbers stay as the reference
  // for the end of the test.
  const StaffClass start = *h;
  auto armour = piece(3602);
  auto sword = piece(3002);
  // Through the view as a player: the empty weapon slot lists weapons, the piece view equips.
  view().Show(h);
  press("StaffProp_InfoWin/WeaponBtn");
  ASSERT_TRUE(shown("Equip_InfoWin"));
  EXPECT_EQ(list().CurrentScene, "属性场景");
  // The bag holds armour and a sword, but the list opened from the weapon slot shows just the
  // sword.
  ASSERT_EQ(list().grids.size(), 1u);
  press("Equip_InfoWin/EquipContent/0/Current_ClikBtn");
  EXPECT_EQ(text("LookEquip_InfoWin/Select_Btn"), "装备");
  press("LookEquip_InfoWin/Select_Btn");
  EXPECT_EQ(h->Weapon, sword);
  EXPECT_TRUE(sword->WearEquip);
  EXPECT_FALSE(shown("Equip_InfoWin"));
  EXPECT_EQ(pf().ui.find("StaffProp_InfoWin/WeaponBtn/Icon")->image(), "Icon/Equip_Icon/" + sword->Icon);
  EXPECT_EQ(text("StaffProp_InfoWin/AttackText"), std::to_string(h->Z_Attack));
  wear(h, armour);
  EXPECT_NE(h->Z_Hp, start.Z_Hp);

  // From here the test goes through the store: save, commit, a new game object, then continue.
  // Every pointer taken before the restart belongs to the old game and says nothing about the
  // loaded one.
  im().game_Save->ExitGameSaveGame();
  commit();
  restart();
  press("GameMain_InfoWin/ContinueGame_Btn");
  // Continuing takes game time, so the loaded roster is read only after a little more than a
  // second has run.
  advance(1.05);
  commit();
  im().guideController->EndGuide();
  auto loaded = im().card_InfoWin->StaffClassDict.at(1);
  ASSERT_NE(loaded->Weapon, nullptr);
  // Slot and bag records are matched by EquipsKey, because loading builds them separately and
  // their pointers differ.
  auto bag_copy = *std::find_if(bag().EquipList.begin(), bag().EquipList.end(),
                                [&](auto& e) { return e->EquipsKey == loaded->Weapon->EquipsKey; });
  EXPECT_NE(bag_copy, loaded->Weapon);  // the slot and the bag hold separate records now
  EXPECT_TRUE(bag_copy->WearEquip);
  view().Show(loaded);
  press("StaffProp_InfoWin/WeaponBtn");  // a filled slot opens the piece view
  ASSERT_TRUE(shown("LookEquip_InfoWin/TX_Btn"));
  press("LookEquip_InfoWin/TX_Btn");
  EXPECT_EQ(loaded->Weapon, nullptr);
  // The view was given the slot's record, but the flag must clear on the bag's separate one too. A
  // take-off that touched just the pointer it was handed would leave the piece marked as worn and
  // out of the list.
  EXPECT_FALSE(bag_copy->WearEquip);
  view().TX_EquipBtn(loaded->Clothes);
  EXPECT_EQ(totals(*loaded), totals(start));
  // Power and hit damage are not part of Totals, so they are compared on their own; rolled entries
  // can move attributes as well.
  EXPECT_EQ(loaded->Pwoer, start.Pwoer);
  EXPECT_EQ(loaded->Z_HitDamage, start.Z_HitDamage);
  press("StaffProp_InfoWin/CloseBtn");
  press("ShrinkMenu_InfoWin/ShrinkBtn");
  press("ShrinkMenu_InfoWin/Equip_Btn");
  EXPECT_TRUE(listed(bag_copy));
}

TEST_F(HeroViewTest, TheLevelCheckAndAFailedChangeLeaveTheOldPieceOff) {
  // Level 9 lies between the two grades: enough for the grade 1 piece, one short for grade 10.
  auto h = hero(1, 9);
  auto low = piece(3201);    // grade 1
  auto high = piece(3202);   // grade 10
  wear(h, high);
  EXPECT_EQ(text("Tip/Content"), "英雄等级不够!");
  EXPECT_EQ(h->Pants, nullptr);
  EXPECT_FALSE(high->WearEquip);
  close_tip();
  wear(h, low);
  ASSERT_EQ(h->Pants, low);
  const auto with_low = totals(*h);
  view().ChangeWearBtn(low, high);  // level 9: the old piece comes off, the new one does not go on
  EXPECT_EQ(h->Pants, nullptr);
  EXPECT_FALSE(low->WearEquip);
  // The totals must move too: an empty slot with the old values still added would leave the hero
  // stronger for good.
  EXPECT_NE(totals(*h), with_low);
  close_tip();
  // A level equal to the grade is enough, so the same change that failed at 9 goes through at 10.
  h->Level_Staff = 10;
  wear(h, low);
  view().ChangeWearBtn(low, high);
  EXPECT_EQ(h->Pants, high);
  EXPECT_FALSE(low->WearEquip);
  EXPECT_TRUE(high->WearEquip);
}

TEST_F(HeroViewTest, AnotherHeroShownUnderAnOpenPieceViewIsLeftAlone) {
  auto a = hero(1), b = hero(2);
  // All three come from one row and so compete for the same slot; their rolled values can differ,
  // which is why they are told apart by pointer.
  auto pa = piece(3202), pb = piece(3202), spare = piece(3202);
  const auto b_bare = totals(*b);
  wear(a, pa);
  wear(b, pb);
  const auto ta = totals(*a), tb = totals(*b);
  view().Show(a);
  press("StaffProp_InfoWin/PantsBtn");  // a's piece in the piece view
  view().Show(b);                       // the roster stays open: another hero is picked
  press("LookEquip_InfoWin/TX_Btn");    // the view still shows a's piece
  // The take-off is aimed at a's piece while b is the current hero. Applied blindly, it would
  // empty b's slot or subtract the values of a piece b does not wear.
  EXPECT_EQ(b->Pants, pb);
  EXPECT_EQ(a->Pants, pa);
  EXPECT_TRUE(pa->WearEquip);
  EXPECT_EQ(totals(*b), tb);
  view().ChangeWearBtn(pa, spare);  // a change of a piece b does not wear: nothing
  EXPECT_EQ(b->Pants, pb);
  EXPECT_FALSE(spare->WearEquip);
  // Put-on into a filled slot empties it first, as a change does; a worn piece is never put on.
  view().SetWearBtn(pa);
  EXPECT_EQ(b->Pants, pb);
  view().SetWearBtn(spare);
  // The filled slot is emptied before the new piece goes on. Overwriting it would leave pb flagged
  // as worn and its values in b's totals, which the last comparison would show.
  EXPECT_EQ(b->Pants, spare);
  EXPECT_FALSE(pb->WearEquip);
  EXPECT_EQ(totals(*a), ta);
  take_off(b, spare);
  EXPECT_EQ(totals(*b), b_bare);  // pb came off exactly before spare went on
}

// ---- the view ----

TEST_F(HeroViewTest, TheViewShowsTheHeroItsSkillsAndFollowsItsLevel) {
  auto h = hero(1, 1);
  h->Current_StaffExp = 25;
  h->Max_StaffExp = 100;
  press("ShrinkMenu_InfoWin/ShrinkBtn");
  press("ShrinkMenu_InfoWin/ViewCardBtn");
  press("Card_InfoWin/StaffContent/0/Current_ClikBtn");
  ASSERT_TRUE(shown("StaffProp_InfoWin"));
  EXPECT_TRUE(shown("Card_InfoWin"));  // the roster stays open
  EXPECT_EQ(pf().ui.find("StaffProp_InfoWin/Icon")->image(), "AllTextrue/Staff_T/" + h->Icon);
  EXPECT_EQ(text("StaffProp_InfoWin/HitDamageText"), std::to_string(h->Z_HitDamage) + "%");
  EXPECT_EQ(text("StaffProp_InfoWin/LevelText"), "Lv.1");
  EXPECT_EQ(text("StaffProp_InfoWin/ExpText"), "25/100");
  // The slider holds a share, not points: 25 of 100 is 0.25.
  EXPECT_DOUBLE_EQ(pf().ui.find("StaffProp_InfoWin/ExpSlider")->value(), 0.25);
  // An empty slot shows a placeholder picture of its kind, not a blank.
  EXPECT_EQ(pf().ui.find("StaffProp_InfoWin/WeaponBtn/Icon")->image(), "Icon/Other_Icon/An_Wuqi");
  EXPECT_EQ(pf().ui.find("StaffProp_InfoWin/GloveBtn/Icon")->image(), "Icon/Other_Icon/An_Shoutao");
  ASSERT_EQ(pf().ui.find("StaffProp_InfoWin/SkillContent")->cell_count(), h->SkillList.size());
  press("StaffProp_InfoWin/SkillContent/0/SkillBtn");
  EXPECT_EQ(text("StaffProp_InfoWin/SkillNameText"), h->SkillList[0]->Skill_Name);
  EXPECT_EQ(text("StaffProp_InfoWin/IntroduceText"), h->SkillList[0]->Introduce);
  game->set("StaffProp_InfoWin/UpGradeTog", true);
  EXPECT_FALSE(shown("StaffProp_InfoWin/SkillIntroduce"));
  EXPECT_FALSE(shown("StaffProp_InfoWin/PropertyTrans"));
  EXPECT_TRUE(shown("StaffProp_InfoWin/UpGrade_InfoWin"));
  // Experience from elsewhere reaches the shown hero's texts.
  Add_StaffExp(*h, 80);
  // The event names the hero by its record's address, and the view is expected to rewrite its
  // texts on hearing it.
  im().events.emit(sky::HeroExpChanged{h.get()});
  EXPECT_EQ(text("StaffProp_InfoWin/LevelText"), "Lv.2");
  // Showing another hero goes back to the values tab.
  view().Show(hero(2));
  EXPECT_TRUE(shown("StaffProp_InfoWin/PropertyTrans"));
  EXPECT_FALSE(shown("StaffProp_InfoWin/UpGrade_InfoWin"));
}

// ---- stars ----

TEST_F(HeroViewTest, StarsCostTheirShardsAndAddTheirValues) {
  struct Case {
    int hero, stars, shards;
    int stars_after, shards_after;
    bool button;
    const char* tip;
  };
  // Each row gives the hero, its stars and shards before, then what must hold after at most one
  // press. A refused press has to leave both stars and shards untouched, as with 29 shards where
  // 30 are needed.
  const Case cases[] = {
      {201, 0, 30, 1, 0, true, ""},              // quality 2
      {201, 0, 29, 0, 29, true, "英雄碎片不够！"},
      {1, 3, 150, 4, 0, true, ""},
      {1, 4, 300, 5, 0, false, ""},              // the fifth star hides the button
      {1, 5, 999, 5, 999, false, ""},            // full
      {202, 0, 999, 0, 999, false, ""},          // quality 1: never
  };
  for (auto& c : cases) {
    // Combines hero and stars into one number for failure messages: hero 1 with 4 stars reads 104.
    SCOPED_TRACE(c.hero * 100 + c.stars);
    close_tip();
    // Empties the tip, so a message left by an earlier case cannot satisfy this one.
    im().tip->ShowContent("");
    close_tip();
    auto h = hero(c.hero);
    // Stars are set without their values being added, so the totals read below are the base from
    // which a single star is measured.
    h->Star_Num = c.stars;
    auto& chip = *im().card_InfoWin->StaffChip_Save.at(h->StaffChipsID);
    chip.Chips_Count = c.shards;
    const auto before = totals(*h);
    view().Show(h);
    game->set("StaffProp_InfoWin/UpGradeTog", true);
    // At five stars or at quality 1 the button is hidden, so nothing is pressed and the case
    // checks that nothing changed.
    if (shown("StaffProp_InfoWin/Up_Btn")) press("StaffProp_InfoWin/Up_Btn");
    EXPECT_EQ(h->Star_Num, c.stars_after);
    EXPECT_EQ(chip.Chips_Count, c.shards_after);
    EXPECT_EQ(shown("StaffProp_InfoWin/Up_Btn"), c.button);
    // Gained is 0 or 1, so a refused case compares against a zero bonus with the same code.
    const int gained = c.stars_after - c.stars;
    const Totals star{400 * gained, 200 * gained, 200 * gained, 100 * gained, 100 * gained, 60 * gained, 0};
    EXPECT_EQ(totals(*h), before + star);
    EXPECT_EQ(shown("StaffProp_InfoWin/FullStarsImage"), h->Color_Prop >= 2 && c.stars_after == 5);
    EXPECT_EQ(shown("StaffProp_InfoWin/NoUpGradeTrans"), h->Color_Prop < 2);
    if (*c.tip) {
      EXPECT_EQ(text("Tip/Content"), c.tip);
    }
  }
  int five_stars = 0;
  // The argument is the number of stars already held, so 0 to 4 covers the five steps. Steps 0, 3
  // and 4 cost 30, 150 and 300; the remaining 130 belongs to steps 1 and 2.
  for (int stars = 0; stars < 5; ++stars) five_stars += UpGrade_InfoWin::NeedYuanGod(stars);
  EXPECT_EQ(five_stars, 610);
}

// ---- points ----

TEST_F(HeroViewTest, PointsAreSpreadSavedAndTakenBackAsTheExampleSays) {
  auto h = hero(1);
  h->MaxPoints = 15;
  auto gloves = piece(3302);  // its entries may add attributes: they stay through a launder
  wear(h, gloves);
  const auto hp = h->Z_Hp;
  const auto physique = h->Physique;
  view().Show(h);
  game->set("StaffProp_InfoWin/AddPointTog", true);
  EXPECT_EQ(text("StaffProp_InfoWin/SurplusNum"), "15");
  for (int i = 0; i < 5; ++i) press("StaffProp_InfoWin/PhysiqueAddBtn");
  // The window already counts the five pending points, although the hero's record takes them at
  // the save.
  EXPECT_EQ(text("StaffProp_InfoWin/PhysiquePoint"), std::to_string(physique + 5));
  EXPECT_EQ(text("StaffProp_InfoWin/SurplusNum"), "10");
  press("StaffProp_InfoWin/PwoerSubBtn");  // nothing pending there
  EXPECT_EQ(text("StaffProp_InfoWin/SurplusNum"), "10");
  // A level gained while the window is open keeps its five points.
  h->MaxPoints += 5;
  press("StaffProp_InfoWin/Save_Btn");
  EXPECT_EQ(text("Tip/Content"), "添加的属性点已保存");
  close_tip();
  EXPECT_EQ(h->MaxPoints, 15);
  EXPECT_EQ(h->Save_Physique, 5);
  EXPECT_EQ(h->Physique, physique + 5);
  // Five points of physique bring 25 health, five for each point.
  EXPECT_EQ(h->Z_Hp, hp + 25);
  // No more than the free points; minus never below what is pending.
  auto& points = *im().propertyPoints_InfoWin;
  // Twenty calls against 15 free points: the last five must do nothing rather than push the free
  // count below zero.
  for (int i = 0; i < 20; ++i) points.AddNum(2);
  EXPECT_EQ(points.MaxPoint, 0);
  EXPECT_EQ(points.IntelligencePoint_Int, 15);
  press("StaffProp_InfoWin/Reset_Btn");
  EXPECT_EQ(points.MaxPoint, 15);
  EXPECT_EQ(points.IntelligencePoint_Int, 0);
  EXPECT_EQ(h->Intelligence, im().card_InfoWin->StaffClassDict.at(1)->Intelligence);
  press("StaffProp_InfoWin/Launder_Btn");
  EXPECT_EQ(text("Tip/Content"), "初始化属性点已完成");
  // Laundering returns the 5 saved points to the 15 still free, and must undo the health they
  // brought.
  EXPECT_EQ(h->MaxPoints, 20);
  EXPECT_EQ(h->Save_Physique, 0);
  EXPECT_EQ(h->Physique, physique);  // the gloves' share stays
  EXPECT_EQ(h->Z_Hp, hp);
}

// ---- practice ----

class PracticeTest : public HeroViewTest {
 protected:
  PracticeInfoWin& practice() { return *im().practiceInfoWin; }
  PracticeClass& pc(const std::string& name) { return *practice().SavePracticeClassDict.at(name); }
};

TEST_F(PracticeTest, StepsWithGoldOrTheItemAddExperienceAndOneLevelAtATime) {
  struct Case {
    // One step costs 1000 gold and gives 10 experience; the ten-step button does ten of them, and
    // an item gives 100. Gold one short of a step, 999, buys nothing and is kept.
    int gold, items;
    const char* button;
    int presses;
    int exp, level, gold_after, items_after;
    const char* tip;
  };
  // Test data: "物攻强化" needs 500 at level 0 and costs 1000 a step.
  const Case cases[] = {
      {1000, 0, "Learn1Btn", 1, 10, 0, 0, 0, ""},
      {999, 0, "Learn1Btn", 1, 0, 0, 999, 0, "金币不够，去攒一些金币吧！"},
      {10000, 0, "Learn10Btn", 1, 100, 0, 0, 0, ""},
      // 500 reaches level 1 (then 400 a level): level 2 at the ninth press, 100 over.
      {100000, 0, "Learn10Btn", 10, 100, 2, 0, 0, ""},
      {0, 1, "UsePropBtn", 1, 100, 0, 0, 0, ""},
      {0, 0, "UsePropBtn", 1, 0, 0, 0, 0, "道具不足！"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.button) + " x" + std::to_string(c.presses));
    // Rebuilds the practice records, so each case begins at level 0 with no experience.
    practice().CreatePracticeDict();
    gp().Glod(c.gold);
    bag().KnapsackPropDict.at(2048)->Count_Int = c.items;
    // Clears the last message, because successful cases expect the tip to be still empty
    // afterwards.
    im().tip->ShowContent("");
    close_tip();
    practice().Show();
    for (int i = 0; i < c.presses; ++i) press(std::string("PracticeInfoWin/") + c.button);
    auto& p = pc("物攻强化");
    EXPECT_EQ(p.Exp, c.exp);
    EXPECT_EQ(p.Level, c.level);
    EXPECT_EQ(gp().Glod(), c.gold_after);
    EXPECT_EQ(items(2048), c.items_after);
    EXPECT_EQ(text("Tip/Content"), c.tip);
    EXPECT_EQ(text("PracticeInfoWin/ExpText"), std::to_string(c.exp) + "/" + std::to_string(p.MaxExp));
    close_tip();
  }
}

TEST_F(PracticeTest, TenPressesFromOneHundredAndTheCapThatTakesNothing) {
  practice().Show();
  auto& p = pc("物攻强化");
  // With the first level at 100, ten presses bring 1000 experience. The first press reaches level
  // 1, where 400 are needed; the fifth reaches level 2 and sets the need to 800; the other five
  // leave 500.
  p.MaxExp = 100;
  gp().Glod(100000);
  for (int i = 0; i < 10; ++i) press("PracticeInfoWin/Learn10Btn");
  EXPECT_EQ(p.Level, 2);
  EXPECT_EQ(p.Exp, 500);
  EXPECT_EQ(p.MaxExp, 800);
  EXPECT_EQ(gp().Glod(), 0);
  EXPECT_EQ(text("PracticeInfoWin/NameText"), "物攻强化  等级：2");

  // Level 25 is the cap. Both ways of paying must check it before taking anything, so gold, items
  // and experience all stay as they are.
  p.Level = 25;
  gp().Glod(5000);
  bag().KnapsackPropDict.at(2048)->Count_Int = 3;
  press("PracticeInfoWin/Learn1Btn");
  EXPECT_EQ(text("Tip/Content"), "已经达到了强化的最高级别，无法再加强了！");
  close_tip();
  press("PracticeInfoWin/UsePropBtn");
  EXPECT_EQ(text("Tip/Content"), "已经达到了强化的最高级别，无法再加强了！");
  EXPECT_EQ(gp().Glod(), 5000);
  EXPECT_EQ(items(2048), 3);
  EXPECT_EQ(p.Exp, 500);
}

TEST_F(PracticeTest, ARiseRaisesEveryHeroRecordAndSurvivesAContinueWithItsTotals) {
  // A full save comes first, so that the continue below has a base, and only what the rise writes
  // by itself is added to it.
  im().game_Save->ExitGameSaveGame();
  commit();
  auto& roster = im().card_InfoWin->StaffClassDict;
  std::map<int, int> hp;
  // Health is noted for each roster record, owned or not, because a rise applies to all of them
  // and a hero gained later must already carry it.
  for (auto& [id, sc] : roster) hp[id] = sc->Z_Hp;
  hero(1);  // one owned, the rest not
  practice().Show();
  game->set("PracticeInfoWin/Tab5", true);  // 生命强化
  EXPECT_EQ(text("PracticeInfoWin/NameText"), "生命强化  Lv.0");
  // Five presses of ten steps cost exactly 50000 gold and give 500 experience, just enough for
  // level 1.
  gp().Glod(50000);
  for (int i = 0; i < 5; ++i) press("PracticeInfoWin/Learn10Btn");
  EXPECT_EQ(pc("生命强化").Level, 1);
  for (auto& [id, sc] : roster) EXPECT_EQ(sc->Z_Hp, hp[id] + 100) << id;
  commit();  // no full save: the rise wrote its keys

  restart();
  press("GameMain_InfoWin/ContinueGame_Btn");
  advance(1.05);
  commit();
  EXPECT_EQ(pc("生命强化").Level, 1);
  EXPECT_EQ(pc("生命强化").MaxExp, 400);
  // Exactly 100 more, not 200: loading must not add the practice bonus on top of totals that
  // already contain it.
  for (auto& [id, sc] : im().card_InfoWin->StaffClassDict) EXPECT_EQ(sc->Z_Hp, hp[id] + 100) << id;
}

// ---- the list and dismantling ----

TEST_F(HeroViewTest, EachModeListsUnwornPiecesSortedByQualityWithItsOwnSelectButton) {
  auto h = hero(1);
  auto a = piece(3202), b = piece(3302), c = piece(3201), worn = piece(3402);
  // Overwrites the rolled qualities with three different ones, so the expected order is fixed: b,
  // c, a.
  a->Color_ = 2, b->Color_ = 5, c->Color_ = 3;
  wear(h, worn);
  struct Case {
    const char* type;
    const char* scene;
    std::size_t listed;
    const char* select;  // "" = no select button
    bool dismantle;
  };
  // Type "无" means no filter and lists all three unworn pieces; "裤子" keeps the two from rows 3201
  // and 3202. The piece view's button depends on the scene, and the plain list has none.
  const Case cases[] = {
      {"无", "默认场景", 3, "", true},
      {"裤子", "属性场景", 2, "装备", false},
      {"裤子", "换装场景", 2, "更换", false},
      {"无", "强化场景", 3, "放入", false},
      {"无", "镶嵌场景", 3, "放入", false},
  };
  for (auto& k : cases) {
    SCOPED_TRACE(k.scene);
    list().Show(k.type, k.scene);
    ASSERT_EQ(list().grids.size(), k.listed);
    EXPECT_FALSE(listed(worn));
    EXPECT_EQ(shown("Equip_InfoWin/OpenResolve_Btn"), k.dismantle);
    press("Equip_InfoWin/EquipContent/0/Current_ClikBtn");
    EXPECT_EQ(shown("LookEquip_InfoWin/Select_Btn"), *k.select != 0);
    if (*k.select) {
      EXPECT_EQ(text("LookEquip_InfoWin/Select_Btn"), k.select);
    }
    look().Hide();
  }
  // The bag itself is sorted, highest quality first.
  for (std::size_t i = 1; i < bag().EquipList.size(); ++i)
    EXPECT_GE(bag().EquipList[i - 1]->Color_, bag().EquipList[i]->Color_);
  list().Show("无", "默认场景");
  // Quality 5 sorts first, so cell 0 is b although a entered the bag before it.
  EXPECT_EQ(list().grids[0]->CurrentEquip, b);
}

TEST_F(HeroViewTest, TheFurnaceAndTheInlayTakeTheirPieceFromTheList) {
  auto ec = piece(3202);
  im().strengthenFurnace_InfoWin->Show();
  press("StrengthenFurnace_InfoWin/PutEquipBtn");
  EXPECT_EQ(list().CurrentScene, "强化场景");
  press("Equip_InfoWin/EquipContent/0/Current_ClikBtn");
  press("LookEquip_InfoWin/Select_Btn");
  EXPECT_EQ(im().strengthenFurnace_InfoWin->CurrentEc, ec);
  // A choice closes both the piece view and the list, which uncovers the window that asked for the
  // piece.
  EXPECT_FALSE(shown("Equip_InfoWin"));
  EXPECT_FALSE(shown("LookEquip_InfoWin"));
  im().strengthenFurnace_InfoWin->Hide();
  im().xiangQian_InfoWin->OpenEquipList();
  EXPECT_EQ(list().CurrentScene, "镶嵌场景");
  EXPECT_FALSE(shown("Equip_InfoWin/OpenResolve_Btn"));
}

TEST_F(HeroViewTest, DismantlingPaysByQualityGivesGemsBackAndSavesEverythingTogether) {
  struct Case {
    int color, parts, essence;
  };
  // Payment does not rise evenly with quality: 2 pays more than 3 and 4. An unlisted quality such
  // as 6 pays nothing, yet its piece is still removed.
  const Case cases[] = {{1, 10, 0}, {2, 25, 10}, {3, 7, 1}, {4, 15, 5}, {5, 40, 20}, {6, 0, 0}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.color);
    auto ec = piece(3202);
    ec->Color_ = c.color;
    // Materials pile up from case to case, so each one measures the difference.
    const int parts = items(2054), essence = items(2060);
    list().Show("无", "默认场景");
    press("Equip_InfoWin/OpenResolve_Btn");
    auto it = std::find_if(list().grids.begin(), list().grids.end(), [&](auto& g) { return g->CurrentEquip == ec; });
    ASSERT_NE(it, list().grids.end());
    (*it)->Current_ClikBtn.press();
    press("LookEquip_InfoWin/CloseBtn");  // the marked piece's view, close button only
    press("Equip_InfoWin/Resolve_Btn");
    // Dismantling runs in the frames after the press, not within it, so some time must pass before
    // the counts are read.
    advance(0.1);
    EXPECT_EQ(items(2054) - parts, c.parts);
    EXPECT_EQ(items(2060) - essence, c.essence);
    EXPECT_EQ(std::count(bag().EquipList.begin(), bag().EquipList.end(), ec), 0);
    list().Hide();
  }

  // Two socketed gems come back; the piece, the materials and the gems reach the store together,
  // and closing the list half-way still finishes.
  im().game_Save->ExitGameSaveGame();
  commit();
  auto first = piece(3202), second = piece(3302);
  first->Color_ = 5;
  second->Color_ = 1;
  first->GemKong = 2;
  // Each socket gets its own copy of the table row, leaving the dictionary's gems untouched.
  first->Kong1 = std::make_shared<GemsClass>(*im().gameDictionary->GemsDict.at(4001));
  first->Kong2 = std::make_shared<GemsClass>(*im().gameDictionary->GemsDict.at(4002));
  const int g1 = gems(4001), g2 = gems(4002), parts = items(2054);
  list().Show("无", "默认场景");
  press("Equip_InfoWin/OpenResolve_Btn");
  for (auto& g : list().grids)
    if (g->CurrentEquip == first || g->CurrentEquip == second) g->Current_ClikBtn.press();
  ASSERT_EQ(list().SelectEquip_Save.size(), 2u);
  EXPECT_TRUE(shown("LookEquip_InfoWin"));  // the last marked piece, close button only
  EXPECT_FALSE(shown("LookEquip_InfoWin/Select_Btn"));
  press("LookEquip_InfoWin/CloseBtn");
  press("Equip_InfoWin/Resolve_Btn");
  game->frame(0);  // the first piece
  // One frame has handled one of the two marked pieces. Closing must finish the other at once;
  // otherwise it would stay in the bag although the player confirmed it.
  press("Equip_InfoWin/CloseBtn");  // the second one is finished at once
  EXPECT_EQ(gems(4001), g1 + 1);
  EXPECT_EQ(gems(4002), g2 + 1);
  EXPECT_EQ(items(2054), parts + 40 + 10);
  EXPECT_EQ(std::count(bag().EquipList.begin(), bag().EquipList.end(), second), 0);
  // No full save is asked for here, so what the restart finds must have been written by the
  // dismantling itself: 40 + 10 parts, both gems, and neither piece.
  commit();
  restart();
  press("GameMain_InfoWin/ContinueGame_Btn");
  advance(1.05);
  EXPECT_EQ(gems(4001), g1 + 1);
  EXPECT_EQ(items(2054), parts + 50);
  EXPECT_FALSE(std::any_of(bag().EquipList.begin(), bag().EquipList.end(),
                           [&](auto& e) { return e->EquipsKey == first->EquipsKey || e->EquipsKey == second->EquipsKey; }));
}

TEST_F(HeroViewTest, LeavingDismantleModeOrOpeningAnotherModeClearsTheMarks) {
  auto a = piece(3202);
  list().Show("无", "默认场景");
  press("Equip_InfoWin/OpenResolve_Btn");
  EXPECT_EQ(list().UIState, "进入分解");
  press("Equip_InfoWin/EquipContent/0/Current_ClikBtn");
  EXPECT_TRUE(shown("LookEquip_InfoWin/CloseBtn"));
  EXPECT_FALSE(shown("LookEquip_InfoWin/Select_Btn"));
  press("LookEquip_InfoWin/CloseBtn");
  EXPECT_TRUE(shown("Equip_InfoWin/Resolve_Btn"));
  EXPECT_TRUE(shown("Equip_InfoWin/EquipContent/0/SelectMark"));
  // The same cell works as a toggle: with the last mark gone, the dismantle button and the piece
  // view disappear as well.
  press("Equip_InfoWin/EquipContent/0/Current_ClikBtn");  // unmarked again
  EXPECT_FALSE(shown("Equip_InfoWin/Resolve_Btn"));
  EXPECT_FALSE(shown("LookEquip_InfoWin"));
  press("Equip_InfoWin/EquipContent/0/Current_ClikBtn");
  press("LookEquip_InfoWin/CloseBtn");
  press("Equip_InfoWin/ExitResolve_Btn");
  EXPECT_EQ(list().UIState, "退出分解");
  EXPECT_TRUE(list().SelectEquip_Save.empty());
  EXPECT_FALSE(shown("Equip_InfoWin/EquipContent/0/SelectMark"));
  // Calls the game directly to read the status: a press on the hidden button is refused with 409.
  EXPECT_EQ(game->press("Equip_InfoWin/Resolve_Btn").status, 409);
  press("Equip_InfoWin/OpenResolve_Btn");
  press("Equip_InfoWin/EquipContent/0/Current_ClikBtn");
  press("LookEquip_InfoWin/CloseBtn");
  // Opening another mode over the open list must drop the marks, or a piece picked for dismantling
  // would stay selected while the player is choosing what to wear.
  list().Show("裤子", "属性场景");  // the hero view's slot, with the list still open
  EXPECT_TRUE(list().SelectEquip_Save.empty());
  EXPECT_EQ(list().UIState, "退出分解");
  EXPECT_FALSE(list().grids[0]->SelectMark.active());
  // Marking alone must not cost anything: the piece is still in the bag, exactly once.
  EXPECT_EQ(std::count(bag().EquipList.begin(), bag().EquipList.end(), a), 1);
}

}  // namespace
}  // namespace sky::test
