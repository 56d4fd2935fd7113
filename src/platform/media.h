#pragma once
// Animation clips, music and sound players, and resource paths.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/scheduler.h"

namespace sky {

// A clip's authored length and the moments (seconds from its start) of its named events.
struct Clip {
  std::string name;
  double length = 0;
  std::map<std::string, double> events;  // "hit", "sound", ...
};

class Animator {
 public:
  explicit Animator(Scheduler& s) : scheduler_(s) {}
  void add_clip(Clip c) { clips_[c.name] = std::move(c); }
  const Clip* clip(const std::string& name) const;
  // Length of a clip, or `fallback` when it was never authored.
  double length(const std::string& name, double fallback = 0) const;
  // Plays a clip for `owner`: each named event calls back at its moment, `done` at the end.
  void play(Scheduler::Owner owner, const std::string& name,
            std::map<std::string, std::function<void()>> on_event, std::function<void()> done = {});

 private:
  Scheduler& scheduler_;
  std::map<std::string, Clip> clips_;
};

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
