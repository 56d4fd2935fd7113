#pragma once
// Everything the game asks of the machine it runs on, in one place per game.
#include <memory>

#include "platform/media.h"
#include "platform/random.h"
#include "platform/save_store.h"
#include "platform/scheduler.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace sky {

struct Platform {
  explicit Platform(std::unique_ptr<SaveBackend> backend, std::uint64_t seed = 20261223)
      : save(std::move(backend)), random(seed), stock_random(seed ^ 0x9e3779b97f4a7c15ULL) {}
  Scheduler scheduler;
  SaveStore save;
  Random random;
  // The market stalls' restocks, which tick on in the background: drawn apart so they do not
  // move what every battle and recruit draws.
  Random stock_random;
  Ui ui;
  World world;
  Audio audio;
  bool multi_touch = false;
  bool quit_requested = false;
};

}  // namespace sky
