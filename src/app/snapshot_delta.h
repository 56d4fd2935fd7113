#pragma once
// What changed between two snapshots, as the event stream sends it, and the same change applied
// to a copy of the first (the page does the same in web/js/patch.js).
//
// A change holds only what differs:
//   "w": the shown windows bottom to top, when that list changed: a name for a window the reader
//        already has, a whole window for one it has not;
//   "p": [[window, r, [i, j, ...], widget], ...] the widget at that place (child indexes from the
//        window down) replaced whole; an empty place is the window itself; `window` is the
//        window's index in the shown windows;
//   "f": [[window, r, [i, j, ...], fields], ...] the widget's own fields that changed, null for a
//        field that is gone; its children stay as they were;
//   "o": [object, ...] world objects that changed or moved, by id, when no object came or went;
//   any other field of the snapshot ("objects", "scene", "view", "music", ...): its new value,
//   null when it is gone.
// `r` is the window's new revision. The snapshot's "version" is left out: a reader follows one
// stream in order.
#include <nlohmann/json.hpp>

namespace sky {

// An empty object when nothing differs.
nlohmann::json snapshot_delta(const nlohmann::json& before, const nlohmann::json& after);
// Applies a change made by snapshot_delta from `snapshot` (the version field aside, the result
// equals the `after` it was made from).
void apply_delta(nlohmann::json& snapshot, const nlohmann::json& delta);

}  // namespace sky
