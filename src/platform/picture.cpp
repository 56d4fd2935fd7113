/*
 * Converts between a whole snapshot and a Picture in parts. picture_of moves the windows and
 * objects out into pieces, snapshot_of puts their trees back, and picture_text joins the texts the
 * pieces already carry, so only the top fields are dumped anew.
 */
#include "platform/picture.h"

#include <string_view>

namespace sky {

namespace {
constexpr std::string_view kObjects = "objects";
constexpr std::string_view kWindows = "windows";
}  // namespace

// The text is made from the member tree, as t has been moved from; this relies on tree being
// declared before text.
Piece::Piece(nlohmann::json t) : tree(std::move(t)), text(compact_text(tree)) {}

std::string compact_text(const nlohmann::json& j) {
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

nlohmann::json snapshot_of(Picture picture) {
  nlohmann::json j = std::move(picture.top);
  if (picture.objects) j[std::string(kObjects)] = picture.objects->tree;
  if (!picture.windows) return j;
  auto& list = j[std::string(kWindows)] = nlohmann::json::array();
  list.get_ref<nlohmann::json::array_t&>().reserve(picture.windows->size());
  for (auto& piece : *picture.windows) list.push_back(piece->tree);
  return j;
}

std::string picture_text(const Picture& picture) {
  if (!picture.windows && !picture.objects) return compact_text(picture.top);
  // 256 is an allowance for the top fields; a larger top only makes the string grow.
  std::size_t size = 256;
  if (picture.objects) size += picture.objects->text.size();
  if (picture.windows)
    for (auto& piece : *picture.windows) size += piece->text.size() + 1;
  std::string out;
  out.reserve(size);
  out += '{';
  bool first = true;
  auto key = [&](std::string_view k) {
    if (!first) out += ',';
    first = false;
    out += compact_text(nlohmann::json(k));
    out += ':';
  };
  // The fields given apart, in key order, each written where its key sorts among the others, as
  // a dump of the whole snapshot would put it.
  struct Apart {
    std::string_view key;
    // The order matters: apart_before walks this list forward once, so it must be sorted by key.
    bool given;
  } apart[] = {{kObjects, picture.objects != nullptr}, {kWindows, picture.windows.has_value()}};
  std::size_t next = 0;
  auto write_apart = [&](std::string_view k) {
    key(k);
    if (k == kObjects) {
      out += picture.objects->text;
      return;
    }
    out += '[';
    for (std::size_t i = 0; i < picture.windows->size(); ++i) {
      if (i) out += ',';
      out += (*picture.windows)[i]->text;
    }
    out += ']';
  };
  // With the top keys "money" and "view", "objects" is written just before "view", and "windows"
  // is left for the loop after the last key. An equal key counts as well, so a piece takes the
  // place of a top field of its name.
  auto apart_before = [&](std::string_view k) {
    for (; next < std::size(apart) && apart[next].key <= k; ++next)
      if (apart[next].given) write_apart(apart[next].key);
  };
  for (auto& [k, v] : picture.top.items()) {
    apart_before(k);
    bool replaced = (k == kObjects && picture.objects) || (k == kWindows && picture.windows);
    if (replaced) continue;  // the pieces stand for it
    key(k);
    out += compact_text(v);
  }
  // Writes the pieces whose keys sort after the last top field.
  for (; next < std::size(apart); ++next)
    if (apart[next].given) write_apart(apart[next].key);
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
    PieceList pieces;
    pieces.reserve(it->size());
    for (auto& w : *it) pieces.push_back(std::make_shared<const Piece>(std::move(w)));
    p.windows = std::move(pieces);
    // The elements were moved out above, so the list left behind is dropped.
    snapshot.erase(it);
  }
  if (auto o = snapshot.find(kObjects); o != snapshot.end()) {
    p.objects = std::make_shared<const Piece>(std::move(*o));
    snapshot.erase(o);
  }
  p.top = std::move(snapshot);
  return p;
}

}  // namespace sky
