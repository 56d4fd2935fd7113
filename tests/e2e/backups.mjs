#!/usr/bin/env node
// The title screen's 存档备份 in the page: the backups of two full saves are listed with their day,
// level and gold, one is restored after the confirmation, and a damaged save offers the newest
// good backup on 继续游戏.
//   node backups.mjs [BUILD_DIR or path to skycity]
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';

import { Game, VIEWPORT, assert, at, click, findChromium, findGame, here, sleep, steps, textAt, until, waitGone, waitShown, win } from './harness.mjs';

const MAIN = 'GameMain_InfoWin';

// A full save at the save NPC through the game's own tap; gives the message it showed.
async function saveAtNpc(game) {
  const npc = (await game.api('GET', '/api/world')).objects.find((o) => o.tag === 'SaveGame_NPC');
  assert(npc, 'no save NPC in the king city');
  await game.api('POST', '/api/tap', { object: npc.id });
  const tip = await game.widget('Tip/Content');
  await game.press('Tip/CloseBtn');
  return tip.text;
}

// Lines of the backup list as the page shows them.
async function backupLines(page) {
  const cells = page.locator(`${at(`${MAIN}/BackupList`)} [data-w="BackupText"]`);
  return cells.allTextContents();
}

async function main() {
  const bin = findGame();
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'skycity-backups-'));
  const savePath = path.join(tmp, 'save.db');
  const resultsDir = path.join(here, 'test-results', 'backups');
  const args = ['--disable-gpu', '--no-first-run'];
  if (typeof process.getuid === 'function' && process.getuid() === 0) args.unshift('--no-sandbox');
  const browser = await chromium.launch({ executablePath: findChromium(), headless: true, args });
  const page = await (await browser.newContext({ viewport: VIEWPORT, locale: 'zh-CN' })).newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error' && !m.text().startsWith('Failed to load resource')) errors.push(m.text()); });
  const picture = async (name) => {
    fs.mkdirSync(resultsDir, { recursive: true });
    await page.screenshot({ path: path.join(resultsDir, name.replace(/[^\w\u4e00-\u9fff]+/g, '_') + '.png') });
  };
  const { step, summary } = steps(picture);
  let game = null;
  const restart = async () => {
    if (game) await game.stop();
    game = await new Game(bin, savePath).start();
    await page.goto(game.url);
    await page.locator(win(MAIN)).waitFor({ timeout: 10000 });
  };

  try {
    await step('two full saves keep two backups; the title lists them', async () => {
      game = await new Game(bin, savePath).start();
      await game.press(`${MAIN}/StartGame_Btn`);
      await game.press(`${MAIN}/Enter_Btn`);
      await game.devSet('OpenGuide', 0);
      for (let i = 0; i < 5 && (await game.snapshot()).windows.some((w) => w.n === 'Dialog_InfoWin'); i++) {
        await game.press('Dialog_InfoWin/DialogCloseBtn').catch(() => {});
        await sleep(100);
      }
      await game.devSet('Player_Level', 7);
      await game.devSet('Glod', 1111);
      assert(await saveAtNpc(game) === '保存成功', 'the first save failed');
      await game.advance(20 * 60);  // past the pause between two backups
      await game.devSet('Glod', 2222);
      assert(await saveAtNpc(game) === '保存成功', 'the second save failed');
      await game.devSet('Glod', 3333);  // written at once, without a full save
      await restart();
      await waitShown(page, `${MAIN}/Backup_Btn`, 'the 存档备份 button');
      assert((await textAt(page, `${MAIN}/Backup_Btn`)) === '存档备份', 'the button reads otherwise');
      // The title's five lines stay apart and on the screen, on a phone and on a short desktop window.
      for (const size of [{ width: 1280, height: 800 }, VIEWPORT]) {
        await page.setViewportSize(size);
        await sleep(200);
        const names = ['StartGame_Btn', 'ContinueGame_Btn', 'Backup_Btn', 'ExitGame_Btn', 'OldText'];
        const boxes = [];
        for (const n of names) boxes.push(await page.locator(at(`${MAIN}/${n}`)).boundingBox());
        for (let i = 0; i < boxes.length; i++) {
          const b = boxes[i];
          assert(b && b.y >= 0 && b.y + b.height <= size.height, `${names[i]} is off the ${size.width}×${size.height} screen`);
          if (i > 0) assert(boxes[i - 1].y + boxes[i - 1].height <= b.y + 0.5, `${names[i - 1]} overlaps ${names[i]} at ${size.width}×${size.height}`);
        }
      }
      await click(page, `${MAIN}/Backup_Btn`);
      await waitShown(page, `${MAIN}/BackupList`, 'the backup list');
      const lines = await backupLines(page);
      assert(lines.length === 2, `${lines.length} backups listed: ${lines}`);
      assert(/第\d+天 {2}7级 {2}金币 2222$/.test(lines[0]) && /第\d+天 {2}7级 {2}金币 1111$/.test(lines[1]), `the lines read ${lines}`);
      // Every line and its button on the screen, the button not covering the line.
      for (let i = 0; i < 2; i++) {
        const text = await page.locator(at(`${MAIN}/BackupList/${i}/BackupText`)).boundingBox();
        const btn = await page.locator(at(`${MAIN}/BackupList/${i}/Restore_Btn`)).boundingBox();
        assert(text && btn && btn.x + btn.width <= VIEWPORT.width && btn.y + btn.height <= VIEWPORT.height, `row ${i} is off the screen`);
        assert(text.x + text.width <= btn.x + 1, `row ${i}: the button lies over its line`);
      }
      await picture('list');
    });

    await step('恢复 asks first, then replaces the save and keeps the replaced one', async () => {
      await click(page, `${MAIN}/BackupList/1/Restore_Btn`);
      await waitShown(page, `${MAIN}/RestoreTipTrans`, 'the confirmation');
      await picture('confirm');
      assert((await textAt(page, `${MAIN}/RestoreTipText`)).includes('替换当前存档'), 'the question says nothing of the save');
      await click(page, `${MAIN}/RestoreClose_Btn`);
      await waitGone(page, `${MAIN}/RestoreTipTrans`);
      assert((await backupLines(page)).length === 2, 'cancelling changed the backups');
      await click(page, `${MAIN}/BackupList/1/Restore_Btn`);
      await click(page, `${MAIN}/RestoreEnter_Btn`);
      await until(async () => (await game.widget('Tip/Content')).text === '备份已恢复，可以继续游戏', 'the restored message');
      await click(page, 'Tip/CloseBtn');
      await until(async () => (await backupLines(page)).length === 3, 'the replaced save as a third backup');
      const lines = await backupLines(page);
      assert(/金币 3333$/.test(lines[0]) && /金币 2222$/.test(lines[1]) && /金币 1111$/.test(lines[2]), `the lines read ${lines}`);
      await click(page, `${MAIN}/BackupClose_Btn`);
      await waitGone(page, `${MAIN}/BackupTrans`);
      await click(page, `${MAIN}/ContinueGame_Btn`);
      await until(async () => (await game.widget('GamePlayer_InfoWin/GlodText')).text === '1111', 'the restored gold', 8000);
      await waitGone(page, `${MAIN}/Backup_Btn`);
    });

    await step('a damaged save offers the newest good backup on 继续游戏', async () => {
      await game.stop();
      for (const suffix of ['-wal', '-shm']) fs.rmSync(savePath + suffix, { force: true });
      fs.writeFileSync(savePath, Buffer.alloc(8192, 0x5a));
      await restart();
      await sleep(400);
      await picture('title');
      await click(page, `${MAIN}/ContinueGame_Btn`);
      await waitShown(page, `${MAIN}/DamagedTipTrans`, 'the offer of a backup');
      await sleep(400);  // past the panel's fade
      await picture('damaged');
      const text = await textAt(page, `${MAIN}/DamagedTipText`);
      assert(text.startsWith('存档文件已损坏，无法继续游戏!') && /金币 3333$/.test(text), `the offer reads ${text}`);
      await click(page, `${MAIN}/UseBackup_Btn`);
      await until(async () => (await game.widget('GamePlayer_InfoWin/GlodText')).text === '3333', 'the backup\'s gold', 8000);
      assert(fs.readFileSync(savePath + '.damaged').equals(Buffer.alloc(8192, 0x5a)), 'the damaged save was not kept aside');
    });

    await step('the page stayed sound', async () => {
      assert(errors.length === 0, errors.join('; '));
    });
  } finally {
    await browser.close().catch(() => {});
    if (game) await game.stop();
    fs.rmSync(tmp, { recursive: true, force: true });
  }
  process.exit(summary());
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
