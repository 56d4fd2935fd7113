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

#include "platform/picture.h"

namespace sky {

// An empty object when nothing differs.
nlohmann::json snapshot_delta(const nlohmann::json& before, const nlohmann::json& after);
// The same change between the pictures in parts: a window still the same piece, or whose
// revision did not move, is not looked into.
nlohmann::json snapshot_delta(const Picture& before, const Picture& after);

// The clock a reader moves on by itself: a widget whose `clock` hint (a reading, whether it runs
// and its time scale) came in a change is advanced by the reader each real second from that
// reading, so the streams need not send its every second.
struct SentClock {
  nlohmann::json reading;  // the last `clock` hint the readers were sent; null for none
  double at = 0;           // when, in real seconds
};
// What the streams send at real time `now` to take their copies from `before` to `after`: the
// change, or an empty object when nothing shown changed or all that changed is the clock going
// on as the readers count it themselves (running, at the pace they were sent, within a quarter
// of a real second, and in the game minute they were sent: each new minute is sent). A change
// for any other reason carries the clock too whenever it moved. `clock` moves on to the reading
// a sent change carries.
nlohmann::json stream_change(const nlohmann::json& before, const nlohmann::json& after, double now, SentClock& clock);
nlohmann::json stream_change(const Picture& before, const Picture& after, double now, SentClock& clock);

// Applies a change made by snapshot_delta from `snapshot` (the version field aside, the result
// equals the `after` it was made from).
void apply_delta(nlohmann::json& snapshot, const nlohmann::json& delta);

}  // namespace sky
