#!/usr/bin/env node
// Sound test: the page builds its audio only after the first press (the browsers' autoplay rule),
// then plays the piece of the game's playing music player, at the volume the settings' sliders
// give, and stops it when the game stops it. Read through the page's audio state on <html>.
//   node sound.mjs [BUILD_DIR or path to skycity]
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';

import { Game, VIEWPORT, assert, at, findChromium, findGame, sleep, until, win } from './harness.mjs';

const results = [];
async function test(name, fn) {
  const t0 = Date.now();
  try {
    await fn();
    results.push('passed');
    console.log(`ok - ${name} (${Date.now() - t0} ms)`);
  } catch (e) {
    results.push('failed');
    console.log(`not ok - ${name}\n  ${String(e.stack || e).split('\n').join('\n  ')}`);
  }
}

async function main() {
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'skycity-sound-'));
  const game = await new Game(findGame(), path.join(tmp, 'save.db')).start();
  const args = ['--disable-gpu', '--no-first-run', '--autoplay-policy=user-gesture-required'];
  if (typeof process.getuid === 'function' && process.getuid() === 0) args.unshift('--no-sandbox');
  const browser = await chromium.launch({ executablePath: findChromium(), headless: true, args });
  const page = await (await browser.newContext({ viewport: VIEWPORT, locale: 'zh-CN' })).newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  const state = () => page.evaluate(() => ({ ...document.documentElement.dataset }));
  try {
    await page.goto(game.url);
    await page.locator(win('GameMain_InfoWin')).waitFor();

    await test('no audio before the first press, the title music after it', async () => {
      await sleep(300);
      assert((await state()).audio === 'off', `audio before any press: ${JSON.stringify(await state())}`);
      await page.locator(at('GameMain_InfoWin/StartGame_Btn')).click();
      await until(async () => (await state()).audio === 'running', 'the audio to run after a click');
      await until(async () => (await state()).music === 'Main_Music', 'the title music');
      assert(Number((await state()).musicVolume) > 0, 'the title music is silent');
    });

    await test('the city music follows the game, and the sliders set the volumes', async () => {
      await page.locator(at('GameMain_InfoWin/Enter_Btn')).click();
      await until(async () => (await state()).music === 'King_Music', 'the king city music');
      await game.devSet('OpenGuide', 0);
      for (let i = 0; i < 5 && (await game.snapshot()).windows.some((w) => w.n === 'Dialog_InfoWin'); i++) {
        await game.press('Dialog_InfoWin/DialogCloseBtn').catch(() => {});
        await sleep(100);
      }
      await game.press('ShrinkMenu_InfoWin/ShrinkBtn');
      await game.press('ShrinkMenu_InfoWin/GameSetBtn');
      await page.locator(win('GameSet_InfoWin')).waitFor();
      // The player drags the slider on the page.
      const slide = (p, v) => page.locator(`${at(p)} input[type="range"]`).evaluate((el, value) => {
        el.value = String(value);
        el.dispatchEvent(new Event('input', { bubbles: true }));
        el.dispatchEvent(new Event('change', { bubbles: true }));
      }, v);
      await slide('GameSet_InfoWin/BackGroudMusicSlider', 3);
      await until(async () => Math.abs(Number((await state()).musicVolume) - 0.3) < 1e-6, 'the music at 0.3');
      await slide('GameSet_InfoWin/GameSoundEffectsSlider', 6);
      await until(async () => Math.abs(Number((await state()).soundVolume) - 0.6) < 1e-6, 'the effects at 0.6');
      await slide('GameSet_InfoWin/BackGroudMusicSlider', 0);
      await until(async () => Number((await state()).musicVolume) === 0, 'the music silent at 0');
    });

    await test('the page stayed sound', async () => {
      assert(errors.length === 0, errors.join('; '));
    });
  } finally {
    await browser.close().catch(() => {});
    await game.stop();
    fs.rmSync(tmp, { recursive: true, force: true });
  }
  const count = (s) => results.filter((r) => r === s).length;
  console.log(`${count('passed')} passed, ${count('failed')} failed`);
  return count('failed') === 0 ? 0 : 1;
}

main().then((code) => process.exit(code), (e) => {
  console.error(e.stack || String(e));
  process.exit(1);
});
