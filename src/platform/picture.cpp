#include "platform/picture.h"

#include <string_view>

namespace sky {

namespace {
constexpr std::string_view kWindows = "windows";
}  // namespace

WindowPiece::WindowPiece(nlohmann::json t) : tree(std::move(t)), text(compact_text(tree)) {}

std::string compact_text(const nlohmann::json& j) {
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

nlohmann::json snapshot_of(Picture picture) {
  nlohmann::json j = std::move(picture.top);
  if (!picture.windows) return j;
  auto& list = j[std::string(kWindows)] = nlohmann::json::array();
  list.get_ref<nlohmann::json::array_t&>().reserve(picture.windows->size());
  for (auto& piece : *picture.windows) list.push_back(piece->tree);
  return j;
}

std::string picture_text(const Picture& picture) {
  if (!picture.windows) return compact_text(picture.top);
  std::size_t size = 16;
  for (auto& piece : *picture.windows) size += piece->text.size() + 1;
  std::string out;
  out.reserve(size + 256);
  out += '{';
  bool first = true;
  auto key = [&](const std::string& k) {
    if (!first) out += ',';
    first = false;
    out += compact_text(nlohmann::json(k));
    out += ':';
  };
  // The list goes where its key sorts among the others, as a dump of the whole would put it.
  auto windows = [&] {
    key(std::string(kWindows));
    out += '[';
    for (std::size_t i = 0; i < picture.windows->size(); ++i) {
      if (i) out += ',';
      out += (*picture.windows)[i]->text;
    }
    out += ']';
  };
  bool windows_done = false;
  for (auto& [k, v] : picture.top.items()) {
    if (!windows_done && k >= kWindows) {
      windows();
      windows_done = true;
    }
    if (k == kWindows) continue;  // the pieces stand for it
    key(k);
    out += compact_text(v);
  }
  if (!windows_done) windows();
  out += '}';
  return out;
}

Picture picture_of(nlohmann::json snapshot) {
  Picture p;
  if (!snapshot.is_object()) {
    p.top = std::move(snapshot);
    return p;
  }
  auto it = snapshot.find(kWindows);
  if (it != snapshot.end() && it->is_array()) {
    WindowPieces pieces;
    pieces.reserve(it->size());
    for (auto& w : *it) pieces.push_back(std::make_shared<const WindowPiece>(std::move(w)));
    p.windows = std::move(pieces);
    snapshot.erase(it);
  }
  p.top = std::move(snapshot);
  return p;
}

}  // namespace sky
