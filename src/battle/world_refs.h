#pragma once
// The battle's own world objects, found again without a search while nothing else has changed
// the world. Every change to the world (an object placed or removed included) moves its revision
// on; a remembered object is trusted only while the revision is the one seen at the battle's
// own last look or change.
#include <cstdint>
#include <string>

#include "platform/world.h"

namespace sky {

class WorldRefs {
 public:
  struct Ref {
    WorldObject* object = nullptr;
    std::uint64_t epoch = 0;
  };

  explicit WorldRefs(World& w) : world_(w) {}

  WorldObject* get(const std::string& id, Ref& ref) {
    if (world_.revision() != revision_) {
      ++epoch_;  // someone else changed the world: look everything up again
      revision_ = world_.revision();
    }
    if (ref.epoch != epoch_ || !ref.object) {
      ref.object = world_.object(id);
      ref.epoch = epoch_;
    }
    return ref.object;
  }
  // After the battle changed one of its objects.
  void touched() {
    world_.touch();
    revision_ = world_.revision();
  }
  World& world() { return world_; }

 private:
  World& world_;
  std::uint64_t revision_ = 0;
  std::uint64_t epoch_ = 1;
};

}  // namespace sky
