/*
 * Turns the command line into an Options value and settles where the data, the save file and the
 * web folder lie. data_dir_on_command_line is a quick scan that can run before parse_options,
 * which does the checked parse and decides whether the program goes on. default_save_path gives
 * the path for a run without --save, and open_save takes the chosen path and returns a backend
 * that is already locked. Failures around the save file leave as exceptions, while bad options
 * leave as an exit code.
 */
#include "app/options.h"

#include <pwd.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/save_store.h"

namespace sky {

namespace fs = std::filesystem;

std::optional<int> parse_options(int argc, const char* const* argv, Options& out) {
  // The defaults have to be in place before the parse, because CLI11 writes to a bound variable
  // only when its option is given.
  out = Options{};
  out.data_dir = SKYCITY_SOURCE_DIR "/data";

  CLI::App app{"天空之城 - runs the game and serves it to a browser on 127.0.0.1", "skycity"};
  app.add_option("--port", out.port, "port to listen on (0 picks a free one)")->check(CLI::Range(0, 65535));
  app.add_option("--save", out.save_path, "save file (default: $XDG_DATA_HOME/skycity/save.db)");
  app.add_option("--data", out.data_dir, "data folder with tables/ and scenes/")->check(CLI::ExistingDirectory);
  app.add_option("--web", out.web_dir, "browser client folder (default: web/ beside the data folder)")
      ->check(CLI::ExistingDirectory);
  // Parsed into a local so that out.seed can stay empty: the count below tells --seed 0 from no
  // --seed at all.
  std::uint64_t seed = 0;
  auto* seed_opt = app.add_option("--seed", seed, "seed of the random source (default: a fresh one)")
                       ->check(CLI::NonNegativeNumber);
  app.add_flag("--check-data", out.check_data, "read and cross-check every table and scene file, report, exit");
  app.add_flag("--dev", out.dev, "serve the development requests");
  app.add_option("--record", out.record_path,
                 "write every input to this recording (a new one needs a new save file; an existing one goes on "
                 "after a restart)");
  auto* replay = app.add_option("--replay", out.replay_paths, "replay these recordings, compare with their results, exit")
                     ->check(CLI::ExistingFile);
  app.add_flag("--update", out.update, "with --replay: write the recordings' results instead of comparing")
      ->needs(replay);
  // Lets a subcommand hand options it does not know to the main program, as in `simulate ...
  // --data DIR`. Subcommands inherit this when they are added, so it must come first. Both
  // subcommands have their own --seed, so one given after the command name sets that seed and not
  // out.seed.
  app.fallthrough();
  auto* sim = app.add_subcommand("simulate", "fight battles of a party against a world-map stage with no screen, report, exit");
  sim->add_option("--stage", out.sim.stage, "the stage (40001-40020) or its world-map entry (65001-65020)")->required();
  // The comma splits one argument into several ids: 210,203 gives {210, 203}, with 210 on cell 1.
  // More than six ids are refused.
  sim->add_option("--formation", out.sim.formation, "hero ids on formation cells 1, 2, ... (210,203,...)")
      ->required()
      ->delimiter(',')
      ->expected(1, 6);
  sim->add_option("--level", out.sim.level, "the lord's level")->required()->check(CLI::Range(1, 61));
  sim->add_option("--hero-level", out.sim.hero_level, "every hero's level (default: the lord's, at most 60)")
      ->check(CLI::Range(1, 60));
  sim->add_option("--battles", out.sim.battles, "how many battles")->check(CLI::Range(1, 10000000));
  sim->add_option("--seed", out.sim.seed, "seed of the battles' random source")->check(CLI::NonNegativeNumber);
  sim->add_flag("--json", out.sim.json, "print the report as JSON");
  auto* play = app.add_subcommand("autoplay", "play a new game as a simple player would, up to a lord level, report, exit");
  play->add_option("--seed", out.play.seed, "seed of the game's random source")->check(CLI::NonNegativeNumber);
  play->add_option("--until-level", out.play.until_level, "the lord level to reach")->check(CLI::Range(2, 61));
  play->add_option("--report", out.play.report_path, "write the report as JSON to this file");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help arrives here too, as CLI11 throws for it; exit() prints the text and picks the code.
    return app.exit(e);
  }
  if (seed_opt->count() > 0) out.seed = seed;
  out.simulate = sim->parsed();
  out.autoplay = play->parsed();
  return std::nullopt;
}

// Checks nothing: a folder that does not exist is returned as it stands, and parse_options refuses
// it later.
std::string data_dir_on_command_line(int argc, const char* const* argv) {
  std::string dir = SKYCITY_SOURCE_DIR "/data";
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    // Stepping over the value keeps it from being read as an option itself. A --data at the very
    // end has no value and changes nothing.
    if (a == "--data" && i + 1 < argc) dir = argv[++i];
    else if (a.rfind("--data=", 0) == 0) dir = a.substr(7);
  }
  return dir;
}

std::string default_save_path() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // Only an absolute XDG_DATA_HOME counts; a relative one is to be ignored.
  if (xdg && *xdg && fs::path(xdg).is_absolute()) return (fs::path(xdg) / "skycity" / "save.db").string();
  // An empty HOME counts as unset, and the user's entry in the password database is asked instead.
  std::string home;
  if (const char* h = std::getenv("HOME"); h && *h) {
    home = h;
  } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) {
    home = pw->pw_dir;
  }
  if (home.empty()) throw std::runtime_error("no home folder is known for the save file; give one with --save PATH");
  return (fs::path(home) / ".local" / "share" / "skycity" / "save.db").string();
}

std::unique_ptr<SqliteSaveBackend> open_save(const std::string& path) {
  std::error_code ec;
  // With an error code the test does not throw, and a path that does not exist yet simply is not a
  // folder.
  if (fs::is_directory(path, ec)) throw std::runtime_error(path + ": the save path is a folder, not a file");
  // Made absolute first, since a bare `save.db` has an empty parent path; this way its folder is
  // the current one.
  auto folder = fs::absolute(path).parent_path();
  if (!fs::is_directory(folder, ec)) {
    fs::create_directories(folder, ec);
    if (ec) throw std::runtime_error(folder.string() + ": cannot make the folder for the save file: " + ec.message());
  }
  auto backend = std::make_unique<SqliteSaveBackend>(path);
  // Locked before the caller gets it. If lock() throws, the unique_ptr drops the backend on the
  // way out.
  backend->lock();
  return backend;
}

std::string resolve_web_dir(const Options& options) {
  if (!options.web_dir.empty()) return options.web_dir;
  fs::path data = fs::absolute(options.data_dir).lexically_normal();
  // `/a/data/` has an empty last part, so one step up gives `/a/data` and the result is `/a/web`.
  // Without this it would be `/a/data/web`. `--data .` ends in a slash after normalising and takes
  // the same way.
  if (data.filename().empty()) data = data.parent_path();  // a trailing slash
  return (data.parent_path() / "web").string();
}

}  // namespace sky
