// The shipped module from its start to the first snapshot it posts, on a save kept in memory: the
// same measure under node (bench/web_bench.mjs) and in a browser worker (bench_worker.js). `load`
// fetches, compiles and instantiates the module; it is timed too.
export async function startToSnapshot(load) {
  const rows = new Map();
  globalThis.skySave = {
    read: (k) => JSON.stringify(rows.get(k) || null),
    commit: () => {},
    clear: () => rows.clear(),
  };
  let first = 0;
  globalThis.skyPost = (kind) => { if (kind === 0 && !first) first = performance.now(); };
  const t0 = performance.now();
  const core = await load();
  const failed = core.ccall('sky_start', 'string', ['number', 'number'], [7, 0]);
  if (failed) throw new Error(failed);
  core._sky_subscribe();
  return first - t0;
}
