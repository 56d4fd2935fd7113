// Applies one change from the event stream to the picture the page holds (the format is in
// docs/api.md). Nothing is changed in place: every widget, window and object the change does not
// touch stays the very same object, so the renderer can skip it. Gives null when the change does
// not fit the picture (the page then asks for the whole snapshot again).

function mergeFields(w, fields) {
  const out = { ...w };
  for (const [k, v] of Object.entries(fields)) {
    if (v === null) delete out[k];
    else out[k] = v;
  }
  return out;
}

// A copy of the widget with the one at `place` (child indexes) replaced by fn(widget).
function updateAt(w, place, depth, fn) {
  if (depth === place.length) return fn(w);
  const i = place[depth];
  if (!Array.isArray(w.c) || !Number.isInteger(i) || i < 0 || i >= w.c.length) return null;
  const child = updateAt(w.c[i], place, depth + 1, fn);
  if (child === null) return null;
  const c = w.c.slice();
  c[i] = child;
  return { ...w, c };
}

export function applyChange(snap, change) {
  if (!snap || !change || typeof change !== 'object') return null;
  const out = { ...snap };
  let windows = snap.windows || [];
  if (Array.isArray(change.w)) {
    const byName = new Map(windows.map((w) => [w.n, w]));
    windows = [];
    for (const ref of change.w) {
      const win = typeof ref === 'string' ? byName.get(ref) : ref;
      if (!win) return null;
      windows.push(win);
    }
  }
  for (const [kind, list] of [['p', change.p], ['f', change.f]]) {
    if (!Array.isArray(list)) continue;
    for (const [at, rev, place, value] of list) {
      if (!Number.isInteger(at) || !windows[at] || !Array.isArray(place)) return null;
      const win = updateAt(windows[at], place, 0, (w) => (kind === 'p' ? value : mergeFields(w, value)));
      if (win === null) return null;
      if (windows === snap.windows) windows = windows.slice();
      windows[at] = rev === null || rev === undefined ? win : { ...win, r: rev };
    }
  }
  out.windows = windows;
  if (Array.isArray(change.o)) {
    const byId = new Map(change.o.map((o) => [o.id, o]));
    out.objects = (snap.objects || []).map((o) => byId.get(o.id) || o);
  }
  for (const [k, v] of Object.entries(change)) {
    if (k === 'w' || k === 'p' || k === 'f' || k === 'o') continue;
    if (v === null) delete out[k];
    else out[k] = v;
  }
  return out;
}
