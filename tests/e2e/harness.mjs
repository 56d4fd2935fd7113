// What the browser test programs share: finding the game and the browser, running a skycity
// process, and small tools for waiting and checking.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

export const here = path.dirname(fileURLToPath(import.meta.url));
export const repo = path.resolve(here, '..', '..');
export const VIEWPORT = { width: 390, height: 844 };

export function findGame() {
  const given = process.argv[2] || process.env.SKYCITY_BIN || path.join(repo, 'build', 'release');
  const bin = fs.existsSync(given) && fs.statSync(given).isDirectory() ? path.join(given, 'skycity') : given;
  if (!fs.existsSync(bin)) throw new Error(`no skycity program at ${bin} (give the build folder as the first argument or in SKYCITY_BIN)`);
  return path.resolve(bin);
}

export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const p = path.join(dir, name);
      try { fs.accessSync(p, fs.constants.X_OK); return p; } catch { /* next */ }
    }
  }
  throw new Error('no chromium on PATH (or set CHROMIUM)');
}

// Chromium's switches for a quiet headless run (no sandbox when run as root, where it cannot start).
export function chromiumArgs() {
  const args = ['--disable-gpu', '--disable-background-networking', '--disable-component-update', '--no-first-run', '--disable-sync'];
  if (typeof process.getuid === 'function' && process.getuid() === 0) args.unshift('--no-sandbox');
  return args;
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export function assert(cond, message) {
  if (!cond) throw new Error(message);
}

// Polls until fn() gives a truthy value; the last value or error is in the message.
export async function until(fn, what, timeout = 5000) {
  const end = Date.now() + timeout;
  let last;
  for (;;) {
    try {
      last = await fn();
      if (last) return last;
    } catch (e) {
      last = e.message;
    }
    if (Date.now() > end) throw new Error(`timed out waiting for ${what} (last: ${JSON.stringify(last)})`);
    await sleep(50);
  }
}

// Selectors of the page: windows and widgets by their names and paths.
export const win = (n) => `section[data-win="${n}"]`;
export const at = (p) => `[data-path="${p}"]`;

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.png': 'image/png', '.svg': 'image/svg+xml', '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
};

// A plain static host for the browser build: the folder's files and nothing else. `patch` maps a
// path to a change of that file's text on its way out; `extra` maps a path to a file outside the
// folder (what a bench adds beside the build); `headers` go with every file.
export function serveFolder(dir, { port = 0, patch = {}, extra = {}, headers = {} } = {}) {
  const root = path.resolve(dir);
  const server = http.createServer((req, res) => {
    let p = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (p.endsWith('/')) p += 'index.html';
    const file = extra[p] || path.join(root, p);
    if (!(extra[p] || file.startsWith(root + path.sep)) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache', ...headers });
    if (patch[p]) res.end(patch[p](fs.readFileSync(file, 'utf8')));
    else fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(port, '127.0.0.1', () => resolve({
    port: server.address().port,
    close: () => new Promise((r) => { server.closeAllConnections(); server.close(r); }),
  })));
}

// One skycity process with --dev on its own save file, reached through its printed address.
export class Game {
  constructor(bin, savePath, extraArgs = []) {
    this.bin = bin;
    this.savePath = savePath;
    this.extraArgs = extraArgs;
    this.proc = null;
    this.log = '';
    this.exited = null; // a promise of the exit code
  }

  start() {
    return new Promise((resolve, reject) => {
      const args = ['--port', '0', '--dev', ...this.extraArgs, '--save', this.savePath];
      const proc = spawn(this.bin, args, { stdio: ['ignore', 'pipe', 'pipe'] });
      this.proc = proc;
      this.url = undefined;
      this.exited = new Promise((res) => proc.on('exit', (code, signal) => res(code ?? signal)));
      let out = '';
      const timer = setTimeout(() => reject(new Error('skycity printed no address within 20 s\n' + this.log)), 20000);
      proc.stdout.on('data', (d) => {
        out += d;
        this.log += d;
        const m = out.match(/http:\/\/127\.0\.0\.1:(\d+)\/\?token=([A-Za-z0-9_-]+)/);
        if (m && !this.url) {
          clearTimeout(timer);
          this.url = m[0];
          this.base = `http://127.0.0.1:${m[1]}`;
          this.token = m[2];
          resolve(this);
        }
      });
      proc.stderr.on('data', (d) => { this.log += d; });
      proc.on('exit', (code) => {
        clearTimeout(timer);
        if (!this.url) reject(new Error(`skycity ended (${code}) before printing its address\n${this.log}`));
      });
    });
  }

  async api(method, p, body) {
    const res = await fetch(this.base + p, {
      method,
      headers: { 'X-Skycity-Token': this.token, ...(body ? { 'Content-Type': 'application/json' } : {}) },
      body: body ? JSON.stringify(body) : undefined,
    });
    const data = await res.json().catch(() => null);
    if (!res.ok) throw new Error(`${method} ${p} -> ${res.status} ${JSON.stringify(data)}`);
    return data;
  }
  snapshot() { return this.api('GET', '/api/snapshot'); }
  widget(p) { return this.api('GET', '/api/widget?path=' + encodeURIComponent(p)); }
  press(p) { return this.api('POST', '/api/press', { path: p }); }
  set(p, value) { return this.api('POST', '/api/set', { path: p, value }); }
  advance(seconds) { return this.api('POST', '/api/dev/advance', { seconds }); }
  devSet(field, value) { return this.api('POST', '/api/dev/set', { field, value }); }

  async stop() {
    if (!this.proc || this.proc.exitCode !== null || this.proc.signalCode !== null) return;
    this.proc.kill('SIGTERM');
    const code = await Promise.race([this.exited, sleep(5000).then(() => 'timeout')]);
    if (code === 'timeout') { this.proc.kill('SIGKILL'); await this.exited; }
  }
}

// ---- playing through the page: what a player clicks, taps and reads ----
// The first hour takes its time on a slow machine: these waits are longer than until()'s default.
const untilLong = (fn, what, timeout = 8000) => until(fn, what, timeout);

export async function click(page, p) {
  await page.locator(at(p)).first().click({ timeout: 5000 });
}
export async function shown(page, p) {
  return (await page.locator(at(p)).count()) > 0 && page.locator(at(p)).first().isVisible();
}
export async function waitShown(page, p, what) {
  await untilLong(() => shown(page, p), what || p);
}
export async function waitGone(page, p, what) {
  await untilLong(async () => !(await shown(page, p)), what || `${p} to go`);
}
export async function textAt(page, p) {
  return page.locator(at(p)).first().textContent({ timeout: 3000 });
}

// A tap on a world object where the page drew it.
export async function tapObject(page, id) {
  const tile = page.locator(`.obj[data-id="${id}"]`);
  await tile.waitFor({ timeout: 5000 });
  const box = await tile.boundingBox();
  assert(box, `no tile drawn for world object ${id}`);
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
}

// The menu's buttons lie in a panel that opens from the round menu button.
export async function menu(game, page, button) {
  await setMenu(page, game, true);
  await click(page, `ShrinkMenu_InfoWin/${button}`);
}
export const closeMenu = (game, page) => setMenu(page, game, false);

// The path of the first button under `prefix` whose texts (its label, an icon's name) hold
// `needle`, from the snapshot the page draws. A path is the window, the lists and cells, and the
// field's own name.
export async function buttonWith(game, prefix, needle) {
  return untilLong(async () => {
    const snap = await game.snapshot();
    const texts = (w) => [w.t || '', ...(w.c || []).flatMap(texts)];
    const walk = (w, base, inList) => {
      const p = base ? `${base}/${w.n}` : w.n;
      if (w.k === 'button' && p.startsWith(prefix) && texts(w).some((t) => t.includes(needle))) return p;
      const nextBase = !base || w.k === 'list' || inList ? p : base;
      for (const c of w.c || []) {
        const found = walk(c, nextBase, w.k === 'list');
        if (found) return found;
      }
      return null;
    };
    for (const w of snap.windows) {
      const found = walk(w, '', false);
      if (found) return found;
    }
    return null;
  }, `a button under ${prefix} with ${needle}`);
}

// The cells of a list in a window the menu opens, as the page shows them; the window is closed again.
export async function menuList(game, page, button, list) {
  const win = list.split('/')[0];
  await menu(game, page, button);
  await waitShown(page, `${win}/CloseBtn`);
  const cells = await page.locator(`${at(list)} > .cell`).allTextContents();
  await click(page, `${win}/CloseBtn`);
  return cells;
}

// Drags the world map's view to its left end, where the first stage lies, until `id` is drawn.
export async function dragToLeftEnd(page, id) {
  const box = await page.locator('.world').boundingBox();
  const y = box.y + box.height * 0.6;
  for (let i = 0; i < 4 && (await page.locator(`.obj[data-id="${id}"]`).count()) === 0; i++) {
    await page.mouse.move(box.x + 40, y);
    await page.mouse.down();
    for (let x = 40; x <= 340; x += 20) await page.mouse.move(box.x + x, y);
    await page.mouse.up();
    await sleep(300);
  }
}

// A level-up the way the player confirms one, with the experience given for it.
export async function levelUp(game, page) {
  const level = Number(await textAt(page, 'GamePlayer_InfoWin/Prop_LevelText'));
  await game.devSet('Current_Exp', 100000);
  await click(page, 'GamePlayer_InfoWin/UpLevelBtn');
  await waitShown(page, 'GamePlayer_InfoWin/EnterUpBtn', 'the level-up question');
  await click(page, 'GamePlayer_InfoWin/EnterUpBtn');
  await untilLong(async () => Number(await textAt(page, 'GamePlayer_InfoWin/Prop_LevelText')) === level + 1, `level ${level + 1}`);
}


// Steps that each stand on the ones before: after a failure the rest are skipped. `onFail(name)`
// may keep a picture. summary() prints the closing line and gives the exit code.
export function steps(onFail = async () => {}) {
  const results = [];
  let broken = false;
  async function step(name, fn) {
    if (broken) { results.push('skipped'); console.log(`skip - ${name}`); return; }
    const t0 = Date.now();
    try {
      await fn();
      results.push('passed');
      console.log(`ok - ${name} (${Date.now() - t0} ms)`);
    } catch (e) {
      results.push('failed');
      broken = true;
      console.log(`not ok - ${name}\n  ${String(e.stack || e).split('\n').join('\n  ')}`);
      await onFail(name).catch(() => {});
    }
  }
  function summary() {
    const count = (s) => results.filter((r) => r === s).length;
    const skipped = count('skipped');
    console.log(`${count('passed')} passed, ${count('failed')} failed${skipped ? `, ${skipped} skipped` : ''}`);
    return count('failed') === 0 && skipped === 0 ? 0 : 1;
  }
  return { step, summary };
}

// Whether the main menu's panel is open, closing (it goes 0.3 s after the press) or closed, as the
// game has it.
async function menuState(game) {
  const menu = (await game.snapshot()).windows.find((w) => w.n === 'ShrinkMenu_InfoWin');
  const panel = menu && (menu.c || []).find((c) => c.n === 'AllMenuBtnTrans');
  return !panel ? 'closed' : panel.s === 'closing' ? 'closing' : 'open';
}

// Opens or closes the main menu's panel with a tap on the menu button. The menu ignores a press
// within 0.3 s of the last one, so the game is run past that guard before the tap and after it. The
// page also drops a tap on a button still waiting for its last press's picture; on a loaded machine
// that can swallow the tap, so it is tried again (past the guard) until the game's state moves.
export async function setMenu(page, game, open) {
  await game.advance(0.35);
  const wanted = async () => ((await menuState(game)) === 'open') === open;
  for (let attempt = 1; !(await wanted()); attempt++) {
    await page.locator(at('ShrinkMenu_InfoWin/ShrinkBtn')).first().click({ timeout: 5000 });
    try {
      await until(wanted, `the menu to ${open ? 'open' : 'close'}`, 2000);
    } catch (e) {
      if (attempt >= 4) throw e;
    }
    await game.advance(0.35);
  }
  const panel = `${win('ShrinkMenu_InfoWin')} [data-w="AllMenuBtnTrans"]`;
  await until(async () => ((await page.locator(panel).count()) > 0) === open, `the page to ${open ? 'show' : 'hide'} the menu`);
}

// A browser program's set-up: one game on a fresh temporary save and a phone-sized page in a headless
// browser, the page's errors gathered, numbered pictures kept in test-results/<name>/ (a failed step
// keeps one too). `close()` ends the game in `session.game` (a program may restart it), the browser,
// and removes the save.
export async function openSession(name, { gameArgs = [], initScript, consoleErrors = false, pictureDelay = 250 } = {}) {
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), `skycity-${name}-`));
  const shots = path.join(here, 'test-results', name);
  fs.rmSync(shots, { recursive: true, force: true });
  fs.mkdirSync(shots, { recursive: true });
  const savePath = path.join(tmp, 'save.db');
  const game = await new Game(findGame(), savePath, gameArgs).start();
  const browser = await chromium.launch({ executablePath: findChromium(), headless: true, args: chromiumArgs() });
  const context = await browser.newContext({ viewport: VIEWPORT, deviceScaleFactor: 2, locale: 'zh-CN' });
  if (initScript) await context.addInitScript(initScript);
  const page = await context.newPage();
  const pageErrors = [];
  page.on('pageerror', (e) => pageErrors.push(e.message));
  if (consoleErrors) {
    page.on('console', (m) => {
      if (m.type() === 'error' && !m.text().startsWith('Failed to load resource')) pageErrors.push(m.text());
    });
  }
  let shot = 0;
  const picture = async (what) => {
    if (pictureDelay) await sleep(pictureDelay);
    await page.screenshot({ path: path.join(shots, `${String(++shot).padStart(2, '0')}-${what}.png`) });
  };
  const { step, summary } = steps((what) => picture(`failed-${what.replace(/[^\w\u4e00-\u9fff]+/g, '_')}`));
  const session = {
    game, browser, context, page, pageErrors, picture, step, summary, savePath, shots,
    async close() {
      await browser.close().catch(() => {});
      await session.game.stop();
      fs.rmSync(tmp, { recursive: true, force: true });
    },
  };
  return session;
}

// Runs a browser program's main(), which answers its exit code.
export function runMain(main) {
  main().then((code) => process.exit(code), (e) => {
    console.error(e.stack || String(e));
    process.exit(1);
  });
}

// The clock's text is drawn on a canvas; the element carries it as its label.
export const clockSel = `${win('GameTime_InfoWin')} [data-w="TimeText"]`;
export const clockText = (page) => page.locator(clockSel).first().getAttribute('aria-label', { timeout: 3000 });

// The page counts the clock's seconds itself: the game's reading, taken between two looks at the
// page's clock, lies within a real second (`scale` game seconds) of what the page showed, a few
// times over.
export async function clockKeepsUp(page, game, scale, what) {
  const seconds = (t) => {
    const m = /^(\d+) 天 {4}(\d+) : (\d+) : (\d+)$/.exec(t || '');
    assert(m, `${what}: the clock reads "${t}"`);
    return ((Number(m[1]) * 24 + Number(m[2])) * 60 + Number(m[3])) * 60 + Number(m[4]);
  };
  const shown = async () => seconds(await clockText(page));
  for (let i = 0; i < 4; i++) {
    const before = await shown();
    const w = (await game.snapshot()).windows.find((x) => x.n === 'GameTime_InfoWin');
    const theirs = seconds(w && w.c.find((c) => c.n === 'TimeText').t);
    const after = await shown();
    assert(theirs >= before - scale && theirs <= after + scale * 1.25,
      `${what}: the page showed ${before} and ${after}, the game ${theirs}`);
    await sleep(600);
  }
}
