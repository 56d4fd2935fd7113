#!/usr/bin/env node
// The browser build beside the game process, in one run: the same workloads (bench/workloads.h)
// natively and as WebAssembly under node, the shipped module's start to its first snapshot, and
// the size of build/web/ as a browser downloads it (gzip). Usage, after the native build and
// scripts/build-web.sh:   node bench/web_bench.mjs [build/release]
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const native = path.resolve(process.argv[2] || path.join(repo, 'build', 'release'), 'bench', 'web_native_bench');
const wasmDir = path.join(repo, 'build', 'wasm');
const webDir = path.join(repo, 'build', 'web');

// The toolchain's node glue looks for these (it was made for scripts, not modules).
globalThis.require = createRequire(import.meta.url);
globalThis.__dirname = wasmDir;

async function load(file, name) {
  const { default: create } = await import(path.join(wasmDir, file));
  return create({ wasmBinary: fs.readFileSync(path.join(wasmDir, name)), print: () => {}, printErr: () => {} });
}

// The shipped module: compiled, instantiated, the game built and its first snapshot posted.
async function startToSnapshot() {
  const rows = new Map();
  globalThis.skySave = {
    read: (k) => JSON.stringify(rows.get(k) || null),
    commit: () => {},
    clear: () => rows.clear(),
  };
  let first = 0;
  globalThis.skyPost = (kind) => { if (kind === 0 && !first) first = performance.now(); };
  const t0 = performance.now();
  const core = await load('skycity_core.mjs', 'skycity_core.wasm');
  const failed = core.ccall('sky_start', 'string', ['number', 'number'], [7, 0]);
  if (failed) throw new Error(failed);
  core._sky_subscribe();
  return first - t0;
}

function gzipSize(dir) {
  let raw = 0;
  let gz = 0;
  (function walk(d) {
    for (const e of fs.readdirSync(d, { withFileTypes: true })) {
      const p = path.join(d, e.name);
      if (e.isDirectory()) walk(p);
      else {
        const b = fs.readFileSync(p);
        raw += b.length;
        gz += zlib.gzipSync(b, { level: 9 }).length;
      }
    }
  })(dir);
  return { raw, gz };
}

const nat = JSON.parse(execFileSync(native, { encoding: 'utf8' }));
const bench = await load('skycity_bench.mjs', 'skycity_bench.wasm');
// The first pass runs while the engine still compiles the module's hot code in the background:
// its figures are the cold ones a player meets once; the second pass gives the steady ones.
const cold = JSON.parse(bench.ccall('sky_bench', 'string', [], []));
const web = JSON.parse(bench.ccall('sky_bench', 'string', [], []));
const start = await startToSnapshot();

const rows = [
  ['start to the first snapshot (core)', 'start_ms'],
  ['idle frame', 'frame_ms'],
  ['frame and snapshot', 'frame_and_snapshot_ms'],
  ['30-round headless battle', 'battle_ms'],
  ['full save (save NPC)', 'save_ms'],
  ['continue from it', 'continue_ms'],
];
const fmt = (v) => (v < 0.01 ? v.toFixed(5) : v < 1 ? v.toFixed(3) : v.toFixed(1));
console.log('workload                              native ms    wasm ms   ratio   wasm cold ms');
for (const [label, key] of rows)
  console.log(`${label.padEnd(36)} ${fmt(nat[key]).padStart(10)} ${fmt(web[key]).padStart(10)} ${(web[key] / nat[key]).toFixed(2).padStart(7)} ${fmt(cold[key]).padStart(14)}`);
console.log(`shipped module: load, compile, start to the first snapshot: ${start.toFixed(0)} ms (node)`);
const size = gzipSize(webDir);
console.log(`build/web: ${(size.raw / 1024).toFixed(0)} KB, ${(size.gz / 1024).toFixed(0)} KB gzip`);
for (const k of ['battle_rounds', 'save_rows', 'continued_scene'])
  if (JSON.stringify(nat[k]) !== JSON.stringify(web[k])) throw new Error(`${k}: native ${nat[k]}, wasm ${web[k]}`);
