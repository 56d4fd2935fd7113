#pragma once
// Authored scene data (data/scenes/*.json): the areas and their fixed objects, the clock's start,
// the player's defaults. A problem names the file and the field.
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/world.h"

namespace sky {

// Reads a JSON file; a syntax error names the file, line and column.
nlohmann::json read_json_file(const std::string& path);

// Scene files read ahead of their use, on this thread: while one of these lives, read_json_file
// hands out a file read ahead the first time it is asked for. A file that fails is not kept: its
// reader reads it again and reports the fault where it would have. The start reads them while
// the tables are read.
class SceneFilesReadAhead {
 public:
  SceneFilesReadAhead();
  ~SceneFilesReadAhead();
  SceneFilesReadAhead(const SceneFilesReadAhead&) = delete;
  SceneFilesReadAhead& operator=(const SceneFilesReadAhead&) = delete;
  // Reads <path> now, if it is there.
  void read(const std::string& path);
  // The file's tree, taken out; false when it was not read ahead.
  bool take(const std::string& path, nlohmann::json& tree);

 private:
  std::map<std::string, nlohmann::json, std::less<>> files_;
  SceneFilesReadAhead* outer_;
};

// Fills the world's areas and their objects from areas.json.
void load_areas(World& world, const std::string& path);

}  // namespace sky
