#include "game/game_save.h"

#include <spdlog/spdlog.h>

#include <utility>

#include "core/messages.h"
#include "core/save_keys.h"
#include "core/texts.h"
#include "core/time_and_weather.h"
#include "platform/platform.h"

// ---- save ----

void Game_Save::SaveGame() {
  ExitGameSaveGame();
  // The player asked for the file: write it now and say what really happened.
  auto& save = im.platform.save;
  save.flush();
  if (!save.writing_ok()) {
    im.tip->ShowContent(sky::text::SaveFailed);
    return;
  }
  try {
    back_up();
  } catch (const sky::SaveStoreError& e) {
    // The save stands as written; the next full save tries the backup again.
    spdlog::error("{}", e.what());
    im.tip->ShowContent(sky::text::BackupFailed);
    return;
  }
  im.tip->ShowContent("保存成功");
}

void Game_Save::back_up() {
  auto& t = *im.timeAndWeather;
  std::int64_t minute = (static_cast<std::int64_t>(t.Day) * 24 + t.Hour) * 60 + t.Minute;
  if (backup_minute_ && minute >= *backup_minute_ && minute - *backup_minute_ < kBackupMinutes) return;
  im.platform.save.backend().back_up();
  backup_minute_ = minute;
}

void Game_Save::ExitGameSaveGame() {
  // The sections only queue their writes; the store commits them all at the end of this frame
  // in one transaction, so a save is never half-written.
  full_ = true;
  write_sections();
  full_ = false;
  changed_ = false;  // every part is written: nothing is left for the end of the frame
  JudgeSaveGame();
}

void Game_Save::Save(const char* key) { write_section(sections_.index_of(key)); }

// Every section, in the table's order. Outside a full save a section whose marks have not moved
// since its last write is left as it is.
void Game_Save::write_sections() {
  auto& all = sections_.all();
  counts_.resize(all.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (!full_ && all[i].changes && counts_[i] == all[i].changes()) {
      if (sections_.check) check_section(i);
      continue;
    }
    write_section(i);
  }
}

void Game_Save::write_section(std::size_t i) {
  auto& s = sections_.all()[i];
  counts_.resize(sections_.all().size());
  counts_[i] = s.changes ? s.changes() : 0;
  s.write([this, &s](const char* key, const char* type, std::string json) { put(key, type, std::move(json), s.layout); });
}

void Game_Save::check_section(std::size_t i) {
  auto& s = sections_.all()[i];
  s.write([this, &s](const char* key, const char* type, std::string json) {
    auto it = written_.find(key);
    if (it != written_.end() && it->second == json) return;
    spdlog::error("save key \"{}\" changed without its section's mark", key);
    sections_.missed_marks.emplace_back(key);
    put(key, type, std::move(json), s.layout);
  });
}

void Game_Save::WatchChanges() {
  watching_ = true;
  backup_minute_.reset();  // the first full save of this start keeps a backup
  // A new game has just emptied the store; a continue rewrites what it loaded.
  written_.clear();
  counts_.assign(sections_.all().size(), std::nullopt);
}

void Game_Save::WriteChanged() {
  // Only frames that commit something or were asked to: the clock and the land's minutes run
  // on without writing, and go with the next frame that does (or the next full save).
  bool asked = std::exchange(changed_, false);
  if (!watching_ || !(asked || im.platform.save.dirty())) return;
  write_sections();
}

void Game_Save::put(const char* key, const char* type, std::string json, int layout) {
  auto it = written_.find(key);
  if (it == written_.end()) {
    it = written_.emplace(key, std::string()).first;
  } else if (!full_ && it->second == json) {
    return;
  }
  it->second = json;
  im.platform.save.set_raw(key, type, std::move(json), layout);
}

void Game_Save::JudgeSaveGame() {
  Is_Save = true;
  im.platform.save.set_bool(sky::save_key::Saved, true);
}

// ---- load ----

// Every section reads and checks its keys before any of it is put in place. The required keys
// must all be there; a section whose keys are not required and absent stays as a new game has it.
bool Game_Load::ReadSave(std::string& problem) {
  steps_ = read(im.platform.save, problem);
  return steps_.has_value();
}

bool Game_Load::CheckSave(sky::SaveStore& store, std::string& problem) { return read(store, problem).has_value(); }

std::optional<std::vector<sky::LoadStep>> Game_Load::read(sky::SaveStore& store, std::string& problem) {
  sky::SaveRows rows(store);
  std::vector<sky::LoadStep> steps;
  try {
    for (auto* key : sections_.required_keys())
      if (!rows(key)) throw sky::SaveFormatError(std::string("save key \"") + key + "\" is missing");
    for (auto& s : sections_.all()) {
      for (auto* key : s.keys)
        if (auto& row = rows(key); row && row->layout > s.layout)
          throw sky::SaveFormatError(std::string("save key \"") + key + "\" has layout " + std::to_string(row->layout) +
                                     ", newer than this game reads");
      steps.push_back(s.read(rows));
    }
  } catch (const std::exception& e) {
    problem = e.what();
    return std::nullopt;
  }
  return steps;
}

void Game_Load::LoadGame() {
  if (!steps_) {
    std::string problem;
    if (!ReadSave(problem)) {
      spdlog::error("cannot load the save: {}", problem);
      im.tip->ShowContent("存档文件已损坏，无法继续游戏!");
      return;
    }
  }
  for (auto& step : *steps_)
    if (step) step();
  for (auto& step : sections_.after_load_steps()) step();
  steps_.reset();
}
