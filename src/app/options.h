#pragma once
// The command line of the skycity program.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/autoplay.h"

namespace sky {

class SqliteSaveBackend;

// `skycity simulate`: battles of a party against a world-map stage, with no screen.
struct SimulateOptions {
  int stage = 0;               // a stage of the world map (or its world-map entry)
  std::vector<int> formation;  // hero ids, on formation cells 1, 2, ...
  int level = 1;               // the lord's level
  std::optional<int> hero_level;  // none: the lord's level (at most the heroes' last)
  int battles = 1000;
  std::uint64_t seed = 1;
  bool json = false;
};

struct Options {
  int port = 0;           // 0: any free port
  std::string save_path;  // empty: default_save_path()
  std::string data_dir;   // holds tables/ and scenes/
  std::string web_dir;    // the browser client; empty: web/ beside the data folder
  std::optional<std::uint64_t> seed;  // none: a fresh seed every run
  bool check_data = false;
  bool dev = false;
  std::string record_path;                // --record: write every input to this recording
  std::vector<std::string> replay_paths;  // --replay: check these recordings and exit
  bool update = false;                    // with --replay: write their results instead
  bool simulate = false;                  // the simulate command was given
  SimulateOptions sim;
  bool autoplay = false;                  // the autoplay command was given
  AutoplayOptions play;
};

// Fills `out` from the command line. Returns an exit code when the program should end at once
// (--help prints the usage and gives 0; a bad option prints why and gives non-zero).
std::optional<int> parse_options(int argc, const char* const* argv, Options& out);
// Where the data folder is, read off the command line before it is parsed (the value of the last
// --data, or the default); parse_options has the final word.
std::string data_dir_on_command_line(int argc, const char* const* argv);

// $XDG_DATA_HOME/skycity/save.db, else ~/.local/share/skycity/save.db. Throws std::runtime_error
// when neither is known.
std::string default_save_path();

// The save file for a game: refuses a path that is a folder, makes the folder it goes in and
// holds the file for this process alone. Throws std::runtime_error naming the path (SaveInUseError
// when another game holds it).
std::unique_ptr<SqliteSaveBackend> open_save(const std::string& path);

// The web folder to serve: --web, else web/ beside the data folder.
std::string resolve_web_dir(const Options& options);

}  // namespace sky
