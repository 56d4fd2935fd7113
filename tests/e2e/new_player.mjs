#!/usr/bin/env node
// The new player's first hour in the browser: a new game, the starter gift, a recruit, the
// formation, a world-map fight with auto fight, land and a farm, the save NPC, and a restarted
// process that continues with everything as it was. Usage:
//   node new_player.mjs [BUILD_DIR or path to skycity]     (or set SKYCITY_BIN; CHROMIUM picks the browser)
// Keeps a picture of every screen in tests/e2e/test-results/new-player/.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';

import { Game as GameProcess, VIEWPORT, assert, at, findChromium, findGame, here, setMenu, sleep, until as untilWithin, win } from './harness.mjs';

const shots = path.join(here, 'test-results', 'new-player');
// The first hour takes its time on a slow machine: waits here are longer than the harness's.
const until = (fn, what, timeout = 8000) => untilWithin(fn, what, timeout);
// The same seed every run, so the hero drawn and the fight fought are the same.
class Game extends GameProcess {
  constructor(bin, savePath) {
    super(bin, savePath, ['--seed', '5']);
  }
}

async function click(page, p) {
  await page.locator(at(p)).first().click({ timeout: 5000 });
}
async function shown(page, p) {
  return (await page.locator(at(p)).count()) > 0 && page.locator(at(p)).first().isVisible();
}
async function waitShown(page, p, what) {
  await until(() => shown(page, p), what || p);
}
async function waitGone(page, p, what) {
  await until(async () => !(await shown(page, p)), what || `${p} to go`);
}
async function textAt(page, p) {
  return page.locator(at(p)).first().textContent({ timeout: 3000 });
}

// A tap on a world object where the page drew it.
async function tapObject(page, id) {
  const tile = page.locator(`.obj[data-id="${id}"]`);
  await tile.waitFor({ timeout: 5000 });
  const box = await tile.boundingBox();
  assert(box, `no tile drawn for world object ${id}`);
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
}

// The menu's buttons lie in a panel that opens from the round menu button.
async function menu(game, page, button) {
  await setMenu(page, game, true);
  await click(page, `ShrinkMenu_InfoWin/${button}`);
}
const closeMenu = (game, page) => setMenu(page, game, false);

// The path of the first button under `prefix` whose texts (its label, an icon's name) hold
// `needle`, from the snapshot the page draws. A path is the window, the lists and cells, and the
// field's own name.
async function buttonWith(game, prefix, needle) {
  return until(async () => {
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

// A level-up the way the player confirms one, with the experience given for it.
async function levelUp(game, page) {
  const level = Number(await textAt(page, 'GamePlayer_InfoWin/Prop_LevelText'));
  await game.devSet('Current_Exp', 100000);
  await click(page, 'GamePlayer_InfoWin/UpLevelBtn');
  await waitShown(page, 'GamePlayer_InfoWin/EnterUpBtn', 'the level-up question');
  await click(page, 'GamePlayer_InfoWin/EnterUpBtn');
  await until(async () => Number(await textAt(page, 'GamePlayer_InfoWin/Prop_LevelText')) === level + 1, `level ${level + 1}`);
}

// What the player owns, read from the windows the player would look in.
async function readState(game, page) {
  const state = {};
  state.gold = await textAt(page, 'GamePlayer_InfoWin/GlodText');
  await menu(game, page, 'ViewCardBtn');
  await waitShown(page, 'Card_InfoWin/CloseBtn');
  state.heroes = (await page.locator(`${at('Card_InfoWin/StaffContent')} > .cell`).allTextContents()).sort();
  await click(page, 'Card_InfoWin/CloseBtn');
  await menu(game, page, 'FightGroupBtn');
  await waitShown(page, 'FightGroup_InfoWin/CloseBtn');
  state.formation = await page.locator(`${at('FightGroup_InfoWin/GroupTrans')} > .cell`).allTextContents();
  await click(page, 'FightGroup_InfoWin/CloseBtn');
  await menu(game, page, 'TaskBtn');
  await waitShown(page, 'TaskManager/CloseBtn');
  state.tasks = await page.locator(`${at('TaskManager/TaskGridTrans')} > .cell`).allTextContents();
  await click(page, 'TaskManager/CloseBtn');
  await closeMenu(game, page);
  // The land's plots carry their state in their labels.
  await tapObject(page, 'space_ship');
  await click(page, 'Transfer_InfoWin/BuildScenceBtn');
  await until(async () => (await game.snapshot()).scene === '农场', 'the land');
  const snap = await game.snapshot();
  state.plots = snap.objects.filter((o) => o.tag === 'Ground').map((o) => `${o.id}:${o.label}`);
  state.buildings = snap.objects.filter((o) => o.tag === 'Build').map((o) => o.id);
  await click(page, 'CameraPos/ReturnBtn');
  await until(async () => (await game.snapshot()).scene === '天空之城', 'the king city');
  return state;
}

async function main() {
  const bin = findGame();
  const executablePath = findChromium();
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'skycity-new-player-'));
  const savePath = path.join(tmp, 'save.db');
  fs.rmSync(shots, { recursive: true, force: true });
  fs.mkdirSync(shots, { recursive: true });
  const args = ['--disable-gpu', '--disable-background-networking', '--disable-component-update', '--no-first-run', '--disable-sync'];
  if (typeof process.getuid === 'function' && process.getuid() === 0) args.unshift('--no-sandbox');

  let game = await new Game(bin, savePath).start();
  const browser = await chromium.launch({ executablePath, headless: true, args });
  const page = await (await browser.newContext({ viewport: VIEWPORT, deviceScaleFactor: 2, locale: 'zh-CN' })).newPage();
  const pageErrors = [];
  page.on('pageerror', (e) => pageErrors.push(e.message));

  let shot = 0;
  const picture = async (name) => {
    await sleep(250);
    await page.screenshot({ path: path.join(shots, `${String(++shot).padStart(2, '0')}-${name}.png`) });
  };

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
      broken = true; // each step stands on the ones before it
      console.log(`not ok - ${name}\n  ${String(e.stack || e).split('\n').join('\n  ')}`);
      await picture(`failed-${name.replace(/[^\w\u4e00-\u9fff]+/g, '_')}`).catch(() => {});
    }
  }

  let before;
  try {
    await step('a new game on a fresh save', async () => {
      await page.goto(game.url);
      await page.locator(win('GameMain_InfoWin')).waitFor({ timeout: 10000 });
      await picture('title');
      await click(page, 'GameMain_InfoWin/StartGame_Btn');
      await click(page, 'GameMain_InfoWin/Enter_Btn');
      await waitShown(page, 'Dialog_InfoWin/DialogCloseBtn', 'the first dialog');
      await picture('first-dialog');
      await click(page, 'Dialog_InfoWin/DialogCloseBtn');
      await waitGone(page, 'Dialog_InfoWin/DialogCloseBtn');
      // The tutorial's mask would allow one control at a time; this path walks freely.
      await game.devSet('OpenGuide', 0);
      await game.advance(3);
      await picture('king-city');
    });

    await step('the starter gift is used from the knapsack', async () => {
      await menu(game, page, 'KnapsackBtn');
      await waitShown(page, 'KnapsackWin/CloseBtn');
      const gift = await buttonWith(game, 'KnapsackWin/ContentTrans/', '新手礼包');
      await picture('knapsack');
      await click(page, gift);
      await waitShown(page, 'LookKnapsack_InfoWin/Use_Btn');
      await picture('starter-gift');
      await click(page, 'LookKnapsack_InfoWin/Use_Btn');
      await until(async () => (await game.api('GET', '/api/snapshot')).windows.every((w) => !JSON.stringify(w).includes('新手礼包')),
        'the gift to be used');
      if (await shown(page, 'LookKnapsack_InfoWin/CloseBtn')) await click(page, 'LookKnapsack_InfoWin/CloseBtn');
      if (await shown(page, 'Tip/CloseBtn')) await click(page, 'Tip/CloseBtn');
      await click(page, 'KnapsackWin/CloseBtn');
    });

    await step('a hero is recruited', async () => {
      await closeMenu(game, page);
      await levelUp(game, page);  // recruiting and the formation open at level 1
      await game.devSet('Diamond', 500);
      await menu(game, page, 'Recruit_Btn');
      await waitShown(page, 'RecruitConfirm_InfoWin/Cost2000Btn');
      await click(page, 'RecruitConfirm_InfoWin/Cost2000Btn');
      await waitShown(page, 'RecruitConfirm_InfoWin/MaskCloseBtn', 'the recruit result');
      await picture('recruit');
      await click(page, 'RecruitConfirm_InfoWin/MaskCloseBtn');
      await click(page, 'RecruitConfirm_InfoWin/CloseBtn');
    });

    await step('the hero stands in the formation', async () => {
      await menu(game, page, 'FightGroupBtn');
      await waitShown(page, 'FightGroup_InfoWin/CloseBtn');
      await click(page, 'FightGroup_InfoWin/GroupTrans/0/AddBtn');
      await waitShown(page, 'Card_InfoWin/StaffContent/0/Current_ClikBtn', 'the hero picker');
      await picture('hero-picker');
      await click(page, 'Card_InfoWin/StaffContent/0/Current_ClikBtn');
      await waitGone(page, 'Card_InfoWin/CloseBtn');
      await picture('formation');
      await click(page, 'FightGroup_InfoWin/CloseBtn');
      await closeMenu(game, page);
    });

    await step('the space ship goes to the world map and a stage is fought with auto fight', async () => {
      await tapObject(page, 'space_ship');
      await waitShown(page, 'Transfer_InfoWin/WorldMapScenceBtn', 'the travel window');
      await picture('travel');
      await click(page, 'Transfer_InfoWin/WorldMapScenceBtn');
      await until(async () => (await game.snapshot()).scene === '世界地图', 'the world map');
      await game.advance(3);
      await picture('world-map');
      // The first stage lies at the left end of the map: drag the view there.
      const box = await page.locator('.world').boundingBox();
      const y = box.y + box.height * 0.6;
      for (let i = 0; i < 4 && (await page.locator('.obj[data-id="world_monster_65001"]').count()) === 0; i++) {
        await page.mouse.move(box.x + 40, y);
        await page.mouse.down();
        for (let x = 40; x <= 340; x += 20) await page.mouse.move(box.x + x, y);
        await page.mouse.up();
        await sleep(300);
      }
      await page.locator('.obj[data-id="world_monster_65001"]').waitFor({ timeout: 5000 });
      await picture('world-map-dragged');
      await game.devSet('Stamina', 100);
      await tapObject(page, 'world_monster_65001');
      await waitShown(page, 'WorldMapConfirm_InfoWin/FightBtn', 'the stage confirmation');
      assert((await textAt(page, 'WorldMapConfirm_InfoWin/ScenceName')).length > 0, 'the stage has no title');
      await picture('stage');
      const stamina = Number(await textAt(page, 'GamePlayer_InfoWin/StaminaText'));
      await click(page, 'WorldMapConfirm_InfoWin/FightBtn');
      await until(async () => (await game.snapshot()).scene === '战斗', 'the battle');
      await picture('battle');
      // The floating unit panels lie over the battle buttons on a phone screen; the auto button
      // is pressed through the same request the page sends.
      await game.api('POST', '/api/press', { path: 'Fight_InfoWin/AutoBtn' });
      for (let i = 0; i < 120 && !(await game.snapshot()).windows.some((w) => w.n === 'VictoryOrDeath_InfoWin'); i++) await game.advance(5);
      await waitShown(page, 'VictoryOrDeath_InfoWin/ContinueBtn', 'the battle result');
      await sleep(1500);
      await picture('result');
      await click(page, 'VictoryOrDeath_InfoWin/ContinueBtn');
      await until(async () => (await game.snapshot()).scene === '世界地图', 'back on the world map');
      assert(Number(await textAt(page, 'GamePlayer_InfoWin/StaminaText')) <= stamina - 30 + 10, 'the fight cost no stamina');
    });

    await step('level 2 brings the first main task', async () => {
      await levelUp(game, page);
      await waitShown(page, 'Dialog_InfoWin/DialogCloseBtn', 'the level-2 dialog');
      await click(page, 'Dialog_InfoWin/DialogCloseBtn');
      await menu(game, page, 'TaskBtn');
      await waitShown(page, 'TaskManager/TaskGridTrans/0/ClickBtn', 'the first task');
      await click(page, 'TaskManager/TaskGridTrans/0/ClickBtn');
      await picture('tasks');
      await click(page, 'TaskManager/CloseBtn');
      await closeMenu(game, page);
    });

    await step('land is bought and a farm is built', async () => {
      await game.devSet('Glod', 20000);
      await click(page, 'CameraPos/ReturnBtn');
      await until(async () => (await game.snapshot()).scene === '天空之城', 'the king city');
      await tapObject(page, 'space_ship');
      await click(page, 'Transfer_InfoWin/BuildScenceBtn');
      await until(async () => (await game.snapshot()).scene === '农场', 'the land');
      await game.advance(3);
      await picture('land');
      await tapObject(page, 'ground_1');
      await waitShown(page, 'BuyGround_InfoWin/BuyBtn', 'the buy window');
      assert((await textAt(page, 'BuyGround_InfoWin/PriceText')) === '1000', 'the first plot does not cost 1000');
      await picture('buy-land');
      await click(page, 'BuyGround_InfoWin/BuyBtn');
      await waitGone(page, 'BuyGround_InfoWin/BuyBtn');
      await tapObject(page, 'ground_1');
      await waitShown(page, 'Build_InfoWin/BuildContent/0/BuildBtn', 'the build window');
      await picture('build');
      await click(page, 'Build_InfoWin/BuildContent/0/BuildBtn');
      await until(async () => (await game.snapshot()).objects.some((o) => o.id === 'ground_1/Build'), 'the farm on the plot');
      await tapObject(page, 'ground_1');
      await waitShown(page, 'FarmInfoWin/CloseBtn', 'the farm window');
      await picture('farm');
      await click(page, 'FarmInfoWin/CloseBtn');
      await click(page, 'CameraPos/ReturnBtn');
      await until(async () => (await game.snapshot()).scene === '天空之城', 'the king city');
    });

    await step('the save NPC saves the game', async () => {
      await game.advance(3);
      await closeMenu(game, page);
      before = await readState(game, page);
      assert(before.heroes.length >= 1, 'no hero is owned');
      assert(before.buildings.includes('ground_1/Build'), 'the farm is not on the land');
      await tapObject(page, 'save_npc');
      await until(async () => (await textAt(page, 'Tip/Content')) === '保存成功', 'the save message');
      await picture('saved');
      await click(page, 'Tip/CloseBtn');
    });

    await step('a restarted process continues with everything as it was', async () => {
      await game.stop();
      game = await new Game(bin, savePath).start();
      await page.goto(game.url);
      await page.locator(win('GameMain_InfoWin')).waitFor({ timeout: 10000 });
      await click(page, 'GameMain_InfoWin/ContinueGame_Btn');
      await game.advance(1.2);
      await waitGone(page, 'GameMain_InfoWin/ContinueGame_Btn', 'the title to go');
      await game.advance(3);
      await picture('continued');
      const after = await readState(game, page);
      for (const key of Object.keys(before))
        assert(JSON.stringify(after[key]) === JSON.stringify(before[key]), `${key}: ${JSON.stringify(before[key])} became ${JSON.stringify(after[key])}`);
      assert(pageErrors.length === 0, `page errors: ${pageErrors.join('; ')}`);
    });
  } finally {
    await browser.close().catch(() => {});
    await game.stop();
    fs.rmSync(tmp, { recursive: true, force: true });
  }

  const count = (s) => results.filter((r) => r === s).length;
  const skipped = count('skipped');
  console.log(`${count('passed')} passed, ${count('failed')} failed${skipped ? `, ${skipped} skipped` : ''}`);
  return count('failed') === 0 && skipped === 0 ? 0 : 1;
}

main().then((code) => process.exit(code), (e) => {
  console.error(e.stack || String(e));
  process.exit(1);
});
