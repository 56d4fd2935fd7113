#include "app/save_file.h"

#include <spdlog/spdlog.h>

#include <cstdlib>

#include "app/options.h"
#include "platform/save_store.h"

namespace sky {

namespace {
SqliteSaveBackend* file_backend(Game& game) { return dynamic_cast<SqliteSaveBackend*>(&game.platform().save.backend()); }
}  // namespace

std::optional<std::string> ProcessSaveFile::bytes(Game& game) {
  auto* file = file_backend(game);
  if (!file) return std::nullopt;
  game.platform().save.flush();  // what this frame has not committed yet belongs in the copy
  return file->file_bytes();
}

ApiResult ProcessSaveFile::replace(Game*& game, const std::string& bytes) {
  auto* file = file_backend(*game);
  if (!file) return ApiResult::fail(404, GameApi::kNoSaveFile);
  if (bytes.size() > kMaxSaveFileBytes) return ApiResult::fail(413, "这个文件太大了，不是天空之城的存档。");
  if (auto problem = save_file_problem(bytes); !problem.empty()) return ApiResult::fail(400, problem);
  try {
    // The old game's writes go into the old file first; from here on it writes nothing.
    game->platform().save.flush();
    file->replace_file(bytes);
  } catch (const SaveStoreError& e) {
    spdlog::error("importing a save: {}", e.what());
    return ApiResult::fail(500, std::string("无法写入存档：") + e.what());
  }
  spdlog::info("a save was imported into {}; the game starts again over it", path_);
  // The old game holds the file's lock: it goes before the new one takes it.
  owner_.reset();
  try {
    owner_ = build_(open_save(path_));
  } catch (const std::exception& e) {
    // The new file is in place but no game runs over it: the process ends and says why, and the
    // next start reads that file the usual way.
    spdlog::critical("the game cannot start again over the imported save: {}", e.what());
    spdlog::shutdown();
    std::_Exit(1);
  }
  game = owner_.get();
  return ApiResult::ok();
}

}  // namespace sky
