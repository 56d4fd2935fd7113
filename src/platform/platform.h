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
      : save(std::move(backend)), random(seed) {}
  Scheduler scheduler;
  SaveStore save;
  Random random;
  Ui ui;
  World world;
  Audio audio;
  bool multi_touch = false;
  bool quit_requested = false;
};

}  // namespace sky
