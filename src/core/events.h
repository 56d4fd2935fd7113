#pragma once
// Typed game events: one small struct each, emitted and handled on the game thread. A part that
// listens subscribes with itself as the owner and unsubscribes in its destructor, as it cancels its
// timed sequences.
#include <functional>
#include <map>
#include <memory>
#include <typeindex>
#include <vector>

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
// A hero's experience (and perhaps its level) changed; `hero` is the roster's record.
struct HeroExpChanged {
  const StaffClass* hero;
};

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
