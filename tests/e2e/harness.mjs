// What the browser test programs share: finding the game and the browser, running a skycity
// process, and small tools for waiting and checking.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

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

// Whether the main menu's panel is open, closing (it goes 0.3 s after the press) or closed, as the
// game has it.
async function menuState(game) {
  const menu = (await game.snapshot()).windows.find((w) => w.n === 'ShrinkMenu_InfoWin');
  const panel = menu && (menu.c || []).find((c) => c.n === 'AllMenuBtnTrans');
  return !panel ? 'closed' : panel.s === 'closing' ? 'closing' : 'open';
}

// Opens or closes the main menu's panel with one tap on the menu button. The menu ignores a press
// within 0.3 s of the last one, so the game is run past that guard before the tap and after it:
// every tap counts once, whatever the machine's speed.
export async function setMenu(page, game, open) {
  await game.advance(0.35);
  if (((await menuState(game)) === 'open') !== open) {
    await page.locator(at('ShrinkMenu_InfoWin/ShrinkBtn')).first().click({ timeout: 5000 });
    await until(async () => ((await menuState(game)) === 'open') === open, `the menu to ${open ? 'open' : 'close'}`);
    await game.advance(0.35);
  }
  const panel = `${win('ShrinkMenu_InfoWin')} [data-w="AllMenuBtnTrans"]`;
  await until(async () => ((await page.locator(panel).count()) > 0) === open, `the page to ${open ? 'show' : 'hide'} the menu`);
}
