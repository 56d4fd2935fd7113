#pragma once
// The land's rules, apart from its windows: a building's minute of production and upkeep, the
// harvest and the inn's rent. The windows show what these did; the clock calls the minute.
#include "core/data/records.h"
#include "core/instance_manager.h"

class GroundPropers;

namespace sky::land {

// What one game minute did to a building.
struct Minute {
  bool counted = false;  // the minute counted toward the product
  bool ready = false;    // the product became ready with it
};

// One game minute of the building: an inn charges its repairs in diamonds (they may run below
// zero) and counts; a farm or pasture eats its feed and counts only when the bag holds the feed.
Minute ProduceMinute(InstanceManager& im, BuildPrefabClass& b);

// The yield multiplier of the building's worker: 1 without one, the worker's quality 1-5, and
// `previous` for a worker not on the roster or of another quality.
int YieldMultiplier(const BuildPrefabClass& b, const StaffClass* worker, int previous);

// Collects a ready farm or pasture: each product times `multiplier` into the bag, the cycle
// starts again. The plots and the bag are stored at once, so a later continue cannot lose it.
void Harvest(InstanceManager& im, GroundPropers& gp, int multiplier);

// The passengers of an inn: by its kind and level; an inn of no known kind keeps `previous`
// (the passengers of the inn shown before).
int InnPassengers(const BuildPrefabClass& b, int previous);
// Every passenger pays 100 gold a cycle.
inline int InnRent(int passengers) { return passengers * 100; }

// Collects an inn's rent into the purse; the cycle starts again and the plots are stored.
void CollectRent(InstanceManager& im, GroundPropers& gp, int rent);

}  // namespace sky::land
