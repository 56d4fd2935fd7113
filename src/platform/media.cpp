/*
 * Keeps audio players by name, numbers the changes in what is playing, and joins resource paths.
 */
#include "platform/media.h"

namespace sky {

// Creates the player on first use; an empty clip leaves the current one. The reference stays valid
// as more players are added, since map entries do not move.
AudioPlayer& Audio::player(const std::string& name, const std::string& clip) {
  auto& p = players_[name];
  p.name = name;
  if (!clip.empty()) p.clip = clip;
  return p;
}

std::vector<const AudioPlayer*> Audio::playing() const {
  std::vector<const AudioPlayer*> out;
  for (auto& [n, p] : players_)
    if (p.playing) out.push_back(&p);
  return out;
}

std::uint64_t Audio::revision() const {
  std::string now;
  // The zero bytes keep names and volumes from running together.
  for (auto* p : playing()) now += p->name + '\0' + std::to_string(p->volume) + '\0';
  if (now != heard_) {
    heard_ = std::move(now);
    ++revision_;
  }
  return revision_;
}

std::string resource_path(const std::string& folder, const std::string& name) {
  std::string joined = folder;
  if (!joined.empty() && joined.back() != '/' && !name.empty()) joined += '/';
  joined += name;
  if (joined.empty() || joined.front() == '/' || joined.find('\\') != std::string::npos ||
      joined.find('\0') != std::string::npos)
    return "";
  std::size_t start = 0;
  while (start <= joined.size()) {
    auto slash = joined.find('/', start);
    if (slash == std::string::npos) slash = joined.size();
    auto part = joined.substr(start, slash - start);
    // Whole parts are compared: "a/../b" is refused, "a..b" passes.
    if (part == ".." || part == ".") return "";
    start = slash + 1;
  }
  return joined;
}

}  // namespace sky
