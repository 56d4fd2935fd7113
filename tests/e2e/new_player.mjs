#!/usr/bin/env node
// The new player's first hour in the browser: a new game, the starter gift, a recruit, the
// formation, a world-map fight with auto fight, land and a farm, the save NPC, and a restarted
// process that continues with everything as it was. Usage:
//   node new_player.mjs [BUILD_DIR or path to skycity]     (or set SKYCITY_BIN; CHROMIUM picks the browser)
// Keeps a picture of every screen in tests/e2e/test-results/new-player/.
import {
  Game, assert, at, buttonWith, click, closeMenu, dragToLeftEnd, findGame, levelUp, menu, menuList, openSession, runMain,
  shown, sleep, tapObject, textAt, until as untilWithin, waitGone, waitShown, win,
} from './harness.mjs';

// The first hour takes its time on a slow machine: waits here are longer than the harness's.
const until = (fn, what, timeout = 8000) => untilWithin(fn, what, timeout);
// The same seed every run, so the hero drawn and the fight fought are the same.
const SEED = ['--seed', '5'];

// What the player owns, read from the windows the player would look in.
async function readState(game, page) {
  const state = {};
  state.gold = await textAt(page, 'GamePlayer_InfoWin/GlodText');
  state.heroes = (await menuList(game, page, 'ViewCardBtn', 'Card_InfoWin/StaffContent')).sort();
  state.formation = await menuList(game, page, 'FightGroupBtn', 'FightGroup_InfoWin/GroupTrans');
  state.tasks = await menuList(game, page, 'TaskBtn', 'TaskManager/TaskGridTrans');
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
  const session = await openSession('new-player', { gameArgs: SEED });
  const { page, pageErrors, picture, step, summary } = session;
  let { game } = session;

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
      await dragToLeftEnd(page, 'world_monster_65001');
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
      game = session.game = await new Game(findGame(), session.savePath, SEED).start();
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
    await session.close();
  }

  return summary();
}

runMain(main);
