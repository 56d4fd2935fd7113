/*
 * Runs a building's production cycle on its record. ProduceMinute counts minutes until the product
 * is ready; Harvest and CollectRent pay out, then clear the count through start_again and store
 * the plots. YieldMultiplier and InnPassengers only compute figures from a record and change
 * nothing.
 */
#include "kingdom/land_rules.h"

#include <string_view>

#include "core/game_player.h"
#include "core/save_keys.h"
#include "core/save_steps.h"
#include "inventory/knapsack.h"
#include "kingdom/ground_propers.h"

namespace sky::land {

Minute ProduceMinute(InstanceManager& im, BuildPrefabClass& b) {
  Minute m;
  if (b.BuildPrefab_Type == 2) {
    ++b.CurrentProductTime;
    // The price is widened to 64 bits before its sign is turned, so the negation happens in the
    // wide type.
    im.gamePlayer_ControlCenter->AddDiamond(-std::int64_t{b.DefendPrice});
    m.counted = true;
  } else if (b.BuildPrefab_Type == 1) {
    b.Is_FoodEnough = sky::food_enough(im, b);
    if (b.Is_FoodEnough) {
      for (auto& [id, need] : b.BuildPrefabFoodDic) im.knapsack->AddKnapsackList(id, -b.DefendPrice);
      ++b.CurrentProductTime;
      m.counted = true;
    }
  }
  // Only a counted minute can make the product ready. The count is not cleared here; that waits
  // for start_again.
  if (m.counted && b.CurrentProductTime >= b.ProduceTime) {
    b.Is_Product = true;
    m.ready = true;
  }
  return m;
}

int YieldMultiplier(const BuildPrefabClass& b, const StaffClass* worker, int previous) {
  if (b.StaffId <= 0) return 1;
  if (worker && worker->Color_Prop >= 1 && worker->Color_Prop <= 5) return worker->Color_Prop;
  return previous;
}

namespace {
// Passengers per level of each kind of inn.
struct InnKind {
  std::string_view name;
  int passengersPerLevel;
};
constexpr InnKind kInns[] = {{"迷你帐篷", 1}, {"风情民宿", 2}, {"休闲旅馆", 3}, {"中华院子", 5}, {"顶级别墅", 8}};

void start_again(InstanceManager& im, GroundPropers& gp, BuildPrefabClass& b) {
  b.CurrentProductTime = 0;
  b.Is_Product = false;
  if (auto* build = gp.Build()) build->AddTurnDayListener();
  im.events.emit(sky::ProductTaken{gp.GroundPropersID});
}
}  // namespace

void Harvest(InstanceManager& im, GroundPropers& gp, int multiplier) {
  auto* build = gp.Build();
  // The standing building's record comes first, the plot's own serves when there is no building;
  // one of the two must exist.
  auto& b = *(build ? build->CurrentBpc : gp.CurrentBpc());
  for (auto& [id, count] : b.BuildPrefabProductDict) im.knapsack->AddKnapsackList(id, count * multiplier);
  start_again(im, gp, b);
  // The feed may have come in with the harvest: the stored state says whether it is enough now.
  b.Is_FoodEnough = sky::food_enough(im, b);
  im.game_Save->Save(sky::save_key::Grounds);
  im.game_Save->Save(sky::save_key::Items);
}

int InnPassengers(const BuildPrefabClass& b, int previous) {
  // The name must match exactly: level 3 of the kind worth 5 gives 15 passengers, which InnRent
  // turns into 1500 gold.
  for (auto& kind : kInns)
    if (kind.name == b.BuildPrefab_Name) return kind.passengersPerLevel * b.House_Level;
  return previous;
}

void CollectRent(InstanceManager& im, GroundPropers& gp, int rent) {
  auto* build = gp.Build();
  auto& b = *(build ? build->CurrentBpc : gp.CurrentBpc());
  im.gamePlayer_ControlCenter->AddGlod(rent);
  // Comes before the save, so the stored plots hold the new cycle and not a rent already paid.
  start_again(im, gp, b);
  im.game_Save->Save(sky::save_key::Grounds);
}

}  // namespace sky::land
