#!/usr/bin/env node
// Layout test: brings up every window of the game, at phone size (390x844) and on a desktop
// (1280x800), and fails naming the window and widget when a text overflows its box, two controls
// overlap, a control is smaller than 44x44, a window leaves the screen or covers the status bar,
// a picture fails to load, the console logs an error, or axe-core finds a serious or critical
// problem. A picture of each window goes to tests/e2e/test-results/layout/ (ignored by git).
//   node layout.mjs [BUILD_DIR or path to skycity]
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
import { chromium } from 'playwright-core';

import { Game, assert, at, findChromium, findGame, here, repo, sleep, until, win } from './harness.mjs';

const require = createRequire(import.meta.url);
const AXE = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
const SIZES = [{ width: 390, height: 844 }, { width: 1280, height: 800 }];

// The shipped tables, but the last world-map stage fills all six cells of the enemy grid with the
// enemies of the longest names: the fullest battle the layout has to hold.
const SIX_ENEMIES_MARKER = 'world_monster_65020';
function dataWithSixEnemies(dir) {
  fs.cpSync(path.join(repo, 'data', 'tables'), path.join(dir, 'tables'), { recursive: true });
  fs.cpSync(path.join(repo, 'data', 'scenes'), path.join(dir, 'scenes'), { recursive: true });
  fs.copyFileSync(path.join(repo, 'data', 'pictures.json'), path.join(dir, 'pictures.json'));
  const worldMap = fs.readFileSync(path.join(dir, 'tables', 'WorldMapData.txt'), 'utf8');
  const stage = /^65020\|[^|]*\|[^|]*\|(\d+)\|/m.exec(worldMap)[1];
  const file = path.join(dir, 'tables', 'StageData.txt');
  const six = 'Clear*1302*0*0-Clear*1005*0*1-Clear*1399*0*2-Clear*1310*1*0-Elite*1309*1*1-Boss*1308*1*2';
  const rows = fs.readFileSync(file, 'utf8').split('\n').map((row) => {
    const f = row.split('|');
    if (f[0] === stage) f[3] = six;
    return f.join('|');
  });
  fs.writeFileSync(file, rows.join('\n'));
}


// Everything the checks look at, measured in the page. Returns a list of problems.
function measure() {
  const out = [];
  const vw = innerWidth, vh = innerHeight;
  const MIN = 44 - 0.5; // CSS pixels, less rounding
  const name = (el) => {
    const w = el.closest('section[data-win]');
    const p = el.closest('[data-path]');
    return `${w ? w.dataset.win : el.closest('.ask') ? 'question' : '(page)'} / ${p ? p.dataset.path : el.className || el.tagName}`;
  };
  const visible = (el) => {
    const r = el.getBoundingClientRect();
    if (r.width < 1 || r.height < 1) return false;
    const cs = getComputedStyle(el);
    return cs.visibility !== 'hidden' && cs.display !== 'none' && Number(cs.opacity) > 0.05;
  };
  const bar = document.querySelector('section[data-win="GamePlayer_InfoWin"]');
  const barBox = bar && visible(bar) ? bar.getBoundingClientRect() : null;
  const hit = (a, b, pad = 0) => a.left < b.right - pad && b.left < a.right - pad && a.top < b.bottom - pad && b.top < a.bottom - pad;

  // Windows: inside the screen; a window above the bars keeps off the status bar.
  for (const s of document.querySelectorAll('.host > section[data-win]')) {
    if (!visible(s)) continue;
    const r = s.getBoundingClientRect();
    if (r.left < -1 || r.top < -1 || r.right > vw + 1 || r.bottom > vh + 1)
      out.push(`${s.dataset.win}: the window leaves the screen (${Math.round(r.left)},${Math.round(r.top)} ${Math.round(r.width)}x${Math.round(r.height)})`);
    const layer = Number(s.parentElement.dataset.layer);
    const card = layer === 0 && s.querySelector(':scope > .text[data-s="title"]') && s.querySelector('[data-w="CloseBtn"]');
    if (barBox && s !== bar && ((layer >= 10 && layer < 40) || card) && hit(r, barBox, 1))
      out.push(`${s.dataset.win}: the window covers the status bar (window top ${Math.round(r.top)}, bar bottom ${Math.round(barBox.bottom)})`);
    if ((layer >= 10 && layer < 40) || card) {
      const bg = getComputedStyle(s).backgroundColor;
      const m = /rgba?\(([^)]+)\)/.exec(bg);
      const alpha = m ? (m[1].split(',')[3] === undefined ? 1 : Number(m[1].split(',')[3])) : 0;
      const img = getComputedStyle(s).backgroundImage;
      if (alpha < 0.97 && img === 'none') out.push(`${s.dataset.win}: the window is not opaque (${bg})`);
    }
  }

  // A window's own close button: the same one, in its top right corner.
  for (const s of document.querySelectorAll('.host[data-layer="10"] > section[data-win]')) {
    const c = s.querySelector(':scope > :is([data-w="CloseBtn"], [data-w="Close_Btn"])');
    if (!c || !visible(c) || !visible(s)) continue;
    const r = c.getBoundingClientRect(), w = s.getBoundingClientRect();
    if (w.right - r.right > 24 || r.top - w.top > 24 || c.textContent.trim() !== '关闭' || getComputedStyle(c, '::before').content !== '"×"')
      out.push(`${s.dataset.win}: its close button is not the round × in the top right corner`);
  }

  // Controls: big enough, and no two overlapping within one window.
  const controls = [...document.querySelectorAll('.host button, .host [role="button"], .host input, .host select, .ask button')]
    .filter((el) => visible(el) && !el.closest('.guide'));
  const boxes = controls.map((el) => {
    const box = el.matches('input[type="range"]') ? el.parentElement : el;
    return { el, r: box.getBoundingClientRect() };
  });
  for (const { el, r } of boxes) {
    if (r.width < MIN || r.height < MIN) out.push(`${name(el)}: the control is ${Math.round(r.width)}x${Math.round(r.height)}, under 44x44`);
    if (r.right < 0 || r.bottom < 0 || r.left > vw || r.top > vh) continue;
  }
  for (let i = 0; i < boxes.length; i++) {
    for (let j = i + 1; j < boxes.length; j++) {
      const a = boxes[i], b = boxes[j];
      if (a.el.contains(b.el) || b.el.contains(a.el)) continue;
      if (a.el.closest('.host') !== b.el.closest('.host')) continue;
      if (!hit(a.r, b.r, 1)) continue;
      // A control that something else covers at its own centre is out of reach, not overlapped
      // (a question over the buttons it asks about).
      const reachable = (x) => {
        const top = document.elementFromPoint((x.r.left + x.r.right) / 2, (x.r.top + x.r.bottom) / 2);
        return top && x.el.contains(top);
      };
      if (reachable(a) && reachable(b)) out.push(`${name(a.el)} overlaps ${name(b.el)}`);
    }
  }

  // Texts: nothing runs out of its own box, nor out of its window.
  for (const el of document.querySelectorAll('.host .text, .host .label, .host .obj-label, .host .pic-name, .ask-text')) {
    if (!visible(el) || el.closest('.guide') || !el.textContent.trim()) continue;
    const cs = getComputedStyle(el);
    if (cs.clipPath === 'inset(50%)') continue; // a label kept only for screen readers
    if (cs.display !== 'inline' && (el.scrollWidth > el.clientWidth + 1 || (cs.overflowY !== 'visible' && cs.overflowY !== 'auto' && el.scrollHeight > el.clientHeight + 1)))
      out.push(`${name(el)}: the text "${el.textContent.trim().slice(0, 20)}" overflows its box`);
    const s = el.closest('section[data-win]');
    const scroller = el.parentElement.closest('.list, [data-scroll]');
    if (s && !scroller) {
      const r = el.getBoundingClientRect(), w = s.getBoundingClientRect();
      if (r.left < w.left - 1 || r.right > w.right + 1) out.push(`${name(el)}: the text "${el.textContent.trim().slice(0, 20)}" runs out of its window`);
    }
  }

  // Pictures: each one drawn.
  for (const img of document.querySelectorAll('img')) {
    if (img.complete && img.naturalWidth === 0) out.push(`${name(img)}: the picture ${img.getAttribute('src')} did not load`);
  }
  return out;
}

// The title: its buttons stand on the screen's middle line, and no text of the title or its
// question leaves its last word or two alone on a line ("吗？").
function titleProblems() {
  const out = [];
  const mid = innerWidth / 2;
  for (const b of document.querySelectorAll('section[data-win="GameMain_InfoWin"] > .btn')) {
    const r = b.getBoundingClientRect();
    if (r.width < 1 || getComputedStyle(b).visibility === 'hidden') continue;
    const off = (r.left + r.right) / 2 - mid;
    if (Math.abs(off) > 1.5) out.push(`GameMain_InfoWin / ${b.dataset.path}: ${off.toFixed(1)} px off the middle`);
  }
  for (const el of document.querySelectorAll('section[data-win="GameMain_InfoWin"] .text')) {
    // Each character's line, from its own box.
    const tops = [];
    const walk = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
    for (let t; (t = walk.nextNode());) {
      for (let i = 0; i < t.length; i++) {
        if (!t.data[i].trim()) continue;
        const range = document.createRange();
        range.setStart(t, i);
        range.setEnd(t, i + 1);
        const r = range.getBoundingClientRect();
        if (r.width > 0) tops.push(r.top);
      }
    }
    if (tops.length < 4) continue;
    const last = tops[tops.length - 1];
    const onLast = tops.filter((top) => Math.abs(top - last) < 4).length;
    if (onLast <= 2 && tops.some((top) => Math.abs(top - last) >= 4))
      out.push(`GameMain_InfoWin / ${el.dataset.path}: "${el.textContent.trim().slice(-onLast)}" stands alone on the last line`);
  }
  return out;
}

// The battle with six enemies, every cell of their grid filled: no unit's panel lies over another
// unit's panel or figure, and no 目标 marker over another unit's bars.
function battleProblems() {
  const out = [];
  const shownBox = (el) => {
    if (!el) return null;
    const r = el.getBoundingClientRect();
    return r.width > 1 && r.height > 1 && getComputedStyle(el).visibility !== 'hidden' ? r : null;
  };
  const hit = (a, b) => a.left < b.right - 1 && b.left < a.right - 1 && a.top < b.bottom - 1 && b.top < a.bottom - 1;
  const units = [...document.querySelectorAll('.cell[data-s="follow"][data-follow]')].map((panel) => {
    const id = panel.dataset.follow;
    return {
      id, panel: shownBox(panel), figure: shownBox(document.querySelector(`.obj[data-id="${id}"] .obj-pic`)),
      target: shownBox(panel.querySelector('[data-w="SelectBtn"]')),
      bars: [...panel.querySelectorAll('.bar')].map(shownBox).filter(Boolean),
    };
  }).filter((u) => u.panel);
  const enemies = units.filter((u) => u.id.startsWith('Staff_E_')).length;
  if (enemies !== 6) out.push(`the battle shows ${enemies} enemy panels, not 6`);
  for (const a of units) {
    for (const b of units) {
      if (a === b) continue;
      if (a.id < b.id && hit(a.panel, b.panel)) out.push(`battle: the panels of ${a.id} and ${b.id} overlap`);
      if (b.figure && hit(a.panel, b.figure)) out.push(`battle: the panel of ${a.id} lies over the figure of ${b.id}`);
      if (a.target && b.bars.some((r) => hit(a.target, r))) out.push(`battle: the 目标 of ${a.id} hides the bars of ${b.id}`);
    }
  }
  return out;
}

async function axeProblems(page) {
  if (!(await page.evaluate(() => !!window.axe))) await page.evaluate(AXE);
  const result = await page.evaluate(async () => {
    const r = await window.axe.run(document, { resultTypes: ['violations'] });
    return r.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical')
      .map((v) => `${v.id} (${v.impact}): ${v.nodes.slice(0, 3).map((n) => n.target.join(' ')).join(', ')}`);
  });
  return result.map((r) => 'axe ' + r);
}

// ------------------------------------------------------------ the windows, one state each

const shown = (page, n) => page.locator(win(n)).first().waitFor({ timeout: 5000 });
const gone = (page, n) => until(async () => (await page.locator(win(n)).count()) === 0, `${n} to close`);

async function openMenu(page, game, open) {
  const panel = `${win('ShrinkMenu_InfoWin')} [data-w="AllMenuBtnTrans"]`;
  for (let i = 0; i < 6 && ((await page.locator(panel).count()) > 0) !== open; i++) {
    await game.press('ShrinkMenu_InfoWin/ShrinkBtn').catch(() => {});
    await sleep(400);
  }
}
async function tapTag(game, tag) {
  const snap = await game.snapshot();
  const o = snap.objects.find((x) => x.tag === tag || x.id === tag);
  assert(o, `no ${tag} in ${snap.scene}`);
  return game.api('POST', '/api/tap', { object: o.id });
}
async function home(page, game) {
  const snap = await game.snapshot();
  if (snap.scene !== '天空之城') {
    await game.press('CameraPos/ReturnBtn').catch(() => {});
    await until(async () => (await game.snapshot()).scene === '天空之城', 'the king city');
  }
}

// Each state: what it shows, and how to get there from where the one before left the game.
const STATES = [
  ['the title', async (page) => shown(page, 'GameMain_InfoWin'), titleProblems],
  ['the new-game question', async (page, game) => { await game.press('GameMain_InfoWin/StartGame_Btn'); await page.locator(at('GameMain_InfoWin/Enter_Btn')).waitFor(); }, titleProblems],
  ['the first tutorial dialog', async (page, game) => { await game.press('GameMain_InfoWin/Enter_Btn'); await shown(page, 'Dialog_InfoWin'); }],
  ['the king city with its menu', async (page, game) => {
    await game.devSet('OpenGuide', 0);
    for (let i = 0; i < 5 && (await page.locator(win('Dialog_InfoWin')).count()); i++) {
      await game.press('Dialog_InfoWin/DialogCloseBtn').catch(() => {});
      await sleep(200);
    }
    // The levels' own dialogs (the tasks open at 2 ...) cover the bar: each is closed as a player would.
    const closeDialogs = async () => {
      for (let i = 0; i < 20 && (await game.snapshot()).windows.some((w) => w.n === 'Dialog_InfoWin'); i++) {
        await game.press('Dialog_InfoWin/DialogCloseBtn').catch(() => {});
        await sleep(50);
      }
    };
    for (let i = 0; i < 30; i++) {
      await closeDialogs();
      await game.devSet('Current_Exp', 9999999);
      await game.press('GamePlayer_InfoWin/UpLevelBtn');
      await game.press('GamePlayer_InfoWin/EnterUpBtn');
    }
    await game.devSet('OpenGuide', 0);
    await closeDialogs();
    await game.devSet('Glod', 900000);
    await game.devSet('Diamond', 9000);
    await game.api('POST', '/api/dev/give', { id: 2428, count: 5 });
    await openMenu(page, game, true);
  }],
  // Stamina filled by the clock puts an entry in the feed: the status bar shows 消息 with its count.
  ['the status bar with the feed', async (page, game) => {
    await openMenu(page, game, false);
    await game.devSet('Stamina', 995);
    await game.advance(61);
    await page.locator(at('GamePlayer_InfoWin/FeedBtn')).waitFor({ timeout: 5000 });
  }],
  ['the feed', async (page, game) => { await game.press('GamePlayer_InfoWin/FeedBtn'); await shown(page, 'Feed_InfoWin'); }],
  ['the bag', async (page, game) => {
    await game.press('Feed_InfoWin/CloseBtn');
    await gone(page, 'Feed_InfoWin');
    await openMenu(page, game, true);
    await game.press('ShrinkMenu_InfoWin/KnapsackBtn');
    await shown(page, 'KnapsackWin');
  }],
  ['an item', async (page, game) => { await game.press('KnapsackWin/ContentTrans/0/Current_ClikBtn'); await shown(page, 'LookKnapsack_InfoWin'); }],
  ['selling an item', async (page, game) => {
    const look = (await game.snapshot()).windows.find((w) => w.n === 'LookKnapsack_InfoWin');
    if (JSON.stringify(look).includes('"ResBtn"')) await game.press('LookKnapsack_InfoWin/ResBtn');
  }],
  ['recruiting', async (page, game) => {
    await game.press('LookKnapsack_InfoWin/CloseBtn').catch(() => {});
    await game.press('KnapsackWin/CloseBtn');
    await gone(page, 'KnapsackWin');
    await game.press('ShrinkMenu_InfoWin/Recruit_Btn');
    await shown(page, 'RecruitConfirm_InfoWin');
  }],
  ['the recruit odds', async (page, game) => {
    await game.press('RecruitConfirm_InfoWin/OddsBtn');
    await page.locator(at('RecruitConfirm_InfoWin/OddsCloseBtn')).waitFor({ timeout: 5000 });
  }],
  ['one recruit', async (page, game) => {
    await game.press('RecruitConfirm_InfoWin/OddsCloseBtn');
    await game.press('RecruitConfirm_InfoWin/Cost2000Btn');
    await page.locator(at('RecruitConfirm_InfoWin/OneRecruitTrans')).waitFor({ timeout: 5000 });
    await sleep(1000);
  }],
  ['ten recruits', async (page, game) => {
    const mask = page.locator(at('RecruitConfirm_InfoWin/OneRecruitTrans'));
    await mask.click();
    await until(async () => (await mask.count()) === 0, 'the single result to close');
    await game.press('RecruitConfirm_InfoWin/Cost20000Btn');
    await until(async () => (await page.locator(at('Recruit_InfoWin/CloseBtn')).count()) > 0, 'the ten results', 15000);
  }],
  ['the heroes', async (page, game) => {
    await game.press('Recruit_InfoWin/CloseBtn');
    await game.press('RecruitConfirm_InfoWin/CloseBtn');
    await gone(page, 'RecruitConfirm_InfoWin');
    await game.press('ShrinkMenu_InfoWin/ViewCardBtn');
    await shown(page, 'Card_InfoWin');
  }],
  ['renaming a hero', async (page, game) => { await game.press('Card_InfoWin/StaffContent/0/ChangeNameBtn'); await shown(page, 'ChangeName_InfoWin'); }],
  ['the shards', async (page, game) => {
    await game.press('ChangeName_InfoWin/No').catch(() => game.press('ChangeName_InfoWin/CloseBtn').catch(() => {}));
    await game.press('Card_InfoWin/ChipsTabBtn');
  }],
  ['a hero', async (page, game) => {
    await game.press('Card_InfoWin/StaffTabBtn');
    await game.press('Card_InfoWin/StaffContent/0/Current_ClikBtn');
    await shown(page, 'StaffProp_InfoWin');
  }],
  ['a skill of the hero', async (page, game) => {
    await game.press('StaffProp_InfoWin/SkillContent/0/SkillBtn').catch(() => game.press('StaffProp_InfoWin/NormalAttackBtn'));
    await page.locator(at('StaffProp_InfoWin/SkillIntroduce')).waitFor();
  }],
  ['the star tab', async (page, game) => {
    await game.set('StaffProp_InfoWin/UpGradeTog', true);
    await page.locator(at('StaffProp_InfoWin/UpGrade_InfoWin')).waitFor();
  }],
  ['the point tab', async (page, game) => {
    await game.set('StaffProp_InfoWin/AddPointTog', true);
    await page.locator(at('StaffProp_InfoWin/PropertyPoints_InfoWin')).waitFor();
  }],
  ['the pieces for a slot', async (page, game) => {
    await game.set('StaffProp_InfoWin/PropertyTog', true);
    await game.api('POST', '/api/dev/give', { id: 3001, count: 2 });
    await game.press('StaffProp_InfoWin/WeaponBtn');
    await shown(page, 'Equip_InfoWin');
  }],
  ['a piece to put on', async (page, game) => {
    await game.press('Equip_InfoWin/EquipContent/0/Current_ClikBtn');
    await shown(page, 'LookEquip_InfoWin');
  }],
  ['a worn piece', async (page, game) => {
    await game.press('LookEquip_InfoWin/Select_Btn');
    await gone(page, 'Equip_InfoWin');
    await game.press('StaffProp_InfoWin/WeaponBtn');
    await shown(page, 'LookEquip_InfoWin');
  }],
  ['dismantling', async (page, game) => {
    await game.press('LookEquip_InfoWin/CloseBtn');
    await game.press('StaffProp_InfoWin/CloseBtn');
    await gone(page, 'StaffProp_InfoWin');
    await game.press('Card_InfoWin/CloseBtn');
    await gone(page, 'Card_InfoWin');
    await game.press('ShrinkMenu_InfoWin/Equip_Btn');
    await shown(page, 'Equip_InfoWin');
    await game.press('Equip_InfoWin/OpenResolve_Btn');
    await game.press('Equip_InfoWin/EquipContent/0/Current_ClikBtn');
    await game.press('LookEquip_InfoWin/CloseBtn');
    await page.locator(at('Equip_InfoWin/Resolve_Btn')).waitFor();
  }],
  ['the formation', async (page, game) => {
    await game.press('Equip_InfoWin/CloseBtn');
    await gone(page, 'Equip_InfoWin');
    await game.press('ShrinkMenu_InfoWin/ViewCardBtn');
    await shown(page, 'Card_InfoWin');
    await game.press('Card_InfoWin/CloseBtn');
    await gone(page, 'Card_InfoWin');
    await game.press('ShrinkMenu_InfoWin/FightGroupBtn');
    await shown(page, 'FightGroup_InfoWin');
  }],
  ['choosing a hero for the formation', async (page, game) => {
    await game.press('FightGroup_InfoWin/GroupTrans/0/AddBtn');
    await shown(page, 'Card_InfoWin');
  }],
  ['the tasks', async (page, game) => {
    await game.press('Card_InfoWin/StaffContent/0/Current_ClikBtn');
    await gone(page, 'Card_InfoWin');
    await game.press('FightGroup_InfoWin/CloseBtn');
    await gone(page, 'FightGroup_InfoWin');
    await game.press('ShrinkMenu_InfoWin/TaskBtn');
    await shown(page, 'TaskManager');
  }],
  ['the settings', async (page, game) => {
    await game.press('TaskManager/CloseBtn');
    await gone(page, 'TaskManager');
    await game.press('ShrinkMenu_InfoWin/GameSetBtn');
    await shown(page, 'GameSet_InfoWin');
  }],
  ['a message box', async (page, game) => { await game.press('GameSet_InfoWin/WarningBtn'); await shown(page, 'Tip'); }],
  ['the quit question', async (page) => {
    await page.locator(at('Tip/CloseBtn')).click();
    await gone(page, 'Tip');
    await page.locator(at('GameSet_InfoWin/ExitGameBtn')).click();
    await page.locator('.ask').waitFor();
  }],
  ['the lord\'s new name', async (page, game) => {
    await page.locator('.ask .ask-no').click();
    await game.press('GameSet_InfoWin/CloseBtn');
    await gone(page, 'GameSet_InfoWin');
    await openMenu(page, game, false);
    await game.press('GamePlayer_InfoWin/NameBtn');
    await page.locator(at('GamePlayer_InfoWin/NameEnterBtn')).waitFor();
  }],
  ['the task giver', async (page, game) => {
    await game.press('GamePlayer_InfoWin/CloseInputBtn');
    await tapTag(game, 'Task_NPC');
    await shown(page, 'GetTask_InfoWin');
  }],
  ['the practice hall', async (page, game) => {
    await game.press('GetTask_InfoWin/CloseBtn');
    await gone(page, 'GetTask_InfoWin');
    await tapTag(game, 'Practice_NPC');
    await shown(page, 'PracticeInfoWin');
  }],
  ['the forge', async (page, game) => {
    await game.press('PracticeInfoWin/CloseBtn');
    await gone(page, 'PracticeInfoWin');
    await tapTag(game, 'Forging');
    await shown(page, 'ForgingFurnace_InfoWin');
  }],
  ['the strengthening furnace', async (page, game) => {
    await game.press('ForgingFurnace_InfoWin/CloseBtn');
    await gone(page, 'ForgingFurnace_InfoWin');
    await openMenu(page, game, true);
    await game.press('ShrinkMenu_InfoWin/ForgingFurnaceBtn');
    await shown(page, 'StrengthenFurnace_InfoWin');
  }],
  ['the re-roll tab', async (page, game) => { await game.set('StrengthenFurnace_InfoWin/EquipXLTog', true); await sleep(300); }],
  ['the inlay', async (page, game) => {
    await game.press('StrengthenFurnace_InfoWin/CloseBtn');
    await gone(page, 'StrengthenFurnace_InfoWin');
    await openMenu(page, game, false);
    await tapTag(game, 'Gem_NPC');
    await shown(page, 'XiangQian_InfoWin');
  }],
  ['the gems', async (page, game) => {
    await game.press('XiangQian_InfoWin/CloseBtn');
    await gone(page, 'XiangQian_InfoWin');
    for (const id of [4001, 4102, 4202, 4307]) await game.api('POST', '/api/dev/give', { id, count: 3 });
    await openMenu(page, game, true);
    await game.press('ShrinkMenu_InfoWin/Gem_Btn');
    await shown(page, 'Gem_InfoWin');
  }],
  ['a gem', async (page, game) => { await game.press('Gem_InfoWin/GemTrans/0/Gem_Btn'); await shown(page, 'LookGems_InfoWin'); }],
  ['the factory', async (page, game) => {
    await game.press('LookGems_InfoWin/CloseBtn');
    await game.press('Gem_InfoWin/CloseBtn');
    await gone(page, 'Gem_InfoWin');
    await openMenu(page, game, false);
    await game.api('POST', '/api/dev/give', { id: 2001, count: 3 });
    await tapTag(game, 'Factory_NPC');
    await shown(page, 'FactoryInfoWin');
  }],
  ['a recipe', async (page, game) => { await game.press('FactoryInfoWin/FactoryContent/0/SelectBtn'); await sleep(300); }],
  ['the gift code keeper', async (page, game) => {
    await game.press('FactoryInfoWin/CloseBtn');
    await gone(page, 'FactoryInfoWin');
    await tapTag(game, 'CDkey_NPC');
    await shown(page, 'InputCDkey_InfoWin');
  }],
  ['the shop mall', async (page, game) => {
    await game.press('InputCDkey_InfoWin/CloseBtn');
    await gone(page, 'InputCDkey_InfoWin');
    await openMenu(page, game, true);
    await game.press('ShrinkMenu_InfoWin/ShopMallBtn');
    await shown(page, 'ShopMall_InfoWin');
  }],
  ['a shop good', async (page, game) => { await game.press('ShopMall_InfoWin/GoodsContent/0/SelectBtn'); await sleep(300); }],
  ['the lucky spin', async (page, game) => {
    await game.press('ShopMall_InfoWin/CloseBtn');
    await gone(page, 'ShopMall_InfoWin');
    await openMenu(page, game, true);
    await game.press('ShrinkMenu_InfoWin/LuckySpin_Btn');
    await shown(page, 'LuckySpin_InfoWin');
  }],
  ['the wheel\'s odds', async (page, game) => {
    await game.press('LuckySpin_InfoWin/OddsBtn');
    await page.locator(at('LuckySpin_InfoWin/OddsCloseBtn')).waitFor({ timeout: 5000 });
  }],
  ['a prize', async (page, game) => {
    await game.press('LuckySpin_InfoWin/OddsCloseBtn');
    await game.press('LuckySpin_InfoWin/ClikeButton');
    await game.advance(4);
    await page.locator(at('LuckySpin_InfoWin/EnterButton')).waitFor();
  }],
  ['fishing', async (page, game) => {
    await game.press('LuckySpin_InfoWin/EnterButton');
    await game.press('LuckySpin_InfoWin/CloseBtn');
    await gone(page, 'LuckySpin_InfoWin');
    await openMenu(page, game, true);
    await game.press('ShrinkMenu_InfoWin/GetFish_Btn');
    await shown(page, 'GetFish_InfoWin');
  }],
  ['the advertising panel', async (page, game) => {
    await game.press('GetFish_InfoWin/CloseBtn');
    await gone(page, 'GetFish_InfoWin');
    await openMenu(page, game, false);
    await tapTag(game, 'Ad_NPC');
    await shown(page, 'AD_InfoWin');
  }],
  ['travel', async (page, game) => {
    await game.press('AD_InfoWin/Close_Btn');
    await gone(page, 'AD_InfoWin');
    await tapTag(game, 'SpaceShip');
    await shown(page, 'Transfer_InfoWin');
  }],
  ['a market stall', async (page, game) => {
    await game.press('Transfer_InfoWin/MarkeScenceBtn');
    await until(async () => (await game.snapshot()).scene === '集贸市场', 'the market');
    await tapTag(game, 'Mark_NPC');
    await shown(page, 'Marke_InfoWin');
  }],
  ['a good of the stall', async (page, game) => { await game.press('Marke_InfoWin/GoodsContent/0/SelectBtn'); await sleep(300); }],
  ['a plot for sale', async (page, game) => {
    await game.press('Marke_InfoWin/CloseBtn');
    await gone(page, 'Marke_InfoWin');
    await game.press('CameraPos/ReturnBtn');
    await until(async () => (await game.snapshot()).scene === '天空之城', 'the king city');
    await tapTag(game, 'SpaceShip');
    await shown(page, 'Transfer_InfoWin');
    await game.press('Transfer_InfoWin/BuildScenceBtn');
    await until(async () => (await game.snapshot()).scene === '农场', 'the land');
    const plot = (await game.snapshot()).objects.find((o) => o.tag === 'Ground' && o.label === '待售土地');
    await game.api('POST', '/api/tap', { object: plot.id });
    await shown(page, 'BuyGround_InfoWin');
  }],
  ['the buildings', async (page, game) => {
    await game.press('BuyGround_InfoWin/BuyBtn');
    await gone(page, 'BuyGround_InfoWin');
    const plot = (await game.snapshot()).objects.find((o) => o.tag === 'Ground' && o.label !== '待售土地');
    await game.api('POST', '/api/tap', { object: plot.id });
    await shown(page, 'Build_InfoWin');
  }],
  ['a farm', async (page, game) => {
    await game.press('Build_InfoWin/BuildContent/0/BuildBtn').catch(async () => {
      const w = (await game.snapshot()).windows.find((x) => x.n === 'Build_InfoWin');
      const m = /"p":"(Build_InfoWin\/[^"]*\/0\/[^"]*Btn)"/.exec(JSON.stringify(w));
      if (m) await game.press(m[1]);
    });
    await sleep(300);
    await game.press('Build_InfoWin/CloseBtn').catch(() => {});
    const b = (await game.snapshot()).objects.find((o) => o.tag && o.tag !== 'Ground' && o.tag !== 'LandMark' && /Build|Farm|Ground/i.test(o.tag));
    if (b) await game.api('POST', '/api/tap', { object: b.id });
    await sleep(500);
  }],
  ['the world map', async (page, game) => {
    // Whatever card the building opened closes with its own close button.
    const card = (await game.snapshot()).windows.find((w) => w.layer === 0 && JSON.stringify(w).includes('/CloseBtn"'));
    if (card) await game.press(`${card.n}/CloseBtn`);
    await home(page, game);
    await tapTag(game, 'SpaceShip');
    await game.press('Transfer_InfoWin/WorldMapScenceBtn');
    await until(async () => (await game.snapshot()).scene === '世界地图', 'the world map');
  }],
  ['a stage', async (page, game) => {
    // The map opens on the newest stage for the player's level: the last one, which the test's
    // tables give six enemies.
    const s = (await game.snapshot()).objects.find((o) => o.id === SIX_ENEMIES_MARKER);
    assert(s, `the map did not open on ${SIX_ENEMIES_MARKER}`);
    await game.api('POST', '/api/tap', { object: s.id });
    await shown(page, 'WorldMapConfirm_InfoWin');
  }],
  ['a battle with six enemies', async (page, game) => {
    await game.devSet('Stamina', 1000);
    await game.press('WorldMapConfirm_InfoWin/FightBtn');
    await until(async () => (await game.snapshot()).scene === '战斗', 'the battlefield');
    await page.locator(at('Fight_InfoWin/AttackBtn')).waitFor({ timeout: 10000 });
  }, battleProblems],
  ['the escape question', async (page) => {
    await page.locator(at('Fight_InfoWin/EscapeBtn')).click();
    await page.locator('.ask').waitFor();
  }],
  ['the battle result', async (page, game) => {
    await page.locator('.ask .ask-no').click();
    await game.press('Fight_InfoWin/AutoBtn');
    // Six enemies take a while: the game's time is moved on twenty seconds at a time.
    await until(async () => {
      if ((await page.locator(win('VictoryOrDeath_InfoWin')).count()) > 0) return true;
      await game.api('POST', '/api/dev/advance', { seconds: 20 });
      return false;
    }, 'the result', 60000);
    await sleep(800);
  }],
  ['the zones', async (page, game) => {
    await game.press('VictoryOrDeath_InfoWin/BackKingScenceBtn');
    await home(page, game);
    await tapTag(game, 'Zone');
    await game.press('Zone_InfoWin/ZoneList/0/ZoneBtn');
    await shown(page, 'Zone_InfoWin');
  }],
  ['a zone run', async (page, game) => {
    await game.devSet('Stamina', 1000);
    await game.press('Zone_InfoWin/EnterBtn');
    await until(async () => (await game.snapshot()).scene === '副本', 'the zone');
    await shown(page, 'ZoneManager');
  }],
  ['a zone monster', async (page, game) => {
    await tapTag(game, 'Monster');
    await shown(page, 'FightConfirm_InfoWin');
  }],
  ['the mine cave', async (page, game) => {
    await game.press('FightConfirm_InfoWin/CloseBtn');
    await home(page, game);
    await tapTag(game, 'Mining_NPC');
    await shown(page, 'MiningCave_InfoWin');
  }],
  ['the wanted board', async (page, game) => {
    await game.press('MiningCave_InfoWin/CloseBtn');
    await gone(page, 'MiningCave_InfoWin');
    await openMenu(page, game, true);
    await game.press('ShrinkMenu_InfoWin/Arrest_Btn');
    await game.press('Arrest_InfoWin/RenovateBtn');
    await shown(page, 'Arrest_InfoWin');
  }],
  ['the treasure maps', async (page, game) => {
    await game.press('Arrest_InfoWin/CloseBtn');
    await gone(page, 'Arrest_InfoWin');
    await game.api('POST', '/api/dev/give', { id: 7001, count: 2 });
    await game.press('ShrinkMenu_InfoWin/TreasureMapBtn');
    await shown(page, 'TreasureMap_InfoWin');
  }],
  ['a treasure dig', async (page, game) => {
    await game.press('TreasureMap_InfoWin/MapList/0/OpenBtn');
    await shown(page, 'LookTreasureMap_InfoWin');
  }],
];

async function main() {
  const bin = findGame();
  const outDir = path.join(here, 'test-results', 'layout');
  fs.mkdirSync(outDir, { recursive: true });
  const args = ['--disable-gpu', '--no-first-run'];
  if (typeof process.getuid === 'function' && process.getuid() === 0) args.unshift('--no-sandbox');
  const browser = await chromium.launch({ executablePath: findChromium(), headless: true, args });
  const results = [];
  try {
    for (const size of SIZES) {
      const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'skycity-layout-'));
      dataWithSixEnemies(path.join(tmp, 'data'));
      const game = await new Game(bin, path.join(tmp, 'save.db'),
        ['--seed', '7', '--data', path.join(tmp, 'data'), '--web', path.join(repo, 'web')]).start();
      // axe is put into the page by the test, past the page's own script policy.
      const context = await browser.newContext({ viewport: size, deviceScaleFactor: 1, locale: 'zh-CN', bypassCSP: true });
      const page = await context.newPage();
      const errors = [];
      page.on('pageerror', (e) => errors.push(e.message));
      page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
      page.on('response', (r) => { if (r.status() >= 400 && !new URL(r.url()).pathname.startsWith('/api/')) errors.push(`${r.status()} ${r.url()}`); });
      try {
        await page.goto(game.url);
        let broken = false;
        for (const [what, reach, check] of STATES) {
          const label = `${size.width}x${size.height} ${what}`;
          const t0 = Date.now();
          if (broken) { results.push('skipped'); console.log(`skip - ${label}`); continue; }
          try {
            try {
              await reach(page, game);
            } catch (e) {
              broken = true; // the states after it start from where this one should have left the game
              throw e;
            }
            // Opening animations (a sheet sliding up, the scene's banner) settle first; endless ones go on.
            await page.evaluate(() => Promise.race([
              Promise.all(document.getAnimations().filter((a) => a.effect && a.effect.getTiming().iterations !== Infinity)
                .map((a) => a.finished.catch(() => {}))),
              new Promise((r) => setTimeout(r, 3500)),
            ]));
            await sleep(100);
            const problems = [...await page.evaluate(measure), ...(check ? await page.evaluate(check) : []),
              ...await axeProblems(page), ...errors.splice(0)];
            await page.screenshot({ path: path.join(outDir, `${size.width}-${what.replace(/\W+/g, '_')}.png`) });
            assert(problems.length === 0, problems.join('\n    '));
            results.push('passed');
            console.log(`ok - ${label} (${Date.now() - t0} ms)`);
          } catch (e) {
            results.push('failed');
            console.log(`not ok - ${label}\n    ${String(e.message || e)}`);
          }
        }
      } finally {
        await context.close();
        await game.stop();
        fs.rmSync(tmp, { recursive: true, force: true });
      }
    }
  } finally {
    await browser.close();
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
