#!/usr/bin/env node
// Browser tests: starts a real skycity, drives Chromium at phone size through what a player
// does, and checks what the page shows. Usage:
//   node run.mjs [BUILD_DIR or path to skycity]     (or set SKYCITY_BIN; CHROMIUM picks the browser)
// Keeps pictures of the main screens (screenshot.png: the king city after a new game;
// screenshot-*.png: the bag, recruiting, the heroes, the land, the world map, a battle) in
// tests/e2e/test-results/pictures/, or in the folder SKYCITY_PICTURES names (scripts/screenshots.sh
// makes the README's so); on a failure, a picture of the page goes to tests/e2e/test-results/.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';

import { Game, VIEWPORT, assert, at, buttonWith, clockKeepsUp, clockSel, clockText, findChromium, findGame, here, repo, setMenu as setMenuOf, sleep, until, win } from './harness.mjs';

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
const pictures = path.resolve(process.env.SKYCITY_PICTURES || path.join(here, 'test-results', 'pictures'));

async function main() {
  const bin = findGame();
  const executablePath = findChromium();
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'skycity-e2e-'));
  const savePath = path.join(tmp, 'save.db');
  const resultsDir = path.join(here, 'test-results');
  fs.mkdirSync(pictures, { recursive: true });
  const isRoot = typeof process.getuid === 'function' && process.getuid() === 0;
  const args = ['--disable-gpu', '--disable-background-networking', '--disable-component-update', '--no-first-run', '--disable-sync'];
  if (isRoot) args.unshift('--no-sandbox');

  let game = await new Game(bin, savePath).start();
  const setMenu = (p, open) => setMenuOf(p, game, open);
  const browser = await chromium.launch({ executablePath, headless: true, args });
  const context = await browser.newContext({ viewport: VIEWPORT, deviceScaleFactor: 2, hasTouch: false, locale: 'zh-CN' });
  const page = await context.newPage();
  const pageErrors = [];
  page.on('pageerror', (e) => pageErrors.push(e.message));
  // A refused script or style (the page's own security policy) shows up only here.
  page.on('console', (m) => {
    if (m.type() === 'error' && !m.text().startsWith('Failed to load resource')) pageErrors.push(m.text());
  });
  // Every file the page asks for must be there, pictures included.
  const badRequests = [];
  page.on('response', (r) => {
    const u = new URL(r.url());
    if (r.status() >= 400 && !u.pathname.startsWith('/api/')) badRequests.push(`${r.status()} ${u.pathname}`);
  });
  // Each page load tries a picture once and remembers a missing one.
  const pictureAsks = new Map();
  let repeatedAsks = [];
  page.on('framenavigated', (f) => {
    if (f !== page.mainFrame()) return;
    repeatedAsks.push(...[...pictureAsks].filter(([, n]) => n > 1).map(([p, n]) => `${p} x${n}`));
    pictureAsks.clear();
  });
  // Only answers that came over the wire count: a picture drawn again comes from the browser's cache.
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  cdp.on('Network.responseReceived', (e) => {
    const u = new URL(e.response.url);
    if (!u.pathname.startsWith('/res/') || e.response.fromDiskCache || e.response.fromMemoryCache) return;
    pictureAsks.set(u.pathname, (pictureAsks.get(u.pathname) || 0) + 1);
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
      await page.screenshot({ path: path.join(pictures, 'screenshot.png') });
    });

    await test('the clock text moves on, drawn where its text would stand', async () => {
      const face = page.locator(`${clockSel} canvas`);
      const before = await clockText(page);
      const drawn = await face.screenshot();
      await game.advance(61);
      const after = await until(async () => { const t = await clockText(page); return t !== before && t; }, 'the clock to change');
      assert(/^\d+ 天 {4}\d+ : \d+ : \d+$/.test(after), `the clock reads "${after}"`);
      // The box keeps the size of the text with its digits as zeros; the canvas covers it.
      const box = await page.evaluate((sel) => {
        const el = document.querySelector(sel);
        const r = (q) => el.querySelector(q).getBoundingClientRect();
        return { sample: el.querySelector('.clock-size').textContent, size: r('.clock-size').width, face: r('canvas').width };
      }, clockSel);
      assert(box.sample === after.replace(/\d/g, '0'), `the clock's box holds "${box.sample}" for "${after}"`);
      assert(box.size > 40 && box.face >= box.size, `the clock's face is ${box.face} px wide over a text of ${box.size} px`);
      await until(async () => !(await face.screenshot()).equals(drawn), 'the drawn clock to change');
    });

    await test('the drifting clouds rest while the player does nothing and drift on at the next touch', async () => {
      const endless = (state) => page.evaluate((want) => {
        const list = document.getAnimations().filter((a) => a.effect.getComputedTiming().iterations === Infinity);
        return list.length > 0 && list.every((a) => a.playState === want);
      }, state);
      // The clock goes on ticking meanwhile: the page still counts that as nothing happening.
      await until(() => endless('paused'), 'the endless animations to rest', 10000);
      await page.mouse.move(5, 5);
      await page.mouse.move(20, 20);
      await until(() => endless('running'), 'the endless animations to go on', 3000);
    });

    await test('closing the dialog and opening the main menu shows its buttons, locked ones marked', async () => {
      await clickPath(page, 'Dialog_InfoWin/DialogCloseBtn');
      await until(async () => (await page.locator(win('Dialog_InfoWin')).count()) === 0, 'the dialog to close');
      // The tutorial's mask would leave one control usable at a time: tutorial.mjs plays it.
      await game.devSet('OpenGuide', 0);
      // The starter gift shows a gain notice.
      await page.locator(`${win('PromptMessage_InFoWin')} [data-w="MessageTrans"] > .cell`).first().waitFor({ timeout: 3000 });
      await setMenu(page, true);
      const panel = page.locator(`${win('ShrinkMenu_InfoWin')} [data-w="AllMenuBtnTrans"]`);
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

    await test('the page counts the clock on by itself and keeps with the game at ×1 and ×30', async () => {
      // The stream sends the clock's seconds only to set the page's count right: in the first
      // second of a new stream, and at most a new minute.
      const onlyClock = (data) => {
        const d = JSON.parse(data);
        return Object.keys(d).join() === 'f' && d.f.every(([, , , fields]) => Object.keys(fields).every((k) => k === 't' || k === 'clock'));
      };
      const res = await fetch(`${game.base}/api/events?token=${game.token}`);
      const reader = res.body.getReader();
      let stream = '';
      const reading = (async () => {
        for (;;) {
          const got = await reader.read().catch(() => ({ done: true }));
          if (got.done) return;
          stream += new TextDecoder().decode(got.value);
        }
      })();
      await sleep(2500);
      await clockKeepsUp(page, game, 1, 'idle at ×1');
      reader.cancel().catch(() => {});
      await reading;
      const clockEvents = stream.split('\n\n').filter((e) => e.startsWith('data: ')).map((e) => e.slice(6)).filter(onlyClock);
      assert(clockEvents.length <= 2, `${clockEvents.length} events of only the clock in 5 s idle at ×1`);

      await game.press('SpeedUp/TestBtn');
      await sleep(2500);
      await clockKeepsUp(page, game, 30, 'at ×30');
      await game.press('SpeedUp/TestBtn');
      await sleep(2500);
      await clockKeepsUp(page, game, 1, 'back at ×1');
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
      // A plain name again, so the later pictures show what a player would see.
      await game.press('GamePlayer_InfoWin/NameBtn');
      await game.set('GamePlayer_InfoWin/NameField', '领主');
      await game.press('GamePlayer_InfoWin/NameEnterBtn');
      await pageText(page, sel, '领主', 'the lord\'s name');
    });

    await test('a world tap on the save NPC saves the game', async () => {
      const snap = await game.snapshot();
      const npc = snap.objects.find((o) => o.tag === 'SaveGame_NPC');
      assert(npc, 'no save NPC in the king city');
      // The menu panel may lie over the NPC: close it first.
      await setMenu(page, false);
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

    await test('the bag opens from the menu and the starter gift pays out', async () => {
      await setMenu(page, true);
      // The tutorial counts every step its controls report; this case starts from the count at
      // which the bag is next, whatever the cases before it pressed.
      await game.devSet('OpenGuide', 1);
      await game.devSet('GuideIndex', 2);
      await clickPath(page, 'ShrinkMenu_InfoWin/KnapsackBtn');
      await page.locator(win('KnapsackWin')).waitFor({ timeout: 3000 });
      const gift = await bagCell(game, '新手礼包');
      assert(gift, 'the starter gift is not in the bag');
      const tile = page.locator(at(`KnapsackWin/ContentTrans/${gift.i}/Current_ClikBtn`));
      // A tile: the icon in its grade frame with the count on it, inside the bag's scrolling well.
      assert(await tile.locator('[data-w="Icon"] .pic').getAttribute('data-frame') === gift.icon.s, 'the gift tile lost its grade frame');
      assert((await tile.locator('[data-w="Count"]').textContent()) === '1', 'the gift tile does not count 1');
      await tile.click();
      const look = win('LookKnapsack_InfoWin');
      await pageText(page, `${look} [data-w="Name"]`, '新手礼包', 'the item detail');
      assert(await page.locator(at('LookKnapsack_InfoWin/ResBtn')).count() === 0, 'the starter gift offers a sale');
      await clickPath(page, 'LookKnapsack_InfoWin/Use_Btn');
      const bar = win('GamePlayer_InfoWin');
      await pageText(page, `${bar} [data-w="GlodText"]`, '10000', 'gold in the status bar');
      await pageText(page, `${bar} [data-w="DiamondText"]`, '1000', 'diamonds in the status bar');
      // The six starter pieces go into the equipment bag, each with its gain notice.
      const notices = await until(async () => {
        const t = await page.locator(`${win('PromptMessage_InFoWin')} [data-w="MessageContent"]`).allTextContents();
        return t.filter((x) => /^新手.. x 1$/.test(x)).length === 6 && t;
      }, 'six equipment notices');
      assert(new Set(notices).size === notices.length, `a notice shows twice: ${notices}`);
      await until(async () => (await page.locator(look).count()) === 0, 'the item detail to close');
      assert(!(await bagCell(game, '新手礼包')), 'the used gift is still in the bag');
      // Using the gift is a tutorial step: the bag closes and the next dialog brings the first hero.
      await until(async () => (await page.locator(win('KnapsackWin')).count()) === 0, 'the bag to close');
      await page.locator(win('Dialog_InfoWin')).waitFor({ timeout: 3000 });
      await clickPath(page, 'Dialog_InfoWin/DialogCloseBtn');
      await until(async () => (await page.locator(win('Dialog_InfoWin')).count()) === 0, 'the dialog to close');
      await game.devSet('OpenGuide', 0);  // the cases after this one need no tutorial
    });

    await test('an item is sold with the quantity chooser', async () => {
      await game.api('POST', '/api/dev/give', { id: 2428, count: 5 });
      await setMenu(page, true);
      await clickPath(page, 'ShrinkMenu_InfoWin/KnapsackBtn');
      const potion = await until(() => bagCell(game, '体力药剂'), 'the potions in the bag');
      await clickPath(page, `KnapsackWin/ContentTrans/${potion.i}/Current_ClikBtn`);
      await clickPath(page, 'LookKnapsack_InfoWin/ResBtn');
      const price = `${win('LookKnapsack_InfoWin')} [data-w="PriceText"]`;
      await page.locator(price).waitFor({ timeout: 3000 });
      const one = Number((await textOf(page, price)).match(/^可得 (\d+) 金币$/)?.[1]);
      assert(one > 0, `the price of one reads "${await textOf(page, price)}"`);
      const slider = page.locator(`${at('LookKnapsack_InfoWin/ChooseSlider')} input[type="range"]`);
      assert(await slider.getAttribute('max') === '5', `the chooser goes up to ${await slider.getAttribute('max')}`);
      await slider.fill('3');
      await pageText(page, `${win('LookKnapsack_InfoWin')} [data-w="NumText"]`, '3', 'the chosen number');
      await pageText(page, price, `可得 ${3 * one} 金币`, 'the price of three');
      await keepPicture(page, 'bag');
      const gold = Number(await textOf(page, `${win('GamePlayer_InfoWin')} [data-w="GlodText"]`));
      await clickPath(page, 'LookKnapsack_InfoWin/EnterBtn');
      await pageText(page, `${win('GamePlayer_InfoWin')} [data-w="GlodText"]`, String(gold + 3 * one), 'gold after the sale');
      const left = await until(async () => {
        const c = await bagCell(game, '体力药剂');
        return c && page.locator(at(`KnapsackWin/ContentTrans/${c.i}/Current_ClikBtn`)).locator('[data-w="Count"]').textContent();
      }, 'the potions left');
      assert(left === '2', `${left} potions are left after selling 3 of 5`);
      await clickPath(page, 'KnapsackWin/CloseBtn');
    });

    await test('a long bag turns its pages, and the page that followed the changes draws what a fresh page draws', async () => {
      for (let id = 2001; id <= 2200; id++) await game.api('POST', '/api/dev/give', { id, count: 1 }).catch(() => {});
      await setMenu(page, true);
      await clickPath(page, 'ShrinkMenu_InfoWin/KnapsackBtn');
      const bag = win('KnapsackWin');
      const pager = `${bag} .pager-at`;
      const first = await until(async () => (await page.locator(pager).count()) && textOf(page, pager), 'the page turner');
      const pages = Number(first.match(/^1 \/ (\d+)$/)?.[1]);
      assert(pages > 1, `the page turner reads "${first}"`);
      await page.locator(`${bag} .pager button`, { hasText: '下一页' }).click();
      await pageText(page, pager, `2 / ${pages}`, 'the second page');
      const cells = page.locator(`${bag} [data-w="ContentTrans"] > .cell`);
      assert((await cells.count()) <= 50, `the page shows ${await cells.count()} cells`);
      assert(await page.locator(at('KnapsackWin/ContentTrans/50/Current_ClikBtn')).count() === 1, 'the second page does not start at cell 50');
      // A second tab starts from the whole snapshot; the first has been patched all along.
      const fresh = await context.newPage();
      try {
        await fresh.goto(game.url);
        for (const w of ['KnapsackWin', 'GamePlayer_InfoWin', 'ShrinkMenu_InfoWin']) {
          const sel = win(w);
          await fresh.locator(sel).waitFor({ state: 'attached', timeout: 5000 });
          await until(async () => (await page.locator(sel).evaluate((e) => e.outerHTML)) === (await fresh.locator(sel).evaluate((e) => e.outerHTML)),
            `${w} drawn the same in both tabs`);
        }
      } finally {
        await fresh.close();
      }
      await clickPath(page, 'KnapsackWin/CloseBtn');
    });

    await test('recruiting once costs 100 diamonds and shows the hero over the window', async () => {
      // Recruiting opens at level 1: the gift's experience pays for the first level.
      await clickPath(page, 'GamePlayer_InfoWin/UpLevelBtn');
      await clickPath(page, 'GamePlayer_InfoWin/EnterUpBtn');
      await pageText(page, `${win('GamePlayer_InfoWin')} [data-w="Prop_LevelText"]`, '1', 'the level');
      const recruit = page.locator(at('ShrinkMenu_InfoWin/Recruit_Btn'));
      await until(async () => (await recruit.getAttribute('aria-disabled')) === null, 'the recruit button to unlock');
      assert(await recruit.locator('[data-w="LockImage"]').count() === 0, 'the recruit button still shows its lock');
      await recruit.click();
      const rc = win('RecruitConfirm_InfoWin');
      await page.locator(rc).waitFor({ timeout: 3000 });
      // Too few diamonds: the game says so and takes nothing.
      await game.api('POST', '/api/dev/set', { field: 'Diamond', value: 50 });
      await clickPath(page, 'RecruitConfirm_InfoWin/Cost2000Btn');
      await pageText(page, `${win('Tip')} [data-w="Content"]`, '钻石不足！', 'message box');
      await clickPath(page, 'Tip/CloseBtn');
      await game.api('POST', '/api/dev/set', { field: 'Diamond', value: 1000 });
      await clickPath(page, 'RecruitConfirm_InfoWin/Cost2000Btn');
      await pageText(page, `${win('GamePlayer_InfoWin')} [data-w="DiamondText"]`, '900', 'diamonds after one draw');
      const mask = page.locator(at('RecruitConfirm_InfoWin/OneRecruitTrans'));
      await mask.waitFor({ timeout: 3000 });
      const drawn = (await game.widget('RecruitConfirm_InfoWin/OneRecruitGrid/0/Name')).text;
      const name = (await mask.locator('[data-w="Name"]').textContent()).trim();
      assert(name && drawn.includes(name), `the draw shows "${name}", the game drew "${drawn}"`);
      // The result lies over the whole recruiting window (inside its border).
      const [m, w] = [await mask.boundingBox(), await page.locator(rc).boundingBox()];
      const near = (a, b) => Math.abs(a - b) <= 4;
      assert(near(m.x, w.x) && near(m.y, w.y) && near(m.width, w.width) && near(m.height, w.height),
        `the result covers ${JSON.stringify(m)} of a window at ${JSON.stringify(w)}`);
      // A tap anywhere on it closes it, and a mashed 招募一次 just after that spends nothing.
      await page.mouse.click(m.x + m.width / 2, m.y + 30);
      const late = await page.evaluate(async ({ result, button }) => {
        const t0 = performance.now();
        while (document.querySelector(result)) {
          if (performance.now() - t0 > 5000) return -1;
          await new Promise((r) => setTimeout(r, 5));
        }
        const gone = performance.now();
        document.querySelector(button).click();
        return performance.now() - gone;
      }, { result: at('RecruitConfirm_InfoWin/OneRecruitTrans'), button: at('RecruitConfirm_InfoWin/Cost2000Btn') });
      assert(late >= 0 && late < 400, `the result did not close (${late})`);
      await sleep(300);
      assert((await game.widget('GamePlayer_InfoWin/DiamondText')).text === '900', 'the press just after the result closed spent diamonds');
      // Once the half second is over the button spends again.
      await sleep(400);
      await clickPath(page, 'RecruitConfirm_InfoWin/Cost2000Btn');
      await pageText(page, `${win('GamePlayer_InfoWin')} [data-w="DiamondText"]`, '800', 'diamonds after a second draw');
      await mask.waitFor({ timeout: 3000 });
      await page.mouse.click(m.x + m.width / 2, m.y + 30);
      await until(async () => (await mask.count()) === 0, 'the single result to close');
      await sleep(600);
    });

    await test('ten draws are revealed one by one', async () => {
      await game.api('POST', '/api/dev/set', { field: 'Diamond', value: 900 });
      await clickPath(page, 'RecruitConfirm_InfoWin/Cost20000Btn');
      const cells = page.locator(`${at('Recruit_InfoWin/RecruitContent')} > .cell`);
      const close = page.locator(at('Recruit_InfoWin/CloseBtn'));
      const seen = new Set();
      await until(async () => {
        const n = await cells.count();
        seen.add(n);
        if (n < 10) assert(await close.count() === 0, `the close button shows with ${n} of 10 cells`);
        return n === 10 && (await close.count()) === 1;
      }, 'ten results and the close button');
      assert([...seen].some((n) => n > 0 && n < 10), `the results came all at once (${[...seen]})`);
      await keepPicture(page, 'recruit');
      assert(await cells.first().evaluate((el) => getComputedStyle(el).animationName).then((a) => a.includes('reveal')), 'a result has no reveal animation');
      await clickPath(page, 'Recruit_InfoWin/CloseBtn');
      await clickPath(page, 'RecruitConfirm_InfoWin/CloseBtn');
      await until(async () => (await page.locator(win('RecruitConfirm_InfoWin')).count()) === 0, 'the recruiting window to close');
    });

    await test('the hero cards show the recruited heroes, their shards and a new name', async () => {
      await clickPath(page, 'ShrinkMenu_InfoWin/ViewCardBtn');
      const cw = win('Card_InfoWin');
      await page.locator(cw).waitFor({ timeout: 3000 });
      const snapCards = (await game.snapshot()).windows.find((w) => w.n === 'Card_InfoWin').c.find((c) => c.n === 'StaffContent').c;
      assert(snapCards.length >= 2, `only ${snapCards.length} heroes after eleven draws`);
      const cards = page.locator(`${at('Card_InfoWin/StaffContent')} > .cell`);
      assert(await cards.count() === snapCards.length, 'the page shows another number of hero cards');
      for (let i = 0; i < snapCards.length; i++) {
        const icon = snapCards[i].c[0].c.find((c) => c.n === 'Icon');
        const frame = await cards.nth(i).locator('[data-w="Icon"] .pic').getAttribute('data-frame');
        assert(frame === icon.s, `card ${i} (${icon.t}) is framed ${frame}, its quality is ${icon.s}`);
        assert((await cards.nth(i).locator('[data-w="LevelText"]').textContent()) === 'Lv.1', `card ${i} has no level`);
      }
      await keepPicture(page, 'heroes');
      // The shard tab: the open tab reads as chosen, and each shard shows its count.
      await clickPath(page, 'Card_InfoWin/ChipsTabBtn');
      await until(async () => (await page.locator(at('Card_InfoWin/ChipsTabBtn')).getAttribute('aria-selected')) === 'true', 'the shard tab to open');
      assert(await page.locator(at('Card_InfoWin/StaffTabBtn')).getAttribute('aria-selected') === 'false', 'both tabs read as open');
      const chips = (await game.snapshot()).windows.find((w) => w.n === 'Card_InfoWin').c.find((c) => c.n === 'ChipsContent').c || [];
      for (let i = 0; i < chips.length; i++) {
        const count = chips[i].c[0].c.find((c) => c.n === 'CountText').t;
        assert((await textOf(page, `${at(`Card_InfoWin/ChipsContent/${i}/Current_ClikBtn`)} [data-w="CountText"]`)) === count, `shard ${i} does not count ${count}`);
      }
      // Renaming: the typed name reaches the game before the confirmation, and the card shows it.
      await clickPath(page, 'Card_InfoWin/StaffTabBtn');
      await clickPath(page, 'Card_InfoWin/StaffContent/0/ChangeNameBtn');
      await page.locator(at('ChangeName_InfoWin/NameInput')).fill('小天');
      await clickPath(page, 'ChangeName_InfoWin/Yes');
      await pageText(page, `${at('Card_InfoWin/StaffContent/0/Current_ClikBtn')} [data-w="NameText"]`, '小天', 'the new name on the card');
      await clickPath(page, 'Card_InfoWin/CloseBtn');
      await until(async () => (await page.locator(cw).count()) === 0, 'the hero cards to close');
      await setMenu(page, false);
    });

    await test('a hero view: a piece is put on from the empty slot, and an unworn piece is dismantled from the list', async () => {
      await setMenu(page, true);
      await clickPath(page, 'ShrinkMenu_InfoWin/ViewCardBtn');
      await page.locator(win('Card_InfoWin')).waitFor({ timeout: 3000 });
      await clickPath(page, 'Card_InfoWin/StaffContent/0/Current_ClikBtn');
      const hv = win('StaffProp_InfoWin');
      await page.locator(hv).waitFor({ timeout: 3000 });
      const snapView = () => game.snapshot().then((s) => s.windows.find((w) => w.n === 'StaffProp_InfoWin'));
      const find = (node, name) => {
        if (node.n === name) return node;
        for (const c of node.c || []) { const f = find(c, name); if (f) return f; }
        return null;
      };
      const attack = find(await snapView(), 'AttackText').t;
      await pageText(page, `${at('StaffProp_InfoWin/AttackText')}`, attack, 'the attack total');
      // The empty weapon slot lists the unworn weapons; the piece view puts the first one on.
      await clickPath(page, 'StaffProp_InfoWin/WeaponBtn');
      await page.locator(at('Equip_InfoWin/EquipContent/0/Current_ClikBtn')).waitFor({ timeout: 3000 });
      await clickPath(page, 'Equip_InfoWin/EquipContent/0/Current_ClikBtn');
      await pageText(page, at('LookEquip_InfoWin/Select_Btn'), '装备', 'the put-on button');
      await clickPath(page, 'LookEquip_InfoWin/Select_Btn');
      await until(async () => (await page.locator(win('Equip_InfoWin')).count()) === 0, 'the list to close');
      await until(async () => find(await snapView(), 'AttackText').t !== attack, 'the attack total to rise');
      const slotPic = await page.locator(`${at('StaffProp_InfoWin/WeaponBtn')} [data-w="Icon"] .pic`).first().getAttribute('data-frame');
      assert(slotPic, 'the weapon slot shows no framed piece');
      await keepPicture(page, 'hero-view');
      await clickPath(page, 'StaffProp_InfoWin/CloseBtn');
      await clickPath(page, 'Card_InfoWin/CloseBtn');
      await until(async () => (await page.locator(win('Card_InfoWin')).count()) === 0, 'the hero cards to close');

      // Dismantling from the menu's list: mark one piece, confirm, one piece fewer and materials in the bag.
      await clickPath(page, 'ShrinkMenu_InfoWin/Equip_Btn');
      const lw = win('Equip_InfoWin');
      await page.locator(lw).waitFor({ timeout: 3000 });
      const cells = page.locator(`${at('Equip_InfoWin/EquipContent')} > .cell`);
      const before = await cells.count();
      assert(before >= 1, 'no unworn piece to dismantle');
      await clickPath(page, 'Equip_InfoWin/OpenResolve_Btn');
      await clickPath(page, 'Equip_InfoWin/EquipContent/0/Current_ClikBtn');
      await page.locator(win('LookEquip_InfoWin')).waitFor({ timeout: 3000 });
      await clickPath(page, 'LookEquip_InfoWin/CloseBtn');
      await page.locator(`${at('Equip_InfoWin/EquipContent/0/Current_ClikBtn')} [data-w="SelectMark"]`).waitFor({ timeout: 3000 });
      await clickPath(page, 'Equip_InfoWin/Resolve_Btn');
      await until(async () => (await cells.count()) === before - 1, 'the dismantled piece to leave the list');
      await clickPath(page, 'Equip_InfoWin/CloseBtn');
      await until(async () => (await page.locator(lw).count()) === 0, 'the list to close');
      await setMenu(page, false);
    });

    await test('the land shows its plots; a plot is bought and offers the buildings', async () => {
      await setMenu(page, false);
      await tapObject(page, game, (o) => o.tag === 'SpaceShip');
      await clickPath(page, 'Transfer_InfoWin/BuildScenceBtn');
      await until(async () => (await page.locator('.world').getAttribute('data-scene')) === '农场', 'the land');
      const plots = (await game.snapshot()).objects.filter((o) => o.tag === 'Ground');
      assert(plots.length > 0, 'the land has no plots');
      for (const o of plots) {
        assert((await page.locator(`.obj[data-id="${o.id}"] .obj-label`).textContent()) === o.label, `plot ${o.id} is not labelled ${o.label}`);
      }
      const plot = plots.find((o) => o.label === '待售土地');
      assert(plot, 'no plot is for sale');
      const gold = Number(await textOf(page, `${win('GamePlayer_InfoWin')} [data-w="GlodText"]`));
      await tapObject(page, game, (o) => o.id === plot.id);
      const price = Number(await until(() => textOf(page, `${win('BuyGround_InfoWin')} [data-w="PriceText"]`), 'the plot price'));
      assert(price > 0 && price <= gold, `the plot costs ${price} with ${gold} gold`);
      await clickPath(page, 'BuyGround_InfoWin/BuyBtn');
      await pageText(page, `${win('GamePlayer_InfoWin')} [data-w="GlodText"]`, String(gold - price), 'gold after buying the plot');
      // The bought plot carries its mark, drawn over the same box.
      const mark = page.locator(`.obj[data-tag="LandMark"][data-id^="${plot.id}/"]`);
      await mark.waitFor({ timeout: 3000 });
      const [a, b] = [await mark.boundingBox(), await page.locator(`.obj[data-id="${plot.id}"]`).boundingBox()];
      assert(Math.abs(a.x - b.x) < 1 && Math.abs(a.y - b.y) < 1 && Math.abs(a.width - b.width) < 1, 'the mark is not on its plot');
      await keepPicture(page, 'land');
      await tapObject(page, game, (o) => o.id === plot.id);
      const tabs = `${win('Build_InfoWin')} .tabs`;
      await page.locator(tabs).waitFor({ timeout: 3000 });
      const names = await page.locator(`${tabs} > [role="tab"]`).allTextContents();
      assert(names.join() === '农田,牧场,其他', `the build tabs read ${names}`);
      await clickPath(page, 'Build_InfoWin/PastrueToggle');
      await until(async () => (await page.locator(at('Build_InfoWin/PastrueToggle')).getAttribute('aria-selected')) === 'true', 'the pasture tab to open');
      assert(await page.locator(at('Build_InfoWin/FarmToggle')).getAttribute('aria-selected') === 'false', 'two build tabs read as open');
      assert((await game.widget('Build_InfoWin/PastrueToggle')).value === true, 'the game did not switch to the pasture tab');
      await clickPath(page, 'Build_InfoWin/CloseBtn');
      await clickPath(page, 'CameraPos/ReturnBtn');
      await until(async () => (await page.locator('.world').getAttribute('data-scene')) === '天空之城', 'the way back to the king city');
    });

    await test('a world-map fight: both sides with their bars, a target, numbers and the result', async () => {
      // Out of the tutorial, which would lead from the formation to its own first stage.
      await game.api('POST', '/api/dev/set', { field: 'OpenGuide', value: 0 });
      // A hero in the formation first.
      await setMenu(page, true);
      await clickPath(page, 'ShrinkMenu_InfoWin/FightGroupBtn');
      await clickPath(page, 'FightGroup_InfoWin/GroupTrans/0/AddBtn');
      const hero = (await game.widget('Card_InfoWin/StaffContent/0/Current_ClikBtn/NameText').catch(() => null)) ||
        (await game.widget('Card_InfoWin/StaffContent/0/NameText'));
      await clickPath(page, 'Card_InfoWin/StaffContent/0/Current_ClikBtn');
      await pageText(page, `${at('FightGroup_InfoWin/GroupTrans/0')} [data-w="NameText"]`, plain(hero.text), 'the hero in the formation');
      await clickPath(page, 'FightGroup_InfoWin/CloseBtn');
      await setMenu(page, false);
      await game.api('POST', '/api/dev/set', { field: 'Stamina', value: 100 });
      await tapObject(page, game, (o) => o.tag === 'SpaceShip');
      await clickPath(page, 'Transfer_InfoWin/WorldMapScenceBtn');
      await until(async () => (await page.locator('.world').getAttribute('data-scene')) === '世界地图', 'the world map');
      // The map opens on the newest stage for the player's level, the first at level 1, and a
      // marker shows its stage's level and strongest rank under its name.
      await pageText(page, '.obj[data-id="world_monster_65001"] .obj-note', 'Lv.1 小怪', 'the first stage\'s level and rank');
      await pageText(page, '.obj[data-id="world_monster_65004"] .obj-note', 'Lv.4 精英', 'the fourth stage\'s level and rank');
      // A sideways drag moves the map, markers and all.
      const x0 = (await game.snapshot()).view.x;
      const box = await page.locator('.world').boundingBox();
      await page.mouse.move(box.x + 300, box.y + 600);
      await page.mouse.down();
      for (let i = 1; i <= 8; i++) await page.mouse.move(box.x + 300 - i * 25, box.y + 600);
      await page.mouse.up();
      await until(async () => (await game.snapshot()).view.x !== x0, 'the map to move');
      await keepPicture(page, 'worldmap');
      const marker = await until(async () => {
        const snap = await game.snapshot();
        const vis = snap.objects.filter((o) => o.tag === 'WorldMonster' && Math.abs(o.x - snap.view.x) < snap.view.w / 2 - 1);
        return vis[0];
      }, 'a stage marker in view');
      await tapObject(page, game, (o) => o.id === marker.id);
      await pageText(page, `${win('WorldMapConfirm_InfoWin')} [data-w="ScenceName"]`, marker.label, 'the stage window');
      await clickPath(page, 'WorldMapConfirm_InfoWin/FightBtn');
      await until(async () => (await page.locator('.world').getAttribute('data-scene')) === '战斗', 'the battlefield');
      // Every unit on the field has its panel under its feet, with an HP and an MP bar.
      const snap = await game.snapshot();
      const units = snap.objects.filter((o) => o.tag === 'StaffProp');
      assert(units.some((o) => o.id.startsWith('Staff_F_')) && units.some((o) => o.id.startsWith('Staff_E_')), 'one side is missing');
      for (const u of units) {
        const panel = page.locator(`.cell[data-follow="${u.id}"]`);
        const [p, o] = [await panel.boundingBox(), await page.locator(`.obj[data-id="${u.id}"]`).boundingBox()];
        assert(p && o, `no panel or figure for ${u.id}`);
        assert(Math.abs(p.x + p.width / 2 - (o.x + o.width / 2)) < 2 && Math.abs(p.y - (o.y + o.height)) < 8, `the panel of ${u.id} is not under it`);
        assert(await panel.locator('[data-w="HpSlider"] .fill').count() === 1 && await panel.locator('[data-w="MpSlider"] .fill').count() === 1, `${u.id} lacks a bar`);
      }
      // The command bar opens the battle log of the battle running: its start, still going on.
      await clickPath(page, 'Fight_InfoWin/LogBtn');
      await pageText(page, `${win('BattleLog_InfoWin')} [data-w="RoundList"] > .cell [data-w="RoundText"]`, '战斗开始', 'the log of the battle running');
      assert((await textOf(page, `${at('BattleLog_InfoWin/BattleDrop')} option`)).endsWith('进行中'), 'the running battle is not marked as going on');
      await clickPath(page, 'BattleLog_InfoWin/CloseBtn');
      await page.locator(win('BattleLog_InfoWin')).waitFor({ state: 'detached', timeout: 3000 });
      // Attack, then the target: the rings lie over the enemies and a tap on one picks it.
      await clickPath(page, 'Fight_InfoWin/AttackBtn');
      const ring = page.locator('.obj[data-tag="Staff_Collder"]').first();
      await ring.waitFor({ timeout: 3000 });
      await keepPicture(page, 'battle');
      const rb = await ring.boundingBox();
      await page.mouse.click(rb.x + rb.width / 2, rb.y + rb.height / 2);
      await until(async () => (await page.locator('.obj[data-tag="Staff_Collder"]').count()) === 0, 'the target to be taken');
      // The rest on auto: numbers float over the units, and the battle ends in its result.
      // (The moves take game time: the game is run on between looks.)
      let sawNumber = false;
      const lookForNumber = async () => {
        if (sawNumber) return;
        const f = page.locator('[data-w="FloatTrans"] [data-w="FloatText"]').first();
        if (await f.count()) sawNumber = /^\d+$/.test((await f.textContent()).trim()) && !!(await f.locator('span.tc').count());
      };
      await until(async () => {
        await lookForNumber();
        if (await page.locator(at('Fight_InfoWin/AutoBtn')).count()) await clickPath(page, 'Fight_InfoWin/AutoBtn');
        else await game.advance(0.25);
        return (await page.locator(at('Fight_InfoWin/ExitAutoBtn')).count()) > 0 || (await page.locator(win('VictoryOrDeath_InfoWin')).count()) > 0;
      }, 'auto fight', 30000);
      await until(async () => {
        await lookForNumber();
        if ((await page.locator(win('VictoryOrDeath_InfoWin')).count()) > 0) return true;
        await game.advance(0.25);
        return false;
      }, 'the battle to end', 60000);
      assert(sawNumber, 'no coloured number floated over a unit');
      const result = (await textOf(page, `${win('VictoryOrDeath_InfoWin')} [data-w="ResultText"]`)).trim();
      assert(['胜利', '失败'].includes(result), `the result reads "${result}"`);
      // The result window opens the log: a group a round, in the game's words, the same as the
      // API gives; the filter by unit keeps one unit's lines.
      await clickPath(page, 'VictoryOrDeath_InfoWin/LogBtn');
      const logList = `${win('BattleLog_InfoWin')} [data-w="RoundList"]`;
      await page.locator(logList).waitFor({ timeout: 3000 });
      const battle = (await game.api('GET', '/api/battlelog')).battles.at(-1);
      assert(battle.result === result, `the log's result is "${battle.result}"`);
      await until(async () => (await page.locator(`${logList} > .cell`).count()) === battle.groups.length, 'a group a round');
      const round1 = (await page.locator(`${logList} > .cell`).nth(1).locator('[data-w="LinesText"]').textContent()).trim();
      assert(round1 === battle.groups[1].lines.join('\n'), `the first round reads "${round1}"`);
      assert(/^第1回合 \S+ (普通攻击|\S+) \S+：/.test(round1), `not in the game's words: "${round1}"`);
      await keepPicture(page, 'battlelog');
      const logHero = battle.units.findIndex((u) => u.side === 'hero');
      await page.locator(at('BattleLog_InfoWin/UnitDrop')).selectOption(String(logHero + 1));
      const name = battle.units[logHero].name;
      await until(async () => {
        const texts = await page.locator(`${logList} [data-w="LinesText"]`).allTextContents();
        return texts.length > 0 && texts.every((t) => t.split('\n').every((l) => !/^第\d+回合 /.test(l) || l.includes(name)));
      }, `only ${name}'s lines`);
      // The list scrolls inside the window.
      const scroll = await page.locator(logList).evaluate((el) => getComputedStyle(el).overflowY);
      assert(scroll === 'auto', `the log's list does not scroll (${scroll})`);
      await clickPath(page, 'BattleLog_InfoWin/CloseBtn');
      await page.locator(win('BattleLog_InfoWin')).waitFor({ state: 'detached', timeout: 3000 });
      await clickPath(page, 'VictoryOrDeath_InfoWin/BackKingScenceBtn');
      await until(async () => (await page.locator('.world').getAttribute('data-scene')) === '天空之城', 'the king city after the battle');
    });

    await test('the factory makes two loaves from wheat and gold', async () => {
      await setMenu(page, false);
      await game.api('POST', '/api/dev/give', { id: 2001, count: 10 });
      const bar = `${win('GamePlayer_InfoWin')} [data-w="GlodText"]`;
      const gold = Number(await textOf(page, bar));
      await tapObject(page, game, (o) => o.tag === 'Factory_NPC');
      await page.locator(win('FactoryInfoWin')).waitFor({ timeout: 3000 });
      const first = await buttonWith(game, 'FactoryInfoWin/FactoryContent', '馒头');
      await clickPath(page, first);
      const fw = win('FactoryInfoWin');
      await pageText(page, `${fw} [data-w="NeedCoinText"]`, '10', 'the cost of one');
      await clickPath(page, 'FactoryInfoWin/AddCount');
      await pageText(page, `${fw} [data-w="NumText"]`, '2', 'two chosen');
      await pageText(page, `${fw} [data-w="NeedCoinText"]`, '20', 'the cost of two');
      await pageText(page, `${fw} [data-w="MaterialContent"] [data-w="NeedText"]`, 'x10', 'the wheat two need');
      await clickPath(page, 'FactoryInfoWin/MakeBtn');
      await pageText(page, bar, String(gold - 20), 'gold after making');
      await pageText(page, `${fw} [data-w="NumText"]`, '1', 'the quantity back at one');
      await keepPicture(page, 'factory');
      await clickPath(page, 'FactoryInfoWin/CloseBtn');
      await setMenu(page, true);
      await clickPath(page, 'ShrinkMenu_InfoWin/KnapsackBtn');
      await until(() => bagCell(game, '馒头'), 'the loaves in the bag');
      const bag = (await game.snapshot()).windows.find((w) => w.n === 'KnapsackWin');
      const cells = bag.c.find((c) => c.n === 'KnapsackScrollView').c.find((c) => c.n === 'ContentTrans').c;
      const tile = cells.map((c) => c.c[0]).find((b) => b.c.some((c) => c.n === 'Icon' && c.t === '馒头'));
      const count = tile.c.find((c) => c.n === 'Count').t;
      assert(count === '2', `the bag holds ${count} loaves`);
      await clickPath(page, 'KnapsackWin/CloseBtn');
      await setMenu(page, false);
    });

    await test('a market stall sells a good and buys one back', async () => {
      await tapObject(page, game, (o) => o.tag === 'SpaceShip');
      await clickPath(page, 'Transfer_InfoWin/MarkeScenceBtn');
      await until(async () => (await page.locator('.world').getAttribute('data-scene')) === '集贸市场', 'the market');
      await game.devSet('Glod', 100000);
      // The first stall deals in keys 1-13: one of each of its goods to sell back.
      for (const id of [2001, 2002, 2003, 2006, 2008, 2009, 2010, 2011, 2012, 2019, 2020, 2029, 2030])
        await game.api('POST', '/api/dev/give', { id, count: 9 });
      await tapObject(page, game, (o) => o.tag === 'Mark_NPC' && o.label === '粮油商人');
      const mw = win('Marke_InfoWin');
      await page.locator(mw).waitFor({ timeout: 3000 });
      assert(/^\d+(h|m)$/.test(await textOf(page, `${mw} [data-w="TimeText"]`)), 'the restock time reads neither hours nor minutes');
      const bar = `${win('GamePlayer_InfoWin')} [data-w="GlodText"]`;
      const cellPrice = async (i) => Number((await textOf(page, `${at(`Marke_InfoWin/GoodsContent/${i}/SelectBtn`)} [data-w="PriceText"]`)).replace('金币', ''));
      const price = await cellPrice(0);
      const stock = Number(await textOf(page, `${at('Marke_InfoWin/GoodsContent/0/SelectBtn')} [data-w="CountText"]`));
      await clickPath(page, 'Marke_InfoWin/GoodsContent/0/SelectBtn');
      await pageText(page, `${mw} [data-w="LabelText"]`, '消耗 :', 'the buying label');
      await clickPath(page, 'Marke_InfoWin/BuyBtn');
      await pageText(page, bar, String(100000 - price), 'gold after buying');
      await pageText(page, `${at('Marke_InfoWin/GoodsContent/0/SelectBtn')} [data-w="CountText"]`, String(stock - 1), 'the stock after buying');
      await keepPicture(page, 'market');

      await clickPath(page, 'Marke_InfoWin/OnSaleTog');
      await until(async () => (await page.locator(at('Marke_InfoWin/DetailTrans')).count()) === 0, 'the detail to go with the tab');
      const offer = await cellPrice(0);
      await clickPath(page, 'Marke_InfoWin/GoodsContent/0/SelectBtn');
      await pageText(page, `${mw} [data-w="LabelText"]`, '获得 :', 'the selling label');
      await clickPath(page, 'Marke_InfoWin/SaleBtn');
      await pageText(page, bar, String(100000 - price + offer), 'gold after selling');
      await clickPath(page, 'Marke_InfoWin/CloseBtn');
      await clickPath(page, 'CameraPos/ReturnBtn');
      await until(async () => (await page.locator('.world').getAttribute('data-scene')) === '天空之城', 'the king city again');
    });

    await test('a zone step with loot, a cave layer, a wanted board and a treasure dig', async () => {
      const scene = () => page.locator('.world').getAttribute('data-scene');
      const devSet = (field, value) => game.api('POST', '/api/dev/set', { field, value });
      // Level 15 reached the way a player reaches it opens the wanted list and the maps.
      await devSet('Player_Level', 14);
      await devSet('Current_Exp', 100000);
      await clickPath(page, 'GamePlayer_InfoWin/UpLevelBtn');
      await page.locator(at('GamePlayer_InfoWin/EnterUpBtn')).waitFor({ timeout: 3000 });
      await clickPath(page, 'GamePlayer_InfoWin/EnterUpBtn');
      await until(async () => (await game.widget('ShrinkMenu_InfoWin/Arrest_Btn')).interactable, 'the wanted list to open at 15');
      await devSet('Player_Level', 30);
      await devSet('Stamina', 1000);

      // The zone: the list, the detail, the run with its clock, a monster, its loot.
      await tapObject(page, game, (o) => o.tag === 'Zone');
      await clickPath(page, 'Zone_InfoWin/ZoneList/0/ZoneBtn');
      await pageText(page, `${win('Zone_InfoWin')} [data-w="LevelText"]`, 'Lv.30', 'the zone detail');
      await clickPath(page, 'Zone_InfoWin/EnterBtn');
      await until(async () => (await scene()) === '副本', 'the zone');
      await pageText(page, `${win('ZoneManager')} [data-w="MinuteText"]`, '9m', 'the zone clock');
      await game.advance(3);
      const monster = (await game.snapshot()).objects.find((o) => o.tag === 'Monster');
      assert(monster, 'no monster of step 1');
      await page.locator(`.obj[data-id="${monster.id}"] img`).waitFor({ timeout: 3000 });
      await tapObject(page, game, (o) => o.id === monster.id);
      await clickPath(page, 'FightConfirm_InfoWin/FightBtn');
      await until(async () => (await scene()) === '战斗', 'the zone battle');
      await devSet('BattleResult', 1);
      await pageText(page, `${win('VictoryOrDeath_InfoWin')} [data-w="ResultText"]`, '胜利', 'the zone result');
      await clickPath(page, 'VictoryOrDeath_InfoWin/ContinueBtn');
      await until(async () => (await scene()) === '副本', 'back in the zone');
      const drops = (await game.snapshot()).objects.filter((o) => o.tag === 'DropProps');
      assert(drops.length > 0, 'the monster dropped nothing');
      assert(!(await game.snapshot()).objects.some((o) => o.id === monster.id), 'the beaten monster is still there');
      const glod = Number((await game.widget('GamePlayer_InfoWin/GlodText')).text);
      // Drops may lie over each other: a tap takes the one on top, so each tap aims at what is left.
      await until(async () => {
        const left = (await game.snapshot()).objects.filter((o) => o.tag === 'DropProps');
        if (left.length) await tapObject(page, game, (o) => o.id === left[left.length - 1].id);
        return left.length === 0;
      }, 'the loot to be picked up', 10000);
      assert(Number((await game.widget('GamePlayer_InfoWin/GlodText')).text) > glod, 'the gold of the loot was not paid');
      await keepPicture(page, 'zone');
      await clickPath(page, 'CameraPos/ReturnBtn');
      await until(async () => (await scene()) === '天空之城', 'home from the zone');
      assert(!(await game.widget('ZoneManager/MinuteText')).shown, 'the zone clock runs on at home');

      // The cave: a layer won, the next one drawn.
      await game.advance(3);
      await tapObject(page, game, (o) => o.tag === 'Mining_NPC');
      await pageText(page, `${win('MiningCave_InfoWin')} [data-w="LayersText"]`, '1 层', 'the first layer');
      await clickPath(page, 'MiningCave_InfoWin/NextLayersBtn');
      await until(async () => (await scene()) === '战斗', 'the cave battle');
      await devSet('BattleResult', 1);
      await clickPath(page, 'VictoryOrDeath_InfoWin/ContinueBtn');
      await pageText(page, `${win('MiningCave_InfoWin')} [data-w="LayersText"]`, '2 层', 'the next layer');
      await clickPath(page, 'MiningCave_InfoWin/CloseBtn');
      await until(async () => (await scene()) === '天空之城', 'home from the cave');

      // The wanted board drawn for 100 diamonds.
      await devSet('Diamond', 100);
      await setMenu(page, true);
      await clickPath(page, 'ShrinkMenu_InfoWin/Arrest_Btn');
      await clickPath(page, 'Arrest_InfoWin/RenovateBtn');
      const bounties = page.locator(`${at('Arrest_InfoWin/ArrestList')} > .cell`);
      await until(async () => (await bounties.count()) === 4, 'four bounties');
      for (let i = 0; i < 4; i++) {
        assert((await bounties.nth(i).locator('[data-w="NameText"]').textContent()).length > 0, `bounty ${i} has no name`);
        assert(await bounties.nth(i).locator('[data-w="ReceivingBtn"]').isVisible(), `bounty ${i} has no hunt button`);
      }
      await keepPicture(page, 'wanted');
      await clickPath(page, 'Arrest_InfoWin/CloseBtn');

      // A treasure map dug up at its spot, opposite the hint.
      await game.api('POST', '/api/dev/give', { id: 7001, count: 1 });
      await clickPath(page, 'ShrinkMenu_InfoWin/TreasureMapBtn');
      await clickPath(page, 'TreasureMap_InfoWin/MapList/0/OpenBtn');
      await page.locator(at('LookTreasureMap_InfoWin/MapBtn')).waitFor({ timeout: 3000 });
      assert(await page.locator(`${at('TreasureMap_InfoWin/MapList')} > .cell`).count() === 0, 'the opened map is still listed');
      // Read again until the window's layout has settled: the map's picture may still be drawn.
      const mid = (b) => ({ x: b.x + b.width / 2, y: b.y + b.height / 2 });
      let s;
      await until(async () => {
        const [map, hint, spot] = await Promise.all(['MapBtn', 'PromptBg', 'MapTransBtn'].map((n) =>
          page.locator(at(`LookTreasureMap_InfoWin/${n}`)).boundingBox()));
        if (!map || !hint || !spot) return false;
        const [m, h] = [mid(map), mid(hint)];
        s = mid(spot);
        return Math.abs(h.x - m.x + (s.x - m.x)) < 2 && Math.abs(h.y - m.y + (s.y - m.y)) < 2;
      }, 'the spot opposite the hint', 3000);
      await keepPicture(page, 'treasure');
      const gold = Number((await game.widget('GamePlayer_InfoWin/GlodText')).text);
      const diamonds = Number((await game.widget('GamePlayer_InfoWin/DiamondText')).text);
      await page.mouse.click(s.x, s.y);
      await until(async () => !(await game.widget('LookTreasureMap_InfoWin/MapTransBtn')).shown, 'the find');
      await page.locator(`${win('PromptMessage_InFoWin')} [data-w="MessageTrans"] > .cell`).first().waitFor({ timeout: 3000 });
      const after = [Number((await game.widget('GamePlayer_InfoWin/GlodText')).text), Number((await game.widget('GamePlayer_InfoWin/DiamondText')).text)];
      assert(after[0] >= gold && after[1] >= diamonds, 'the find took something away');
      await clickPath(page, 'LookTreasureMap_InfoWin/CloseBtn');
      await clickPath(page, 'TreasureMap_InfoWin/CloseBtn');
      // The gain notices go before the next case reaches for the menu.
      await game.advance(3.5);
      await until(async () => (await page.locator(win('PromptMessage_InFoWin')).count()) === 0, 'the notices to go');
      await setMenu(page, false);
      // The menu takes no second toggle at once: the next case opens it after a pause.
      await game.advance(0.5);
      await sleep(300);
    });

    await test('the settings 30 toggle sets the frame rate', async () => {
      await setMenu(page, true);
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

    await test('quitting asks once, then shows the quit screen and the game ends', async () => {
      // 取消 keeps the game; 确定 quits.
      await clickPath(page, 'GameSet_InfoWin/ExitGameBtn');
      await pageText(page, '.ask .ask-text', '确定退出游戏？', 'the quit question');
      await page.locator('.ask .ask-no').click();
      await until(async () => (await page.locator('.ask').count()) === 0, 'the question to close');
      assert(await page.locator(win('GameSet_InfoWin')).isVisible(), 'cancelling the question closed the settings');
      await clickPath(page, 'GameSet_InfoWin/ExitGameBtn');
      await page.locator('.ask .ask-yes').click();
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

    await test('a second game on the same save, or a folder given as the save, stops at the start', async () => {
      const before = fs.statSync(savePath).mtimeMs;
      for (const [save, expected] of [[savePath, `另一个游戏正在使用这个存档: ${savePath}`], [tmp, tmp]]) {
        const second = new Game(bin, save);
        const refusal = await second.start().then(() => null, (e) => e.message);
        if (refusal === null) await second.stop();
        assert(refusal && refusal.includes(expected), `the second start said ${JSON.stringify(refusal)}`);
        assert((await second.exited) !== 0, 'the refused start ended with 0');
      }
      assert(fs.statSync(tmp).isDirectory(), 'the folder given as the save is gone');
      assert(fs.statSync(savePath).mtimeMs === before, 'the refused start touched the running game\'s save');
      assert((await game.snapshot()).windows.some((w) => w.n === MAIN), 'the running game is hurt');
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

// The bag cell holding the item of that name: its index and its icon widget, from the snapshot.
async function bagCell(game, name) {
  const bag = (await game.snapshot()).windows.find((w) => w.n === 'KnapsackWin');
  const list = bag && bag.c.find((c) => c.n === 'KnapsackScrollView')?.c.find((c) => c.n === 'ContentTrans');
  const cells = (list && list.c) || [];
  for (let i = 0; i < cells.length; i++) {
    const icon = cells[i].c[0].c.find((c) => c.n === 'Icon');
    if (icon && icon.t === name) return { i, icon };
  }
  return null;
}

// A tap in the page on the world object the predicate picks, at its tile's centre.
async function tapObject(page, game, pred) {
  const o = (await game.snapshot()).objects.find(pred);
  assert(o, 'no such world object in view');
  const p = await objectCentre(page, o.id);
  await page.mouse.click(p.x, p.y);
}

const plain = (t) => String(t).replace(/<\/?color[^>]*>/g, '');

// Pictures of the main screens (screenshot-NAME.png), once their entrance animations are over.
async function keepPicture(page, name) {
  await page.waitForFunction(() => document.getAnimations().every((a) => a.effect?.getTiming().iterations === Infinity || a.playState !== 'running'), null, { timeout: 3000 }).catch(() => {});
  await page.screenshot({ path: path.join(pictures, `screenshot-${name}.png`), scale: 'css' });
}

main().then((code) => process.exit(code), (e) => {
  console.error(e.stack || String(e));
  process.exit(1);
});
