#pragma once
// Cross-checks of the tables beyond what reading enforces: the id ranges and fixed ids the game
// looks up, colour grades, names that point into other tables, forging ranges, enemy positions
// on the battle grid, and ascending ids in every table file.
#include <string>
#include <vector>

class GameDictionary;

namespace sky {

// The enemy side of the battle grid: columns 0 (front) and 1 (back); the row count is the
// battle screen's.
struct BattleGridSize {
  int columns = 2;
  int rows = 3;
};

// One line per problem, naming the table file and the id; empty when all is well.
std::vector<std::string> cross_check(const GameDictionary& dict, const BattleGridSize& grid = {});

}  // namespace sky
