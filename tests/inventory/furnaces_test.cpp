// The strengthening furnace, the forging furnace, the inlay and the gem list, driven as a player
// would through their windows, with scripted draws.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/data/game_dictionary.h"
#include "core/data/records.h"
#include "core/game_player.h"
#include "core/guide_controller.h"
#include "fixtures/game_fixture.h"
#include "heroes/equip_win.h"
#include "inventory/forging_furnace.h"
#include "inventory/gem_windows.h"
#include "inventory/knapsack.h"
#include "inventory/strengthen_furnace.h"

namespace sky::test {
namespace {

// Plays the two furnaces, the inlay and the gem list through their windows and checks what they
// leave behind: the piece's values, the bag, gold, materials, texts and events. FurnaceTest holds
// the helpers and the recorded events, and the forge and inlay fixtures derive from it and add a
// way to open their own window. A typical test puts a piece in the bag, sets the stocks, hands the
// piece to a window, scripts the coming draws and presses a button. Scripted draws are used up in
// order, so they have to match the order in which the code draws.
constexpr const char* SF = "StrengthenFurnace_InfoWin";

class FurnaceTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    new_game_without_tutorial();
    press("ShrinkMenu_InfoWin/ShrinkBtn");
    gp().Player_Level(10);
    gp().UnLockMenu(10);
    // Events are kept as "type:id" strings in the order they were reported. The lambda holds a
    // pointer to the fixture, so the hook must not be called after the test object is gone.
    im().sceneHooks.monitor_task = [this](const std::string& type, int id) { events.push_back(type + ":" + std::to_string(id)); };
  }
  GamePlayer_ControlCenter& gp() { return *im().gamePlayer_ControlCenter; }
  Knapsack_ConctrlCenter& kn() { return *im().knapsack; }
  StrengthenFurnace_InfoWin& sf() { return *im().strengthenFurnace_InfoWin; }
  // A kind that has run out keeps its record with a count of 0, so this lookup still works after
  // the last one is spent.
  int count(int id) { return kn().KnapsackPropDict.at(id)->Count_Int; }
  int gems(int id) { return kn().KnapsackGemsDict.at(id)->Count; }
  // The message box's text, closed as a player would; empty when none is shown.
  std::string tip() {
    if (!shown("Tip")) return "";
    auto t = text("Tip/Content");
    // Since reading also closes the box, a second call returns an empty string unless a new
    // message has come. Store the result if it is needed twice.
    press("Tip/CloseBtn");
    return t;
  }
  // A piece with the given base values, unworn in the bag.
  std::shared_ptr<EquipClass> piece(int attack = 24, int hp = 4, int level = 0, int grade = 10) {
    auto ec = std::make_shared<EquipClass>();
    ec->Id = 3002, ec->Icon = "Equip_3002", ec->Name = "精钢长剑", ec->Type_ = "武器", ec->Color_ = 3;
    // The base value and the Z_ total start equal; strengthening raises the total and leaves the
    // base alone.
    ec->Attack = ec->Z_Equip_Attack = attack;
    ec->Hp = ec->Z_Equip_Hp = hp;
    ec->Grade = grade;
    // The key comes from the size of the bag, so the first two pieces get 1000 and 1001. Keys stay
    // distinct as long as pieces are added and none is removed in between.
    ec->EquipsKey = 1000 + static_cast<int>(kn().EquipList.size());
    kn().EquipList.push_back(ec);
    // Levels reached earlier carry their increments.
    for (int i = 0; i < level; ++i) {
      // The step is a fifth of the base in whole numbers, and the base does not grow with the
      // level. Attack 24 gains 4 a level, so level 5 gives 44, while hp 4 gains 0.
      ec->StrengLevel++;
      ec->Z_Equip_Attack += attack / 5, ec->StrengthenAttack += attack / 5;
      ec->Z_Equip_Hp += hp / 5, ec->StrengthenHp += hp / 5;
    }
    return ec;
  }
  void open_furnace_with(const std::shared_ptr<EquipClass>& ec) {
    press("ShrinkMenu_InfoWin/ForgingFurnaceBtn");
    // Hands the piece over directly, without the equipment list; the test that chooses a piece in
    // that list covers the other way.
    sf().PutEquip(ec);
  }
  void stock(int gold, int stones = 100, int runes = 100) {
    // Sets the amounts instead of adding to them, so a test can state what is left as a difference
    // from these numbers.
    gp().Glod(gold);
    kn().KnapsackPropDict.at(2029)->Count_Int = stones;
    kn().KnapsackPropDict.at(2055)->Count_Int = runes;
  }
  // The furnace's tabs are toggles of one group.
  void tab(const std::string& name) { ASSERT_EQ(game->set(std::string(SF) + "/" + name, true).status, 200); }
  std::vector<std::string> events;
};

TEST(FurnaceNumbers, OddsAndCostsByLevel) {
  // Certain up to level 2, then 76 falling by 8 a level to 28 at level 9, then 15 falling by 3 to
  // 3 at level 14, and 2 from there on.
  const int odds[] = {100, 100, 100, 76, 68, 60, 52, 44, 36, 28, 15, 12, 9, 6, 3, 2, 2};
  for (int l = 0; l <= 16; ++l) {
    EXPECT_EQ(GetOdds(l), odds[l]) << l;
    EXPECT_EQ(GetCoinCost(l), 10000 * l + 10000) << l;
  }
  EXPECT_EQ(GetOdds(99), 2);
  // The same formula still holds this far out: 990000 + 10000.
  EXPECT_EQ(GetCoinCost(99), 1000000);
}

TEST_F(FurnaceTest, TheFurnaceOpensEmptyAndShowsThePiecePutIn) {
  press("ShrinkMenu_InfoWin/ForgingFurnaceBtn");
  ASSERT_TRUE(shown(SF));
  EXPECT_EQ(pf().ui.find("StrengthenFurnace_InfoWin/EquipIcon")->image(), "Icon/Other_Icon/Alpha0_Image");
  EXPECT_EQ(text("StrengthenFurnace_InfoWin/EquipName"), "");
  EXPECT_TRUE(shown("StrengthenFurnace_InfoWin/AddEquipImage"));
  EXPECT_FALSE(shown("StrengthenFurnace_InfoWin/CostText"));
  EXPECT_FALSE(shown("StrengthenFurnace_InfoWin/Save_Btn"));
  EXPECT_TRUE(shown("StrengthenFurnace_InfoWin/StrengthenBtn"));
  EXPECT_FALSE(shown("StrengthenFurnace_InfoWin/Xl_Btn"));

  // Eight levels at 4 each bring attack from 24 to 56, which is the first row expected below.
  auto ec = piece(24, 4, 8);
  // Defense is set as a base value and its Z_ total is left alone. The row still has to show 10,
  // so the window shows base plus strengthening and not the Z_ total.
  ec->MagicAttack = 0, ec->Defense = 10, ec->StrengthenDefense = 0;
  // The entry must not add a row: the three rows expected come from attack, hp and defense.
  ec->EntryList = {EntryClass{6501, "力量", 1, 10, 1, 0, 5}};
  sf().PutEquip(ec);
  EXPECT_FALSE(shown("StrengthenFurnace_InfoWin/AddEquipImage"));
  EXPECT_EQ(text("StrengthenFurnace_InfoWin/EquipName"), "<color=#00B6FF>精钢长剑 + 8</color>");
  auto& cells = *pf().ui.find("StrengthenFurnace_InfoWin/PropertyTrans");
  ASSERT_EQ(cells.cell_count(), 3u);  // base values above 0 only, in the furnace's order
  EXPECT_EQ(text("StrengthenFurnace_InfoWin/PropertyTrans/0/PropertyText"), "物理攻击：56");
  EXPECT_EQ(text("StrengthenFurnace_InfoWin/PropertyTrans/1/PropertyText"), "人物生命：4");
  EXPECT_EQ(text("StrengthenFurnace_InfoWin/PropertyTrans/2/PropertyText"), "物理防御：10");
  // Cost and odds belong to the attempt from level 8 to 9: 10000 x 8 + 10000, and 36 percent.
  EXPECT_EQ(text("StrengthenFurnace_InfoWin/CostText"), "90000");
  EXPECT_EQ(text("StrengthenFurnace_InfoWin/OddsText"), "36%");
  auto& mats = *pf().ui.find("StrengthenFurnace_InfoWin/MaterialTrans");
  ASSERT_EQ(mats.cell_count(), 2u);  // row 100009: 2029 × 3, 2055 × 1
  EXPECT_EQ(mats.cell(0).field("Icon").image(), "Icon/Knapsack_Icon/Mat_QiangHua");
  EXPECT_EQ(mats.cell(0).field("Count").text(), "3");
  EXPECT_EQ(mats.cell(1).field("Count").text(), "1");
}

TEST_F(FurnaceTest, ThePieceIsChosenInTheEquipmentListAndOneDismantledThereSinceIsRefused) {
  auto ec = piece();
  stock(100000);
  press("ShrinkMenu_InfoWin/ForgingFurnaceBtn");
  press("StrengthenFurnace_InfoWin/PutEquipBtn");
  ASSERT_TRUE(shown("Equip_InfoWin"));
  press("Equip_InfoWin/EquipContent/0/Current_ClikBtn");
  EXPECT_EQ(text("LookEquip_InfoWin/Select_Btn"), "放入");
  press("LookEquip_InfoWin/Select_Btn");
  EXPECT_FALSE(shown("Equip_InfoWin"));
  EXPECT_EQ(sf().CurrentEc, ec);
  EXPECT_EQ(text("StrengthenFurnace_InfoWin/EquipName"), "<color=#00B6FF>精钢长剑 + 0</color>");
  // The menu's list, opened beside the furnace, dismantles it.
  im().equip_InfoWin->Show("无", "默认场景");
  press("Equip_InfoWin/OpenResolve_Btn");
  press("Equip_InfoWin/EquipContent/0/Current_ClikBtn");
  press("LookEquip_InfoWin/CloseBtn");
  press("Equip_InfoWin/Resolve_Btn");
  advance(0.1);
  press("Equip_InfoWin/CloseBtn");
  ASSERT_TRUE(kn().EquipList.empty());
  // The furnace's shared pointer keeps the dismantled piece alive, so a null test would not
  // notice. The press has to look for the piece in the bag, refuse without taking gold, and let go
  // of it.
  press("StrengthenFurnace_InfoWin/StrengthenBtn");
  EXPECT_EQ(tip(), "请放入装备！");
  EXPECT_EQ(gp().Glod(), 100000);
  EXPECT_EQ(sf().CurrentEc, nullptr);
}

TEST_F(FurnaceTest, ThreeAttemptsFromNothingAlwaysSucceedAndAddAFifthOfTheBase) {
  auto ec = piece(24, 4);
  stock(100000);
  open_furnace_with(ec);
  // 24 / 5 is 4, and 4 / 5 is 0 in whole numbers, so this piece's hp does not grow when it is
  // strengthened.
  EXPECT_EQ(sf().Add_Attack, 4);
  EXPECT_EQ(sf().Add_Hp, 0);
  pf().random.script({99, 99, 99});  // even the worst draws succeed below level 3
  // The price rises with the level reached before the press, so three attempts cost 60000 of the
  // 100000.
  for (int paid : {10000, 20000, 30000}) {
    int before = gp().Glod();
    press("StrengthenFurnace_InfoWin/StrengthenBtn");
    EXPECT_EQ(before - gp().Glod(), paid);
  }
  // A success shows its effect and no message box.
  EXPECT_EQ(tip(), "");
  EXPECT_EQ(ec->StrengLevel, 3);
  EXPECT_EQ(ec->Z_Equip_Attack, 24 + 3 * 4);
  EXPECT_EQ(ec->StrengthenAttack, 12);
  EXPECT_EQ(ec->Z_Equip_Hp, 4);
  EXPECT_EQ(count(2029), 100 - 3);
  EXPECT_EQ(text("StrengthenFurnace_InfoWin/EquipName"), "<color=#00B6FF>精钢长剑 + 3</color>");
  EXPECT_EQ(text("StrengthenFurnace_InfoWin/PropertyTrans/0/PropertyText"), "物理攻击：36");
  EXPECT_EQ(text("StrengthenFurnace_InfoWin/OddsText"), "76%");
  EXPECT_EQ(events, (std::vector<std::string>{"其他:200010", "其他:200010", "其他:200010"}));
  EXPECT_TRUE(shown("StrengthenFurnace_InfoWin/SuccessEffect"));
  // The effect runs on real time and must have hidden itself again after 1.1 seconds.
  game->run_real_seconds(1.1);
  EXPECT_FALSE(shown("StrengthenFurnace_InfoWin/SuccessEffect"));
}

TEST_F(FurnaceTest, AFailureAtFiveTakesBackExactlyOneLevelEvenRightAfterOpening) {
  auto ec = piece(24, 4, 5);
  stock(100000);
  // The amount to take back has to be known from putting the piece in, since no attempt has been
  // made yet in this window.
  open_furnace_with(ec);
  pf().random.script({60});  // odds 60: a draw of 60 fails
  press("StrengthenFurnace_InfoWin/StrengthenBtn");
  EXPECT_EQ(tip(), "强化失败了！");
  // Level 5 stood at 24 + 20 = 44 attack; the failure takes one step of 4, giving 40. The price of
  // the attempt, 60000 gold and 2 stones, is not returned.
  EXPECT_EQ(ec->StrengLevel, 4);
  EXPECT_EQ(ec->Z_Equip_Attack, 24 + 4 * 4);
  EXPECT_EQ(ec->StrengthenAttack, 16);
  EXPECT_EQ(gp().Glod(), 100000 - 60000);
  EXPECT_EQ(count(2029), 100 - 2);
  EXPECT_EQ(text("StrengthenFurnace_InfoWin/EquipName"), "<color=#00B6FF>精钢长剑 + 4</color>");
}

TEST_F(FurnaceTest, AFailureAtEightDestroysThePieceWithItsGemsAndWritesTheBagAtOnce) {
  auto ec = piece(24, 4, 8);
  ec->GemKong = 1;
  // The socket holds a copy of the gem's record, so the count in the bag does not include it.
  ec->Kong1 = std::make_shared<GemsClass>(*im().gameDictionary->GemsDict.at(4001));
  auto other = piece(30, 30);
  // Covers both the re-roll at 10000 and the attempt at 90000.
  stock(200000);
  open_furnace_with(ec);
  tab("EquipXLTog");
  press("StrengthenFurnace_InfoWin/Xl_Btn");  // a re-roll waits to be kept
  EXPECT_TRUE(shown("StrengthenFurnace_InfoWin/Save_Btn"));
  tab("EquipStrengthenTog");
  int gems_before = gems(4001);
  // The odds at level 8 are 36 and a draw must be below them, so 36 is the lowest draw that fails.
  pf().random.script({36});
  press("StrengthenFurnace_InfoWin/StrengthenBtn");
  EXPECT_EQ(tip(), "很遗憾，损坏严重，装备消失了！");
  ASSERT_EQ(kn().EquipList.size(), 1u);
  EXPECT_EQ(kn().EquipList[0], other);
  EXPECT_EQ(gems(4001), gems_before);  // the gem went with it
  EXPECT_EQ(sf().CurrentEc, nullptr);
  EXPECT_TRUE(shown("StrengthenFurnace_InfoWin/AddEquipImage"));
  EXPECT_FALSE(shown("StrengthenFurnace_InfoWin/CostText"));
  EXPECT_EQ(pf().ui.find("StrengthenFurnace_InfoWin/PropertyTrans")->cell_count(), 0u);
  // The pending re-roll went with the piece: keep is gone and does nothing.
  tab("EquipXLTog");
  EXPECT_FALSE(shown("StrengthenFurnace_InfoWin/Save_Btn"));
  EXPECT_EQ(game->press("StrengthenFurnace_InfoWin/Save_Btn").status, 409);
  // The hidden button refuses the press, so the handler is called directly to show that it does
  // nothing without a piece either.
  sf().ClickSave_Btn();
  EXPECT_EQ(tip(), "");
  EXPECT_TRUE(sf().EntryList_LS.empty());
  commit();
  // The saved row has to hold just the surviving piece, recognised by its key; otherwise the
  // destroyed one would return on loading.
  auto saved = nlohmann::json::parse(rows->rows().at("装备").json);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0]["EquipsKey"], other->EquipsKey);
  EXPECT_TRUE(rows->rows().count("装备Key"));
}

TEST_F(FurnaceTest, TheLastRowIsStrengthenedAndThePastItRefusedWithNothingSpent) {
  // Level 20 is the last with a material row. Its attempt costs 210000 gold and 7 stones and leads
  // to 21, where the material list is empty.
  auto ec = piece(24, 4, 20);
  stock(10000000);
  open_furnace_with(ec);
  pf().random.script({0});
  press("StrengthenFurnace_InfoWin/StrengthenBtn");
  EXPECT_EQ(ec->StrengLevel, 21);
  EXPECT_EQ(gp().Glod(), 10000000 - 210000);
  EXPECT_EQ(pf().ui.find("StrengthenFurnace_InfoWin/MaterialTrans")->cell_count(), 0u);
  events.clear();
  press("StrengthenFurnace_InfoWin/StrengthenBtn");
  EXPECT_EQ(tip(), "已经达到了强化的最高级别，无法再加强了！");
  EXPECT_EQ(ec->StrengLevel, 21);
  EXPECT_EQ(gp().Glod(), 10000000 - 210000);
  EXPECT_EQ(count(2029), 100 - 7);
  EXPECT_TRUE(events.empty());
  // The scripted draw was used by the successful attempt.
  EXPECT_EQ(pf().random.scripted_left(), 0u);
}

TEST_F(FurnaceTest, RefusalsSayWhyAndChangeNothing) {
  struct Case {
    const char* what;
    std::function<void(std::shared_ptr<EquipClass>&)> setup;
    const char* message;
  };
  // 9999 is one short of the 10000 a first attempt costs. The last two cases change the piece
  // after it was put in, so they test the check made at the press and not the one made on
  // choosing.
  const Case cases[] = {
      {"no piece", [this](auto&) { press("ShrinkMenu_InfoWin/ForgingFurnaceBtn"); }, "请放入装备！"},
      {"gold short", [this](auto& ec) { open_furnace_with(ec), gp().Glod(9999); }, "材料不足！"},
      {"materials short", [this](auto& ec) { open_furnace_with(ec), kn().KnapsackPropDict.at(2029)->Count_Int = 0; }, "材料不足！"},
      {"dismantled since", [this](auto& ec) { open_furnace_with(ec), kn().EquipList.clear(); }, "请放入装备！"},
      {"worn since", [this](auto& ec) { open_furnace_with(ec), ec->WearEquip = true; }, "请放入装备！"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from an empty bag and a closed window, because the setups open the furnace
    // through the menu again.
    kn().EquipList.clear();
    if (shown(SF)) press("StrengthenFurnace_InfoWin/CloseBtn");
    stock(100000);
    auto ec = piece();
    c.setup(ec);
    // Read after the setup, since two of the setups lower the gold or the stones themselves.
    int gold = gp().Glod(), stones = count(2029);
    events.clear();
    press("StrengthenFurnace_InfoWin/StrengthenBtn");
    EXPECT_EQ(tip(), c.message);
    EXPECT_EQ(ec->StrengLevel, 0);
    EXPECT_EQ(ec->Z_Equip_Attack, 24);
    EXPECT_EQ(gp().Glod(), gold);
    EXPECT_EQ(count(2029), stones);
    EXPECT_TRUE(events.empty());
    // A stale piece leaves the furnace empty, and re-rolling it is refused the same way.
    if (std::string(c.message) == "请放入装备！") {
      EXPECT_EQ(sf().CurrentEc, nullptr);
      tab("EquipXLTog");
      press("StrengthenFurnace_InfoWin/Xl_Btn");
      EXPECT_EQ(tip(), "请放入装备！");
      EXPECT_EQ(gp().Glod(), gold);
      // Back to the strengthening tab for the next case.
      tab("EquipStrengthenTog");
    }
  }
}

TEST_F(FurnaceTest, ReRollsDrawZeroToFiveEntriesOfTheFirstFourKindsAndOnlyKeepTakesThem) {
  auto ec = piece(24, 4, 0, 1);  // grade 1: every value is 1
  ec->EntryList = {EntryClass{6506, "物理攻击", 1, 10, 1, 0, 1}};
  ec->Entry_Num = 1;
  stock(100000);
  open_furnace_with(ec);
  tab("EquipXLTog");
  EXPECT_EQ(text("StrengthenFurnace_InfoWin/OldEntry0"), "<color=#FF8000>+物理攻击 1</color>");
  // The first draw is the number of entries, the following five are their kinds. Kinds may repeat,
  // as 6501 does here, and the values need no script at grade 1.
  pf().random.script({5, 6501, 6502, 6503, 6504, 6501});
  press("StrengthenFurnace_InfoWin/Xl_Btn");
  EXPECT_EQ(gp().Glod(), 90000);
  ASSERT_EQ(sf().EntryList_LS.size(), 5u);
  EXPECT_EQ(sf().Random_Num, 5);
  // Holds the last kind drawn, the fifth.
  EXPECT_EQ(sf().Random_Id, 6501);
  for (auto& e : sf().EntryList_LS) EXPECT_EQ(e.EntryValue, 1);
  EXPECT_EQ(sf().EntryList_LS[3].Name, "耐力");
  EXPECT_TRUE(shown("StrengthenFurnace_InfoWin/NewEntry4"));
  EXPECT_NE(text("StrengthenFurnace_InfoWin/NewEntry1").find("+智力 1"), std::string::npos);
  // A second re-roll replaces the first; keep takes the second.
  pf().random.script({0});
  press("StrengthenFurnace_InfoWin/Xl_Btn");
  EXPECT_TRUE(sf().EntryList_LS.empty());
  EXPECT_FALSE(shown("StrengthenFurnace_InfoWin/NewEntry0"));
  press("StrengthenFurnace_InfoWin/Save_Btn");
  EXPECT_TRUE(ec->EntryList.empty());
  EXPECT_EQ(ec->Entrys_Attack, 0);
  EXPECT_EQ(ec->Entry_Num, 1);
  EXPECT_FALSE(shown("StrengthenFurnace_InfoWin/Save_Btn"));
  EXPECT_FALSE(shown("StrengthenFurnace_InfoWin/OldEntry0"));
  // The two re-rolls were reported; keeping was not.
  EXPECT_EQ(events, (std::vector<std::string>{"其他:200011", "其他:200011"}));

  // Re-rolling and closing leaves the piece's entries as they are; the gold is spent.
  pf().random.script({2, 6503, 6503, 4, 7});
  ec->Grade = 10;
  press("StrengthenFurnace_InfoWin/Xl_Btn");
  EXPECT_EQ(sf().EntryList_LS[0].EntryValue, 4);
  EXPECT_EQ(sf().EntryList_LS[1].EntryValue, 7);
  press("StrengthenFurnace_InfoWin/CloseBtn");
  EXPECT_TRUE(ec->EntryList.empty());
  // Three re-rolls at 10000 each, the unkept one included.
  EXPECT_EQ(gp().Glod(), 70000);

  gp().Glod(9999);
  open_furnace_with(ec);
  tab("EquipXLTog");
  press("StrengthenFurnace_InfoWin/Xl_Btn");
  EXPECT_EQ(tip(), "金币不够，去攒一些金币吧！");
  EXPECT_EQ(gp().Glod(), 9999);
}

TEST_F(FurnaceTest, KeepingWritesTheNewEntriesWithTheirSums) {
  auto ec = piece();
  stock(100000);
  open_furnace_with(ec);
  tab("EquipXLTog");
  // The same kind twice, with values 3 and 6: two entries stay in the list, and their sum in
  // Entrys_Pwoer is 9.
  pf().random.script({2, 6501, 6501, 3, 6});
  press("StrengthenFurnace_InfoWin/Xl_Btn");
  press("StrengthenFurnace_InfoWin/Save_Btn");
  ASSERT_EQ(ec->EntryList.size(), 2u);
  EXPECT_EQ(ec->Entrys_Pwoer, 9);
  EXPECT_EQ(text("StrengthenFurnace_InfoWin/OldEntry1"), "<color=#B300CC>+力量 6</color>");
  commit();
  auto saved = nlohmann::json::parse(rows->rows().at("装备").json);
  EXPECT_EQ(saved[0]["EntryList"].size(), 2u);
}

// ---- forging ----

class ForgeTest : public FurnaceTest {
 protected:
  ForgingFurnace_InfoWin& ff() { return *im().forgingFurnace_InfoWin; }
  void open_forge() {
    // Closing first makes every call a real reopening, which is what resets the tier and the slot.
    if (shown("ForgingFurnace_InfoWin")) press("ForgingFurnace_InfoWin/CloseBtn");
    ASSERT_EQ(game->tap_object("forging").status, 200);
    ASSERT_TRUE(shown("ForgingFurnace_InfoWin"));
  }
};

TEST_F(ForgeTest, TheTierFollowsThePlayersLevelAndTheWeaponRecipeIsShown) {
  struct Case {
    int level, tier, cost;
  };
  // The tier is the player's level divided by 10, at most 6: level 35 gives 3 and level 61 gives
  // 6. Tier 0 costs 200, and the higher tiers shown cost 2000 times the tier.
  for (auto c : {Case{0, 0, 200}, Case{9, 0, 200}, Case{10, 1, 2000}, Case{35, 3, 6000}, Case{61, 6, 12000}, Case{99, 6, 12000}}) {
    SCOPED_TRACE(c.level);
    gp().Player_Level(c.level);
    events.clear();
    open_forge();
    EXPECT_EQ(events, std::vector<std::string>{"其他:200001"});
    EXPECT_EQ(pf().ui.find("ForgingFurnace_InfoWin/MakeDropdown")->selected(), c.tier);
    EXPECT_EQ(ff().CurrentMakeLevel, c.tier * 10);
    ASSERT_TRUE(ff().CurrentFc);
    // A recipe's id is ten times the tier plus the slot, with 1 for the weapon and 3 for the
    // glove. Tier 3 therefore uses 31 and 33.
    EXPECT_EQ(ff().CurrentFc->ID, c.tier * 10 + 1);
    EXPECT_EQ(text("ForgingFurnace_InfoWin/CostGlodText"), std::to_string(c.cost));
    EXPECT_EQ(text("ForgingFurnace_InfoWin/ClothesTogLevel"), "Lv." + std::to_string(c.tier * 10));
    EXPECT_TRUE(pf().ui.find("ForgingFurnace_InfoWin/WeaponTog")->is_on());
    // Another slot, then reopened: the weapon again.
    ASSERT_EQ(game->set("ForgingFurnace_InfoWin/GloveTog", true).status, 200);
    EXPECT_EQ(ff().CurrentFc->ID, c.tier * 10 + 3);
  }
  // The glove was still selected. Choosing a tier goes back to the weapon, hence recipe 1 and not
  // 3.
  ASSERT_EQ(game->set("ForgingFurnace_InfoWin/MakeDropdown", 0).status, 200);
  EXPECT_EQ(ff().CurrentFc->ID, 1);
  auto& cells = *pf().ui.find("ForgingFurnace_InfoWin/Consume_infoGrid");
  ASSERT_EQ(cells.cell_count(), 2u);
  EXPECT_EQ(cells.cell(0).field("NameText").text(), "铁矿石");
  EXPECT_EQ(cells.cell(0).field("CountText").text(), "2");
  EXPECT_EQ(cells.cell(1).field("CountText").text(), "1");
}

TEST_F(ForgeTest, GoldIsTestedFirstThenMaterialsThenTheBag) {
  gp().Player_Level(0);
  open_forge();
  // Records gold, ore and bag before the press and expects them unchanged after the refusal. The
  // message tells which of the three tests stopped it, so the calls below lift one obstacle at a
  // time.
  auto try_make = [&](const char* want) {
    int gold = gp().Glod(), ore = count(2004);
    auto pieces = kn().EquipList.size();
    events.clear();
    press("ForgingFurnace_InfoWin/MakeBtn");
    EXPECT_EQ(tip(), want);
    EXPECT_EQ(gp().Glod(), gold);
    EXPECT_EQ(count(2004), ore);
    EXPECT_EQ(kn().EquipList.size(), pieces);
    EXPECT_TRUE(events.empty());
  };
  gp().Glod(199);
  try_make("金币不足！");  // materials are short too
  gp().Glod(200);
  try_make("材料不足！");
  kn().AddKnapsackList(2004, 2);
  kn().AddKnapsackList(2005, 1);
  // Gold and materials now suffice, and 200 unworn pieces fill the bag, which leaves its size as
  // the reason to refuse.
  for (int i = 0; i < 200; ++i) piece();
  piece()->WearEquip = true;  // a worn piece takes no room
  try_make("装备背包已满，无法获取装备！");
}

TEST_F(ForgeTest, AForgedPieceIsDrawnFromTheRecipeAndReportedByItsSlot) {
  gp().Player_Level(0);
  open_forge();
  // Enough gold and materials for two pieces at 200 gold, 2 of item 2004 and 1 of item 2005 each.
  gp().Glod(1000);
  kn().AddKnapsackList(2004, 4);
  kn().AddKnapsackList(2005, 2);
  events.clear();
  press("ForgingFurnace_InfoWin/MakeBtn");  // recipe 1: Min = Max = 3001
  ASSERT_EQ(kn().EquipList.size(), 1u);
  EXPECT_EQ(kn().EquipList[0]->Id, 3001);
  EXPECT_EQ(gp().Glod(), 800);
  EXPECT_EQ(count(2004), 2);
  EXPECT_EQ(count(2005), 1);
  EXPECT_TRUE(shown("ForgingFurnace_InfoWin/ForgingEffect"));
  ASSERT_EQ(game->set("ForgingFurnace_InfoWin/PantsTog", true).status, 200);
  press("ForgingFurnace_InfoWin/MakeBtn");
  ASSERT_EQ(kn().EquipList.size(), 2u);
  EXPECT_EQ(kn().EquipList[1]->Id, 3201);
  // The weapon reports 200020 and the pants 200002.
  EXPECT_EQ(events, (std::vector<std::string>{"其他:200020", "其他:200002"}));
}

// ---- gems and inlay ----

class InlayTest : public FurnaceTest {
 protected:
  XiangQian_InfoWin& xq() { return *im().xiangQian_InfoWin; }
  void open_inlay_with(const std::shared_ptr<EquipClass>& ec) {
    // An inlay that is already open keeps its window and just gets another piece, so a loop can go
    // through several pieces without closing it.
    if (!shown("XiangQian_InfoWin")) {
      ASSERT_EQ(game->tap_object("gem_npc").status, 200);
    }
    xq().Show_Gems(ec);
  }
  Widget& list() { return *pf().ui.find("Gem_InfoWin/GemTrans"); }
  // Presses the list cell of gem `id`.
  void pick(int id) {
    // Cells are found by the gem's name, which the list puts in the text of the Icon field,
    // because their positions shift when a kind runs out or a filter applies.
    for (std::size_t i = 0; i < list().cell_count(); ++i)
      if (list().cell(i).field("Icon").text() == kn().KnapsackGemsDict.at(id)->B_Name) {
        press("Gem_InfoWin/GemTrans/" + std::to_string(i) + "/Gem_Btn");
        return;
      }
    // Records a failure without stopping, so the test's later expectations still run.
    ADD_FAILURE() << "gem " << id << " is not listed";
  }
};

TEST_F(InlayTest, TheInlayOpensEmptyAndOffersTheFirstSocketsOfThePiece) {
  ASSERT_EQ(game->tap_object("gem_npc").status, 200);
  EXPECT_EQ(events, std::vector<std::string>{"其他:200017"});
  EXPECT_EQ(pf().ui.find("XiangQian_InfoWin/EquipIcon")->image(), "Icon/Other_Icon/Alpha0_Image");
  for (int kong = 0; kong <= 4; ++kong) {
    SCOPED_TRACE(kong);
    auto ec = piece();
    ec->GemKong = kong;
    // The second socket is filled and the first left empty, so one piece shows both the gem's
    // picture and the empty socket's.
    if (kong > 1) ec->Kong2 = std::make_shared<GemsClass>(*im().gameDictionary->GemsDict.at(4002));
    open_inlay_with(ec);
    EXPECT_EQ(text("XiangQian_InfoWin/EquipName"), "<color=#00B6FF>精钢长剑 + 0</color>");
    // The sockets open in order: a piece with two shows the first and second button and hides the
    // third and fourth.
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(shown("XiangQian_InfoWin/Kong" + std::to_string(i) + "Btn"), i <= kong) << i;
    if (kong > 1) {
      EXPECT_EQ(pf().ui.find("XiangQian_InfoWin/Kong2Btn/Kong2Image")->image(), "Icon/Gem_Icon/Gem_4002");
    }
    if (kong > 0) {
      EXPECT_EQ(pf().ui.find("XiangQian_InfoWin/Kong1Btn/Kong1Image")->image(), "Icon/Other_Icon/C_Gem_K");
    }
  }
}

TEST_F(InlayTest, ThePieceIsChosenInTheEquipmentList) {
  auto ec = piece();
  ec->GemKong = 2;
  ASSERT_EQ(game->tap_object("gem_npc").status, 200);
  press("XiangQian_InfoWin/DKXQBB_Btn");
  press("Equip_InfoWin/EquipContent/0/Current_ClikBtn");
  EXPECT_EQ(text("LookEquip_InfoWin/Select_Btn"), "放入");
  press("LookEquip_InfoWin/Select_Btn");
  EXPECT_EQ(xq().CurrentEquip, ec);
  EXPECT_TRUE(shown("XiangQian_InfoWin/Kong2Btn"));
  EXPECT_FALSE(shown("XiangQian_InfoWin/Kong3Btn"));
}

TEST_F(InlayTest, SocketingTakingOutAndSwappingMoveValuesAndCounts) {
  auto ec = piece(24, 4);
  ec->GemKong = 4;
  // Two blue kinds and one red, so the blue socket's list must leave out 4001 and show two cells.
  kn().AddGems(4003, 1);
  kn().AddGems(4007, 2);
  kn().AddGems(4001, 1);
  open_inlay_with(ec);
  press("XiangQian_InfoWin/Kong3Btn");  // blue: the list shows only blue gems
  ASSERT_TRUE(shown("Gem_InfoWin"));
  ASSERT_EQ(list().cell_count(), 2u);
  pick(4003);
  EXPECT_EQ(text("LookGems_InfoWin/SelectBtn"), "镶嵌");
  EXPECT_FALSE(shown("LookGems_InfoWin/ResBtn"));
  EXPECT_EQ(text("LookGems_InfoWin/MagicAttackText"), "魔法攻击 + 10");
  EXPECT_FALSE(shown("LookGems_InfoWin/HpText"));
  events.clear();
  press("LookGems_InfoWin/SelectBtn");
  EXPECT_EQ(events, std::vector<std::string>{"其他:200006"});
  EXPECT_FALSE(shown("Gem_InfoWin"));
  EXPECT_FALSE(shown("LookGems_InfoWin"));
  ASSERT_TRUE(ec->Kong3);
  EXPECT_NE(ec->Kong3, kn().KnapsackGemsDict.at(4003));  // a copy of the row, not the counted record
  EXPECT_EQ(ec->Z_Equip_MagicAttack, 10);
  EXPECT_EQ(gems(4003), 0);
  EXPECT_EQ(pf().ui.find("XiangQian_InfoWin/Kong3Btn/Kong3Image")->image(), "Icon/Gem_Icon/Gem_4003");

  // The filled socket offers swap and take out; the swap list shows the other blue gems.
  press("XiangQian_InfoWin/Kong3Btn");
  EXPECT_TRUE(shown("LookGems_InfoWin/GH_Btn"));
  EXPECT_TRUE(shown("LookGems_InfoWin/TX_Btn"));
  EXPECT_FALSE(shown("LookGems_InfoWin/SelectBtn"));
  press("LookGems_InfoWin/GH_Btn");
  // Socketing took the last 4003 and brought its count to 0, so 4007 is the one blue kind left to
  // offer.
  ASSERT_EQ(list().cell_count(), 1u);
  pick(4007);
  EXPECT_EQ(text("LookGems_InfoWin/SelectBtn"), "更换");
  press("LookGems_InfoWin/SelectBtn");
  EXPECT_EQ(ec->Kong3->B_Id, 4007);
  // The old gem's 10 has to come off before the new 20 goes on; without that the piece would show
  // 30. The old gem returns to the bag, 0 to 1, and one 4007 leaves it, 2 to 1.
  EXPECT_EQ(ec->Z_Equip_MagicAttack, 20);
  EXPECT_EQ(gems(4003), 1);
  EXPECT_EQ(gems(4007), 1);

  press("XiangQian_InfoWin/Kong3Btn");
  press("LookGems_InfoWin/TX_Btn");
  EXPECT_EQ(ec->Kong3, nullptr);
  EXPECT_EQ(ec->Z_Equip_MagicAttack, 0);
  EXPECT_EQ(gems(4007), 2);
  EXPECT_EQ(pf().ui.find("XiangQian_InfoWin/Kong3Btn/Kong3Image")->image(), "Icon/Other_Icon/C_Gem_K");

  // A red gem with a value in hit points goes into the first socket.
  press("XiangQian_InfoWin/Kong1Btn");
  pick(4001);
  press("LookGems_InfoWin/SelectBtn");
  EXPECT_EQ(ec->Z_Equip_Hp, 4 + 50);
  EXPECT_EQ(gems(4001), 0);
}

TEST_F(InlayTest, AStalePieceOrASoldOutGemChangesNothing) {
  auto ec = piece();
  ec->GemKong = 4;
  kn().AddGems(4003, 1);
  open_inlay_with(ec);
  press("XiangQian_InfoWin/Kong3Btn");
  pick(4003);
  // Sold out from under the list (the menu's gem list is open beside it).
  kn().KnapsackGemsDict.at(4003)->Count = 0;
  events.clear();
  press("LookGems_InfoWin/SelectBtn");
  EXPECT_EQ(ec->Kong3, nullptr);
  EXPECT_EQ(ec->Z_Equip_MagicAttack, 0);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(gems(4003), 0);

  kn().KnapsackGemsDict.at(4003)->Count = 1;
  press("XiangQian_InfoWin/Kong3Btn");
  pick(4003);
  // The inlay still points at the piece, which has left the state in which it may be changed. The
  // press refuses, keeps the gem in the bag and empties the window.
  ec->WearEquip = true;  // put on in the hero view meanwhile
  press("LookGems_InfoWin/SelectBtn");
  EXPECT_EQ(ec->Kong3, nullptr);
  EXPECT_EQ(gems(4003), 1);
  EXPECT_EQ(xq().CurrentEquip, nullptr);
  EXPECT_FALSE(shown("XiangQian_InfoWin/Kong1Btn"));
  EXPECT_EQ(text("XiangQian_InfoWin/EquipName"), "");
}

TEST_F(InlayTest, TheMenuListSellsGemsByLevelAndDropsKindsAtZero) {
  // Indexed by gem level. Levels 1 to 7 have a price; 0 marks a level that cannot be sold.
  const int prices[] = {0, 200, 500, 1000, 3000, 10000, 30000, 50000, 0};
  for (int level = 0; level <= 8; ++level) EXPECT_EQ(sky::gems::sale_price(level), prices[level]) << level;
  kn().AddGems(4006, 2);
  kn().AddGems(4002, 1);
  press("ShrinkMenu_InfoWin/Gem_Btn");
  ASSERT_TRUE(shown("Gem_InfoWin"));
  ASSERT_EQ(list().cell_count(), 2u);
  // The list follows the ids and not the order of adding, so 4002 comes before 4006.
  EXPECT_EQ(list().cell(0).field("Icon").text(), "1级黄宝石");  // map order
  EXPECT_EQ(list().cell(1).field("Count").text(), "2");
  pick(4006);
  // Opened from the menu, the look window offers the sale; opened from a socket, it offers the
  // inlay instead.
  EXPECT_TRUE(shown("LookGems_InfoWin/ResBtn"));
  EXPECT_FALSE(shown("LookGems_InfoWin/SelectBtn"));
  int gold = gp().Glod();
  press("LookGems_InfoWin/ResBtn");
  EXPECT_EQ(gp().Glod(), gold + 500);
  EXPECT_EQ(gems(4006), 1);
  auto& notices = *pf().ui.find("PromptMessage_InFoWin/MessageTrans");
  ASSERT_GT(notices.cell_count(), 0u);
  // The newest notice is the last cell, and it must name the price of the level 2 gem just sold.
  EXPECT_NE(notices.cell(notices.cell_count() - 1).field("MessageContent").text().find("500"), std::string::npos);
  commit();
  EXPECT_EQ(nlohmann::json::parse(rows->rows().at("宝石").json)["4006"]["Count"], 1);
  pick(4002);
  press("LookGems_InfoWin/ResBtn");
  ASSERT_EQ(list().cell_count(), 1u);  // the kind at 0 left the list
  EXPECT_EQ(list().cell(0).field("Icon").text(), "2级黄宝石");

  // A gem of a level without a price is not sold.
  kn().KnapsackGemsDict.at(4006)->B_Level = 9;
  pick(4006);
  // Read again, because selling 4002 has changed the gold since the first reading.
  gold = gp().Glod();
  press("LookGems_InfoWin/ResBtn");
  EXPECT_EQ(gp().Glod(), gold);
  EXPECT_EQ(gems(4006), 1);
}

}  // namespace
}  // namespace sky::test
