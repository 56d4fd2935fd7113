// The game in a worker of this page (no game process behind the page): requests and the event
// stream's frames go over messages, in the same shapes as over HTTP.

export function workerTransport() {
  const worker = new Worker(new URL('../worker/game_worker.js', import.meta.url), { type: 'module' });
  // "?dev" in the page's address opens the development requests (the browser tests use them).
  worker.postMessage({ type: 'start', dev: new URL(location.href).searchParams.has('dev') });
  let nextId = 1;
  const waiting = new Map();
  const streams = new Set();
  let status = null;
  const statusWaiters = [];

  worker.onmessage = (e) => {
    const m = e.data;
    if (m.type === 'event') {
      streams.forEach((s) => s.deliver(m.text));
    } else if (m.type === 'answer' || m.type === 'file') {
      const done = waiting.get(m.id);
      waiting.delete(m.id);
      if (done) done(m);
    } else if (m.type === 'status') {
      setStatus(m);
    }
  };
  // A worker whose files could not be loaded (a page of the game process, a broken copy) says
  // nothing: its error stands for it.
  worker.onerror = (e) => {
    e.preventDefault();
    if (!status) setStatus({ type: 'status', state: 'failed', reason: '游戏的文件没有载入' });
  };
  function setStatus(m) {
    status = m;
    statusWaiters.splice(0).forEach((fn) => fn(m));
    streams.forEach((s) => s.state(m));
  }
  const ask = (msg) => new Promise((resolve) => {
    const id = nextId++;
    waiting.set(id, resolve);
    worker.postMessage({ ...msg, id });
  });
  const ready = () => (status ? Promise.resolve(status) : new Promise((r) => statusWaiters.push(r)));

  return {
    kind: 'worker',
    ready,
    async request(method, path, body) {
      const s = await ready();
      if (s.state !== 'ready') return { status: 503, body: { error: 'the game has not started' } };
      const m = await ask({ type: 'request', method, path, body });
      let parsed = null;
      try { parsed = JSON.parse(m.body); } catch { parsed = null; }
      return { status: m.status, body: parsed };
    },
    // An event source over the worker: the same events the game's stream sends.
    events() {
      const listeners = new Map();
      const src = {
        onopen: null,
        onmessage: null,
        onerror: null,
        addEventListener(name, fn) {
          if (!listeners.has(name)) listeners.set(name, new Set());
          listeners.get(name).add(fn);
        },
        close() { streams.delete(sink); },
      };
      const sink = {
        deliver(text) {
          let event = 'message';
          const data = [];
          for (const line of text.split('\n')) {
            if (line.startsWith('event: ')) event = line.slice(7);
            else if (line.startsWith('data: ')) data.push(line.slice(6));
          }
          const e = { data: data.join('\n') };
          if (event === 'message' && src.onmessage) src.onmessage(e);
          (listeners.get(event) || []).forEach((fn) => fn(e));
        },
        state(m) {
          if (m.state === 'ready') {
            worker.postMessage({ type: 'subscribe' });
            if (src.onopen) src.onopen();
          } else if (src.onerror) src.onerror(m);
        },
      };
      streams.add(sink);
      if (status) queueMicrotask(() => sink.state(status));
      return src;
    },
    exportSave: () => ask({ type: 'export' }),
    importSave: (bytes) => ask({ type: 'import', bytes }),
  };
}
