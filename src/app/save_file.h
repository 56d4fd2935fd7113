#pragma once
// The game process's save file for the settings window: a copy of it to download, and an upload
// that replaces it once it is found whole, after which the game starts again over it.
#include <functional>
#include <memory>
#include <string>

#include "app/game_api.h"

namespace sky {

class ProcessSaveFile final : public SaveFileHost {
 public:
  // `owner` holds the running game; `build` makes a game over a newly opened save backend.
  using Build = std::function<std::unique_ptr<Game>(std::unique_ptr<SaveBackend>)>;
  ProcessSaveFile(std::string path, std::unique_ptr<Game>& owner, Build build)
      : path_(std::move(path)), owner_(owner), build_(std::move(build)) {}

  std::optional<std::string> bytes(Game& game) override;
  ApiResult replace(Game*& game, const std::string& bytes) override;

 private:
  std::string path_;
  std::unique_ptr<Game>& owner_;
  Build build_;
};

}  // namespace sky
