#pragma once
// Typed game events: one small struct each, emitted and handled on the game thread. A part that
// listens subscribes with itself as the owner and unsubscribes in its destructor, as it cancels its
// timed sequences.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

struct StageClass;
struct StaffClass;

namespace sky {

// The purse and stamina after a change.
struct GoldChanged {
  int glod;
};
struct DiamondChanged {
  int diamond;
};
struct StaminaChanged {
  int stamina;
};
// The lord's level line after a change of experience (or of the level itself).
struct ExpChanged {
  int level;
  int exp;
  int maxExp;
};
// Stamina really added by a gain (nothing at the cap).
struct StaminaGained {
  int added;
};
// The lord reached `level` (after the level line and the menu were brought up to date).
struct LevelUp {
  int level;
};
// A fighter of either side fell in battle (after any second life); `staffId` is its record's id,
// 0 when it has none.
struct UnitFell {
  int staffId;
};
// A battle ended in anything but a defeat, before its result window's rewards: `scene` is where
// it was fought (the world map, a wanted poster), `stage` its stage (null when it had none).
struct StageCleared {
  std::string scene;
  const StageClass* stage;
};
// A building went up on plot `plotId`, paid for; `buildingId` is its row of the building table.
struct BuildingBuilt {
  int plotId;
  int buildingId;
};
// One of item `itemId` was spent on its use, in battle or from the bag.
struct ItemUsed {
  int itemId;
};
// A hero's experience (and perhaps its level) changed; `hero` is the roster's record.
struct HeroExpChanged {
  const StaffClass* hero;
};

// A building's product, or an inn's rent, became ready on plot `plotId`; `bulidType` is the
// building's kind (1 farm, 2 pasture, 3 inn), `building` its name.
struct ProductReady {
  int plotId;
  int bulidType;
  std::string building;
};
// What waited on plot `plotId` was collected, or its building was pulled down.
struct ProductTaken {
  int plotId;
};
// Market stall `stall` restocked its goods / was opened by the player.
struct StallRestocked {
  std::string stall;
};
struct StallOpened {
  std::string stall;
};
// The zone run's clock reached its last minute / stopped (the run is over, won, lost or left).
struct ZoneTimeLow {
  std::string zone;
};
struct ZoneTimeStopped {};
// A treasure dig's clock is nearly out (`secondsLeft`) / the dig is over.
struct DigTimeLow {
  int secondsLeft;
};
struct DigEnded {};

class Events {
 public:
  using Owner = const void*;

  template <class E>
  void subscribe(Owner owner, std::function<void(const E&)> fn) {
    auto h = std::make_shared<Handler>();
    h->owner = owner;
    h->fn = [fn = std::move(fn)](const void* e) { fn(*static_cast<const E*>(e)); };
    handlers_[typeid(E)].push_back(std::move(h));
  }

  // Calls the handlers in the order they subscribed. One that subscribes during the call waits for
  // the next event; one that is unsubscribed during it is not called.
  template <class E>
  void emit(const E& e) {
    auto it = handlers_.find(typeid(E));
    if (it == handlers_.end()) return;
    auto now = it->second;
    for (auto& h : now)
      if (h->live) h->fn(&e);
  }

  void unsubscribe(Owner owner) {
    for (auto& [type, list] : handlers_)
      std::erase_if(list, [owner](const std::shared_ptr<Handler>& h) {
        if (h->owner != owner) return false;
        h->live = false;
        return true;
      });
  }

 private:
  struct Handler {
    Owner owner = nullptr;
    bool live = true;
    std::function<void(const void*)> fn;
  };
  std::map<std::type_index, std::vector<std::shared_ptr<Handler>>> handlers_;
};

}  // namespace sky
