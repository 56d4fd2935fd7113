#!/usr/bin/env node
// The feed and the published odds in the browser: stamina filled by the clock brings 消息 with its
// count to the status bar, the list taps through to the world map and the entry goes once stamina
// is spent; with 系统通知 on, a new entry becomes a system notification only while the page is
// hidden; the recruit window and the wheel show their odds. Usage:
//   node feed.mjs [BUILD_DIR or path to skycity]     (or set SKYCITY_BIN; CHROMIUM picks the browser)
import {
  assert, at, click, menu, openSession, runMain, sleep, textAt, until, waitGone, waitShown,
} from './harness.mjs';

async function main() {
  // The page's notifications and its being hidden, as a test can see and set them: the browser's
  // own permission prompt and tab switching have no headless form.
  const initScript = () => {
    window.__shown = [];
    window.__asked = 0;
    window.__hidden = false;
    Object.defineProperty(document, 'hidden', { get: () => window.__hidden });
    class FakeNotification {
      static permission = 'default';
      static requestPermission() { window.__asked++; FakeNotification.permission = 'granted'; return Promise.resolve('granted'); }
      constructor(title, options) { window.__shown.push({ title, body: options && options.body }); }
    }
    window.Notification = FakeNotification;
  };
  const session = await openSession('feed', { gameArgs: ['--seed', '5'], initScript, pictureDelay: 0 });
  const { game, page, pageErrors, picture, step, summary } = session;
  const scene = async () => (await game.snapshot()).scene;
  const fillStamina = async () => {
    await game.devSet('Stamina', 995);
    await game.advance(61);
  };

  try {
    await step('a new game in the king city', async () => {
      await page.goto(game.url);
      await click(page, 'GameMain_InfoWin/StartGame_Btn');
      await click(page, 'GameMain_InfoWin/Enter_Btn');
      await waitShown(page, 'Dialog_InfoWin/DialogCloseBtn', 'the first dialog');
      await click(page, 'Dialog_InfoWin/DialogCloseBtn');
      await game.devSet('OpenGuide', 0);
      // Level 5 opens the recruiting and the wheel; the dialogs the levels bring are closed.
      const closeDialogs = async () => {
        for (let i = 0; i < 20 && (await game.snapshot()).windows.some((w) => w.n === 'Dialog_InfoWin'); i++)
          await game.press('Dialog_InfoWin/DialogCloseBtn').catch(() => {});
      };
      const level = async () => Number(await textAt(page, 'GamePlayer_InfoWin/Prop_LevelText'));
      for (let i = 0; i < 12 && (await level()) < 5; i++) {
        await closeDialogs();
        await game.devSet('Current_Exp', 9999999);
        await game.press('GamePlayer_InfoWin/UpLevelBtn').catch(() => {});
        await game.press('GamePlayer_InfoWin/EnterUpBtn').catch(() => {});
        await sleep(100);
      }
      await closeDialogs();
      await game.devSet('OpenGuide', 0);
      await until(async () => (await level()) >= 5, 'level 5');
      await game.devSet('Diamond', 1000);
      assert(!(await page.locator(at('GamePlayer_InfoWin/FeedBtn')).count()), 'no 消息 before anything is ready');
    });

    await step('full stamina brings 消息 with its count, and the list taps through', async () => {
      await fillStamina();
      await waitShown(page, 'GamePlayer_InfoWin/FeedBtn', 'the 消息 button');
      const count = await page.locator(`${at('GamePlayer_InfoWin/FeedBtn')} [data-w="FeedCount"]`).textContent();
      assert(count === '1', `the count is 1, not ${count}`);
      await picture('badge');
      await click(page, 'GamePlayer_InfoWin/FeedBtn');
      await waitShown(page, 'Feed_InfoWin/FeedList/0/GoBtn', 'the feed list');
      assert((await textAt(page, 'Feed_InfoWin/FeedList/0/GoBtn')) === '体力已满', 'the entry says 体力已满');
      await picture('list');
      await click(page, 'Feed_InfoWin/FeedList/0/GoBtn');
      await until(async () => (await scene()) === '世界地图', 'the world map');
      await waitGone(page, 'Feed_InfoWin/FeedList', 'the list to close');
      await game.devSet('Stamina', 500);
      await waitGone(page, 'GamePlayer_InfoWin/FeedBtn', 'the 消息 button to go once stamina is spent');
      await game.press('CameraPos/ReturnBtn');
      await until(async () => (await scene()) === '天空之城', 'the king city');
    });

    await step('with 系统通知 on, a new entry is a notification only while the page is hidden', async () => {
      await menu(game, page, 'GameSetBtn');
      await waitShown(page, 'NotifyOptIn/Toggle', 'the 系统通知 opt-in');
      assert((await textAt(page, 'NotifyOptIn/Toggle')) === '系统通知：关', 'off at first');
      await click(page, 'NotifyOptIn/Toggle');
      await until(async () => (await textAt(page, 'NotifyOptIn/Toggle')) === '系统通知：开', 'the opt-in to turn on');
      assert((await page.evaluate(() => window.__asked)) === 1, 'the permission was asked once');
      await picture('settings');
      await click(page, 'NotifyOptIn/Toggle');
      await click(page, 'NotifyOptIn/Toggle');
      assert((await page.evaluate(() => window.__asked)) === 1, 'turning it on again asks no more');
      await game.press('GameSet_InfoWin/CloseBtn');

      await fillStamina(); // seen in a visible page: no notification
      await waitShown(page, 'GamePlayer_InfoWin/FeedBtn');
      assert((await page.evaluate(() => window.__shown.length)) === 0, 'nothing while the page is seen');
      await game.devSet('Stamina', 500);
      await waitGone(page, 'GamePlayer_InfoWin/FeedBtn');
      await page.evaluate(() => { window.__hidden = true; });
      await fillStamina();
      const shown = await until(async () => {
        const s = await page.evaluate(() => window.__shown);
        return s.length ? s : null;
      }, 'a notification while hidden');
      assert(shown.length === 1 && shown[0].body === '体力已满' && shown[0].title === '天空之城', `one notification: ${JSON.stringify(shown)}`);
      await page.evaluate(() => { window.__hidden = false; });
      await game.devSet('Stamina', 500);
    });

    await step('the recruit window and the wheel publish their odds', async () => {
      await menu(game, page, 'Recruit_Btn');
      await click(page, 'RecruitConfirm_InfoWin/OddsBtn');
      await waitShown(page, 'RecruitConfirm_InfoWin/OddsList', 'the recruit odds');
      const rows = await page.locator(`${at('RecruitConfirm_InfoWin/OddsList')} > .cell`).allTextContents();
      assert(rows.some((r) => r.includes('特级英雄（6名）：1.00%')), `the top grade's odds: ${rows.join(' | ')}`);
      assert(rows.some((r) => r.includes('不会重复')), 'the no-repeat rule is told');
      await picture('recruit-odds');
      await click(page, 'RecruitConfirm_InfoWin/OddsCloseBtn');
      await click(page, 'RecruitConfirm_InfoWin/CloseBtn');
      await menu(game, page, 'LuckySpin_Btn');
      await click(page, 'LuckySpin_InfoWin/OddsBtn');
      await waitShown(page, 'LuckySpin_InfoWin/OddsList', 'the wheel odds');
      const prizes = await page.locator(`${at('LuckySpin_InfoWin/OddsList')} > .cell`).allTextContents();
      // One row a place of the wheel, each with the same share, then the note on the price.
      const places = prizes.length - 1;
      const share = `${(100 / places).toFixed(2)}%`;
      assert(places > 0 && prizes.slice(0, places).every((r) => r.includes(share)), `${places} places of ${share}: ${prizes.join(' | ')}`);
      await picture('wheel-odds');
      await click(page, 'LuckySpin_InfoWin/OddsCloseBtn');
      await click(page, 'LuckySpin_InfoWin/CloseBtn');
    });

    await step('the page logged no error', async () => {
      assert(pageErrors.length === 0, pageErrors.join('\n'));
    });
  } finally {
    await session.close();
  }
  return summary();
}

runMain(main);
