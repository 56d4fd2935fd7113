/*
 * Builds the save sections for the clock, the lord, the purse and the tutorial switch. Each pairs
 * a write function with a read function that works in two steps: it fetches and checks the rows,
 * then returns a function that assigns them. The values are captured by copy, so the game's state
 * stays untouched until that returned function runs. A missing key leaves the present value in
 * place, while a damaged clock throws.
 */
#include "core/core_save.h"

#include <cstdint>
#include <string>
#include <utility>

#include "core/game_player.h"
#include "core/guide_controller.h"
#include "core/save_keys.h"
#include "core/time_and_weather.h"
#include "platform/platform.h"

namespace sky {
namespace {
constexpr const char* kClock = "Clock";

// Keeps a missing key apart from a stored 0: the first leaves the current value alone, the second
// overwrites it.
std::optional<int> opt_int(SaveRows& rows, const char* key) {
  if (!rows(key)) return std::nullopt;
  return rows.store().get_int(key);
}
}  // namespace

SaveSection clock_section(InstanceManager& im) {
  SaveSection s;
  s.keys = {save_key::Clock};
  s.write = [&im](const SavePut& put) {
    auto& t = *im.timeAndWeather;
    // Written with every commit, so made by hand: the same text as the object with its keys sorted.
    std::string text = "{\"Day\":" + std::to_string(t.Day) + ",\"Hour\":" + std::to_string(t.Hour) +
                       ",\"Is_OpenTime\":" + (t.Is_OpenTime ? "true" : "false") +
                       ",\"Minute\":" + std::to_string(t.Minute) + ",\"Second\":" + std::to_string(t.Second) + "}";
    put(save_key::Clock, kClock, std::move(text));
  };
  s.read = [&im](SaveRows& rows) -> LoadStep {
    if (!rows(save_key::Clock)) return {};
    auto c = rows.store().get_json(save_key::Clock, kClock);
    // A reading the clock could never show is damage, not a time to go on from.
    for (auto [f, max] : {std::pair{"Second", 59}, {"Minute", 59}, {"Hour", 23}, {"Day", INT32_MAX - 1}}) {
      // contains() is asked first because operator[] would insert a missing key. The type is
      // tested before get(), so damage surfaces as a SaveFormatError that names the save key.
      if (!c.contains(f) || !c[f].is_number_integer())
        throw SaveFormatError(std::string("save key \"") + save_key::Clock + "\" has no " + f);
      // Compared as 64-bit so that an oversized number is caught before it is narrowed: an hour of
      // 4294967299 would otherwise become 3. The limit on Day leaves room to count one more day
      // without overflow.
      if (c[f].get<std::int64_t>() < 0 || c[f].get<std::int64_t>() > max)
        throw SaveFormatError(std::string("save key \"") + save_key::Clock + "\" has " + f + " out of range");
    }
    if (!c.contains("Is_OpenTime") || !c["Is_OpenTime"].is_boolean())
      throw SaveFormatError(std::string("save key \"") + save_key::Clock + "\" has no Is_OpenTime");
    return [&im, c] {
      auto& t = *im.timeAndWeather;
      t.Second = c["Second"].get<int>();
      t.Minute = c["Minute"].get<int>();
      t.Hour = c["Hour"].get<int>();
      t.Day = c["Day"].get<int>();
      t.Is_OpenTime = c["Is_OpenTime"].get<bool>();
    };
  };
  return s;
}

SaveSection lord_section(InstanceManager& im) {
  SaveSection s;
  s.keys = {save_key::PlayerLevel, save_key::CurrentExp, save_key::MaxExp, save_key::PlayerName};
  s.write = [&im](const SavePut& put) {
    auto& gp = *im.gamePlayer_ControlCenter;
    put(save_key::PlayerLevel, "int", std::to_string(gp.player_Level));
    put(save_key::CurrentExp, "int", std::to_string(gp.Current_Exp));
    put(save_key::MaxExp, "int", std::to_string(gp.Max_exp));
    // The text widget itself holds the name, so it is read here and set again on load.
    put(save_key::PlayerName, "text", json_text(im.gamePlayer_InfoWin->NameText.text()));
  };
  s.read = [&im](SaveRows& rows) -> LoadStep {
    auto level = opt_int(rows, save_key::PlayerLevel);
    auto exp = opt_int(rows, save_key::CurrentExp);
    auto max = opt_int(rows, save_key::MaxExp);
    std::optional<std::string> name;
    if (rows(save_key::PlayerName)) name = rows.store().get_text(save_key::PlayerName);
    return [&im, level, exp, max, name] {
      auto& gp = *im.gamePlayer_ControlCenter;
      // Each value is restored on its own, so a save with only some of these keys still loads what
      // it has.
      if (level) gp.player_Level = *level;
      if (exp) gp.Current_Exp = *exp;
      if (max) gp.Max_exp = *max;
      if (name) im.gamePlayer_InfoWin->NameText.set_text(*name);
    };
  };
  return s;
}

// The purse writes its keys itself on every change; here only the full save (and a frame that
// commits anyway) writes them again.
SaveSection purse_section(InstanceManager& im) {
  SaveSection s;
  s.keys = {save_key::Glod, save_key::Diamond, save_key::Stamina};
  // The put callback goes unused; the values go straight to the store, as when the purse changes.
  s.write = [&im](const SavePut&) {
    auto& store = im.platform.save;
    auto& gp = *im.gamePlayer_ControlCenter;
    store.set_int(save_key::Glod, gp.glod);
    store.set_int(save_key::Diamond, gp.diamond);
    store.set_int(save_key::Stamina, gp.stamina);
  };
  s.read = [&im](SaveRows& rows) -> LoadStep {
    auto glod = opt_int(rows, save_key::Glod);
    auto diamond = opt_int(rows, save_key::Diamond);
    auto stamina = opt_int(rows, save_key::Stamina);
    return [&im, glod, diamond, stamina] {
      auto& gp = *im.gamePlayer_ControlCenter;
      if (glod) gp.Glod(*glod);
      if (diamond) gp.Diamond(*diamond);
      if (stamina) gp.Stamina(*stamina);
      // Relies on the lord section's step having run already, since the level and experience are
      // restored there.
      gp.RefreshLevelLine();  // the lord's level line, now that the lord is back whole
    };
  };
  return s;
}

SaveSection guide_section(InstanceManager& im) {
  SaveSection s;
  s.keys = {save_key::Guide};
  s.write = [&im](const SavePut& put) { put(save_key::Guide, "bool", im.guideController->OpenGuide ? "true" : "false"); };
  s.read = [&im](SaveRows& rows) -> LoadStep {
    // Without a saved switch the returned step is empty and OpenGuide keeps its current value.
    if (!rows(save_key::Guide)) return {};
    bool open = rows.store().get_bool(save_key::Guide);
    return [&im, open] { im.guideController->OpenGuide = open; };
  };
  return s;
}

}  // namespace sky
