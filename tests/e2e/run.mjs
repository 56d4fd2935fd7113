#!/usr/bin/env node
// Browser tests: starts a real skycity, drives Chromium at phone size through what a player
// does, and checks what the page shows. Usage:
//   node run.mjs [BUILD_DIR or path to skycity]     (or set SKYCITY_BIN; CHROMIUM picks the browser)
// Writes docs/screenshot.png (the king city after a new game); on a failure, a picture of the
// page goes to tests/e2e/test-results/.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '..', '..');
const VIEWPORT = { width: 390, height: 844 };

// ---------------------------------------------------------------- the game process

function findGame() {
  const given = process.argv[2] || process.env.SKYCITY_BIN || path.join(repo, 'build', 'release');
  const bin = fs.existsSync(given) && fs.statSync(given).isDirectory() ? path.join(given, 'skycity') : given;
  if (!fs.existsSync(bin)) throw new Error(`no skycity program at ${bin} (give the build folder as the first argument or in SKYCITY_BIN)`);
  return path.resolve(bin);
}

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const p = path.join(dir, name);
      try { fs.accessSync(p, fs.constants.X_OK); return p; } catch { /* next */ }
    }
  }
  throw new Error('no chromium on PATH (or set CHROMIUM)');
}

class Game {
  constructor(bin, savePath) {
    this.bin = bin;
    this.savePath = savePath;
    this.proc = null;
    this.log = '';
    this.exited = null; // a promise of the exit code
  }

  start() {
    return new Promise((resolve, reject) => {
      const proc = spawn(this.bin, ['--port', '0', '--dev', '--save', this.savePath], { stdio: ['ignore', 'pipe', 'pipe'] });
      this.proc = proc;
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

  async stop() {
    if (!this.proc || this.proc.exitCode !== null || this.proc.signalCode !== null) return;
    this.proc.kill('SIGTERM');
    const code = await Promise.race([this.exited, sleep(5000).then(() => 'timeout')]);
    if (code === 'timeout') { this.proc.kill('SIGKILL'); await this.exited; }
  }
}

// ---------------------------------------------------------------- small tools

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function assert(cond, message) {
  if (!cond) throw new Error(message);
}

// Polls until fn() gives a truthy value; the last value or error is in the message.
async function until(fn, what, timeout = 5000) {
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
const win = (n) => `section[data-win="${n}"]`;
const at = (p) => `[data-path="${p}"]`;
const textOf = (page, sel) => page.locator(sel).first().textContent({ timeout: 3000 });

async function clickPath(page, p) {
  await page.locator(at(p)).first().click({ timeout: 5000 });
}

async function pageText(page, sel, expected, what) {
  await until(async () => (await page.locator(sel).count()) > 0 && (await textOf(page, sel)) === expected,
    `${what}: "${expected}" in ${sel}`);
}

// The point on the page of a world object, from the tile the page drew for it.
async function objectCentre(page, id) {
  const box = await page.locator(`.obj[data-id="${id}"]`).boundingBox();
  assert(box, `no tile drawn for world object ${id}`);
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

// ---------------------------------------------------------------- the cases

const MAIN = 'GameMain_InfoWin';

async function main() {
  const bin = findGame();
  const executablePath = findChromium();
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'skycity-e2e-'));
  const savePath = path.join(tmp, 'save.db');
  const resultsDir = path.join(here, 'test-results');
  const isRoot = typeof process.getuid === 'function' && process.getuid() === 0;
  const args = ['--disable-gpu', '--disable-background-networking', '--disable-component-update', '--no-first-run', '--disable-sync'];
  if (isRoot) args.unshift('--no-sandbox');

  let game = await new Game(bin, savePath).start();
  const browser = await chromium.launch({ executablePath, headless: true, args });
  const context = await browser.newContext({ viewport: VIEWPORT, deviceScaleFactor: 2, hasTouch: false, locale: 'zh-CN' });
  const page = await context.newPage();
  const pageErrors = [];
  page.on('pageerror', (e) => pageErrors.push(e.message));
  // A refused script or style (the page's own security policy) shows up only here.
  page.on('console', (m) => {
    if (m.type() === 'error' && !m.text().startsWith('Failed to load resource')) pageErrors.push(m.text());
  });
  // Pictures that do not exist yet are expected to 404; anything else the page asks for must be there.
  const badRequests = [];
  page.on('response', (r) => {
    const u = new URL(r.url());
    if (r.status() >= 400 && !u.pathname.startsWith('/res/') && !u.pathname.startsWith('/api/')) badRequests.push(`${r.status()} ${u.pathname}`);
  });
  // Each page load tries a picture once and remembers a missing one.
  const pictureAsks = new Map();
  let repeatedAsks = [];
  page.on('framenavigated', (f) => {
    if (f !== page.mainFrame()) return;
    repeatedAsks.push(...[...pictureAsks].filter(([, n]) => n > 1).map(([p, n]) => `${p} x${n}`));
    pictureAsks.clear();
  });
  page.on('request', (r) => {
    const u = new URL(r.url());
    if (u.pathname.startsWith('/res/')) pictureAsks.set(u.pathname, (pictureAsks.get(u.pathname) || 0) + 1);
  });

  const results = [];
  let broken = false;
  async function test(name, fn) {
    if (broken) { results.push({ name, status: 'skipped' }); console.log(`skip - ${name}`); return; }
    const t0 = Date.now();
    try {
      await fn();
      results.push({ name, status: 'passed' });
      console.log(`ok - ${name} (${Date.now() - t0} ms)`);
    } catch (e) {
      results.push({ name, status: 'failed' });
      broken = true; // the cases build on each other
      console.log(`not ok - ${name}\n  ${String(e.stack || e).split('\n').join('\n  ')}`);
      try {
        fs.mkdirSync(resultsDir, { recursive: true });
        const file = path.join(resultsDir, name.replace(/[^\w\u4e00-\u9fff]+/g, '_') + '.png');
        await page.screenshot({ path: file });
        console.log(`  page picture: ${path.relative(repo, file)}`);
      } catch { /* the page may be gone */ }
    }
  }

  try {
    await test('the main window shows its three buttons', async () => {
      await page.goto(game.url);
      await page.locator(win(MAIN)).waitFor({ timeout: 10000 });
      for (const [name, label] of [['StartGame_Btn', '开始游戏'], ['ContinueGame_Btn', '继续游戏'], ['ExitGame_Btn', '退出游戏']]) {
        const b = page.locator(at(`${MAIN}/${name}`));
        assert(await b.isVisible(), `${name} is not visible`);
        assert((await b.textContent()) === label, `${name} reads "${await b.textContent()}"`);
      }
      // The token left the address bar but the page still holds it.
      assert(!page.url().includes('token='), 'the token is still in the address bar');
      assert(await page.evaluate(() => sessionStorage.getItem('skycity-token')) === game.token, 'the token is not kept for a reload');
    });

    await test('继续游戏 without a save says so in the message box', async () => {
      await clickPath(page, `${MAIN}/ContinueGame_Btn`);
      await pageText(page, `${win('Tip')} [data-w="Content"]`, '没有发现保存的数据!', 'message box');
      await clickPath(page, 'Tip/CloseBtn');
      await until(async () => (await page.locator(win('Tip')).count()) === 0, 'the message box to close');
      assert(await page.locator(win(MAIN)).isVisible(), 'the main window went away');
    });

    await test('a new game lands in the king city with the bars and the first dialog', async () => {
      // The page survives a reload: the token comes back from the tab's storage.
      await page.reload();
      await page.locator(win(MAIN)).waitFor({ timeout: 10000 });
      await clickPath(page, `${MAIN}/StartGame_Btn`);
      await page.locator(at(`${MAIN}/Enter_Btn`)).waitFor({ timeout: 3000 });
      await clickPath(page, `${MAIN}/Enter_Btn`);
      await until(async () => (await page.locator(win(MAIN)).count()) === 0, 'the main window to go');
      assert(await page.locator('.world').getAttribute('data-scene') === '天空之城', 'the world is not the king city');
      await page.locator(win('GamePlayer_InfoWin')).waitFor({ timeout: 3000 });
      await page.locator(win('GameTime_InfoWin')).waitFor({ timeout: 3000 });
      assert(await textOf(page, `${win('GamePlayer_InfoWin')} [data-w="StaminaMaxText"]`) === '1000', 'stamina maximum is not 1000');
      const dialog = await until(async () => (await page.locator(win('Dialog_InfoWin')).count()) && textOf(page, `${win('Dialog_InfoWin')} [data-w="Content"]`),
        'the tutorial dialog');
      assert(dialog.trim().length > 0, 'the tutorial dialog is empty');
      // Every world object of the view is drawn as a tile with its label.
      const snap = await game.snapshot();
      assert(snap.objects.length > 0, 'the king city has no objects');
      for (const o of snap.objects) {
        const tile = page.locator(`.obj[data-id="${o.id}"]`);
        assert(await tile.count() === 1, `no tile for ${o.id}`);
        if (o.label) assert((await tile.locator('.obj-label').textContent()) === o.label, `tile ${o.id} has the wrong label`);
      }
      // Let the banner pass, then keep a picture of the city for the docs.
      await game.advance(3);
      await until(async () => (await page.locator(win('ChangeSceneEffect')).count()) === 0, 'the banner to pass');
      await sleep(400);
      await page.screenshot({ path: path.join(repo, 'docs', 'screenshot.png') });
    });

    await test('the clock text moves on', async () => {
      const sel = `${win('GameTime_InfoWin')} [data-w="TimeText"]`;
      const before = await textOf(page, sel);
      await game.advance(61);
      const after = await until(async () => { const t = await textOf(page, sel); return t !== before && t; }, 'the clock to change');
      assert(/^\d+ 天 {4}\d+ : \d+ : \d+$/.test(after), `the clock reads "${after}"`);
    });

    await test('a colour-tagged text becomes a coloured span, never markup', async () => {
      const name = '<color=#FF5109>勇者</color><img src=x onerror="window.__hit=1"><b>!</b>';
      await game.press('GamePlayer_InfoWin/NameBtn');
      await game.set('GamePlayer_InfoWin/NameField', name);
      await game.press('GamePlayer_InfoWin/NameEnterBtn');
      const sel = `${win('GamePlayer_InfoWin')} [data-w="NameText"]`;
      await pageText(page, sel, '勇者<img src=x onerror="window.__hit=1"><b>!</b>', 'the lord\'s name');
      const found = await page.locator(sel).evaluate((el) => {
        const span = el.querySelector('span.tc');
        return { color: span && getComputedStyle(span).color, spanText: span && span.textContent, elements: el.querySelectorAll('img, b').length };
      });
      assert(found.color === 'rgb(255, 81, 9)', `the span colour is ${found.color}`);
      assert(found.spanText === '勇者', `the coloured span holds "${found.spanText}"`);
      assert(found.elements === 0, 'markup from a game text became elements');
      assert(await page.locator('img[src="x"]').count() === 0, 'an image was made from a game text');
      assert(await page.evaluate(() => window.__hit) === undefined, 'script from a game text ran');
    });

    await test('closing the dialog and opening the main menu shows its buttons, locked ones marked', async () => {
      await clickPath(page, 'Dialog_InfoWin/DialogCloseBtn');
      await until(async () => (await page.locator(win('Dialog_InfoWin')).count()) === 0, 'the dialog to close');
      // The starter gift shows a gain notice.
      await page.locator(`${win('PromptMessage_InFoWin')} [data-w="MessageTrans"] > .cell`).first().waitFor({ timeout: 3000 });
      await clickPath(page, 'ShrinkMenu_InfoWin/ShrinkBtn');
      const panel = page.locator(`${win('ShrinkMenu_InfoWin')} [data-w="AllMenuBtnTrans"]`);
      await panel.waitFor({ timeout: 3000 });
      const buttons = await panel.locator(':scope > [data-k="button"]').evaluateAll((els) => els.map((e) => ({
        name: e.dataset.w, off: e.getAttribute('aria-disabled') === 'true', lock: !!e.querySelector(':scope > [data-w="LockImage"]'),
        label: e.querySelector('.label') && e.querySelector('.label').textContent,
      })));
      assert(buttons.length === 14, `the menu shows ${buttons.length} buttons`);
      const locked = ['TreasureMapBtn', 'LuckySpin_Btn', 'ShopMallBtn', 'FightGroupBtn', 'Recruit_Btn', 'GetFish_Btn', 'Arrest_Btn', 'TaskBtn', 'ForgingFurnaceBtn'];
      for (const b of buttons) {
        const shouldLock = locked.includes(b.name);
        assert(b.lock === shouldLock && b.off === shouldLock, `${b.name}: lock ${b.lock}, disabled ${b.off}`);
        assert(b.label && b.label.length > 0, `${b.name} has no label`);
      }
      // A locked button tells the game nothing when tapped.
      const lockedBtn = page.locator(at('ShrinkMenu_InfoWin/TaskBtn'));
      if (await lockedBtn.isVisible()) {
        const posted = [];
        const watch = (r) => { if (r.url().includes('/api/press')) posted.push(r.postData()); };
        page.on('request', watch);
        await lockedBtn.click({ force: true });
        await sleep(200);
        page.off('request', watch);
        assert(posted.length === 0, `a locked button posted ${posted}`);
      }
    });

    await test('a world tap on the save NPC saves the game', async () => {
      await endTutorial(game, page);
      const snap = await game.snapshot();
      const npc = snap.objects.find((o) => o.tag === 'SaveGame_NPC');
      assert(npc, 'no save NPC in the king city');
      // The menu panel may lie over the NPC: close it first.
      // (The menu ignores a second press within 0.3 s of the first, as a player would find.)
      const panel = `${win('ShrinkMenu_InfoWin')} [data-w="AllMenuBtnTrans"]`;
      for (let i = 0; i < 5 && (await page.locator(panel).count()); i++) {
        await clickPath(page, 'ShrinkMenu_InfoWin/ShrinkBtn');
        await until(async () => (await page.locator(panel).count()) === 0, 'the menu to close', 600).catch(() => {});
      }
      assert(await page.locator(panel).count() === 0, 'the menu does not close');
      const taps = [];
      const watch = (r) => { if (r.url().endsWith('/api/tap')) taps.push(JSON.parse(r.postData())); };
      page.on('request', watch);
      const p = await objectCentre(page, npc.id);
      await page.mouse.click(p.x, p.y);
      await pageText(page, `${win('Tip')} [data-w="Content"]`, '保存成功', 'message box');
      page.off('request', watch);
      // The page sent a world point (not the object), near the NPC's centre.
      assert(taps.length === 1 && Math.abs(taps[0].x - npc.x) < 0.3 && Math.abs(taps[0].y - npc.y) < 0.3,
        `the tap went to ${JSON.stringify(taps)} for an NPC at ${npc.x}, ${npc.y}`);
      // Through an open window the world takes no tap.
      await page.mouse.click(p.x, p.y);
      await sleep(200);
      assert(taps.length === 1, 'a click on the message box reached the world');
      await clickPath(page, 'Tip/CloseBtn');
    });

    await test('the settings 30 toggle sets the frame rate', async () => {
      await clickPath(page, 'ShrinkMenu_InfoWin/ShrinkBtn');
      await clickPath(page, 'ShrinkMenu_InfoWin/GameSetBtn');
      await page.locator(win('GameSet_InfoWin')).waitFor({ timeout: 3000 });
      const sliders = page.locator(`${win('GameSet_InfoWin')} input[type="range"]`);
      assert(await sliders.count() === 2, 'the settings do not show two sliders');
      assert(await sliders.first().getAttribute('max') === '10', 'the slider range is not 0 to 10');
      await clickPath(page, 'GameSet_InfoWin/FpsToggle30');
      await until(async () => (await page.locator(at('GameSet_InfoWin/FpsToggle30')).getAttribute('aria-checked')) === 'true', 'the 30 toggle to show on');
      assert((await game.widget('GameSet_InfoWin/FpsToggle30')).value === true, 'the game has the 30 toggle off');
      assert((await game.widget('GameSet_InfoWin/FpsToggle60')).value === false, 'the game still has the 60 toggle on');
      // A refused request shows its reason in a toast and breaks nothing.
      await page.evaluate(async () => { const m = await import('/js/net.js'); await m.press('GameSet_InfoWin/NoSuchButton'); });
      await page.locator('.toast').first().waitFor({ timeout: 3000 });
      assert(await page.locator(win('GameSet_InfoWin')).isVisible(), 'the settings went away after a refusal');
    });

    await test('quitting shows the quit screen and the game ends', async () => {
      await clickPath(page, 'GameSet_InfoWin/ExitGameBtn');
      await page.locator('[data-screen="quit"]').waitFor({ timeout: 5000 });
      assert((await textOf(page, '[data-screen="quit"] .screen-title')) === '游戏已退出', 'the quit screen does not say 游戏已退出');
      const code = await Promise.race([game.exited, sleep(8000).then(() => 'still running')]);
      assert(code === 0, `the game ended with ${code}`);
    });

    await test('the chosen frame rate is there at the next start', async () => {
      game = await new Game(bin, savePath).start();
      await page.goto(game.url);
      await page.locator(win(MAIN)).waitFor({ timeout: 10000 });
      assert((await game.widget('GameSet_InfoWin/FpsToggle30')).value === true, 'the 30 toggle is off after a restart');
      assert((await game.widget('GameSet_InfoWin/FpsToggle60')).value === false, 'the 60 toggle is on after a restart');
    });

    await test('the page stayed sound throughout', async () => {
      assert(pageErrors.length === 0, `page errors: ${pageErrors.join('; ')}`);
      assert(await page.locator('script:not([src]):not([type="importmap"])').count() === 0, 'the page holds inline scripts');
      assert(badRequests.length === 0, `missing files: ${badRequests.join(', ')}`);
      const repeated = [...repeatedAsks, ...[...pictureAsks].filter(([, n]) => n > 1).map(([p, n]) => `${p} x${n}`)];
      assert(repeated.length === 0, `pictures asked for more than once by one page: ${repeated.join(', ')}`);
      assert(await page.locator('audio').count() === 0, 'the page made audio elements');
    });
  } finally {
    await browser.close().catch(() => {});
    await game.stop();
    fs.rmSync(tmp, { recursive: true, force: true });
  }

  const count = (s) => results.filter((r) => r.status === s).length;
  const skipped = count('skipped');
  console.log(`${count('passed')} passed, ${count('failed')} failed${skipped ? `, ${skipped} skipped` : ''}`);
  return count('failed') === 0 && skipped === 0 ? 0 : 1;
}

// The tutorial's mask lets only its highlighted control be used, world taps included. The cases
// after the menu need the rest of the screen, so they end the tutorial with the dev request.
async function endTutorial(game, page) {
  const snap = await game.snapshot();
  if (!(snap.windows || []).some((w) => w.layer >= 50)) return;
  await game.api('POST', '/api/dev/set', { field: 'OpenGuide', value: 0 });
  await until(async () => (await page.locator('.guide').count()) === 0, 'the tutorial mask to go');
}

main().then((code) => process.exit(code), (e) => {
  console.error(e.stack || String(e));
  process.exit(1);
});
