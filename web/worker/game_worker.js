// The game itself, in a worker of the page: the core compiled to WebAssembly, its save in the
// browser, and the loop the game process runs on a computer: each turn the frames that came due,
// the requests that came in with their frame, the snapshot, and only then the answers; between
// turns it sleeps until the game next has something to do or a request comes.
import createSkyCore from '../core/skycity_core.mjs';
import { openSave, SaveBusy, checkSaveFile, plainMode } from './save.js';

let core = null;
let save = null;
let timer = 0;
let due = Infinity; // when the timer fires, in ms on performance.now()
let origin = 0;
let stopped = false;
const early = []; // messages that came before the game was up

globalThis.skyPost = (kind, id, status, contentType, body) => {
  if (kind === 0) postMessage({ type: 'event', text: body });
  else postMessage({ type: 'answer', id, status, contentType, body });
};

function turn() {
  timer = 0;
  due = Infinity;
  if (stopped) return;
  const next = core._sky_tick((performance.now() - origin) / 1000);
  if (next >= 0 && next < Infinity) wakeAt(origin + next * 1000);
}

function wakeAt(ms) {
  if (stopped || ms >= due) return;
  clearTimeout(timer);
  due = ms;
  timer = setTimeout(turn, Math.max(0, ms - performance.now()));
}

function handle(m) {
  switch (m.type) {
    case 'request': {
      const url = new URL(m.path, 'http://game');
      const query = JSON.stringify(Object.fromEntries(url.searchParams));
      const body = m.body === undefined ? '' : JSON.stringify(m.body);
      core.ccall('sky_request', null, ['number', 'string', 'string', 'string', 'string'],
        [m.id, m.method, url.pathname, query, body]);
      wakeAt(0); // input wakes the game at once
      break;
    }
    case 'subscribe':
      core._sky_subscribe();
      break;
    case 'export':
      postMessage({ type: 'file', id: m.id, bytes: save.exportBytes() });
      break;
    case 'import': {
      const bytes = plainMode(m.bytes);
      const reason = checkSaveFile(bytes);
      if (reason) {
        postMessage({ type: 'file', id: m.id, error: reason });
        break;
      }
      // The game in memory must write nothing more over the new file; the page starts afresh.
      stopped = true;
      clearTimeout(timer);
      try {
        save.replace(bytes);
        postMessage({ type: 'file', id: m.id, ok: true });
      } catch (e) {
        postMessage({ type: 'file', id: m.id, error: '无法写入存档：' + String(e && e.message || e) });
      }
      break;
    }
    default:
      break;
  }
}

onmessage = (e) => {
  if (e.data.type === 'start') start(e.data.dev ? 1 : 0);
  else if (!core) early.push(e.data);
  else if (!stopped || e.data.type === 'export') handle(e.data);
};

async function start(dev) {
  try {
    save = await openSave();
  } catch (e) {
    if (e instanceof SaveBusy) return postMessage({ type: 'status', state: 'busy' });
    return postMessage({ type: 'status', state: 'failed', reason: String(e && e.message || e) });
  }
  globalThis.skySave = save.store;
  try {
    if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
    const url = new URL('../core/skycity_core.wasm', import.meta.url);
    const mod = await createSkyCore({ locateFile: () => url.href, print: () => {}, printErr: (t) => console.warn(t) });
    const seed = crypto.getRandomValues(new Uint32Array(2));
    const failed = mod.ccall('sky_start', 'string', ['number', 'number'], [seed[0] * 2 ** 21 + (seed[1] >>> 11), dev]);
    if (failed) return postMessage({ type: 'status', state: 'failed', reason: failed });
    core = mod;
  } catch (e) {
    return postMessage({ type: 'status', state: 'failed', reason: String(e && e.message || e) });
  }
  postMessage({ type: 'status', state: 'ready', durable: save.durable });
  origin = performance.now();
  early.splice(0).forEach(handle);
  turn();
}

