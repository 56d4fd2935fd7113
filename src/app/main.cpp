// skycity: builds the game, serves it to a browser on 127.0.0.1 and runs it until the player quits.
#include <fmt/format.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <cstdio>
#include <memory>
#include <random>

#include "app/game_api.h"
#include "app/game_loop.h"
#include "app/options.h"
#include "app/replay.h"
#include "app/save_file.h"
#include "app/server.h"
#include "app/simulate.h"
#include "game/data_check_dir.h"
#include "game/game.h"
#include "platform/memory.h"
#include "platform/save_store.h"

int main(int argc, char** argv) {
  sky::start_heap_on_huge_page();  // before anything fills the heap
  // The tables are read on their threads from the first moment, from where the command line
  // says the data is; the options are parsed meanwhile.
  std::string tables_dir = sky::data_dir_on_command_line(argc, argv) + "/tables";
  auto tables = std::make_unique<GameDictionary::Reading>(tables_dir);
  sky::Options options;
  if (auto code = sky::parse_options(argc, argv, options)) return *code;
  bool playing = !options.check_data && !options.simulate && !options.autoplay && options.replay_paths.empty();
  if (!playing) tables.reset();
  else if (options.data_dir + "/tables" != tables_dir) {  // the parse read the line otherwise
    tables.reset();
    tables = std::make_unique<GameDictionary::Reading>(options.data_dir + "/tables");
  }

  spdlog::set_default_logger(spdlog::stderr_color_mt("skycity"));
  spdlog::set_level(spdlog::level::info);

  if (options.check_data) return sky::check_data_dir(options.data_dir);
  if (options.simulate) return sky::run_simulate(options.sim, options.data_dir);
  if (options.autoplay) return sky::run_autoplay(options.play, options.data_dir);
  if (!options.replay_paths.empty()) return sky::replay_files(options.replay_paths, options.data_dir, options.update);

  std::unique_ptr<sky::Game> game;
  std::uint64_t seed = 0;
  std::string save_path;
  try {
    save_path = options.save_path.empty() ? sky::default_save_path() : options.save_path;
    // Before anything reads it: a second game on the same save stops here and touches nothing.
    auto backend = sky::open_save(save_path);

    std::optional<std::uint64_t> recorded;
    if (!options.record_path.empty()) {
      recorded = sky::RecordingApi::recorded_seed(options.record_path);
      // A replay starts from nothing, so a new recording must too.
      if (!recorded && std::filesystem::exists(save_path))
        throw std::runtime_error(fmt::format("{}: a new recording needs a save file that does not exist yet", save_path));
    }
    seed = options.seed ? *options.seed
           : recorded   ? *recorded
                        : (std::uint64_t(std::random_device{}()) << 32) ^ std::random_device{}();
    spdlog::info("data {}, save {}, seed {}", options.data_dir, save_path, seed);
    sky::GameOptions game_options;
    game_options.data_dir = options.data_dir;
    game_options.backend = std::move(backend);
    game_options.seed = seed;
    game_options.dev = options.dev;
    game_options.tables = std::move(tables);  // a cold start
    game = std::make_unique<sky::Game>(std::move(game_options));
  } catch (const std::exception& e) {
    fmt::print(stderr, "{}\n", e.what());
    return 1;
  }

  sky::GameAdapter adapter(*game);
  // An imported save starts the game again over it, built as at the start.
  sky::ProcessSaveFile save_file(save_path, game, [&](std::unique_ptr<sky::SaveBackend> backend) {
    sky::GameOptions again;
    again.data_dir = options.data_dir;
    again.backend = std::move(backend);
    again.seed = seed;
    again.dev = options.dev;
    return std::make_unique<sky::Game>(std::move(again));
  });
  adapter.set_save_file(&save_file);
  std::unique_ptr<sky::RecordingApi> recorder;
  try {
    if (!options.record_path.empty())
      recorder = std::make_unique<sky::RecordingApi>(adapter, options.record_path, seed);
  } catch (const std::exception& e) {
    fmt::print(stderr, "{}\n", e.what());
    return 1;
  }
  sky::GameApi& api = recorder ? static_cast<sky::GameApi&>(*recorder) : adapter;
  sky::GameLoop loop(api, &sky::stop_on_signals());
  try {
    loop.publish();  // the first picture exists before anyone can ask for it
  } catch (const std::exception& e) {
    fmt::print(stderr, "{}\n", e.what());
    return 1;
  }

  sky::ServerOptions server_options;
  server_options.port = options.port;
  server_options.web_dir = sky::resolve_web_dir(options);
  server_options.dev = options.dev;
  sky::Server server(loop, server_options);
  if (!server.bind()) {
    fmt::print(stderr, "cannot listen on 127.0.0.1:{}\n", options.port);
    return 1;
  }
  std::fputs((server.address() + "\n").c_str(), stdout);
  std::fflush(stdout);
  sky::end_start_heap();
  spdlog::info("serving {} on port {}{}", server_options.web_dir, server.port(), options.dev ? " (dev)" : "");
  // This thread serves and runs the game, until the game ends.
  server.run();
  server.stop();
  spdlog::info("the game has ended");
  return loop.failed() ? 1 : 0;
}
