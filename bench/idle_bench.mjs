// What an idle game costs while the player only looks: the bytes its event stream sends per
// minute (the city, and the city with a full bag open, at ×1 and ×30), and the CPU of the page
// idle in the city in headless Chromium beside a blank tab, a blank tab with one ticking text and a
// page that only receives the event stream, the browsers measured at once.
//
//   node bench/idle_bench.mjs [build folder or skycity] [--seconds N] [--settle S] [--root DIR] [--only bytes|page]
//                             [--beside skycity --beside-root DIR] [--variants a,b,...] [--kinds]
//
// --settle waits S seconds (6 by default) after the pages load before measuring; --root runs
// another checkout's data and web folders (to measure an older build the same way);
// --beside adds that other build's city page to the same page run, measured at the same time;
// --variants adds pages of VARIANTS below (a name may repeat as name#2); --kinds prints each
// browser's CPU by kind of process (the browser, the renderer, the GPU process, ...).
// Every figure comes from one run: the scenarios run side by side for the same N seconds.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
import { Game, VIEWPORT, findChromium, repo, sleep, until } from '../tests/e2e/harness.mjs';

const require = createRequire(path.join(repo, 'tests', 'e2e', 'package.json'));
const { chromium } = require('playwright-core');

function option(name, fallback) {
  const i = process.argv.indexOf(name);
  return i > 0 ? process.argv[i + 1] : fallback;
}
const seconds = Number(option('--seconds', 60));
const settle = Number(option('--settle', 6));
const root = path.resolve(option('--root', repo));
const only = option('--only', '');
const given = process.argv[2] && !process.argv[2].startsWith('--') ? process.argv[2] : path.join(root, 'build', 'release');
const programIn = (p) => (fs.existsSync(p) && fs.statSync(p).isDirectory() ? path.join(p, 'skycity') : p);
const bin = programIn(given);
const beside = option('--beside', '') && programIn(path.resolve(option('--beside', '')));
const besideRoot = path.resolve(option('--beside-root', root));
const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'skycity-idle-'));
const games = [];

async function startGame(name, program = bin, from = root) {
  const game = new Game(path.resolve(program), path.join(tmp, name + '.db'),
    ['--data', path.join(from, 'data'), '--web', path.join(from, 'web')]);
  games.push(game);
  await game.start();
  return game;
}

// A new game in the king city, the tutorial ended; with `bag` a full bag open, with `fast` the
// clock at ×30. Then a few seconds for the notices and openings to settle.
async function intoCity(game, { bag = false, fast = false } = {}) {
  await game.press('GameMain_InfoWin/StartGame_Btn');
  await game.press('GameMain_InfoWin/Enter_Btn');
  await until(async () => (await game.snapshot()).scene === '天空之城', 'the king city');
  await game.devSet('OpenGuide', 0);
  // The first dialog lies over the bars and the menu: closed as a player would.
  for (let i = 0; i < 10 && (await game.snapshot()).windows.some((w) => w.n === 'Dialog_InfoWin'); i++)
    await game.press('Dialog_InfoWin/DialogCloseBtn').catch(() => {});
  // The speed button first: the bag's window lies over it.
  if (fast) await game.press('SpeedUp/TestBtn');
  if (bag) {
    // Every item id there is, three of each; the ids with no item are refused and skipped.
    for (let id = 2001; id <= 2899; id += 1) await game.api('POST', '/api/dev/give', { id, count: 3 }).catch(() => {});
    await game.press('ShrinkMenu_InfoWin/ShrinkBtn');
    await game.press('ShrinkMenu_InfoWin/KnapsackBtn');
  }
  await sleep(4000);
}

// Bytes the event stream sends after its first picture, for `ms` milliseconds.
async function streamBytes(game, ms) {
  const res = await fetch(`${game.base}/api/events?token=${game.token}`);
  const reader = res.body.getReader();
  let first = true;
  let bytes = 0, events = 0;
  let held = '';
  const end = Date.now() + ms;
  const stop = setTimeout(() => reader.cancel().catch(() => {}), ms + 2000);
  for (;;) {
    const left = end - Date.now();
    if (left <= 0) break;
    const got = await Promise.race([reader.read(), sleep(left).then(() => null)]);
    if (!got || got.done) break;
    if (first) {
      // The stream's first event is the whole picture: everything up to its blank line.
      held += new TextDecoder().decode(got.value);
      const cut = held.indexOf('\n\n');
      if (cut < 0) continue;
      first = false;
      const rest = Buffer.byteLength(held.slice(cut + 2));
      bytes += rest;
      continue;
    }
    bytes += got.value.length;
    events += (new TextDecoder().decode(got.value).match(/\n\n/g) || []).length;
  }
  clearTimeout(stop);
  reader.cancel().catch(() => {});
  return { bytes, events };
}

async function bytesFigures() {
  const scenarios = [
    { name: 'city ×1', opts: {} },
    { name: 'bag ×1', opts: { bag: true } },
    { name: 'city ×30', opts: { fast: true } },
    { name: 'bag ×30', opts: { bag: true, fast: true } },
  ];
  const prepared = await Promise.all(scenarios.map(async (s, i) => {
    const game = await startGame('bytes' + i);
    await intoCity(game, s.opts);
    return { ...s, game };
  }));
  const results = await Promise.all(prepared.map(async (s) => ({ ...s, ...(await streamBytes(s.game, seconds * 1000)) })));
  console.log(`event-stream bytes per idle minute (${seconds} s measured, scaled to a minute)`);
  for (const r of results) {
    const perMin = (r.bytes * 60) / seconds;
    console.log(`  ${r.name.padEnd(9)} ${(perMin / 1024).toFixed(1).padStart(9)} KB/min  ${String(r.events).padStart(6)} events`);
  }
}

// CPU seconds used so far by a process and its descendants, by kind of process (browser,
// renderer, gpu-process, NetworkService, ...).
function treeKinds(pid) {
  const tick = 100; // USER_HZ on Linux
  const parent = new Map();
  const cpu = new Map();
  for (const d of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${d}/stat`, 'utf8');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parent.set(Number(d), Number(f[1]));
      cpu.set(Number(d), (Number(f[11]) + Number(f[12])) / tick);
    } catch { /* gone */ }
  }
  const out = {};
  for (const [p, t] of cpu) {
    for (let q = p; q; q = parent.get(q)) {
      if (q !== pid) continue;
      let kind = 'other';
      try {
        const cmd = fs.readFileSync(`/proc/${p}/cmdline`, 'utf8');
        const m = /--type=([a-z-]+)/.exec(cmd);
        const u = /--utility-sub-type=([A-Za-z.]+)/.exec(cmd);
        kind = m ? (u ? u[1].split('.').pop() : m[1]) : (p === pid ? 'browser' : 'other');
      } catch { /* gone */ }
      out[kind] = (out[kind] || 0) + t;
      break;
    }
  }
  return out;
}

async function browserWith(url, script, { init } = {}) {
  const server = await chromium.launchServer({ executablePath: findChromium(), headless: true, args: ['--no-sandbox'] });
  const browser = await chromium.connect(server.wsEndpoint());
  const page = await (await browser.newContext({ viewport: VIEWPORT, deviceScaleFactor: 2, locale: 'zh-CN', bypassCSP: true })).newPage();
  if (init) await page.addInitScript(init);
  await page.goto(url);
  if (script) await page.evaluate(script);
  return { server, browser, page, pid: server.process().pid };
}

// The least any page showing the city's clock can cost: a blank tab whose one text changes once a
// second, as the clock does.
function tickingText() {
  const d = document.createElement('div');
  document.body.append(d);
  let i = 0;
  setInterval(() => { d.textContent = `0 天    0 : 0 : ${i++}`; }, 1000);
}

// The least any page following the game can cost: a page of the game's address that only
// receives the event stream of a game idle in the city (one event a second, the clock) and draws
// nothing.
async function streamOnly(game) {
  const b = await browserWith(game.url.replace(/\/\?token=.*/, '/no-page-here'));
  await b.page.evaluate((token) => { window.stream = new EventSource('/api/events?token=' + token); }, game.token);
  return b;
}

// The text drawn by a worker on a canvas handed to it, as the city's clock is.
function offscreenTick() {
  const c = document.createElement('canvas');
  c.style.cssText = 'width:200px;height:20px';
  document.body.append(c);
  const off = c.transferControlToOffscreen();
  const code = `onmessage = (e) => { const c = e.data; c.width = 400; c.height = 40; const g = c.getContext('2d');
    g.scale(2, 2); g.font = '700 12px sans-serif'; let i = 0;
    setInterval(() => { g.clearRect(0, 0, 200, 20); g.fillText('0 天    0 : 0 : ' + i++, 0, 14); }, 1000); };`;
  const w = new Worker(URL.createObjectURL(new Blob([code], { type: 'text/javascript' })));
  w.postMessage(off, [off]);
}

// One small text that floats up and fades for two seconds once a minute, as the city's stamina
// notice does (its keyframes, on the compositor).
function floatingNotice() {
  const d = document.createElement('div');
  d.textContent = '体力 x 10';
  d.style.cssText = 'position:absolute;top:300px;left:130px;opacity:0';
  document.body.append(d);
  const play = () => d.animate([
    { transform: 'translateY(30px) scale(0.9)', opacity: 0, easing: 'ease-out' },
    { transform: 'translateY(0) scale(1)', opacity: 1, offset: 0.12, easing: 'ease-out' },
    { opacity: 1, offset: 0.7, easing: 'ease-out' },
    { transform: 'translateY(-60px)', opacity: 0 },
  ], { duration: 2000 });
  play();
  setInterval(play, 60000);
}

// Pages measured beside the others with --variants: blank tabs ticking a text in other ways, and
// the city with a part of it taken away (styles and scripts added to the page as it loads).
const VARIANTS = {
  'tick-layer': { blank: true, script: () => {
    const d = document.createElement('div');
    d.style.cssText = 'position:absolute;top:10px;right:8px;width:200px;height:20px;contain:strict;will-change:transform';
    document.body.append(d);
    let i = 0;
    setInterval(() => { d.textContent = `0 天    0 : 0 : ${i++}`; }, 1000);
  } },
  'tick-node': { blank: true, script: () => {
    const d = document.createElement('div');
    document.body.append(d);
    d.append('0 天    0 : 0 : ');
    const n = document.createTextNode('0');
    d.append(n);
    let i = 0;
    setInterval(() => { n.data = String(i++ % 60); }, 1000);
  } },
  'tick-canvas': { blank: true, script: () => {
    const c = document.createElement('canvas');
    c.width = 400; c.height = 40; c.style.cssText = 'width:200px;height:20px';
    document.body.append(c);
    const g = c.getContext('2d');
    g.scale(2, 2); g.font = '700 12px sans-serif';
    let i = 0;
    setInterval(() => { g.clearRect(0, 0, 200, 20); g.fillText(`0 天    0 : 0 : ${i++}`, 0, 14); }, 1000);
  } },
  'tick-steps': { blank: true, script: () => {
    const d = document.createElement('div');
    d.style.cssText = 'position:absolute;top:10px;left:10px;width:20px;height:20px;overflow:hidden;line-height:20px';
    const strip = document.createElement('div');
    strip.textContent = '0 1 2 3 4 5 6 7 8 9';
    strip.style.cssText = 'width:10px;word-break:break-all;will-change:transform';
    strip.animate([{ transform: 'translateY(0)' }, { transform: 'translateY(-200px)' }], { duration: 10000, iterations: Infinity, easing: 'steps(10, end)' });
    d.append(strip);
    document.body.append(d);
  } },
  'tick-offscreen': { blank: true, script: offscreenTick },
  // A blank tab whose one small box floats up and fades for two seconds once a minute, as the
  // city's stamina notice does: what those compositor frames cost a page with nothing else.
  'blank-notice': { blank: true, script: floatingNotice },
  // Both: what the idle city shows that moves (the clock drawn by a worker and the notice), in a
  // blank tab, the least the city can cost without changing what the player sees.
  'blank-floor': { blank: true, script: `(${floatingNotice})(); (${offscreenTick})();` },
  'tick-aria': { blank: true, script: () => {
    const d = document.createElement('div');
    document.body.append(d);
    let i = 0;
    setInterval(() => { d.setAttribute('aria-label', `0 天    0 : 0 : ${i++}`); }, 1000);
  } },
  city: {},
  // The city with its clock hidden and drawn by no worker (a hidden text draws no frame).
  'city-noclock': { init: () => { delete window.Worker; }, css: '.host[data-host="GameTime_InfoWin"] { display: none !important; }' },
  'city-nostream': {
    init: () => {
      const ES = window.EventSource;
      window.EventSource = class extends ES {
        constructor(...a) { super(...a); setTimeout(() => this.close(), 3000); }
      };
    },
  },
  'city-nowin': { css: '.host:not([data-host="GameTime_InfoWin"]) { display: none !important; }' },
  // The notice of each game minute still comes and goes in the page, but is not drawn at all,
  // or drawn standing still for its two seconds.
  'city-nonotice': { css: '.host[data-host="PromptMessage_InFoWin"] { display: none !important; }' },
  'city-noanim': { css: '[data-w="MessageTrans"] > .cell { animation: none !important; }' },
  // The notice's animation as it is, with a part of its look taken away: its picture, its scale,
  // its gradient and shadow; or the whole cell a box of one pixel (what the frames cost alone).
  'notice-nopic': { css: '[data-w="MessageTrans"] > .cell .pic { visibility: hidden !important; }' },
  'notice-noscale': { css: '@keyframes notice-t { 0% { transform: translateY(30px); opacity: 0; } 12% { transform: translateY(0); opacity: 1; } 70% { opacity: 1; } 100% { transform: translateY(-60px); opacity: 0; } } [data-w="MessageTrans"] > .cell { animation-name: notice-t !important; }' },
  'notice-flat': { css: '[data-w="MessageTrans"] > .cell { background: none !important; text-shadow: none !important; }' },
  'notice-tiny': { css: '[data-w="MessageTrans"] > .cell { width: 1px !important; height: 1px !important; padding: 0 !important; overflow: hidden !important; background: none !important; }' },
  // Only the clock and the notice drawn: the world and every other window hidden.
  'notice-alone': { css: '.world, .host:not([data-host="GameTime_InfoWin"]):not([data-host="PromptMessage_InFoWin"]) { display: none !important; }' },
  // The clouds standing still: no animation, so no layers of their own.
  'city-still': { css: '.scenery i { animation: none !important; }' },
  // The notice's host laid out and painted on its own.
  'notice-contain': { css: '.host[data-host="PromptMessage_InFoWin"] { contain: strict; }' },
};
const variants = option('--variants', '').split(',').filter(Boolean);
for (const v of variants) if (!VARIANTS[v.split('#')[0]]) throw new Error(`no variant ${v}: ${Object.keys(VARIANTS).join(', ')}`);

async function pageFigures() {
  const [game, other, older] = await Promise.all([startGame('page'), startGame('stream'),
    beside ? startGame('beside', beside, besideRoot) : null]);
  await Promise.all([intoCity(game), intoCity(other), older && intoCity(older)]);
  const blank = await browserWith('about:blank');
  const ticking = await browserWith('about:blank', tickingText);
  const stream = await streamOnly(other);
  const city = await browserWith(game.url);
  const besideCity = older && (await browserWith(older.url));
  const extra = await Promise.all(variants.map(async (v) => {
    const d = VARIANTS[v.split('#')[0]];
    if (d.blank) return browserWith('about:blank', d.script);
    const g = await startGame('v-' + v);
    await intoCity(g);
    const b = await browserWith(g.url, null, { init: d.init });
    await b.page.locator('section[data-win="GameTime_InfoWin"]').waitFor({ timeout: 10000 });
    if (d.css) await b.page.addStyleTag({ content: d.css });
    return b;
  }));
  for (const b of [city, besideCity]) if (b) await b.page.locator('section[data-win="GameTime_InfoWin"]').waitFor({ timeout: 10000 });
  await sleep(settle * 1000); // past the page's own start and the rest of the decorative motion
  const all = [blank, ticking, stream, city, ...(besideCity ? [besideCity] : []), ...extra];
  const before = all.map((b) => treeKinds(b.pid));
  await sleep(seconds * 1000);
  const after = all.map((b) => treeKinds(b.pid));
  const sum = (k) => Object.values(k).reduce((a, b) => a + b, 0);
  const used = all.map((b, i) => sum(after[i]) - sum(before[i]));
  if (process.argv.includes('--kinds')) {
    const names = ['blank tab', 'one text ticking', 'stream only', 'city', ...(besideCity ? ['the other build'] : []), ...variants];
    all.forEach((b, i) => console.log(`  ${names[i]}: ${Object.entries(after[i])
      .map(([n, t]) => `${n} ${((100 * (t - (before[i][n] || 0))) / seconds).toFixed(2)}`).join(', ')}`));
  }
  const share = (s) => ((100 * s) / seconds).toFixed(2).padStart(7);
  const ratio = (s) => (s / Math.max(used[0], 1e-9)).toFixed(2);
  console.log(`browser CPU over ${seconds} s idle (whole headless Chromium, % of a core; ratio to the blank tab)`);
  console.log(`  blank tab             ${share(used[0])} %`);
  console.log(`  one text ticking 1/s  ${share(used[1])} %   ratio ${ratio(used[1])}`);
  console.log(`  the event stream only ${share(used[2])} %   ratio ${ratio(used[2])}`);
  console.log(`  city                  ${share(used[3])} %   ratio ${ratio(used[3])}`);
  if (besideCity) console.log(`  city, the other build ${share(used[4])} %   ratio ${ratio(used[4])}`);
  const first = besideCity ? 5 : 4;
  variants.forEach((v, i) => console.log(`  ${v.padEnd(21)} ${share(used[first + i])} %   ratio ${ratio(used[first + i])}`));
  // What a page that receives the stream and draws a ticking text cannot go below.
  const floor = used[1] + used[2] - used[0];
  console.log(`  floor (ticking text + stream − blank) ${share(floor)} %   ratio ${ratio(floor)}; the city ${(used[3] / floor).toFixed(2)}× it`);
  // What the city shows that moves, drawn in a blank tab: the least the city can cost.
  const least = variants.indexOf('blank-floor');
  if (least >= 0) console.log(`  the city ${(used[3] / used[first + least]).toFixed(2)}× the clock and the notice in a blank tab (blank-floor)`);
  for (const b of all) {
    await b.browser.close();
    await b.server.close();
  }
}

try {
  if (only !== 'page') await bytesFigures();
  if (only !== 'bytes') await pageFigures();
} finally {
  for (const g of games) await g.stop();
  fs.rmSync(tmp, { recursive: true, force: true });
}
