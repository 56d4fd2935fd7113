#!/usr/bin/env node
// The browser build on its own: build/web/ served by a plain static server, the game running in
// the page. A new game to the first world-map fight, the save NPC, a second tab refused, the
// browser closed, the network off, the page opened again from its offline cache and the game
// continued with everything as it was; then the save file exported from the settings window, a
// damaged file refused, a file changed outside the browser imported and continued, and that save
// continued in the game process and brought back. Usage:
//   node web_offline.mjs [path to build/web]      (CHROMIUM picks the browser, SKYCITY_BIN the
//                                                  game process, build/release/skycity by default)
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';

import {
  Game, VIEWPORT, assert, at, click, closeMenu, dragToLeftEnd, findChromium, here, levelUp, menu, menuList, repo, steps, tapObject, textAt,
  until, waitGone, waitShown, win,
} from './harness.mjs';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.png': 'image/png', '.svg': 'image/svg+xml', '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
};

// Any static host will do; this one serves the folder's files and nothing else.
export function serveFolder(dir, port = 0) {
  const root = path.resolve(dir);
  const server = http.createServer((req, res) => {
    let p = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (p.endsWith('/')) p += 'index.html';
    const file = path.join(root, p);
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(port, '127.0.0.1', () => resolve({
    port: server.address().port,
    close: () => new Promise((r) => { server.closeAllConnections(); server.close(r); }),
  })));
}

// The game in the page, asked through the page's own transport (what the page sends).
class PageGame {
  constructor(page) { this.page = page; }
  async api(method, p, body) {
    const r = await this.page.evaluate(async ([m, q, b]) => {
      const { transport } = await import(new URL('js/net.js', location.href).href);
      return transport.request(m, q, b);
    }, [method, p, body]);
    if (r.status !== 200) throw new Error(`${method} ${p} -> ${r.status} ${JSON.stringify(r.body)}`);
    return r.body;
  }
  snapshot() { return this.api('GET', '/api/snapshot'); }
  advance(seconds) { return this.api('POST', '/api/dev/advance', { seconds }); }
  devSet(field, value) { return this.api('POST', '/api/dev/set', { field, value }); }
}

// What the player has, as the top bar and the hero and formation windows show it.
async function readState(game, page) {
  const state = {};
  for (const f of ['GlodText', 'Prop_LevelText', 'StaminaText']) state[f] = await textAt(page, `GamePlayer_InfoWin/${f}`);
  state.heroes = (await menuList(game, page, 'ViewCardBtn', 'Card_InfoWin/StaffContent')).sort();
  state.formation = await menuList(game, page, 'FightGroupBtn', 'FightGroup_InfoWin/GroupTrans');
  await closeMenu(game, page);
  return state;
}

async function main() {
  const webDir = path.resolve(process.argv[2] || path.join(repo, 'build', 'web'));
  assert(fs.existsSync(path.join(webDir, 'sw.js')), `no browser build at ${webDir} (run scripts/build-web.sh)`);
  const executablePath = findChromium();
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'skycity-web-'));
  const shots = path.join(here, 'test-results', 'web-offline');
  fs.rmSync(shots, { recursive: true, force: true });
  fs.mkdirSync(shots, { recursive: true });
  const args = ['--disable-gpu', '--disable-background-networking', '--disable-component-update', '--no-first-run', '--disable-sync'];
  if (typeof process.getuid === 'function' && process.getuid() === 0) args.unshift('--no-sandbox');
  const open = () => chromium.launchPersistentContext(profile, {
    executablePath, headless: true, args, viewport: VIEWPORT, deviceScaleFactor: 2, locale: 'zh-CN', isMobile: true, hasTouch: true,
  });

  let host = await serveFolder(webDir);
  const url = `http://127.0.0.1:${host.port}/?dev`;
  let context = await open();
  let page = context.pages()[0] || await context.newPage();
  const pageErrors = [];
  const watch = (p) => p.on('pageerror', (e) => pageErrors.push(e.message));
  watch(page);
  let game = new PageGame(page);

  let failures = 0;
  const { step, summary } = steps(() => page.screenshot({ path: path.join(shots, `failed-${++failures}.png`) }));

  let before;
  try {
    await step('a new game in the page, with no game process', async () => {
      await page.goto(url);
      await page.locator(win('GameMain_InfoWin')).waitFor({ timeout: 15000 });
      await click(page, 'GameMain_InfoWin/StartGame_Btn');
      await click(page, 'GameMain_InfoWin/Enter_Btn');
      await waitShown(page, 'Dialog_InfoWin/DialogCloseBtn', 'the first dialog');
      await click(page, 'Dialog_InfoWin/DialogCloseBtn');
      await game.devSet('OpenGuide', 0);
      await game.advance(3);
    });

    await step('a hero is recruited and stands in the formation', async () => {
      await levelUp(game, page);
      await game.devSet('Diamond', 500);
      await menu(game, page, 'Recruit_Btn');
      await click(page, 'RecruitConfirm_InfoWin/Cost2000Btn');
      await waitShown(page, 'RecruitConfirm_InfoWin/MaskCloseBtn', 'the recruit result');
      await click(page, 'RecruitConfirm_InfoWin/MaskCloseBtn');
      await click(page, 'RecruitConfirm_InfoWin/CloseBtn');
      await menu(game, page, 'FightGroupBtn');
      await click(page, 'FightGroup_InfoWin/GroupTrans/0/AddBtn');
      await click(page, 'Card_InfoWin/StaffContent/0/Current_ClikBtn');
      await waitGone(page, 'Card_InfoWin/CloseBtn');
      await click(page, 'FightGroup_InfoWin/CloseBtn');
      await closeMenu(game, page);
    });

    await step('the first world-map stage is fought', async () => {
      await tapObject(page, 'space_ship');
      await click(page, 'Transfer_InfoWin/WorldMapScenceBtn');
      await until(async () => (await game.snapshot()).scene === '世界地图', 'the world map');
      await game.advance(3);
      await dragToLeftEnd(page, 'world_monster_65001');
      await game.devSet('Stamina', 100);
      await tapObject(page, 'world_monster_65001');
      await click(page, 'WorldMapConfirm_InfoWin/FightBtn');
      await until(async () => (await game.snapshot()).scene === '战斗', 'the battle');
      await game.api('POST', '/api/press', { path: 'Fight_InfoWin/AutoBtn' });
      for (let i = 0; i < 120 && !(await game.snapshot()).windows.some((w) => w.n === 'VictoryOrDeath_InfoWin'); i++) await game.advance(5);
      await waitShown(page, 'VictoryOrDeath_InfoWin/ContinueBtn', 'the battle result');
      await page.screenshot({ path: path.join(shots, 'result.png') });
      await click(page, 'VictoryOrDeath_InfoWin/ContinueBtn');
      await until(async () => (await game.snapshot()).scene === '世界地图', 'back on the world map');
    });

    await step('the save NPC saves the game', async () => {
      await click(page, 'CameraPos/ReturnBtn');
      await until(async () => (await game.snapshot()).scene === '天空之城', 'the king city');
      await game.advance(3);
      await closeMenu(game, page);
      before = await readState(game, page);
      assert(before.heroes.length >= 1, 'no hero is owned');
      await tapObject(page, 'save_npc');
      await until(async () => (await textAt(page, 'Tip/Content')) === '保存成功', 'the save message');
      await click(page, 'Tip/CloseBtn');
    });

    await step('a second tab is told the game is open elsewhere and writes nothing', async () => {
      const second = await context.newPage();
      await second.goto(url);
      await second.locator('[data-screen="busy"]').waitFor({ timeout: 15000 });
      assert((await second.locator('.screen-text').textContent()).includes('另一个标签页'), 'the second tab does not say why');
      await second.close();
      // The first tab plays on.
      await game.advance(1);
      assert((await game.snapshot()).scene === '天空之城', 'the first tab lost its game');
    });

    await step('closed, network off, reopened from the cache: the game continues as it was', async () => {
      await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
      await context.close();
      await host.close();
      context = await open();
      await context.setOffline(true);
      page = context.pages()[0] || await context.newPage();
      watch(page);
      game = new PageGame(page);
      await page.goto(url);
      await page.locator(win('GameMain_InfoWin')).waitFor({ timeout: 15000 });
      await click(page, 'GameMain_InfoWin/ContinueGame_Btn');
      await game.advance(1.2);
      await waitGone(page, 'GameMain_InfoWin/ContinueGame_Btn', 'the title to go');
      await game.advance(3);
      const after = await readState(game, page);
      for (const key of Object.keys(before))
        assert(JSON.stringify(after[key]) === JSON.stringify(before[key]), `${key}: ${JSON.stringify(before[key])} became ${JSON.stringify(after[key])}`);
      assert(pageErrors.length === 0, `page errors: ${pageErrors.join('; ')}`);
    });

    const sql = (file, query) => execFileSync('sqlite3', [file, query], { encoding: 'utf8' }).trim();
    let exported;
    await step('the save file is exported from the settings window and reads as a SQLite file', async () => {
      await menu(game, page, 'GameSetBtn');
      await waitShown(page, 'GameSet_InfoWin/CloseBtn');
      const download = page.waitForEvent('download');
      await click(page, 'SaveFile/ExportBtn');
      exported = path.join(profile, 'exported.db');
      await (await download).saveAs(exported);
      assert(sql(exported, 'PRAGMA integrity_check') === 'ok', 'the exported file is damaged');
      assert(sql(exported, "SELECT value FROM save WHERE key = '金币'") === before.GlodText, 'the exported gold differs');
    });

    await step('a damaged file is refused and the save stays as it was', async () => {
      const bytes = fs.readFileSync(exported);
      const damaged = Buffer.from(bytes);
      damaged.fill(0x5a, 1024, Math.min(damaged.length, 8192));
      for (const [name, buffer] of [['notes.db', Buffer.alloc(4096, 0x41)], ['damaged.db', damaged]]) {
        await page.locator('input[type="file"]').setInputFiles({ name, mimeType: 'application/octet-stream', buffer });
        await click(page, 'SaveFile/ConfirmBtn');
        await until(async () => (await page.locator('.toast').allTextContents()).some((t) => t.includes('存档文件')), `the refusal of ${name}`);
        await waitGone(page, 'SaveFile/ConfirmBtn');
      }
      await game.advance(1);
      assert((await textAt(page, 'GamePlayer_InfoWin/GlodText')) === before.GlodText, 'the game changed');
    });

    // The settings window's upload, the yes, the page starting again and the game continued.
    const importAndContinue = async (file, gold, what) => {
      await page.locator('input[type="file"]').setInputFiles(file);
      await click(page, 'SaveFile/ConfirmBtn');
      await page.waitForEvent('load', { timeout: 15000 });
      await page.locator(win('GameMain_InfoWin')).waitFor({ timeout: 15000 });
      await click(page, 'GameMain_InfoWin/ContinueGame_Btn');
      await game.advance(1.2);
      await waitGone(page, 'GameMain_InfoWin/ContinueGame_Btn', 'the title to go');
      assert((await textAt(page, 'GamePlayer_InfoWin/GlodText')) === gold, what);
      assert(pageErrors.length === 0, `page errors: ${pageErrors.join('; ')}`);
    };

    await step('a file changed outside the browser is imported after a yes and continued', async () => {
      sql(exported, "UPDATE save SET value = '12345' WHERE key = '金币'");
      await importAndContinue(exported, '12345', 'the imported gold is not shown');
    });

    // The same file moves to the game process and back: a game goes from the phone to a computer.
    await step('the browser\'s save continues in the game process, and the game process\'s in the browser', async () => {
      const bin = process.env.SKYCITY_BIN || path.join(repo, 'build', 'release', 'skycity');
      const native = new Game(bin, path.join(profile, 'native', 'save.db'));
      await native.start();
      try {
        const post = (bytes) => fetch(native.base + '/api/save/import', {
          method: 'POST', headers: { 'X-Skycity-Token': native.token, 'Content-Type': 'application/octet-stream' }, body: bytes,
        });
        const fromBrowser = fs.readFileSync(exported);
        const refused = await post(Buffer.alloc(4096, 0x41));
        assert(refused.status === 400 && (await refused.json()).error === '这不是天空之城的存档文件。', 'a foreign file was not refused');
        const taken = await post(fromBrowser);
        assert(taken.status === 200, `the game process refused the browser's save: ${await taken.text()}`);
        await native.press('GameMain_InfoWin/ContinueGame_Btn');
        await native.advance(1.2);
        assert((await native.widget('GamePlayer_InfoWin/GlodText')).text === '12345', 'the game process does not continue the browser\'s game');
        await native.devSet('Glod', 23456);
        await native.advance(1);
        const res = await fetch(native.base + '/api/save/export', { headers: { 'X-Skycity-Token': native.token } });
        assert(res.ok, 'the game process gave no save file');
        const fromNative = path.join(profile, 'from-native.db');
        fs.writeFileSync(fromNative, Buffer.from(await res.arrayBuffer()));
        assert(sql(fromNative, 'PRAGMA integrity_check') === 'ok', 'the game process\'s file is damaged');
        // Every row came across: the keys are those of the browser's file.
        assert(sql(fromNative, 'SELECT group_concat(key) FROM (SELECT key FROM save ORDER BY key)')
          === sql(exported, 'SELECT group_concat(key) FROM (SELECT key FROM save ORDER BY key)'), 'the rows differ');

        await menu(game, page, 'GameSetBtn');
        await waitShown(page, 'GameSet_InfoWin/CloseBtn');
        await importAndContinue(fromNative, '23456', 'the browser does not continue the game process\'s game');
      } finally {
        await native.stop();
      }
    });
  } finally {
    await context.close().catch(() => {});
    await host.close().catch(() => {});
    fs.rmSync(profile, { recursive: true, force: true });
  }
  return summary();
}

main().then((code) => process.exit(code), (e) => {
  console.error(e.stack || String(e));
  process.exit(1);
});
