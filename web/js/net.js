// Talking to the game: the token, the posts (kept in order), refusals shown as toasts, and the
// event stream with its reconnection. The game is either a process on this computer, reached over
// HTTP with the token its address carries, or (without a token) a worker of this page.
import { applyChange } from './patch.js';
import { workerTransport } from './transport_worker.js';

const TOKEN_KEY = 'skycity-token';

// The token comes from the address the game printed. It is kept in memory and in the tab's
// session storage (so a reload still works), and taken out of the address bar.
function readToken() {
  let token = '';
  try {
    const url = new URL(location.href);
    token = url.searchParams.get('token') || '';
    if (token) {
      try { sessionStorage.setItem(TOKEN_KEY, token); } catch { /* private mode: memory only */ }
      url.searchParams.delete('token');
      history.replaceState(history.state, '', url.pathname + url.search + url.hash);
    } else {
      try { token = sessionStorage.getItem(TOKEN_KEY) || ''; } catch { token = ''; }
    }
  } catch {
    token = '';
  }
  return token;
}

export const token = readToken();

// Both transports give request(method, path, body) -> {status, body} (a rejection when the game
// cannot be reached) and an event source with the game's events; subscribe() is connect() below.
const httpTransport = {
  kind: 'http',
  ready: () => Promise.resolve({ state: 'ready', durable: true }),
  async request(method, path, body) {
    const init = { method, headers: { 'X-Skycity-Token': token }, cache: 'no-store' };
    if (body !== undefined) {
      init.headers['Content-Type'] = 'application/json';
      init.body = JSON.stringify(body);
    }
    const res = await fetch(path, init);
    let data = null;
    try { data = await res.json(); } catch { data = null; }
    return { status: res.status, body: data };
  },
  events: () => new EventSource('/api/events?token=' + encodeURIComponent(token)),
  // The save file, in the same shapes as the worker gives: {bytes} or {ok}, else {error}.
  async exportSave() {
    try {
      const res = await fetch('/api/save/export', { headers: { 'X-Skycity-Token': token }, cache: 'no-store' });
      if (!res.ok) return { error: ((await res.json().catch(() => null)) || {}).error || '无法导出存档' };
      return { bytes: new Uint8Array(await res.arrayBuffer()) };
    } catch {
      return { error: '无法导出存档' };
    }
  },
  async importSave(bytes) {
    try {
      const res = await fetch('/api/save/import', {
        method: 'POST',
        headers: { 'X-Skycity-Token': token, 'Content-Type': 'application/octet-stream' },
        body: bytes,
      });
      if (res.ok) return { ok: true };
      if (res.status === 413) return { error: '这个文件太大了，不是天空之城的存档。' };
      return { error: ((await res.json().catch(() => null)) || {}).error || '无法写入存档' };
    } catch {
      return { error: '无法写入存档' };
    }
  },
};

export const transport = token ? httpTransport : workerTransport();
transport.subscribe = (handlers) => connect({ onState: () => {}, ...handlers });

// ---- toasts for refused requests ----

const toastListeners = new Set();
let toastSeq = 0;
export function onToast(fn) {
  toastListeners.add(fn);
  return () => toastListeners.delete(fn);
}
export function toast(text) {
  const t = { id: ++toastSeq, text: String(text) };
  toastListeners.forEach((fn) => fn(t));
}

// ---- posts ----

// Posts go out one after another, so "type a name, then press OK" reaches the game in that order.
let chain = Promise.resolve();

async function send(path, body) {
  let res;
  try {
    res = await transport.request('POST', path, body);
  } catch {
    toast('无法连接到游戏');
    return null;
  }
  const data = res.body;
  if (res.status < 200 || res.status > 299) {
    const reason = data && typeof data.error === 'string' ? data.error : `请求被拒绝 (${res.status})`;
    toast(reason);
  }
  return data;
}

function enqueue(path, body) {
  const run = () => send(path, body);
  const p = chain.then(run, run);
  chain = p.catch(() => {});
  return p;
}

// Text typed into an input field waits a moment before it is sent; anything else sent first
// flushes it, so the game always sees the latest text before a button press.
const pendingText = new Map();
let textTimer = 0;
function flushText() {
  clearTimeout(textTimer);
  textTimer = 0;
  const items = [...pendingText];
  pendingText.clear();
  items.forEach(([path, value]) => enqueue('/api/set', { path, value }));
}

// A control pressed once is not pressed again until the picture after its answer arrived: a
// double tap on a closing button must not reach the game as a press on a hidden control.
const held = new Map(); // path -> timer that lets it go if no picture comes
function release() {
  held.forEach((t) => clearTimeout(t));
  held.clear();
}

export function press(path) {
  if (!path) return Promise.resolve(null);
  if (held.has(path)) return Promise.resolve(null);
  held.set(path, setTimeout(() => held.delete(path), 3000));
  flushText();
  return enqueue('/api/press', { path }).then((data) => {
    // The next picture shows what the press did; until then the same control stays held.
    clearTimeout(held.get(path));
    held.set(path, setTimeout(() => held.delete(path), 1000));
    awaitingPicture = true;
    return data;
  });
}
let awaitingPicture = false;

// When a result (a window or panel marked `result`: a draw, a battle's outcome) last went away.
// A press on a control that spends (`spend`) is ignored for half a second after it: the tap that
// closed the result was likely one of a mashed series, and the next would spend again.
const CLOSE_GRACE_MS = 500;
let lastClosedAt = -Infinity;
let results = new Set();
let resultsOf = null;
function findResults(w, at, out) {
  if (w.result) out.add(at);
  for (const c of w.c || []) findResults(c, at + '/' + c.n, out);
}
function noteWindows(snap) {
  if (snap.windows === resultsOf) return; // the same windows as the last picture
  resultsOf = snap.windows;
  const now = new Set();
  for (const w of snap.windows || []) findResults(w, w.n, now);
  for (const n of results) if (!now.has(n)) { lastClosedAt = performance.now(); break; }
  results = now;
}
export function justClosed() {
  return performance.now() - lastClosedAt < CLOSE_GRACE_MS;
}

export function setValue(path, value) {
  if (!path) return Promise.resolve(null);
  flushText();
  return enqueue('/api/set', { path, value });
}

export function setText(path, value, { now = false } = {}) {
  pendingText.set(path, value);
  if (now) flushText();
  else {
    clearTimeout(textTimer);
    textTimer = setTimeout(flushText, 300);
  }
}

export function tap(x, y) {
  flushText();
  return enqueue('/api/tap', { x, y });
}

// Drags are sent as they happen but never pile up: while one is on its way the movement adds up.
let dragHeld = 0;
let dragBusy = false;
export function drag(dx) {
  dragHeld += dx;
  if (dragBusy || Math.abs(dragHeld) < 0.5) return;
  const amount = Math.round(dragHeld);
  dragHeld -= amount;
  dragBusy = true;
  enqueue('/api/drag', { dx: amount }).finally(() => {
    dragBusy = false;
    if (Math.abs(dragHeld) >= 1) drag(0);
  });
}

// ---- the event stream ----

// Calls onSnapshot with every new picture, onQuit once when the game ends, and onState with
// 'connecting' | 'live' | 'lost' | 'refused'. The stream sends the whole snapshot first and then
// only what changed; a change that does not fit asks for the whole snapshot again by
// reconnecting. Reconnects by itself with a growing pause.
export function connect({ onSnapshot, onQuit, onState }) {
  let es = null;
  let generation = 0;
  let retries = 0;
  let timer = 0;
  let ended = false;
  let lastQuit = false;

  const finish = () => {
    if (ended) return;
    ended = true;
    clearTimeout(timer);
    if (es) es.close();
    onQuit();
  };

  function open() {
    const gen = ++generation;
    let picture = null;
    const show = (snap) => {
      picture = snap;
      lastQuit = !!snap.quit;
      noteWindows(snap);
      onSnapshot(snap);
      // Presses held for their answer's picture may go again once it is drawn.
      if (awaitingPicture) {
        awaitingPicture = false;
        requestAnimationFrame(release);
      }
      if (snap.quit) finish();
    };
    es = transport.events();
    es.addEventListener('snapshot', (e) => {
      if (gen !== generation || ended) return;
      retries = 0;
      onState('live');
      let snap = null;
      try { snap = JSON.parse(e.data); } catch { snap = null; }
      if (snap && typeof snap === 'object') show(snap);
    });
    es.onmessage = (e) => {
      if (gen !== generation || ended || !picture) return;
      let next = null;
      try { next = applyChange(picture, JSON.parse(e.data)); } catch { next = null; }
      if (next) return show(next);
      // Out of step with the game: start again from the whole picture.
      es.close();
      open();
    };
    es.addEventListener('quit', finish);
    es.onopen = () => {
      retries = 0;
      onState('live');
    };
    es.onerror = (why) => {
      if (gen !== generation) return;
      // The worker's game did not start: another tab holds the save, or it failed.
      if (why && why.state) return onState(why.state, why.reason);
      es.close();
      if (ended) return;
      // The game may have gone just after saying it quits.
      if (lastQuit) return finish();
      onState('lost');
      retry();
    };
  }

  function retry() {
    clearTimeout(timer);
    const wait = Math.min(5000, 400 * 2 ** retries++);
    timer = setTimeout(probe, wait);
  }

  async function probe() {
    if (ended) return;
    try {
      const res = await transport.request('GET', '/api/snapshot');
      if (res.status === 401 || res.status === 403) {
        onState('refused');
        return retry();
      }
      if (res.status !== 200) return retry();
      open();
    } catch {
      retry();
    }
  }

  onState('connecting');
  open();
  return () => {
    ended = true;
    clearTimeout(timer);
    if (es) es.close();
  };
}
