/*
 * Checks a data directory by starting a game on it, then running the reference and picture checks
 * over the dictionary that game has read. Findings and load errors go to stderr and the summary to
 * stdout; either kind of failure gives exit code 1.
 */
#include "game/data_check_dir.h"

#include <fmt/format.h>

#include <cstdio>
#include <exception>

#include "core/data/data_check.h"
#include "core/data/game_dictionary.h"
#include "core/data/picture_check.h"
#include "game/game.h"

namespace sky {

int check_data_dir(const std::string& data_dir) {
  try {
    // Assembling a whole game reads every table and scene file the way a real start does.
    Game game(GameOptions{data_dir, nullptr, 1, false});
    auto& dict = *game.im().gameDictionary;
    auto problems = cross_check(dict);
    // Picture findings join the same list, so one of either sort is enough to fail the check.
    for (auto& p : check_pictures(dict, data_dir)) problems.push_back(std::move(p));
    for (auto& p : problems) fmt::print(stderr, "{}\n", p);
    fmt::print("{}: {} items, {} heroes, {} enemies, {} skills, {} equipment, {} stages, {} tasks, {} areas\n",
               data_dir, dict.KnapsackDict.size(), dict.StaffDict.size(), dict.EnemyStaffDict.size(),
               dict.SkillDict.size(), dict.EquipDict.size(), dict.StageDict.size(), dict.TaskDict.size(),
               game.platform().world.areas().size());
    if (!problems.empty()) {
      fmt::print("{} problem(s) found\n", problems.size());
      return 1;
    }
    fmt::print("data is consistent\n");
    return 0;
  } catch (const std::exception& e) {
    // A load that throws stops at its first error, before the summary is printed.
    fmt::print(stderr, "{}\n", e.what());
    return 1;
  }
}

}  // namespace sky
