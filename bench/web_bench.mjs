#!/usr/bin/env node
// The browser build beside the game process, in one run: the same workloads (bench/workloads.h)
// natively, as WebAssembly under node and in a worker of headless Chromium; the shipped module's
// start to its first snapshot (under node, in a Chromium worker, and the page in Chromium from its
// navigation to the title drawn); and the size of build/web/ as a browser downloads it (gzip).
// Usage, after the native build and scripts/build-web.sh:
//   node bench/web_bench.mjs [build/release] [--runs N]     (CHROMIUM picks the browser)
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

import { VIEWPORT, findChromium, serveFolder } from '../tests/e2e/harness.mjs';
import { startToSnapshot } from './web/start_core.js';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const given = process.argv[2] && !process.argv[2].startsWith('--') ? process.argv[2] : path.join(repo, 'build', 'release');
const native = path.resolve(given, 'bench', 'web_native_bench');
const runsAt = process.argv.indexOf('--runs');
const runs = runsAt > 0 ? Number(process.argv[runsAt + 1]) : 5;
const wasmDir = path.join(repo, 'build', 'wasm');
const webDir = path.join(repo, 'build', 'web');

// The toolchain's node glue looks for these (it was made for scripts, not modules).
globalThis.require = createRequire(import.meta.url);
globalThis.__dirname = wasmDir;

async function load(file, name) {
  const { default: create } = await import(path.join(wasmDir, file));
  return create({ wasmBinary: fs.readFileSync(path.join(wasmDir, name)), print: () => {}, printErr: () => {} });
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// The same in headless Chromium, from a static host of build/web/ with the benchmark module beside
// it: the page as a player opens it (each time a fresh profile: the first visit, then a reload from
// the offline cache), the shipped module started in a worker, and the workloads in a worker.
async function inChromium() {
  const require = createRequire(path.join(repo, 'tests', 'e2e', 'package.json'));
  const { chromium } = require('playwright-core');
  // The workloads' page and worker are isolated, so that their clock reads to 5 µs, not 100 µs.
  const isolated = { 'Cross-Origin-Opener-Policy': 'same-origin', 'Cross-Origin-Embedder-Policy': 'require-corp' };
  // The page as any static host serves it; the workloads beside it on a host of their own.
  const host = await serveFolder(webDir);
  const benchHost = await serveFolder(webDir, { extra: {
    '/bench/index.html': path.join(repo, 'bench', 'web', 'index.html'),
    '/bench/bench_worker.js': path.join(repo, 'bench', 'web', 'bench_worker.js'),
    '/bench/start_core.js': path.join(repo, 'bench', 'web', 'start_core.js'),
    '/bench/skycity_bench.mjs': path.join(wasmDir, 'skycity_bench.mjs'),
    '/bench/skycity_bench.wasm': path.join(wasmDir, 'skycity_bench.wasm'),
  }, headers: isolated });
  const args = ['--disable-gpu', '--disable-background-networking', '--disable-component-update', '--no-first-run'];
  if (typeof process.getuid === 'function' && process.getuid() === 0) args.unshift('--no-sandbox');
  const browser = await chromium.launch({ executablePath: findChromium(), headless: true, args });
  const base = `http://127.0.0.1:${host.port}/`;
  try {
    const first = [];
    const again = [];
    for (let i = 0; i < runs; i++) {
      const context = await browser.newContext({ viewport: VIEWPORT, deviceScaleFactor: 2, isMobile: true, hasTouch: true, locale: 'zh-CN' });
      // The moment the title window is in the page, on the page's own clock (0 = the navigation).
      await context.addInitScript(() => {
        new MutationObserver((_, seen) => {
          if (!document.querySelector('section[data-win="GameMain_InfoWin"]')) return;
          window.skyTitleAt = performance.now();
          seen.disconnect();
        }).observe(document, { childList: true, subtree: true });
      });
      const page = await context.newPage();
      const title = async () => {
        await page.locator('section[data-win="GameMain_InfoWin"]').waitFor({ timeout: 30000 });
        return page.evaluate(() => window.skyTitleAt);
      };
      await page.goto(base);
      first.push(await title());
      await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
      await page.reload();
      again.push(await title());
      await context.close();
    }

    const context = await browser.newContext();
    const page = await context.newPage();
    await page.goto(`http://127.0.0.1:${benchHost.port}/bench/`);
    const inWorker = (what) => page.evaluate((w) => new Promise((resolve, reject) => {
      const worker = new Worker('/bench/bench_worker.js', { type: 'module' });
      worker.onmessage = (e) => { worker.terminate(); if (e.data.error) reject(new Error(e.data.error)); else resolve(e.data); };
      worker.onerror = (e) => { worker.terminate(); reject(new Error(e.message || 'the bench worker failed')); };
      worker.postMessage(w);
    }), what);
    const starts = [];
    for (let i = 0; i < runs; i++) starts.push((await inWorker('start')).start);
    const { cold, warm, isolated: clock } = await inWorker('workloads');
    if (!clock) throw new Error('the workloads\' worker is not isolated: its clock reads to 100 µs only');
    await context.close();
    return { first, again, starts, cold, warm, version: browser.version() };
  } finally {
    await browser.close();
    await host.close();
    await benchHost.close();
  }
}

function gzipSize(dir) {
  let raw = 0;
  let gz = 0;
  (function walk(d) {
    for (const e of fs.readdirSync(d, { withFileTypes: true })) {
      const p = path.join(d, e.name);
      if (e.isDirectory()) walk(p);
      // The licence texts are in the folder, but no page fetches them (nor the offline cache).
      else if (!e.name.endsWith('.md') && e.name !== 'LICENSE') {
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
// The shipped module: compiled, instantiated, the game built and its first snapshot posted.
const start = await startToSnapshot(() => load('skycity_core.mjs', 'skycity_core.wasm'));

const chrome = await inChromium();

const rows = [
  ['start to the first snapshot (core)', 'start_ms'],
  ['idle frame', 'frame_ms'],
  ['frame and snapshot', 'frame_and_snapshot_ms'],
  ['30-round headless battle', 'battle_ms'],
  ['full save (save NPC)', 'save_ms'],
  ['continue from it', 'continue_ms'],
];
const fmt = (v) => (v < 0.01 ? v.toFixed(5) : v < 1 ? v.toFixed(3) : v.toFixed(1));
const table = (title, steady, first) => {
  console.log(`${title}\nworkload                              native ms    wasm ms   ratio   wasm cold ms`);
  for (const [label, key] of rows)
    console.log(`${label.padEnd(36)} ${fmt(nat[key]).padStart(10)} ${fmt(steady[key]).padStart(10)} ${(steady[key] / nat[key]).toFixed(2).padStart(7)} ${fmt(first[key]).padStart(14)}`);
};
table('under node', web, cold);
table(`in a worker of headless Chromium ${chrome.version}`, chrome.warm, chrome.cold);
const ms = (xs) => `median ${median(xs).toFixed(0)} ms (${xs.map((x) => x.toFixed(0)).join(', ')})`;
console.log(`shipped module: load, compile, start to the first snapshot: ${start.toFixed(0)} ms (node)`);
console.log(`shipped module in a Chromium worker, start to the first snapshot: ${ms(chrome.starts)}`);
console.log(`the page in Chromium, navigation to the title drawn: first visit ${ms(chrome.first)}; reloaded from the offline cache ${ms(chrome.again)}`);
const size = gzipSize(webDir);
console.log(`build/web, the download: ${(size.raw / 1024).toFixed(0)} KB, ${(size.gz / 1024).toFixed(0)} KB gzip`);
for (const [where, got] of [['node', web], ['Chromium', chrome.warm]])
  for (const k of ['battle_rounds', 'save_rows', 'continued_scene'])
    if (JSON.stringify(nat[k]) !== JSON.stringify(got[k])) throw new Error(`${k}: native ${nat[k]}, wasm in ${where} ${got[k]}`);
