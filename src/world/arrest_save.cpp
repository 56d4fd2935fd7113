#include "world/arrest_save.h"

#include "core/save_keys.h"
#include "world/arrest.h"

namespace sky {

namespace {
constexpr const char* kArrestList = "ArrestList";
}

// Not required: a save made before the board existed has none. A board never drawn is not
// written either; it reads back as the empty board the key's absence gives.
SaveSection arrest_section(InstanceManager& im) {
  SaveSection s;
  s.keys = {save_key::ArrestList};
  s.required = false;
  s.write = [&im](const SavePut& put) {
    auto& board = im.arrest_InfoWin->SaveArrestClassList;
    if (!board.empty()) put(save_key::ArrestList, kArrestList, list_to_text(board));
  };
  s.read = [&im](SaveRows& rows) -> LoadStep {
    auto* t = rows.text(save_key::ArrestList, kArrestList);
    if (!t) return {};
    return [&im, board = list_from_text<ArrestClass>(*t, save_key::ArrestList)]() mutable {
      im.arrest_InfoWin->SaveArrestClassList = std::move(board);
    };
  };
  return s;
}

}  // namespace sky
