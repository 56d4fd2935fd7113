#!/usr/bin/env node
// A new player led through the whole tutorial in the browser: from the first dialog to the first
// fight, every click lands inside the mask's hole once it has opened, and clicks outside the hole
// or while it still shrinks do nothing. Usage:
//   node tutorial.mjs [BUILD_DIR or path to skycity]     (or set SKYCITY_BIN; CHROMIUM picks the browser)
// Keeps a picture of the mask at each step in tests/e2e/test-results/tutorial/.
import { assert, at, click, openSession, runMain, sleep, until as untilWithin, waitShown, win } from './harness.mjs';

const until = (fn, what, timeout = 8000) => untilWithin(fn, what, timeout);
const MENU = 'ShrinkMenu_InfoWin/';

// What the player clicks at each step and where the mask then points (none: a dialog instead).
const PATH = [
  ['Dialog_InfoWin/DialogCloseBtn', MENU + 'ShrinkBtn'],
  [MENU + 'ShrinkBtn', MENU + 'KnapsackBtn'],
  [MENU + 'KnapsackBtn', 'KnapsackWin/ContentTrans'],
  ['KnapsackWin/ContentTrans/0/Current_ClikBtn', 'LookKnapsack_InfoWin/Use_Btn'],
  ['LookKnapsack_InfoWin/Use_Btn', null],
  ['Dialog_InfoWin/DialogCloseBtn', MENU + 'ViewCardBtn'],
  [MENU + 'ViewCardBtn', 'Card_InfoWin/StaffContent'],
  ['Card_InfoWin/StaffContent/0/Current_ClikBtn', 'StaffProp_InfoWin/WeaponBtn'],
  ['StaffProp_InfoWin/WeaponBtn', 'Equip_InfoWin/EquipContent'],
  ['Equip_InfoWin/EquipContent/0/Current_ClikBtn', 'LookEquip_InfoWin/Select_Btn'],
  ['LookEquip_InfoWin/Select_Btn', 'StaffProp_InfoWin/CloseBtn'],
  ['StaffProp_InfoWin/CloseBtn', null],
  ['Dialog_InfoWin/DialogCloseBtn', MENU + 'KnapsackBtn'],
  [MENU + 'KnapsackBtn', 'KnapsackWin/ContentTrans'],
  ['KnapsackWin/ContentTrans/0/Current_ClikBtn', 'LookKnapsack_InfoWin/Use_Btn'],
  ['LookKnapsack_InfoWin/Use_Btn', null],
  ['Dialog_InfoWin/DialogCloseBtn', 'GamePlayer_InfoWin/UpLevelBtn'],
  ['GamePlayer_InfoWin/UpLevelBtn', 'GamePlayer_InfoWin/EnterUpBtn'],
  ['GamePlayer_InfoWin/EnterUpBtn', MENU + 'FightGroupBtn'],
  [MENU + 'FightGroupBtn', 'FightGroup_InfoWin/GroupTrans'],
  ['FightGroup_InfoWin/GroupTrans/0/AddBtn', 'Card_InfoWin/StaffContent'],
  ['Card_InfoWin/StaffContent/0/Current_ClikBtn', 'FightGroup_InfoWin/CloseBtn'],
  ['FightGroup_InfoWin/CloseBtn', 'Transfer_InfoWin/WorldMapScenceBtn'],  // the travel window opens by itself
  ['Transfer_InfoWin/WorldMapScenceBtn', 'WorldMapConfirm_InfoWin/FightBtn'],  // and the first stage's window
  ['WorldMapConfirm_InfoWin/FightBtn', null],
];

const mask = (target) => `.guide[data-target="${target}"]`;

function centre(box) {
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

function inside(p, box) {
  return p.x > box.x && p.x < box.x + box.width && p.y > box.y && p.y < box.y + box.height;
}

async function main() {
  const session = await openSession('tutorial', { gameArgs: ['--seed', '5'], pictureDelay: 0 });
  const { game, page, pageErrors, picture, step, summary } = session;

  const maskTarget = async () => {
    const guide = (await game.snapshot()).windows.find((w) => w.n === 'RectGuide');
    return guide ? (guide.c || []).find((c) => c.n === 'RectTarget')?.t : null;
  };
  // Clicks `control` at its centre, which must lie in the open hole of the mask over `target`.
  const clickInHole = async (control, target) => {
    await page.locator(`${mask(target)}[data-open]`).waitFor({ timeout: 5000 });
    const hole = await page.locator(`${mask(target)} .guide-hole`).boundingBox();
    const box = await page.locator(at(control)).first().boundingBox();
    assert(hole && box, `no hole or no ${control} on the page`);
    const p = centre(box);
    assert(inside(p, hole), `${control} at ${JSON.stringify(p)} lies outside the hole ${JSON.stringify(hole)}`);
    await page.mouse.click(p.x, p.y);
  };
  // A click that must change nothing: the mask still on `target`, and `unchanged` still true.
  const clickIgnored = async (p, target, unchanged, what) => {
    await page.mouse.click(p.x, p.y);
    await sleep(400);
    assert((await maskTarget()) === target, `a click outside the hole moved the tutorial to ${await maskTarget()}`);
    assert(await unchanged(), what);
  };

  try {
    await step('a new game opens on the first tutorial dialog', async () => {
      await page.goto(game.url);
      await page.locator(win('GameMain_InfoWin')).waitFor({ timeout: 10000 });
      await click(page, 'GameMain_InfoWin/StartGame_Btn');
      await click(page, 'GameMain_InfoWin/Enter_Btn');
      await waitShown(page, 'Dialog_InfoWin/DialogCloseBtn', 'the first dialog');
    });

    await step('a click while the hole shrinks, or outside it, does nothing', async () => {
      await click(page, 'Dialog_InfoWin/DialogCloseBtn');
      const target = MENU + 'ShrinkBtn';
      await page.locator(mask(target)).waitFor({ timeout: 5000 });
      const shrink = centre(await page.locator(at(target)).first().boundingBox());
      // The game's mask shrinks for a second: the page takes the click before the hole opens.
      const menuClosed = async () => !JSON.stringify(await game.snapshot()).includes('"AllMenuBtnTrans"');
      await clickIgnored(shrink, target, menuClosed, 'the menu opened through the shrinking mask');
      await page.locator(`${mask(target)}[data-open]`).waitFor({ timeout: 5000 });
      // The hand points at the hole of a "播放动画" step.
      assert((await page.locator(`${mask(target)} .guide-hand`).count()) === 1, 'no pointing hand at the menu button');
      const name = centre(await page.locator(at('GamePlayer_InfoWin/NameBtn')).first().boundingBox());
      await clickIgnored(name, target, async () => !(await game.widget('GamePlayer_InfoWin/NameField')).shown,
        'the rename field opened through the mask');
      await picture('menu-button');
    });

    await step('every step is played inside its hole up to the first fight', async () => {
      let target = MENU + 'ShrinkBtn';
      for (const [control, next] of PATH.slice(1)) {
        if (target) await clickInHole(control, target);
        else await click(page, control);  // a tutorial dialog: no mask
        if (next) {
          await until(async () => (await maskTarget()) === next, `the mask to move from ${control} to ${next}`);
        } else if (control !== 'WorldMapConfirm_InfoWin/FightBtn') {
          await waitShown(page, 'Dialog_InfoWin/DialogCloseBtn', `the dialog after ${control}`);
          assert((await page.locator('.guide').count()) === 0, `the mask stays over the dialog after ${control}`);
        }
        target = next;
        if (next === 'KnapsackWin/ContentTrans') {
          // A list step shows no hand; a click outside the list (the bag's close button) is taken.
          await page.locator(`${mask(next)}[data-open]`).waitFor({ timeout: 5000 });
          assert((await page.locator(`${mask(next)} .guide-hand`).count()) === 0, 'a hand over the list step');
          const closeBtn = centre(await page.locator(at('KnapsackWin/CloseBtn')).first().boundingBox());
          await page.mouse.click(closeBtn.x, closeBtn.y);
          await sleep(300);
          assert((await page.locator(win('KnapsackWin')).count()) === 1, 'the bag closed through the mask');
        }
      }
    });

    await step('the fight button ends the tutorial: the mask is gone and the battle starts', async () => {
      await until(async () => (await game.snapshot()).scene === '战斗', 'the tutorial battle');
      assert((await maskTarget()) === null, 'the mask outlived the tutorial');
      // The page draws from its event stream, which may come a moment after the game's answer.
      await until(async () => (await page.locator('.guide').count()) === 0, 'the page to stop drawing the mask');
      assert(pageErrors.length === 0, `page errors: ${pageErrors.join('; ')}`);
    });
  } finally {
    await session.close();
  }
  return summary();
}

runMain(main);
