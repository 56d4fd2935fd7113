// The browser half of bench/web_bench.mjs, in a worker as the game runs in the page: the shipped
// module from its start to the first snapshot, and the workloads of the benchmark module.
import createSkyBench from './skycity_bench.mjs';
import { startToSnapshot } from './start_core.js';

const quiet = { print: () => {}, printErr: () => {} };

onmessage = async (e) => {
  try {
    if (e.data === 'start') {
      const wasm = new URL('../core/skycity_core.wasm', import.meta.url).href;
      const load = () => import('../core/skycity_core.mjs').then((m) => m.default({ ...quiet, locateFile: () => wasm }));
      return postMessage({ start: await startToSnapshot(load) });
    }
    const wasm = new URL('./skycity_bench.wasm', import.meta.url).href;
    const bench = await createSkyBench({ ...quiet, locateFile: () => wasm });
    // As under node: a cold pass while the engine still tiers the hot code up, then a steady one.
    const cold = JSON.parse(bench.ccall('sky_bench', 'string', [], []));
    const warm = JSON.parse(bench.ccall('sky_bench', 'string', [], []));
    postMessage({ cold, warm, isolated: self.crossOriginIsolated });
  } catch (err) {
    postMessage({ error: String(err && err.stack || err) });
  }
};
