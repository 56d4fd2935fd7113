#pragma once
// Authored scene data (data/scenes/*.json): the areas and their fixed objects, the clock's start,
// the player's defaults. A problem names the file and the field.
#include <nlohmann/json.hpp>
#include <string>

#include "platform/world.h"

namespace sky {

// Reads a JSON file; a syntax error names the file, line and column.
nlohmann::json read_json_file(const std::string& path);

// Fills the world's areas and their objects from areas.json.
void load_areas(World& world, const std::string& path);

}  // namespace sky
