// The gift code keeper: only the exact configured code grants the bundle, as often as it is
// typed; the sums stop at the largest value; the typed text never comes back out.
#include <gtest/gtest.h>

#include <cstring>

#include "core/data/records.h"
#include "fixtures/economy_fixture.h"
#include "heroes/card_info_win.h"
#include "heroes/cdkey_win.h"

namespace sky::test {
namespace {

// The code tests/data/scenes/settings.json configures.
constexpr const char* kCode = "Test#Gift(Code)%42";

class GiftCodeTest : public EconomyTest {
 protected:
  // Walks the whole path a player takes, from the NPC to the closed window, so each call types
  // into a freshly opened field. A failed ASSERT here leaves only this helper; the calling test
  // goes on.
  void redeem(const std::string& typed) {
    tap("cdkey_npc");
    ASSERT_TRUE(shown("InputCDkey_InfoWin/EnterBtn"));
    ASSERT_EQ(game->set("InputCDkey_InfoWin/CDkeyInputField", typed).status, 200);
    press("InputCDkey_InfoWin/EnterBtn");
    EXPECT_FALSE(shown("InputCDkey_InfoWin/EnterBtn"));  // closes in every case
    commit();
  }
  Card_InfoWin& card() { return *im().card_InfoWin; }
  int owned() {
    int n = 0;
    for (auto& [id, h] : card().StaffClassDict) n += h->Is_Have ? 1 : 0;
    return n;
  }
};

TEST_F(GiftCodeTest, OnlyTheExactCodeGrantsAndNothingIsSaidOtherwise) {
  set_gold(100);
  gp().Diamond(7);
  for (std::string wrong : {std::string("test#gift(code)%42"), std::string(kCode) + " ", std::string(), std::string("Test#Gift(Code)%4")}) {
    redeem(wrong);
    // The odd starting amounts, 100 and 7, show that a refusal neither adds to the sums nor resets
    // them.
    EXPECT_EQ(gold(), 100) << wrong;
    EXPECT_EQ(gp().Diamond(), 7) << wrong;
    EXPECT_EQ(tip(), "") << wrong;
  }
  // Some heroes must still be missing here, or the equality after the right code would prove
  // nothing about the grant.
  EXPECT_LT(owned(), static_cast<int>(card().StaffClassDict.size()));

  // From zero the bundle's 500 can be read off exactly; the second grant then has to respect
  // StaminaMax.
  gp().Stamina(0);
  redeem(kCode);
  EXPECT_EQ(gold(), 1000100);
  EXPECT_EQ(gp().Diamond(), 1000007);
  EXPECT_EQ(gp().Stamina(), 500);
  EXPECT_EQ(owned(), static_cast<int>(card().StaffClassDict.size()));
  for (auto& [id, chip] : card().StaffChip_Save) EXPECT_EQ(chip->Chips_Count, 1000) << id;

  redeem(kCode);  // again: the bundle again
  EXPECT_EQ(gold(), 2000100);
  EXPECT_EQ(gp().Stamina(), std::min(1000, gp().StaminaMax));
  for (auto& [id, chip] : card().StaffChip_Save) EXPECT_EQ(chip->Chips_Count, 2000) << id;
}

TEST_F(GiftCodeTest, SumsStopAtTheLargestValue) {
  // Each sum starts closer to INT_MAX than the bundle adds: ten below plus 1000000 would overflow
  // an int unless the addition is capped first.
  set_gold(INT_MAX - 10);
  gp().Diamond(INT_MAX - 1);
  auto& chip = *card().StaffChip_Save.begin()->second;
  chip.Chips_Count = INT_MAX - 5;
  // The count was written straight into the record, so the change has to be marked by hand.
  card().chipsChanged.mark();
  redeem(kCode);
  EXPECT_EQ(gold(), INT_MAX);
  EXPECT_EQ(gp().Diamond(), INT_MAX);
  EXPECT_EQ(chip.Chips_Count, INT_MAX);
}

TEST_F(GiftCodeTest, TheTypedCodeNeverReachesTheSnapshotOrTheField) {
  tap("cdkey_npc");
  ASSERT_EQ(game->set("InputCDkey_InfoWin/CDkeyInputField", kCode).status, 200);
  // One star stands for each of the 18 characters, so the length shows but the text does not.
  EXPECT_EQ(text("InputCDkey_InfoWin/CDkeyInputField"), std::string(std::strlen(kCode), '*'));
  // A fragment is searched for, so a partly masked code would be caught too.
  EXPECT_EQ(game->snapshot().dump().find("Gift(Code)"), std::string::npos);
  auto w = game->widget("InputCDkey_InfoWin/CDkeyInputField");
  EXPECT_EQ(w.body.dump().find("Gift(Code)"), std::string::npos);
  // Emptied again: an empty text grants nothing.
  ASSERT_EQ(game->set("InputCDkey_InfoWin/CDkeyInputField", "").status, 200);
  set_gold(3);
  press("InputCDkey_InfoWin/EnterBtn");
  EXPECT_EQ(gold(), 3);
}

}  // namespace
}  // namespace sky::test
