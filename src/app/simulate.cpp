/*
 * Turns a formation and a stage number into a party of levelled hero copies, has the battle
 * simulator fight them many times, and gathers the outcome in one JSON report. That report is the
 * only thing passed on to the output: it is printed as it is or turned into lines of text. Bad
 * input is thrown as an exception on the way and becomes a message and an exit code in the
 * command's entry point.
 */
#include "app/simulate.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <stdexcept>

#include "battle/fight_group.h"
#include "core/data/game_dictionary.h"
#include "heroes/card_info_win.h"
#include "heroes/staff_class.h"
#include "platform/random.h"

namespace sky {

namespace bt = sky::battle;

namespace {
// The id may be an entry's key or its stage's StageID, and the first entry in the dictionary's
// order that fits either wins. One found by its key may have no stage, so the caller checks for
// that too.
const WorldMapClass* world_map_entry(Game& game, int id) {
  for (auto& [wid, w] : game.im().gameDictionary->WorldMapDict)
    if (wid == id || (w->WorldMapStageClass && w->WorldMapStageClass->StageID == id)) return w.get();
  return nullptr;
}
}  // namespace

nlohmann::json simulate(Game& game, const SimulateOptions& o) {
  auto& im = game.im();
  const auto* entry = world_map_entry(game, o.stage);
  if (!entry || !entry->WorldMapStageClass)
    throw std::runtime_error(fmt::format("stage {} is not on the world map (only world-map stages are simulated)", o.stage));
  // With no hero level given, the heroes follow the lord level up to MaxStaffLevel.
  const int heroLevel = o.hero_level ? *o.hero_level : std::min(o.level, sky::MaxStaffLevel);
  auto& cells = im.fightGroup_InfoWin->cells;
  if (o.formation.empty() || o.formation.size() > cells.size())
    throw std::runtime_error(fmt::format("a formation holds 1 to {} heroes", cells.size()));
  std::vector<bt::SimHero> party;
  std::set<int> seen;
  for (std::size_t i = 0; i < o.formation.size(); ++i) {
    const int id = o.formation[i];
    auto& roster = im.card_InfoWin->StaffClassDict;
    auto it = roster.find(id);
    if (it == roster.end()) throw std::runtime_error(fmt::format("no hero {} in the hero table", id));
    if (!seen.insert(id).second) throw std::runtime_error(fmt::format("hero {} stands in the formation twice", id));
    // Each call adds just the experience missing to the next level. A hero already above heroLevel
    // keeps its level, as the loop only raises.
    auto hero = std::make_shared<StaffClass>(*it->second);
    // Levelled as battles level a hero, one level a call.
    while (hero->Level_Staff < heroLevel) Add_StaffExp(*hero, hero->Max_StaffExp - hero->Current_StaffExp);
    // Grid numbers count from 1: formation[0] stands in the cell numbered 1, wherever that is in
    // the list.
    auto cell = std::find_if(cells.begin(), cells.end(),
                             [&](auto& c) { return c->GridNumber == static_cast<int>(i) + 1; });
    if (cell == cells.end()) throw std::runtime_error(fmt::format("no formation cell {}", i + 1));
    party.push_back({hero, (*cell)->Staff_Location});
  }
  sky::Random rnd(o.seed);
  const auto r = bt::SimulateStage(im, *entry->WorldMapStageClass, o.level, party, o.battles, rnd);
  nlohmann::json heroes = nlohmann::json::array();
  // Names and damage shares are read by party index, which is also the formation's order.
  for (std::size_t i = 0; i < party.size(); ++i)
    heroes.push_back({{"id", o.formation[i]}, {"name", r.names[i]}, {"damageShare", r.damageShare[i]}});
  // The stage's own StageID is reported, which can differ from the number asked for.
  return {{"stage", entry->WorldMapStageClass->StageID},
          {"name", entry->WorldMapName},
          {"level", o.level},
          {"heroLevel", heroLevel},
          {"seed", o.seed},
          {"battles", r.battles},
          {"wins", r.wins},
          {"winRate", r.WinRate()},
          {"winLow", r.winLow},
          {"winHigh", r.winHigh},
          {"meanRounds", r.meanRounds},
          {"meanHpLeft", r.meanHpLeft},
          {"heroes", heroes},
          {"defeats", {{"wipeOut", r.wipeOuts}, {"roundLimit", r.roundLimits}}}};
}

// Keys and types must match what simulate() writes, since a const json adds no missing key.
std::string simulate_text(const nlohmann::json& j) {
  std::string out = fmt::format("{} ({}), lord level {}, heroes level {}\n", j["name"].get<std::string>(),
                                j["stage"].get<int>(), j["level"].get<int>(), j["heroLevel"].get<int>());
  // Rates are fractions in the report: 0.625 prints as 62.5 %.
  out += fmt::format("{} battles: won {} ({:.1f} %, 95 % interval {:.1f}-{:.1f} %)\n", j["battles"].get<int>(),
                     j["wins"].get<int>(), 100 * j["winRate"].get<double>(), 100 * j["winLow"].get<double>(),
                     100 * j["winHigh"].get<double>());
  out += fmt::format("mean rounds {:.2f}, mean HP left {:.1f} %\n", j["meanRounds"].get<double>(),
                     100 * j["meanHpLeft"].get<double>());
  out += "damage:";
  for (auto& h : j["heroes"])
    out += fmt::format(" {} ({}) {:.1f} %", h["name"].get<std::string>(), h["id"].get<int>(),
                       100 * h["damageShare"].get<double>());
  out += fmt::format("\ndefeats: wiped out {}, round limit {}\n", j["defeats"]["wipeOut"].get<int>(),
                     j["defeats"]["roundLimit"].get<int>());
  return out;
}

int run_simulate(const SimulateOptions& o, const std::string& data_dir) {
  try {
    GameOptions go;
    go.data_dir = data_dir;
    // Built inside the try, so an exception while loading also ends as exit code 1.
    Game game(std::move(go));
    auto report = simulate(game, o);
    // dump() ends without a newline, while the text brings its own.
    std::fputs((o.json ? report.dump(2) + "\n" : simulate_text(report)).c_str(), stdout);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}

}  // namespace sky
