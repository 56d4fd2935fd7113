#pragma once
// The picture the page draws, in parts: the small fields on top (the scene, the view, the music
// ...), the world's objects and one piece for each shown window. A window's piece is made once
// per revision of the window and shared, so a new picture costs only what moved.
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace sky {

// A part of the picture (a shown window, the world's objects): its snapshot tree and the same as
// compact text. Never changed once made.
struct Piece {
  nlohmann::json tree;
  std::string text;
  explicit Piece(nlohmann::json t);
};
using PieceList = std::vector<std::shared_ptr<const Piece>>;

struct Picture {
  // Every field of the snapshot but those given as pieces.
  nlohmann::json top = nlohmann::json::object();
  // The shown windows bottom to top: the snapshot's "windows". None (not even an empty list) for
  // a snapshot without such a list; its "windows", if any, then stays in `top`.
  std::optional<PieceList> windows;
  // The snapshot's "objects" as one piece; null when they are in `top` (or there are none).
  std::shared_ptr<const Piece> objects;
};

// The compact text the page reads: nlohmann's dump, keys in order, with a text that is not
// UTF-8 mended rather than stopping the game.
std::string compact_text(const nlohmann::json& j);

// The whole snapshot: the top fields with the windows' trees put back as "windows".
nlohmann::json snapshot_of(Picture picture);
// The text of snapshot_of(picture), joined from the top fields' texts and the windows' own.
std::string picture_text(const Picture& picture);
// A snapshot taken apart (a game that has only the whole snapshot to give).
Picture picture_of(nlohmann::json snapshot);

}  // namespace sky
