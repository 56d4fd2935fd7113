#pragma once
// Music and sound players, and resource paths.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/scheduler.h"

namespace sky {

struct AudioPlayer {
  std::string name;
  std::string clip;
  double volume = 1;
  bool playing = false;
  void play() { playing = true; }
  void stop() { playing = false; }
};

class Audio {
 public:
  AudioPlayer& player(const std::string& name, const std::string& clip = "");
  std::vector<const AudioPlayer*> playing() const;
  std::map<std::string, AudioPlayer>& players() { return players_; }
  // Moves whenever what is playing, or how loud, changes: the music is part of the picture, and
  // players are changed through their fields, so the change is found by looking.
  std::uint64_t revision() const;

 private:
  std::map<std::string, AudioPlayer> players_;
  mutable std::string heard_;
  mutable std::uint64_t revision_ = 0;
};

// Joins a folder and a name from data into a resource path; anything that could climb out of
// the resource tree (an absolute path, "..", a backslash) gives the empty path.
std::string resource_path(const std::string& folder, const std::string& name);

}  // namespace sky
