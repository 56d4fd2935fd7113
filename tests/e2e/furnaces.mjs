#!/usr/bin/env node
// The furnaces and the gems in the browser: a piece forged at the forge, strengthened in the
// strengthening furnace, a gem socketed into a suit piece at the inlay, a gem sold from the menu's
// gem list. Usage:
//   node furnaces.mjs [BUILD_DIR or path to skycity]     (or set SKYCITY_BIN; CHROMIUM picks the browser)
// Keeps a picture of every screen in tests/e2e/test-results/furnaces/.
import {
  assert, at, buttonWith, click, menu, openSession, runMain, sleep, tapObject, textAt, until, waitGone, waitShown, win,
} from './harness.mjs';

const plain = (s) => (s || '').replace(/\s+/g, ' ').trim();

async function main() {
  const session = await openSession('furnaces', { gameArgs: ['--seed', '11'], consoleErrors: true });
  const { game, page, pageErrors, picture, step, summary } = session;
  const give = (id, count) => game.api('POST', '/api/dev/give', { id, count });
  const gold = async () => Number(await textAt(page, 'GamePlayer_InfoWin/GlodText'));
  const closeTip = async () => {
    if ((await page.locator(at('Tip/CloseBtn')).count()) > 0) {
      await click(page, 'Tip/CloseBtn');
      await waitGone(page, 'Tip/CloseBtn');
    }
  };

  try {
    await step('a new game reaches level 10', async () => {
      await page.goto(game.url);
      await page.locator(win('GameMain_InfoWin')).waitFor({ timeout: 10000 });
      await click(page, 'GameMain_InfoWin/StartGame_Btn');
      await click(page, 'GameMain_InfoWin/Enter_Btn');
      await waitShown(page, 'Dialog_InfoWin/DialogCloseBtn', 'the first dialog');
      await click(page, 'Dialog_InfoWin/DialogCloseBtn');
      await game.devSet('OpenGuide', 0);
      // Levels up the way the player confirms them; the dialogs the levels open are closed.
      const level = async () => Number(await textAt(page, 'GamePlayer_InfoWin/Prop_LevelText'));
      for (let i = 0; i < 30 && (await level()) < 10; i++) {
        for (let j = 0; j < 10 && (await game.snapshot()).windows.some((w) => w.n === 'Dialog_InfoWin'); j++)
          await game.press('Dialog_InfoWin/DialogCloseBtn').catch(() => {});
        await game.devSet('Current_Exp', 9999999);
        await game.press('GamePlayer_InfoWin/UpLevelBtn').catch(() => {});
        await game.press('GamePlayer_InfoWin/EnterUpBtn').catch(() => {});
        await sleep(100);
      }
      for (let j = 0; j < 10 && (await game.snapshot()).windows.some((w) => w.n === 'Dialog_InfoWin'); j++)
        await game.press('Dialog_InfoWin/DialogCloseBtn').catch(() => {});
      await game.devSet('OpenGuide', 0);
      await until(async () => (await textAt(page, 'GamePlayer_InfoWin/Prop_LevelText')) === '10', 'level 10');
      await game.devSet('Glod', 500000);
    });

    await step('the forge makes a weapon of the player\'s tier', async () => {
      await tapObject(page, 'forging');
      await waitShown(page, 'ForgingFurnace_InfoWin/MakeBtn', 'the forge');
      await until(async () => (await textAt(page, 'ForgingFurnace_InfoWin/CostGlodText')) === '2000', 'the tier-10 cost');
      await until(async () => (await textAt(page, 'ForgingFurnace_InfoWin/WeaponTogLevel')) === 'Lv.10', 'the tier level');
      await picture('forge');
      await click(page, 'ForgingFurnace_InfoWin/MakeBtn');
      await until(async () => (await textAt(page, 'Tip/Content')) === '材料不足！', 'materials short');
      await closeTip();
      await give(2035, 8);
      await give(2054, 5);
      const before = await gold();
      await click(page, 'ForgingFurnace_InfoWin/MakeBtn');
      await until(async () => (await gold()) === before - 2000, 'the forge paid');
      await waitShown(page, 'ForgingFurnace_InfoWin/ForgingEffect', 'the forging effect');
      await picture('forged');
      await click(page, 'ForgingFurnace_InfoWin/CloseBtn');
      await waitGone(page, 'ForgingFurnace_InfoWin/MakeBtn');
    });

    await step('the furnace strengthens the forged piece', async () => {
      await menu(game, page, 'ForgingFurnaceBtn');
      await waitShown(page, 'StrengthenFurnace_InfoWin/PutEquipBtn', 'the furnace');
      await click(page, 'StrengthenFurnace_InfoWin/PutEquipBtn');
      await waitShown(page, 'Equip_InfoWin/CloseBtn', 'the equipment list');
      await click(page, await buttonWith(game, 'Equip_InfoWin/', ''));
      await waitShown(page, 'LookEquip_InfoWin/Select_Btn', 'the piece view');
      assert(plain(await textAt(page, 'LookEquip_InfoWin/Select_Btn')) === '放入', 'the select button says 放入');
      await click(page, 'LookEquip_InfoWin/Select_Btn');
      await waitGone(page, 'Equip_InfoWin/CloseBtn', 'the list to close');
      await until(async () => plain(await textAt(page, 'StrengthenFurnace_InfoWin/EquipName')).endsWith('+ 0'), 'the piece at + 0');
      await until(async () => (await textAt(page, 'StrengthenFurnace_InfoWin/OddsText')) === '100%', 'the odds');
      await give(2045, 10);
      const before = await gold();
      await click(page, 'StrengthenFurnace_InfoWin/StrengthenBtn');
      await until(async () => plain(await textAt(page, 'StrengthenFurnace_InfoWin/EquipName')).endsWith('+ 1'), 'the piece at + 1');
      assert((await gold()) === before - 10000, 'one attempt at level 0 costs 10000');
      await picture('strengthened');
      await click(page, 'StrengthenFurnace_InfoWin/CloseBtn');
      await waitGone(page, 'StrengthenFurnace_InfoWin/CloseBtn');
    });

    await step('the inlay sockets a red gem into a suit piece', async () => {
      await give(3218, 1);  // a suit piece: four sockets
      await give(4001, 2);
      await tapObject(page, 'gem_npc');
      await waitShown(page, 'XiangQian_InfoWin/DKXQBB_Btn', 'the inlay');
      await click(page, 'XiangQian_InfoWin/DKXQBB_Btn');
      await waitShown(page, 'Equip_InfoWin/CloseBtn', 'the equipment list');
      await click(page, await buttonWith(game, 'Equip_InfoWin/', '幽暗护腿'));
      await click(page, 'LookEquip_InfoWin/Select_Btn');
      await waitShown(page, 'XiangQian_InfoWin/Kong4Btn', 'four sockets');
      await click(page, 'XiangQian_InfoWin/Kong1Btn');
      await waitShown(page, 'Gem_InfoWin/CloseBtn', 'the red gems');
      await click(page, await buttonWith(game, 'Gem_InfoWin/GemTrans/', '一级红宝石'));
      await waitShown(page, 'LookGems_InfoWin/SelectBtn', 'the gem view');
      assert(plain(await textAt(page, 'LookGems_InfoWin/SelectBtn')) === '镶嵌', 'the select button says 镶嵌');
      await click(page, 'LookGems_InfoWin/SelectBtn');
      await waitGone(page, 'Gem_InfoWin/CloseBtn', 'the gem list to close');
      await until(async () => (await page.locator(`${at('XiangQian_InfoWin/Kong1Btn')} [data-img="Icon/Gem_Icon/Gem_Red_1"]`).count()) > 0,
        'the gem in the red socket');
      await picture('socketed');
      await click(page, 'XiangQian_InfoWin/CloseBtn');
      await waitGone(page, 'XiangQian_InfoWin/CloseBtn');
    });

    await step('the menu\'s gem list sells the gem left', async () => {
      await menu(game, page, 'Gem_Btn');
      await waitShown(page, 'Gem_InfoWin/CloseBtn', 'the gem list');
      await click(page, await buttonWith(game, 'Gem_InfoWin/GemTrans/', '一级红宝石'));
      await waitShown(page, 'LookGems_InfoWin/ResBtn', 'the sell button');
      const before = await gold();
      await click(page, 'LookGems_InfoWin/ResBtn');
      await until(async () => (await gold()) === before + 200, 'a level-1 gem sold for 200');
      await until(async () => (await page.locator(`${at('Gem_InfoWin/GemTrans')} > .cell`).count()) === 0, 'the sold-out kind to leave the list');
      await picture('sold');
      assert(pageErrors.length === 0, `page errors: ${pageErrors.join('; ')}`);
    });
  } finally {
    await session.close();
  }
  return summary();
}

runMain(main);
