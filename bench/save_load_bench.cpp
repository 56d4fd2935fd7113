// The full save and the full load of a large game (every hero owned and fully equipped, 200 more
// pieces in the bag, 100 treasure maps, every plot built, 300 tasks), each beside one bare SQLite
// transaction of the same rows in the same run; and 1000 game minutes of a land with every plot
// built; and a market day of the five stalls beside the same day without them.
#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <numeric>
#include <vector>

#include "battle/fight_group.h"
#include "core/save_keys.h"
#include "core/data/game_dictionary.h"
#include "core/data/records.h"
#include "core/game_player.h"
#include "core/messages.h"
#include "core/time_and_weather.h"
#include "game/game.h"
#include "game/game_save.h"
#include "heroes/card_info_win.h"
#include "heroes/staff_class.h"
#include "inventory/knapsack.h"
#include "inventory/marke_win.h"
#include "kingdom/build_win.h"
#include "kingdom/ground_propers.h"
#include "kingdom/land_control.h"
#include "tasks/task_manager.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
const std::string kData = SKYCITY_SOURCE_DIR "/data";

double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

struct TempDir {
  fs::path path = fs::temp_directory_path() / ("skycity-bench-" + std::to_string(::getpid()));
  TempDir() { fs::create_directories(path); }
  ~TempDir() { fs::remove_all(path); }
};

// Keeps every row a backend is handed, and hands them on to SQLite.
class RecordingBackend : public sky::SaveBackend {
 public:
  explicit RecordingBackend(std::string path) : inner_(std::move(path)) {}
  std::optional<sky::StoredValue> read(const std::string& key) override { return inner_.read(key); }
  void commit(const std::vector<std::pair<std::string, std::optional<sky::StoredValue>>>& writes) override {
    for (auto& [k, v] : writes)
      if (v) rows[k] = *v;
    inner_.commit(writes);
  }
  void delete_all() override {
    rows.clear();
    inner_.delete_all();
  }
  std::string describe() const override { return inner_.describe(); }
  bool keeps_backups() const override { return true; }
  void back_up() override { inner_.back_up(); }
  std::vector<sky::SaveBackup> backups() override { return inner_.backups(); }
  std::map<std::string, sky::StoredValue> rows;

 private:
  sky::SqliteSaveBackend inner_;
};

void quiet() { spdlog::set_level(spdlog::level::warn); }

// The large game, started through the title window.
struct LargeGame {
  explicit LargeGame(const std::string& file) {
    auto backend = std::make_unique<RecordingBackend>(file);
    rec = backend.get();
    game = std::make_unique<sky::Game>(sky::GameOptions{kData, std::move(backend), 7, false});
    game->press("GameMain_InfoWin/StartGame_Btn");
    game->press("GameMain_InfoWin/Enter_Btn");
    game->frame(0);
    auto& im = game->im();
    auto& gp = *im.gamePlayer_ControlCenter;
    gp.player_Level = 30;
    auto& kn = *im.knapsack;
    for (auto& [id, item] : kn.KnapsackPropDict) item->Count_Int = 100000;

    // Every hero owned and wearing one piece in each of the six slots.
    std::map<std::string, int> pieceOfSlot;
    for (auto& [id, row] : im.gameDictionary->EquipDict) pieceOfSlot.emplace(row->Type_, id);
    for (auto& [id, hero] : im.card_InfoWin->StaffClassDict) {
      hero->Is_Have = true;
      for (auto& [slot, equipId] : pieceOfSlot) {
        auto piece = kn.AddEquips(equipId);
        if (!piece) continue;
        piece->WearEquip = true;
        auto& worn = slot == "武器"   ? hero->Weapon
                     : slot == "衣服" ? hero->Clothes
                     : slot == "鞋子" ? hero->Shoes
                     : slot == "头盔" ? hero->Helmet
                     : slot == "裤子" ? hero->Pants
                                      : hero->Glove;
        worn = piece;
        SetEquips(*hero, *piece);
      }
    }
    heroes = im.card_InfoWin->StaffClassDict.size();
    int next = 0;
    std::vector<int> equipIds;
    for (auto& [id, row] : im.gameDictionary->EquipDict) equipIds.push_back(id);
    while (kn.AddEquips(equipIds[static_cast<std::size_t>(next++) % equipIds.size()])) {
    }
    for (int i = 0; i < 100; ++i) kn.AddTreasureMap();

    // Every plot bought and built, the buildings in turn.
    auto& land = *im.land_ConctrlCenter;
    std::vector<std::shared_ptr<BuildClass>> kinds;
    for (auto& [id, bc] : im.build_InfoWin->BuildClassDict) kinds.push_back(bc);
    for (std::size_t i = 0; i < land.Grounds.size(); ++i) {
      auto& gp2 = *land.Grounds[i];
      gp2.Ground_State(1);
      gp2.CreateLand();
      ++gp.GroundCount;
      gp.Glod(100000000);
      im.build_InfoWin->Show(gp2);
      im.build_InfoWin->CreateBiuld(kinds[i % kinds.size()]);
    }
    plots = land.Grounds.size();

    // 300 tasks and a full formation.
    std::vector<int> taskIds;
    for (auto& [id, t] : im.gameDictionary->TaskDict) taskIds.push_back(id);
    for (int i = 0; i < 300; ++i) im.taskManager->AddTask(taskIds[static_cast<std::size_t>(i) % taskIds.size()]);
    auto& group = *im.fightGroup_InfoWin;
    auto hero = im.card_InfoWin->StaffClassDict.begin();
    for (auto& cell : group.cells) {
      if (hero == im.card_InfoWin->StaffClassDict.end()) break;
      group.AddGroupStaff(hero->second, cell->GridNumber);
      ++hero;
    }
    group.GetFriendStaffPropAndClass();
    game->run_game_seconds(5);  // the gain notices run out
    game->frame(0);
  }
  std::unique_ptr<sky::Game> game;
  RecordingBackend* rec = nullptr;
  std::size_t heroes = 0, plots = 0;
};

// One bare SQLite transaction writing `rows` into a table like the save's.
double bare_write_ms(const std::string& file, const std::map<std::string, sky::StoredValue>& rows) {
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_exec(db,
               "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
               "CREATE TABLE IF NOT EXISTS save(key TEXT PRIMARY KEY, type TEXT NOT NULL, layout INTEGER NOT NULL,"
               " value TEXT NOT NULL);",
               nullptr, nullptr, nullptr);
  auto t0 = Clock::now();
  sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO save(key, type, layout, value) VALUES(?1, ?2, ?3, ?4)"
                     " ON CONFLICT(key) DO UPDATE SET type = ?2, layout = ?3, value = ?4",
                     -1, &st, nullptr);
  for (auto& [k, v] : rows) {
    sqlite3_reset(st);
    sqlite3_bind_text(st, 1, k.c_str(), static_cast<int>(k.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, v.type.c_str(), static_cast<int>(v.type.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 3, v.layout);
    sqlite3_bind_text(st, 4, v.json.c_str(), static_cast<int>(v.json.size()), SQLITE_TRANSIENT);
    sqlite3_step(st);
  }
  sqlite3_finalize(st);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  double ms = ms_since(t0);
  sqlite3_close(db);
  return ms;
}

// One bare SQLite read transaction of the same rows, key by key.
double bare_read_ms(const std::string& file, const std::map<std::string, sky::StoredValue>& rows) {
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  auto t0 = Clock::now();
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT type, layout, value FROM save WHERE key = ?1", -1, &st, nullptr);
  std::size_t bytes = 0;
  for (auto& [k, v] : rows) {
    sqlite3_reset(st);
    sqlite3_bind_text(st, 1, k.c_str(), static_cast<int>(k.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(st) == SQLITE_ROW) bytes += static_cast<std::size_t>(sqlite3_column_bytes(st, 2));
  }
  sqlite3_finalize(st);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  double ms = ms_since(t0);
  benchmark::DoNotOptimize(bytes);
  sqlite3_close(db);
  return ms;
}

double median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

std::size_t bytes_of(const std::map<std::string, sky::StoredValue>& rows) {
  std::size_t n = 0;
  for (auto& [k, v] : rows) n += k.size() + v.type.size() + v.json.size();
  return n;
}

void BM_FullSave(benchmark::State& state) {
  quiet();
  TempDir tmp;
  try {
    LargeGame g((tmp.path / "save.db").string());
    auto& im = g.game->im();
    std::vector<double> bare;
    for (auto _ : state) {
      im.game_Save->ExitGameSaveGame();
      im.platform.save.flush();  // the one transaction of the save
    }
    for (int i = 0; i < 15; ++i) bare.push_back(bare_write_ms((tmp.path / "bare.db").string(), g.rec->rows));
    {
      // Where the time goes: each save step on its own, then the commit of what they queued.
      auto& sv = *im.game_Save;
      std::vector<std::pair<const char*, const char*>> steps = {
          {"heroes", sky::save_key::Heroes}, {"chips", sky::save_key::HeroChips},  {"equip", sky::save_key::Equips},
          {"gems", sky::save_key::Gems},     {"items", sky::save_key::Items},      {"maps", sky::save_key::TreasureMaps},
          {"grounds", sky::save_key::Grounds}, {"group", sky::save_key::Formation}, {"tasks", sky::save_key::Tasks}};
      for (auto& [n, key] : steps) {
        auto t0 = Clock::now();
        for (int i = 0; i < 10; ++i) sv.Save(key);
        state.counters[std::string("step_") + n + "_ms"] = ms_since(t0) / 10;
      }
      auto t0 = Clock::now();
      im.platform.save.flush();
      state.counters["commit_ms"] = ms_since(t0);
    }
    state.counters["heroes"] = static_cast<double>(g.heroes);
    state.counters["pieces"] = static_cast<double>(im.knapsack->EquipList.size());
    state.counters["plots"] = static_cast<double>(g.plots);
    state.counters["tasks"] = static_cast<double>(im.taskManager->SaveTaskList.size());
    state.counters["save_bytes"] = static_cast<double>(bytes_of(g.rec->rows));
    state.counters["bare_txn_ms"] = median(bare);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_FullSave)->Unit(benchmark::kMillisecond)->Iterations(30);

// The full save at the save NPC with its backup beside the same full save without it, in turn in
// one run: each save a backup is due for (a new game day), and saves two game minutes apart, of
// which one in kBackupMinutes / 2 keeps a backup.
void BM_FullSaveWithBackup(benchmark::State& state) {
  quiet();
  TempDir tmp;
  try {
    auto file = (tmp.path / "save.db").string();
    LargeGame g(file);
    auto& im = g.game->im();
    auto& clock = *im.timeAndWeather;
    auto save_alone = [&] {
      auto t0 = Clock::now();
      im.game_Save->ExitGameSaveGame();
      im.platform.save.flush();
      return ms_since(t0);
    };
    auto save_at_npc = [&] {
      auto t0 = Clock::now();
      im.game_Save->SaveGame();
      return ms_since(t0);
    };
    // Every save has something new to write (the clock moved), as a player's save has: a save
    // of nothing new commits no page and syncs nothing.
    auto next_minute = [&] {
      if (++clock.Minute == 60) clock.Minute = 0, ++clock.Hour;
    };
    std::vector<double> alone, due, alone_minutes, minutes;
    for (auto _ : state) {
      next_minute();
      alone.push_back(save_alone());
      ++clock.Day;
      due.push_back(save_at_npc());
    }
    for (int i = 0; i < 60; ++i) {
      next_minute();
      alone_minutes.push_back(save_alone());
      next_minute();
      minutes.push_back(save_at_npc());
    }
    if (!im.platform.save.writing_ok()) throw std::runtime_error("the save was not written");
    auto kept = im.platform.save.backend().backups();
    if (kept.size() != sky::SqliteSaveBackend::kBackupsKept || !kept.front().problem.empty())
      throw std::runtime_error("the backups were not kept");
    auto mean = [](const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size()); };
    state.counters["save_ms"] = median(alone);
    state.counters["with_backup_ms"] = median(due);
    state.counters["backup_times_the_save"] = median(due) / median(alone);
    state.counters["two_minutes_apart_times_the_save"] = mean(minutes) / mean(alone_minutes);
    state.counters["backup_bytes"] = static_cast<double>(fs::file_size(tmp.path / kept.front().name));
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_FullSaveWithBackup)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_FullLoad(benchmark::State& state) {
  quiet();
  TempDir tmp;
  try {
    auto file = (tmp.path / "save.db").string();
    std::map<std::string, sky::StoredValue> rows;
    {
      LargeGame g(file);
      g.game->im().game_Save->ExitGameSaveGame();
      g.game->frame(0);
      rows = g.rec->rows;
    }
    // A new process that has started a game of its own, then loads the saved one.
    sky::Game game(sky::GameOptions{kData, std::make_unique<sky::SqliteSaveBackend>(file), 7, false});
    auto& im = game.im();
    std::vector<double> loads, reads, bare;
    for (auto _ : state) {
      auto t0 = Clock::now();
      std::string problem;
      if (!im.game_Load->ReadSave(problem)) {
        state.SkipWithError(problem.c_str());
        return;
      }
      reads.push_back(ms_since(t0));
      im.game_Load->LoadGame();
      loads.push_back(ms_since(t0));
      // The baseline in turn with each load, so a busy moment of the machine hits both.
      state.PauseTiming();
      bare.push_back(bare_read_ms(file, rows));
      state.ResumeTiming();
    }
    state.counters["of_it_reading_ms"] = median(reads);
    state.counters["save_bytes"] = static_cast<double>(bytes_of(rows));
    state.counters["bare_txn_ms"] = median(bare);
    state.counters["load_ms"] = median(loads);
    state.counters["times_the_read"] = median(loads) / median(bare);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_FullLoad)->Unit(benchmark::kMillisecond)->Iterations(30);

// 300 and then 3000 tasks taken in one frame (a long quest chain, say), the frame's writes
// committed: ten times the tasks should take about ten times as long.
void BM_AddTasks(benchmark::State& state) {
  quiet();
  try {
    sky::Game game(sky::GameOptions{kData, nullptr, 7, false});
    game.press("GameMain_InfoWin/StartGame_Btn");
    game.press("GameMain_InfoWin/Enter_Btn");
    game.frame(0);
    auto& tm = *game.im().taskManager;
    std::vector<int> ids;
    for (auto& [id, t] : game.im().gameDictionary->TaskDict) ids.push_back(id);
    auto take = [&](int n) {
      tm.SaveTaskList.clear();
      game.frame(0);
      auto t0 = Clock::now();
      for (int i = 0; i < n; ++i) tm.AddTask(ids[static_cast<std::size_t>(i) % ids.size()]);
      game.frame(0);
      return ms_since(t0);
    };
    std::vector<double> small, large;
    for (auto _ : state) {
      small.push_back(take(300));
      large.push_back(take(3000));
    }
    state.counters["ms_300"] = median(small);
    state.counters["ms_3000"] = median(large);
    state.counters["times_for_10x"] = median(large) / median(small);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_AddTasks)->Unit(benchmark::kMillisecond)->Iterations(3);

// 1000 game minutes, frame by frame, of a land where every plot carries a building.
void BM_ThousandLandMinutes(benchmark::State& state) {
  quiet();
  try {
    sky::Game game(sky::GameOptions{kData, nullptr, 7, false});
    game.press("GameMain_InfoWin/StartGame_Btn");
    game.press("GameMain_InfoWin/Enter_Btn");
    game.frame(0);
    auto& im = game.im();
    for (auto& [id, item] : im.knapsack->KnapsackPropDict) item->Count_Int = 1000000000;
    auto& land = *im.land_ConctrlCenter;
    std::vector<std::shared_ptr<BuildClass>> kinds;
    for (auto& [id, bc] : im.build_InfoWin->BuildClassDict) kinds.push_back(bc);
    for (std::size_t i = 0; i < land.Grounds.size(); ++i) {
      auto& gp = *land.Grounds[i];
      gp.Ground_State(1);
      im.gamePlayer_ControlCenter->Glod(100000000);
      im.build_InfoWin->Show(gp);
      im.build_InfoWin->CreateBiuld(kinds[i % kinds.size()]);
    }
    game.run_game_seconds(5);
    // A frame a game second: the clock's step is the only thing that has to run each frame.
    for (auto _ : state) {
      for (int s = 0; s < 1000 * 60; ++s) game.frame(1.0);
      // Collected again so every cycle restarts and the next round counts as much as this one.
      for (auto& gp : land.Grounds) {
        auto& b = *gp->CurrentBpc();
        b.CurrentProductTime = 0, b.Is_Product = false;
        gp->Build()->AddTurnDayListener();
      }
    }
    state.counters["plots"] = static_cast<double>(land.Grounds.size());
    state.counters["perminute_handlers"] = static_cast<double>(im.timeAndWeather->PerminuteCount());
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_ThousandLandMinutes)->Unit(benchmark::kMillisecond)->Iterations(5);

// A market day: 1440 game minutes, frame by frame at a game second each, of the five stalls with
// the window open on one, beside the same day of a game whose stalls were taken away (and of the
// stalls with the window closed), in one run.
void BM_MarketDay(benchmark::State& state) {
  quiet();
  try {
    enum Kind { NoStalls, Closed, Open };
    auto day_ms = [](Kind kind) {
      sky::Game game(sky::GameOptions{kData, nullptr, 7, false});
      game.press("GameMain_InfoWin/StartGame_Btn");
      game.press("GameMain_InfoWin/Enter_Btn");
      game.frame(0);
      auto& market = *game.im().marke_InfoWin;
      if (kind == NoStalls) market.Stalls.clear();
      if (kind == Open) market.Show(*market.Stalls.front());
      game.run_game_seconds(2);
      auto t0 = Clock::now();
      for (int s = 0; s < 1440 * 60; ++s) game.frame(1.0);
      return ms_since(t0);
    };
    // The fastest of the rounds of each: the machine is shared, and a slow round says nothing of the stalls.
    double bare = 1e300, closed = 1e300, open = 1e300;
    for (auto _ : state) {
      bare = std::min(bare, day_ms(NoStalls));
      closed = std::min(closed, day_ms(Closed));
      open = std::min(open, day_ms(Open));
    }
    state.counters["day_ms_without_stalls"] = bare;
    state.counters["day_ms_window_closed"] = closed;
    state.counters["day_ms_window_open"] = open;
    state.counters["stalls_add_ms"] = open - bare;
    state.counters["idle_frame_us"] = bare / (1440 * 60) * 1000;
    state.counters["times_the_bare_day"] = open / bare;
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_MarketDay)->Unit(benchmark::kMillisecond)->Iterations(7);

}  // namespace

BENCHMARK_MAIN();
