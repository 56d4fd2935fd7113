#pragma once
// `skycity simulate`: a party against a world-map stage, many battles with no screen.
#include <nlohmann/json.hpp>
#include <string>

#include "app/options.h"
#include "battle/battle_sim.h"
#include "game/game.h"

namespace sky {

// The party of `o.formation` at the heroes' level in `game`'s data (copies; the roster is left
// as it is), and the report of its battles against `o.stage`. Throws std::runtime_error with the
// reason for a stage off the world map, an unknown or repeated hero.
nlohmann::json simulate(Game& game, const SimulateOptions& o);
// The same report in lines of text.
std::string simulate_text(const nlohmann::json& report);
// Runs the command: builds the game from `data_dir`, prints the report. The exit code.
int run_simulate(const SimulateOptions& o, const std::string& data_dir);

}  // namespace sky
