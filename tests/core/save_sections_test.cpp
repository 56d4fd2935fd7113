// The table of save sections: a change to what any section holds reaches the store with the
// frame's commit, a change left unmarked is found, and the table decides what a save must hold.
#include <gtest/gtest.h>

#include <functional>

#include "battle/fight_group.h"
#include "core/data/game_dictionary.h"
#include "core/data/records.h"
#include "core/save_keys.h"
#include "core/save_steps.h"
#include "fixtures/game_fixture.h"
#include "heroes/card_info_win.h"
#include "core/game_player.h"
#include "core/guide_controller.h"
#include "inventory/knapsack.h"
#include "inventory/strengthen_furnace.h"

namespace sky::test {
namespace {

class SaveSectionsTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    new_game();
    press("Dialog_InfoWin/DialogCloseBtn");
    commit();
  }
  std::string stored(const char* key) { return rows->rows().count(key) ? rows->rows().at(key).json : "(none)"; }
  // A frame that writes, as any frame with an immediate write does.
  void writing_frame() {
    im().game_Save->MarkChanged();
    commit();
  }
  std::shared_ptr<StaffClass> hero(int n) {
    auto it = im().card_InfoWin->StaffClassDict.begin();
    std::advance(it, n);
    return it->second;
  }
};

TEST_F(SaveSectionsTest, AChangeToEachSectionIsWrittenWithTheNextWritingFrame) {
  auto& kn = *im().knapsack;
  auto& roster = *im().card_InfoWin;
  struct Case {
    const char* key;
    std::function<void()> change;
  };
  const Case cases[] = {
      {save_key::Heroes, [&] { im().fightGroup_InfoWin->AddGroupStaff(hero(0), 1); }},
      {save_key::Formation, [&] { im().fightGroup_InfoWin->AddGroupStaff(hero(1), 2); }},
      {save_key::HeroChips, [&] { roster.AddStaffChips(roster.StaffChip_Save.begin()->first, 3); }},
      {save_key::Equips, [&] { kn.AddEquips(im().gameDictionary->EquipDict.begin()->first); }},
      {save_key::Gems, [&] { kn.AddGems(kn.KnapsackGemsDict.begin()->first, 2); }},
      {save_key::Items, [&] { kn.AddKnapsackList(kn.KnapsackPropDict.begin()->first, 5); }},
      {save_key::TreasureMaps, [&] { kn.AddTreasureMap(); }},
  };
  for (auto& c : cases) {
    writing_frame();
    auto before = stored(c.key);
    c.change();
    writing_frame();
    EXPECT_NE(stored(c.key), before) << c.key;
  }
}

// A piece changed in place (not added or taken) marks the equipment too.
TEST_F(SaveSectionsTest, AStrengthenedPieceIsWrittenWithTheNextWritingFrame) {
  auto& gp = *im().gamePlayer_ControlCenter;
  im().guideController->EndGuide();
  gp.Player_Level(10);
  gp.UnLockMenu(10);
  gp.Glod(100000);
  auto& kn = *im().knapsack;
  for (int id : {2029, 2055}) kn.AddKnapsackList(id, 100);
  auto piece = kn.AddEquips(kn.EquipList.empty() ? im().gameDictionary->EquipDict.begin()->first : kn.EquipList[0]->Id);
  ASSERT_TRUE(piece);
  press("ShrinkMenu_InfoWin/ShrinkBtn");
  press("ShrinkMenu_InfoWin/ForgingFurnaceBtn");
  im().strengthenFurnace_InfoWin->PutEquip(piece);
  writing_frame();
  auto before = stored(save_key::Equips);
  im().strengthenFurnace_InfoWin->ClickStrengthenBtn();  // from level 0 it always succeeds
  ASSERT_EQ(piece->StrengLevel, 1);
  writing_frame();
  EXPECT_NE(stored(save_key::Equips), before);
}

TEST_F(SaveSectionsTest, AChangeLeftUnmarkedIsFoundAndStillWritten) {
  writing_frame();
  hero(0)->Level_Staff += 1;  // no mark: a part that forgot its section
  writing_frame();
  auto& missed = game->save_sections().missed_marks;
  ASSERT_EQ(missed.size(), 1u);
  EXPECT_EQ(missed[0], save_key::Heroes);
  missed.clear();
  auto heroes = nlohmann::json::parse(stored(save_key::Heroes));
  EXPECT_EQ(heroes[std::to_string(hero(0)->Id)]["Level_Staff"], hero(0)->Level_Staff);
}

// The bag's text is made again only for the items noted as changed: one changed behind its back
// (the items marked, the item not noted) is found by the full comparison and still written.
TEST_F(SaveSectionsTest, AnItemChangedWithoutBeingNotedIsFoundAndStillWritten) {
  auto& kn = *im().knapsack;
  ASSERT_GE(kn.KnapsackPropDict.size(), 2u);
  auto first = kn.KnapsackPropDict.begin(), second = std::next(first);
  const std::string a = std::to_string(first->first), b = std::to_string(second->first);
  kn.AddKnapsackList(first->first, 3);
  kn.AddKnapsackList(second->first, 4);
  commit();
  ASSERT_TRUE(game->save_sections().missed_marks.empty());
  EXPECT_EQ(nlohmann::json::parse(stored(save_key::Items))[b]["Count_Int"], second->second->Count_Int);
  kn.AddKnapsackList(first->first, 1);  // noted
  second->second->Count_Int += 5;       // not noted
  commit();
  auto& missed = game->save_sections().missed_marks;
  ASSERT_EQ(missed.size(), 1u);
  EXPECT_EQ(missed[0], save_key::Items);
  missed.clear();
  auto items = nlohmann::json::parse(stored(save_key::Items));
  EXPECT_EQ(items[a]["Count_Int"], first->second->Count_Int);
  EXPECT_EQ(items[b]["Count_Int"], second->second->Count_Int);
}

TEST_F(SaveSectionsTest, ASaveOfANewerLayoutIsRefused) {
  game->tap_object("save_npc");
  commit();
  rows->rows().at(save_key::Items).layout = 2;
  std::string problem;
  EXPECT_FALSE(im().game_Load->ReadSave(problem));
  EXPECT_EQ(problem, "save key \"物品\" has layout 2, newer than this game reads");
}

// A part added after games were saved registers its section as not required: an older save
// without its key still continues, and the part keeps what a new game has.
TEST_F(SaveSectionsTest, OnlyTheRequiredSectionsMustBeInASave) {
  end_tutorial();  // the save keeper is a world tap, refused under the mask
  int held = 7, loaded = -1;
  for (bool required : {false, true}) {
    auto& sections = game->save_sections();
    SaveSection s;
    s.keys = {"测试"};
    s.required = required;
    s.write = [&](const SavePut& put) { put("测试", "int", std::to_string(held)); };
    s.read = [&](SaveRows& rows) -> LoadStep {
      if (!rows("测试")) return {};
      int v = rows.store().get_int("测试");
      return [&loaded, v] { loaded = v; };
    };
    sections.add(s);
    game->tap_object("save_npc");
    commit();
    EXPECT_EQ(stored("测试"), "7");
    std::string problem;
    ASSERT_TRUE(im().game_Load->ReadSave(problem)) << problem;
    im().game_Load->LoadGame();
    EXPECT_EQ(loaded, 7);

    rows->rows().erase("测试");  // a save from before the part existed
    loaded = -1;
    EXPECT_EQ(im().game_Load->ReadSave(problem), !required) << problem;
    if (!required) {
      im().game_Load->LoadGame();
      EXPECT_EQ(loaded, -1);
      restart();  // the next round registers the section again on a fresh game
      new_game();
      press("Dialog_InfoWin/DialogCloseBtn");
    } else {
      EXPECT_EQ(problem, "save key \"测试\" is missing");
    }
  }
}

// The kept texts never differ from a fresh write, whatever changed in between: whether every
// record is compared or only those noted as changed (none noted: all compared, as the bag does).
TEST(MapText, GivesTheTextOfAFreshWriteAfterEveryKindOfChange) {
  std::map<int, std::shared_ptr<KnapsackClass>> items;
  for (int id : {2001, 2002, 2003}) {
    auto k = std::make_shared<KnapsackClass>();
    k->Id = id, k->Name = "药草" + std::to_string(id), k->Count_Int = id % 7;
    items[id] = k;
  }
  MapText<KnapsackClass> all, noted;
  struct Change {
    std::function<void()> make;
    std::vector<int> ids;
  };
  const Change changes[] = {
      {[] {}, {}},
      {[&] { items[2002]->Count_Int += 5; }, {2002}},
      // Two in one go, both growing, noted out of order and one twice.
      {[&] { items[2001]->Count_Int = 123456, items[2003]->Count_Int = 98765; }, {2003, 2001, 2003}},
      {[&] { items[2001]->Count_Int = 0; }, {2001, 2002}},
      {[&] { items[2003]->Name = "\"引号\"与\\"; }, {2003}},
      {[&] { items[2004] = std::make_shared<KnapsackClass>(*items[2001]); }, {2004}},
      {[&] { items[2001] = std::make_shared<KnapsackClass>(); }, {2001}},
      {[&] { items.erase(2002); }, {}},
      {[&] { items[2004]->Count_Int = 7; }, {2004}},
  };
  for (std::size_t i = 0; i < std::size(changes); ++i) {
    changes[i].make();
    auto fresh = map_to_text(items);
    EXPECT_EQ(all(items), fresh) << "after change " << i;
    EXPECT_EQ(changes[i].ids.empty() ? noted(items) : noted(items, changes[i].ids), fresh) << "after change " << i;
  }
}

}  // namespace
}  // namespace sky::test
