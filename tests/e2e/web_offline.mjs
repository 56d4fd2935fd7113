#!/usr/bin/env node
// The browser build on its own: build/web/ served by a plain static server, the game running in
// the page. A new game to the first world-map fight, the save NPC, a second tab refused, the
// browser closed, the network off, the page opened again from its offline cache and the game
// continued with everything as it was; then the save file exported from the settings window, a
// damaged file refused, a file changed outside the browser imported and continued, and that save
// carried through the game process's own settings window (refusals, a no, the upload, the
// download) and brought back, the save's rows compared at each crossing. Usage:
//   node web_offline.mjs [path to build/web]      (CHROMIUM picks the browser, SKYCITY_BIN the
//                                                  game process, build/release/skycity by default)
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';

import {
  Game, VIEWPORT, assert, serveFolder, at, click, clockKeepsUp, closeMenu, dragToLeftEnd, chromiumArgs, findChromium, here, levelUp, menu, menuList, repo, steps, tapObject, textAt,
  until, waitGone, waitShown, win,
} from './harness.mjs';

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

// A new game from the title, its first dialog closed and the tutorial ended.
async function newGame(page, game) {
  await click(page, 'GameMain_InfoWin/StartGame_Btn');
  await click(page, 'GameMain_InfoWin/Enter_Btn');
  await waitShown(page, 'Dialog_InfoWin/DialogCloseBtn', 'the first dialog');
  await click(page, 'Dialog_InfoWin/DialogCloseBtn');
  await game.devSet('OpenGuide', 0);
}

// 继续游戏 on the title, until the title has gone.
async function continueGame(page, game) {
  await click(page, 'GameMain_InfoWin/ContinueGame_Btn');
  await game.advance(1.2);
  await waitGone(page, 'GameMain_InfoWin/ContinueGame_Btn', 'the title to go');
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
  const args = chromiumArgs();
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
  // The context's page on the game's title at `at`.
  const openTitle = async (at) => {
    page = context.pages()[0] || await context.newPage();
    watch(page);
    game = new PageGame(page);
    await page.goto(at);
    await page.locator(win('GameMain_InfoWin')).waitFor({ timeout: 15000 });
  };

  let failures = 0;
  const { step, summary } = steps(() => page.screenshot({ path: path.join(shots, `failed-${++failures}.png`) }));

  let before;
  try {
    await step('a new game in the page, with no game process', async () => {
      await page.goto(url);
      await page.locator(win('GameMain_InfoWin')).waitFor({ timeout: 15000 });
      await newGame(page, game);
      await game.advance(3);
    });

    await step('the page counts the clock on from the worker\'s events and keeps with the game', async () => {
      await clockKeepsUp(page, game, 1, 'idle at ×1');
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
      await openTitle(url);
      await continueGame(page, game);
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

    // The upload through the settings window: a file picked, then the page's question answered.
    const pick = async (pg, file, yes) => {
      await pg.locator(`${win('GameSet_InfoWin')} input[type="file"]`).setInputFiles(file);
      await pg.locator(yes ? '.ask .ask-yes' : '.ask .ask-no').click({ timeout: 5000 });
      await pg.locator('.ask').waitFor({ state: 'detached', timeout: 5000 });
    };
    const notes = { name: 'notes.db', mimeType: 'application/octet-stream', buffer: Buffer.alloc(4096, 0x41) };
    const damagedCopy = (file) => {
      const damaged = Buffer.from(fs.readFileSync(file));
      damaged.fill(0x5a, 1024, Math.min(damaged.length, 8192));
      return { name: 'damaged.db', mimeType: 'application/octet-stream', buffer: damaged };
    };
    // A foreign file and a damaged one, each refused with its reason after the yes.
    const refuseBad = async (pg, from) => {
      for (const [file, reason] of [[notes, '这不是天空之城的存档文件。'], [damagedCopy(from), '存档文件已损坏。']]) {
        await pick(pg, file, true);
        await until(async () => (await pg.locator('.toast').allTextContents()).includes(reason), `the refusal of ${file.name}`);
      }
    };
    // Every row of a save file, in key order: what a game carried across must match it exactly.
    const rows = (file) => sql(file, "SELECT key || '|' || type || '|' || layout || '|' || value FROM save ORDER BY key");
    // The file the page's game holds now, as its own export gives it.
    const pageSave = async (pg, file) => {
      const bytes = await pg.evaluate(async () => {
        const { transport } = await import(new URL('js/net.js', location.href).href);
        const m = await transport.exportSave();
        return m.bytes ? Array.from(m.bytes) : null;
      });
      assert(bytes, 'the page gave no save file');
      fs.writeFileSync(file, Buffer.from(bytes));
      return file;
    };

    await step('a damaged file is refused and the save stays as it was', async () => {
      await refuseBad(page, exported);
      await game.advance(1);
      assert((await textAt(page, 'GamePlayer_InfoWin/GlodText')) === before.GlodText, 'the game changed');
      assert(rows(await pageSave(page, path.join(profile, 'after-refusal.db'))) === rows(exported), 'a refused file changed the save');
    });

    // The upload, the yes, the page starting again, the save the game now holds (`held`, read at
    // the title before anything is played) compared with the file, and the game continued.
    const importAndContinue = async (pg, g, file, held, gold, what) => {
      const loaded = pg.waitForEvent('load', { timeout: 15000 });
      await pick(pg, file, true);
      await loaded;
      await pg.locator(win('GameMain_InfoWin')).waitFor({ timeout: 15000 });
      assert(rows(await held()) === rows(file), `${what}: the save's rows differ from the file's`);
      await continueGame(pg, g);
      assert((await textAt(pg, 'GamePlayer_InfoWin/GlodText')) === gold, `${what}: the gold is not the file's`);
      assert(pageErrors.length === 0, `page errors: ${pageErrors.join('; ')}`);
    };
    const openSettings = async (g, pg) => {
      await menu(g, pg, 'GameSetBtn');
      await waitShown(pg, 'SaveFile/ImportBtn', 'the save file\'s buttons in the settings');
    };
    const inPage = () => pageSave(page, path.join(profile, 'held.db'));

    await step('a file changed outside the browser is imported after a yes and continued', async () => {
      sql(exported, "UPDATE save SET value = '12345' WHERE key = '金币'");
      await importAndContinue(page, game, exported, inPage, '12345', 'the browser');
    });

    // The same game goes to the game process and comes back, through the settings window there
    // too: from the phone to a computer and home again.
    const bin = process.env.SKYCITY_BIN || path.join(repo, 'build', 'release', 'skycity');
    const nativeSave = path.join(profile, 'native', 'save.db');
    const native = new Game(bin, nativeSave);
    let npage;
    try {
      await step('the game process\'s settings window refuses damaged files and a no, then takes the browser\'s save', async () => {
        await native.start();
        await context.setOffline(false); // the game process is reached over the loopback network
        npage = await context.newPage();
        watch(npage);
        await npage.goto(native.url);
        await newGame(npage, native);
        await native.advance(3);
        await openSettings(native, npage);
        await native.advance(1);
        const gold = await textAt(npage, 'GamePlayer_InfoWin/GlodText');
        const untouched = rows(nativeSave);
        await refuseBad(npage, exported);
        await pick(npage, exported, false);
        await native.advance(1);
        assert(rows(nativeSave) === untouched, 'a refused file or a no changed the game process\'s save');
        assert((await textAt(npage, 'GamePlayer_InfoWin/GlodText')) === gold, 'the game process\'s game changed');
        await importAndContinue(npage, native, exported, async () => nativeSave, '12345', 'the game process');
      });

      await step('the game process\'s settings window downloads its save, and the browser continues it', async () => {
        await native.devSet('Glod', 23456);
        await native.advance(1);
        await openSettings(native, npage);
        const download = npage.waitForEvent('download');
        await click(npage, 'SaveFile/ExportBtn');
        const fromNative = path.join(profile, 'from-native.db');
        await (await download).saveAs(fromNative);
        assert(sql(fromNative, 'PRAGMA integrity_check') === 'ok', 'the game process\'s file is damaged');
        assert(rows(fromNative) === rows(nativeSave), 'the download is not the game process\'s save');
        assert(sql(fromNative, "SELECT value FROM save WHERE key = '金币'") === '23456', 'the download lacks the new gold');

        await openSettings(game, page);
        await importAndContinue(page, game, fromNative, inPage, '23456', 'the browser again');
      });
    } finally {
      await native.stop();
    }

    // A browser whose private file system has no file handles for a worker (as some still lack):
    // its worker is served with them taken away before the game opens its save.
    await step('without the file handles the save goes to IndexedDB, the title says so, and the game survives closing', async () => {
      await context.close();
      await host.close();
      const plain = fs.mkdtempSync(path.join(os.tmpdir(), 'skycity-web-idb-'));
      host = await serveFolder(webDir, {
        patch: { '/worker/game_worker.js': (text) => `delete FileSystemFileHandle.prototype.createSyncAccessHandle;\n${text}` },
      });
      const fallbackUrl = `http://127.0.0.1:${host.port}/?dev`;
      const openPlain = () => chromium.launchPersistentContext(plain, {
        executablePath, headless: true, args, viewport: VIEWPORT, deviceScaleFactor: 2, locale: 'zh-CN', isMobile: true, hasTouch: true,
        serviceWorkers: 'block',
      });
      try {
        context = await openPlain();
        await openTitle(fallbackUrl);
        await until(async () => (await page.locator('.save-note').count()) > 0, 'the note on the title');
        assert((await page.locator('.save-note').textContent()) === '这个浏览器不能随时写入存档：关闭页面前最后几秒的进度可能会丢失。', 'the note does not say what may be lost');
        await newGame(page, game);
        await game.devSet('Glod', 34567);
        await game.advance(2);
        await tapObject(page, 'save_npc');
        await until(async () => (await textAt(page, 'Tip/Content')) === '保存成功', 'the save message');
        await click(page, 'Tip/CloseBtn');
        const files = await page.evaluate(async () => !(await (await navigator.storage.getDirectory()).values().next()).done);
        assert(!files, 'the save went to the private file system all the same');
        // The copy goes out just after the commit: a moment, then the browser closed.
        await game.advance(1);
        await page.waitForTimeout(500);
        await context.close();

        context = await openPlain();
        await openTitle(fallbackUrl);
        await continueGame(page, game);
        assert((await textAt(page, 'GamePlayer_InfoWin/GlodText')) === '34567', 'the game in IndexedDB was lost');
        assert(pageErrors.length === 0, `page errors: ${pageErrors.join('; ')}`);
      } finally {
        // The browser writes into its profile until it is closed.
        await context.close().catch(() => {});
        fs.rmSync(plain, { recursive: true, force: true, maxRetries: 5 });
      }
    });
  } finally {
    await context.close().catch(() => {});
    await host.close().catch(() => {});
    fs.rmSync(profile, { recursive: true, force: true, maxRetries: 5 });
  }
  return summary();
}

main().then((code) => process.exit(code), (e) => {
  console.error(e.stack || String(e));
  process.exit(1);
});
