#!/usr/bin/env node
// Records the golden replays by playing each scenario against a live skycity --record, then writes
// each recording's result. Usage (from the repository):
//   node tests/replays/record.mjs [BUILD_DIR or path to skycity] [scenario ...]
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { Game, findGame, sleep } from '../e2e/harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));

// Every button that can be pressed now, by path, with its texts (its label and its children's).
export function buttons(snap) {
  const out = [];
  const texts = (w) => [w.t || '', ...(w.c || []).flatMap(texts)];
  const walk = (w, base, inList) => {
    const p = base ? `${base}/${w.n}` : w.n;
    if (w.k === 'button' && !w.off) out.push({ p: w.p || p, t: texts(w).join(' ') });
    const nextBase = !base || w.k === 'list' || inList ? p : base;
    for (const c of w.c || []) walk(c, nextBase, w.k === 'list');
  };
  for (const w of snap.windows) walk(w, '', false);
  return out;
}

class Player {
  constructor(game) { this.game = game; }
  snap() { return this.game.snapshot(); }
  async buttons() { return buttons(await this.snap()); }
  async can(p) { return (await this.buttons()).some((b) => b.p === p); }
  async find(prefix, needle = '') {
    return (await this.buttons()).find((b) => b.p.startsWith(prefix) && b.t.includes(needle))?.p;
  }
  async press(p) { return this.game.api('POST', '/api/press', { path: p }); }
  async pressIf(p) { if (await this.can(p)) { await this.press(p); return true; } return false; }
  async tap(id) { return this.game.api('POST', '/api/tap', { object: id }); }
  async drag(dx) { return this.game.api('POST', '/api/drag', { dx }); }
  async advance(s) { return this.game.advance(s); }
  async set(field, value) { return this.game.devSet(field, value); }
  async give(id, count) { return this.game.api('POST', '/api/dev/give', { id, count }); }
  async setWidget(path, value) { return this.game.set(path, value); }
  async scene() { return (await this.snap()).scene; }
  async windowShown(n) { return (await this.snap()).windows.some((w) => w.n === n); }
}

const scenarios = {};

async function record(bin, name) {
  const file = path.join(here, `${name}.replay`);
  fs.rmSync(file, { force: true });
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'skycity-record-'));
  const seed = scenarios[name].seed;
  let game;
  const restart = async () => {
    if (game) await game.stop();
    game = await new Game(bin, path.join(tmp, 'save.db'), ['--seed', String(seed), '--record', file]).start();
    return new Player(game);
  };
  try {
    await scenarios[name].play(await restart(), restart);
  } finally {
    if (game) await game.stop();
    fs.rmSync(tmp, { recursive: true, force: true });
  }
  execFileSync(bin, ['--replay', file, '--update'], { stdio: 'inherit' });
}

async function main() {
  const bin = findGame();
  const names = process.argv.slice(3);
  for (const name of names.length ? names : Object.keys(scenarios)) {
    if (!scenarios[name]) throw new Error(`no scenario ${name} (there are: ${Object.keys(scenarios).join(', ')})`);
    console.log(`recording ${name}`);
    await record(bin, name);
  }
}

// ---- steps several scenarios share ----

async function newGame(p) {
  await p.press('GameMain_InfoWin/StartGame_Btn');
  await p.press('GameMain_InfoWin/Enter_Btn');
  await p.advance(1);
  await p.press('Dialog_InfoWin/DialogCloseBtn');
  // The tutorial's mask would allow one control at a time; these scenarios walk freely.
  await p.set('OpenGuide', 0);
  await p.advance(3);
}

async function menu(p, button) {
  if (!(await p.can(`ShrinkMenu_InfoWin/${button}`))) {
    await p.press('ShrinkMenu_InfoWin/ShrinkBtn');
    await p.advance(0.5);
  }
  await p.press(`ShrinkMenu_InfoWin/${button}`);
}

async function closeMenu(p) {
  if (await p.can('ShrinkMenu_InfoWin/KnapsackBtn')) {
    await p.press('ShrinkMenu_InfoWin/ShrinkBtn');
    await p.advance(0.5);
  }
}

async function levelUp(p) {
  await p.set('Current_Exp', 100000);
  await p.press('GamePlayer_InfoWin/UpLevelBtn');
  await p.press('GamePlayer_InfoWin/EnterUpBtn');
  await p.advance(0.5);
  while (await p.pressIf('Dialog_InfoWin/DialogCloseBtn')) await p.advance(0.5);
}

async function must(p, prefix, needle = '') {
  const b = await p.find(prefix, needle);
  if (!b) throw new Error(`no button under ${prefix} with ${needle}: ${JSON.stringify(await p.buttons())}`);
  return b;
}

async function useStarterGift(p) {
  await menu(p, 'KnapsackBtn');
  await p.press(await must(p, 'KnapsackWin/ContentTrans/', '新手礼包'));
  await p.press('LookKnapsack_InfoWin/Use_Btn');
  await p.advance(0.5);
  await p.pressIf('LookKnapsack_InfoWin/CloseBtn');
  await p.pressIf('Tip/CloseBtn');
  await p.press('KnapsackWin/CloseBtn');
  await closeMenu(p);
}

async function recruit(p, times) {
  await p.set('Diamond', 100 * times + 100);
  await menu(p, 'Recruit_Btn');
  for (let i = 0; i < times; i++) {
    await p.press('RecruitConfirm_InfoWin/Cost2000Btn');
    await p.advance(1);
    await p.press('RecruitConfirm_InfoWin/MaskCloseBtn');
  }
  await p.press('RecruitConfirm_InfoWin/CloseBtn');
  await closeMenu(p);
}

// Puts the first `count` heroes of the card list in the formation, one place each.
async function formation(p, count) {
  await menu(p, 'FightGroupBtn');
  for (let i = 0; i < count; i++) {
    if (!(await p.pressIf(`FightGroup_InfoWin/GroupTrans/${i}/AddBtn`))) continue;
    const pick = `Card_InfoWin/StaffContent/${i}/Current_ClikBtn`;
    if (!(await p.pressIf(pick))) await p.pressIf('Card_InfoWin/CloseBtn');
    await p.advance(0.2);
  }
  await p.press('FightGroup_InfoWin/CloseBtn');
  await closeMenu(p);
}

async function goTo(p, button, scene) {
  if ((await p.scene()) !== '天空之城') {
    await p.press('CameraPos/ReturnBtn');
    await p.advance(1.5);
  }
  await p.tap('space_ship');
  await p.press(`Transfer_InfoWin/${button}`);
  await p.advance(1.5);
  if ((await p.scene()) !== scene) throw new Error(`not in ${scene} but in ${await p.scene()}`);
}

async function backHome(p) {
  await p.press('CameraPos/ReturnBtn');
  await p.advance(1.5);
}

async function visible(p, id) {
  return (await p.game.api('GET', '/api/world')).objects.some((o) => o.id === id);
}

// Drags the world map until the stage's monster is in view.
async function showStage(p, id) {
  for (let i = 0; i < 12 && !(await visible(p, id)); i++) await p.drag(i < 6 ? 300 : -300);
  if (!(await visible(p, id))) throw new Error(`${id} never came into view`);
}

// Waits in real time, the frames running live, so the waiting costs the recording nothing.
async function waitFor(fn, what, timeout = 120000) {
  const end = Date.now() + timeout;
  for (;;) {
    if (await fn()) return;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(20);
  }
}

// Plays the battle to its result, `onTurn` polled while it lasts, then goes back to the map.
async function fightToResult(p, onTurn) {
  await waitFor(async () => {
    if (await p.windowShown('VictoryOrDeath_InfoWin')) return true;
    if (onTurn) await onTurn();
    return false;
  }, 'the battle result');
  const won = JSON.stringify((await p.snap()).windows.find((w) => w.n === 'VictoryOrDeath_InfoWin'));
  await waitFor(() => p.can('VictoryOrDeath_InfoWin/ContinueBtn'), 'the continue button');
  await p.press('VictoryOrDeath_InfoWin/ContinueBtn');
  await waitFor(async () => (await p.scene()) === '世界地图', 'the world map');
  return won.includes('胜利') ? 'won' : 'lost';
}

// ---- the scenarios ----

scenarios.new_player = {
  seed: 5,
  async play(p, restart) {
    await newGame(p);
    await useStarterGift(p);
    await levelUp(p);
    await recruit(p, 1);
    await formation(p, 1);
    await goTo(p, 'WorldMapScenceBtn', '世界地图');
    await showStage(p, 'world_monster_65001');
    await p.set('Stamina', 100);
    await p.tap('world_monster_65001');
    await p.press('WorldMapConfirm_InfoWin/FightBtn');
    await p.advance(1);
    await p.press('Fight_InfoWin/AutoBtn');
    await fightToResult(p);
    await levelUp(p);
    await menu(p, 'TaskBtn');
    await p.press('TaskManager/TaskGridTrans/0/ClickBtn');
    await p.press('TaskManager/CloseBtn');
    await closeMenu(p);
    await p.set('Glod', 20000);
    await goTo(p, 'BuildScenceBtn', '农场');
    await p.tap('ground_1');
    await p.press('BuyGround_InfoWin/BuyBtn');
    await p.tap('ground_1');
    await p.press('Build_InfoWin/BuildContent/0/BuildBtn');
    await p.advance(1);
    await p.tap('ground_1');
    await p.press('FarmInfoWin/CloseBtn');
    await backHome(p);
    await p.tap('save_npc');
    await p.advance(1);
    await p.press('Tip/CloseBtn');
    p = await restart();
    await p.press('GameMain_InfoWin/ContinueGame_Btn');
    await p.advance(4);
    await goTo(p, 'BuildScenceBtn', '农场');
    await backHome(p);
  },
};

// A team of five for the battles, with battle items in the bag.
async function team(p, fast = true, size = 5, items = [2202, 2203, 2206, 2207, 2208, 2209, 2210, 2211, 2212, 2213]) {
  await newGame(p);
  await useStarterGift(p);
  for (let i = 0; i < 5; i++) await levelUp(p);
  await recruit(p, 6);
  await formation(p, size);
  for (const id of items) await p.give(id, 20);
  await goTo(p, 'WorldMapScenceBtn', '世界地图');
  if (fast) await p.press('SpeedUp/TestBtn');  // time x30: auto battles play out in seconds
}

async function enterStage(p, n) {
  const id = `world_monster_${65001 + n}`;
  await showStage(p, id);
  await p.set('Stamina', 100);
  await p.tap(id);
  await p.press('WorldMapConfirm_InfoWin/FightBtn');
  await waitFor(async () => (await p.scene()) === '战斗', `the battle of ${id}`);
  await waitFor(() => p.can('Fight_InfoWin/AutoBtn'), 'the battle buttons');
}

function roundText(snap) {
  const fight = snap.windows.find((w) => w.n === 'Fight_InfoWin');
  return fight ? (fight.c || []).find((c) => c.n === 'HuiHeText')?.t : undefined;
}

// One turn of a hand battle, when it is the player's: the action `choose` picks for the k-th turn,
// then its target. True when something was pressed.
async function handTurn(p, choose, k) {
  const bs = await p.buttons();
  const has = (q) => bs.find((b) => b.p === q);
  const pending = bs.filter((b) => b.p.endsWith('/SelectBtn'));
  if (pending.length) return p.press(pending[k % pending.length].p).then(() => true);
  if (!has('Fight_InfoWin/AttackBtn')) return false;
  const action = choose(k);
  if (action === 'item') {
    await p.press('Fight_InfoWin/PropBtn');
    const use = (await p.buttons()).filter((b) => b.t.includes('使用'));
    if (use.length) await p.press(use[k % use.length].p);
  } else if (action !== 'attack' && has(`Fight_InfoWin/${action}`)) {
    await p.press(`Fight_InfoWin/${action}`);
  } else {
    await p.press('Fight_InfoWin/AttackBtn');
  }
  const targets = (await p.buttons()).filter((b) => b.p.endsWith('/SelectBtn'));
  if (targets.length) await p.press(targets[k % targets.length].p);
  else await p.pressIf('Fight_InfoWin/ExitSkillBtn');
  return true;
}

// The whole tutorial from a new game: every step's highlighted control pressed once its mask has
// settled, a press outside the hole and one while it shrinks refused, then the tutorial's fight.
scenarios.tutorial = {
  seed: 61,
  async play(p) {
    const settle = () => p.advance(1.05);
    await p.press('GameMain_InfoWin/StartGame_Btn');
    await p.press('GameMain_InfoWin/Enter_Btn');
    await p.advance(0.5);
    await p.press('Dialog_InfoWin/DialogCloseBtn');
    const refused = (control) => p.press(control).then(
      () => { throw new Error(`${control} went through the mask`); }, () => {});
    await refused('ShrinkMenu_InfoWin/ShrinkBtn');  // the hole still shrinks
    await settle();
    await refused('GamePlayer_InfoWin/AddGlodBtn');  // outside the hole
    const path = [
      'ShrinkMenu_InfoWin/ShrinkBtn', 'ShrinkMenu_InfoWin/KnapsackBtn', 'KnapsackWin/ContentTrans/0/Current_ClikBtn',
      'LookKnapsack_InfoWin/Use_Btn', 'Dialog_InfoWin/DialogCloseBtn', 'ShrinkMenu_InfoWin/ViewCardBtn',
      'Card_InfoWin/StaffContent/0/Current_ClikBtn', 'StaffProp_InfoWin/WeaponBtn',
      'Equip_InfoWin/EquipContent/0/Current_ClikBtn', 'LookEquip_InfoWin/Select_Btn', 'StaffProp_InfoWin/CloseBtn',
      'Dialog_InfoWin/DialogCloseBtn', 'ShrinkMenu_InfoWin/KnapsackBtn', 'KnapsackWin/ContentTrans/0/Current_ClikBtn',
      'LookKnapsack_InfoWin/Use_Btn', 'Dialog_InfoWin/DialogCloseBtn', 'GamePlayer_InfoWin/UpLevelBtn',
      'GamePlayer_InfoWin/EnterUpBtn', 'ShrinkMenu_InfoWin/FightGroupBtn', 'FightGroup_InfoWin/GroupTrans/0/AddBtn',
      'Card_InfoWin/StaffContent/0/Current_ClikBtn', 'FightGroup_InfoWin/CloseBtn', 'Transfer_InfoWin/WorldMapScenceBtn',
      'WorldMapConfirm_InfoWin/FightBtn',
    ];
    for (const control of path) {
      await p.press(control);
      await settle();
    }
    await waitFor(async () => (await p.scene()) === '战斗', 'the tutorial\'s battle');
    await waitFor(() => p.can('Fight_InfoWin/AutoBtn'), 'the battle buttons');
    await p.press('Fight_InfoWin/AutoBtn');
    await fightToResult(p);
    await p.advance(0.5);
    while (await p.pressIf('Dialog_InfoWin/DialogCloseBtn')) await p.advance(0.5);
  },
};

scenarios.battles_auto = {
  seed: 21,
  async play(p) {
    await team(p);
    for (let i = 0; i < 35; i++) {
      await enterStage(p, i % 20);
      if (i % 10 === 9) await p.press('Fight_InfoWin/EscapeBtn');
      else await p.press('Fight_InfoWin/AutoBtn');
      const result = await fightToResult(p);
      if (i % 8 === 7) await levelUp(p);
      console.log(i, result);
    }
  },
};

scenarios.battles_hand = {
  seed: 22,
  async play(p) {
    await team(p, false);
    const actions = ['Skill1Btn', 'attack', 'Skill2Btn', 'item', 'attack'];
    const stages = [0, 1, 2, 5, 19, 3, 8, 15, 4, 10, 6, 17, 7, 12];  // with the round limit's: 50 battles in all
    for (let i = 0; i < stages.length; i++) {
      await enterStage(p, stages[i]);
      let k = i;
      // Every fourth battle is handed to auto fight after a few turns.
      const result = await fightToResult(p, async () => {
        if (i % 4 === 3 && k === i + 4 && (await p.pressIf('Fight_InfoWin/AutoBtn'))) k++;
        if (await handTurn(p, (j) => actions[j % actions.length], k)) k++;
        else await p.advance(2);
      });
      console.log(i, result);
    }
  },
};

scenarios.battle_round_limit = {
  seed: 23,
  async play(p) {
    // Two heroes keep the recording short; healing and guarding potions only.
    await team(p, false, 2, [2202, 2203, 2204, 2209]);
    // Items every turn and no blow struck: the round limit ends it.
    await enterStage(p, 0);
    let k = 0;
    let rounds;
    const result = await fightToResult(p, async () => {
      rounds = roundText(await p.snap()) || rounds;
      if (await handTurn(p, () => 'item', k)) k++;
      else await p.advance(2);
    });
    console.log('item turns only', result, rounds);
  },
};

// The battle log: opened from the command panel while a hand battle runs (and refused taps on the
// battle under it), followed as the battle goes on, filtered by unit; then from the result window,
// a second battle escaped, and the first one chosen again from the list.
scenarios.battle_log = {
  seed: 24,
  async play(p) {
    await team(p, false, 3);
    await enterStage(p, 2);
    await p.press('Fight_InfoWin/LogBtn');
    await p.press('Fight_InfoWin/AttackBtn').then(() => { throw new Error('the battle took a press under the log'); }, () => {});
    await p.press('BattleLog_InfoWin/CloseBtn');
    const actions = ['Skill1Btn', 'item', 'attack'];
    let k = 0;
    while (k < 6) {
      if (await handTurn(p, (j) => actions[j % actions.length], k)) k++;
      else await p.advance(2);
    }
    await waitFor(() => p.can('Fight_InfoWin/LogBtn'), 'the command panel');
    await p.press('Fight_InfoWin/LogBtn');
    await p.setWidget('BattleLog_InfoWin/UnitDrop', 1);
    await p.setWidget('BattleLog_InfoWin/UnitDrop', 4);
    await p.press('BattleLog_InfoWin/CloseBtn');
    await p.press('Fight_InfoWin/AutoBtn');
    await waitFor(async () => {
      if (await p.windowShown('VictoryOrDeath_InfoWin')) return true;
      await p.advance(2);
      return false;
    }, 'the battle result');
    await p.advance(2);
    await p.press('VictoryOrDeath_InfoWin/LogBtn');
    await p.setWidget('BattleLog_InfoWin/UnitDrop', 2);
    await p.press('BattleLog_InfoWin/CloseBtn');
    await p.press('VictoryOrDeath_InfoWin/ContinueBtn');
    await waitFor(async () => (await p.scene()) === '世界地图', 'the world map');
    await enterStage(p, 3);
    await p.press('Fight_InfoWin/EscapeBtn');
    await waitFor(() => p.windowShown('VictoryOrDeath_InfoWin'), 'the escape');
    await p.press('VictoryOrDeath_InfoWin/LogBtn');
    await p.setWidget('BattleLog_InfoWin/BattleDrop', 1);
    await p.setWidget('BattleLog_InfoWin/UnitDrop', 3);
    await p.press('BattleLog_InfoWin/CloseBtn');
    await p.press('VictoryOrDeath_InfoWin/BackKingScenceBtn');
  },
};

// Taps each built plot and takes what its building made.
async function collectAll(p, plots) {
  for (const g of plots) {
    await p.tap(g);
    for (const w of ['FarmInfoWin', 'PastrueInfoWin', 'House_InfoWin']) {
      if (await p.pressIf(`${w}/GetProductBtn`)) await p.pressIf('Tip/CloseBtn');
      await p.pressIf(`${w}/CloseBtn`);
    }
  }
}

scenarios.land = {
  seed: 31,
  async play(p) {
    await newGame(p);
    for (let i = 0; i < 8; i++) await levelUp(p);
    await recruit(p, 4);
    await p.set('Glod', 2000000);
    // Fertiliser for the fields, feed for the pastures (what each consumes per minute).
    for (const id of [2019, 2020, 2021]) await p.give(id, 5000);
    for (const id of [2001, 2002, 2003, 2401, 2402, 2403]) await p.give(id, 3000);
    await goTo(p, 'BuildScenceBtn', '农场');
    const plots = [];
    const tabs = ['FarmToggle', 'PastrueToggle', 'OtherToggle'];
    for (let g = 1; g <= 12; g++) {
      const id = `ground_${g}`;
      await p.tap(id);
      if (!(await p.pressIf('BuyGround_InfoWin/BuyBtn'))) { console.log(id, JSON.stringify(await p.buttons())); continue; }
      await p.tap(id);
      // Farms, pastures and houses in turn, a different building of the kind each time.
      await p.game.set(`Build_InfoWin/TabTrans/${tabs[g % 3]}`, true);
      const choices = (await p.buttons()).filter((b) => b.p.startsWith('Build_InfoWin/BuildContent/'));
      if (!choices.length) { console.log(id, 'nothing to build', JSON.stringify(await p.buttons())); await p.pressIf('Build_InfoWin/CloseBtn'); continue; }
      await p.press(choices[Math.floor(g / 3) % choices.length].p);
      await p.advance(1);
      await p.pressIf('Tip/CloseBtn');
      plots.push(id);
      await p.tap(id);
      console.log(id, choices.length, (await p.snap()).windows.map((w) => w.n).join(','));
      // A hero to work the farms and pastures where there is one to send.
      for (const w of ['FarmInfoWin', 'PastrueInfoWin']) {
        if (await p.pressIf(`${w}/AddStaffBtn`)) {
          const pick = await p.find('Card_InfoWin/StaffContent/');
          if (pick) await p.press(pick); else await p.pressIf('Card_InfoWin/CloseBtn');
        }
        await p.pressIf(`${w}/CloseBtn`);
      }
      await p.pressIf('House_InfoWin/CloseBtn');
    }
    // 2000 game minutes, collecting every 500.
    for (let i = 0; i < 4; i++) {
      await p.advance(30000);
      await collectAll(p, plots);
    }
    console.log((await p.game.api('GET', '/api/world')).objects.map((o) => o.id + ':' + o.label).join(' '));
    await backHome(p);
    await p.tap('save_npc');
    await p.pressIf('Tip/CloseBtn');
  },
};

// Opens the task list and hands in every task that is done; gives the tasks' lines.
async function handInTasks(p) {
  await menu(p, 'TaskBtn');
  for (let i = 0; i < 12; i++) {
    const cell = await p.find(`TaskManager/TaskGridTrans/${i}/ClickBtn`);
    if (!cell) break;
    await p.press(cell);
    if (await p.pressIf('TaskManager/FinishedBtn')) {
      await p.advance(0.5);
      await p.pressIf('Tip/CloseBtn');
      while (await p.pressIf('Dialog_InfoWin/DialogCloseBtn')) await p.advance(0.5);
      i = -1;  // the list changed
    }
  }
  const lines = (await p.buttons()).filter((b) => b.p.startsWith('TaskManager/TaskGridTrans/')).map((b) => b.t.trim());
  await p.pressIf('TaskManager/CloseBtn');
  await closeMenu(p);
  return lines.join(' | ');
}

// A farm, a pasture and an inn collected every ten game minutes for two game hours, the inn's
// repairs running the diamonds below zero.
scenarios.land_cycles = {
  seed: 71,
  async play(p) {
    await newGame(p);
    for (let i = 0; i < 8; i++) await levelUp(p);
    await recruit(p, 2);
    await p.set('Glod', 2000000);
    await p.set('Diamond', 30);
    for (const id of [2019, 2020, 2021]) await p.give(id, 12);
    for (const id of [2001, 2002, 2003, 2401, 2402, 2403]) await p.give(id, 3000);
    await goTo(p, 'BuildScenceBtn', '农场');
    const plots = [];
    for (const [g, tab] of [[1, 'FarmToggle'], [2, 'PastrueToggle'], [3, 'OtherToggle']]) {
      const id = `ground_${g}`;
      await p.tap(id);
      await p.press('BuyGround_InfoWin/BuyBtn');
      await p.tap(id);
      await p.game.set(`Build_InfoWin/TabTrans/${tab}`, true);
      const choices = (await p.buttons()).filter((b) => b.p.startsWith('Build_InfoWin/BuildContent/'));
      await p.press(choices[0].p);
      await p.advance(1);
      await p.pressIf('Tip/CloseBtn');
      plots.push(id);
      await p.tap(id);
      if (await p.pressIf('FarmInfoWin/AddStaffBtn')) {
        const pick = await p.find('Card_InfoWin/StaffContent/');
        if (pick) await p.press(pick); else await p.pressIf('Card_InfoWin/CloseBtn');
      }
      for (const w of ['FarmInfoWin', 'PastrueInfoWin', 'House_InfoWin']) await p.pressIf(`${w}/CloseBtn`);
    }
    // Every ten game minutes for two hours; more fertiliser after the first hour.
    for (let i = 0; i < 12; i++) {
      if (i === 6) for (const id of [2019, 2020, 2021]) await p.give(id, 200);
      await p.advance(600);
      await collectAll(p, plots);
    }
    await backHome(p);
    await p.tap('save_npc');
    await p.pressIf('Tip/CloseBtn');
  },
};

scenarios.tasks = {
  seed: 41,
  async play(p) {
    await newGame(p);
    await levelUp(p);
    await levelUp(p);  // the first main task
    await goTo(p, 'MarkeScenceBtn', '集贸市场');
    await backHome(p);
    console.log('after the market:', await handInTasks(p));
    for (let i = 0; i < 18; i++) await levelUp(p);
    await recruit(p, 6);
    await formation(p, 5);
    // A random task and the task chain from the task NPC; the chain's first ring is given up and taken again.
    await p.tap('task_npc');
    await p.press('GetTask_InfoWin/RandomTaskBtn');
    await p.press('GetTask_InfoWin/ChainTaskBtn');
    await p.pressIf('GetTask_InfoWin/CloseBtn');
    console.log('taken:', await handInTasks(p));
    await menu(p, 'TaskBtn');
    const chain = await must(p, 'TaskManager/TaskGridTrans/', '任务链');
    await p.press(chain);
    await p.press('TaskManager/GiveUpBtn');
    await p.advance(0.5);
    await p.pressIf('Tip/CloseBtn');
    await p.pressIf('TaskManager/CloseBtn');
    await closeMenu(p);
    await p.tap('task_npc');
    await p.press('GetTask_InfoWin/ChainTaskBtn');
    await p.pressIf('GetTask_InfoWin/CloseBtn');
    console.log('chain again:', await handInTasks(p));
    // The random task's monsters, fought on auto until it can be handed in.
    await goTo(p, 'WorldMapScenceBtn', '世界地图');
    await p.press('SpeedUp/TestBtn');
    for (let i = 0; i < 6; i++) {
      await enterStage(p, 11);
      await p.press('Fight_InfoWin/AutoBtn');
      await fightToResult(p);
    }
    await p.press('SpeedUp/TestBtn');
    console.log('after the fights:', await handInTasks(p));
    await backHome(p);
    await p.tap('save_npc');
    await p.pressIf('Tip/CloseBtn');
  },
};

// The zone, the cave, the wanted list and the treasure maps; battles are decided by the
// development setting, the places' own rules are what is recorded.
scenarios.zones = {
  seed: 31,
  async play(p) {
    await newGame(p);
    for (let i = 0; i < 2; i++) await levelUp(p);
    await recruit(p, 1);
    await formation(p, 1);
    await p.set('Player_Level', 14);
    await levelUp(p);  // 15 opens the wanted list and the maps
    await p.set('Player_Level', 30);
    await p.set('Stamina', 1000);
    const decide = async (won) => {
      await waitFor(async () => (await p.scene()) === '战斗', 'a battle');
      await p.set('BattleResult', won ? 1 : 0);
      await p.advance(2);  // the rewards are paid cell by cell
      await p.press('VictoryOrDeath_InfoWin/ContinueBtn');
      await p.advance(1.5);
    };
    const objects = async (tag) => (await p.game.api('GET', '/api/world')).objects.filter((o) => o.tag === tag).map((o) => o.id);

    // A whole zone run, the loot picked up, the door home; then a run lost to the clock.
    await p.tap('zone');
    await p.press('Zone_InfoWin/ZoneList/1/ZoneBtn').catch(() => {});  // locked at 30: refused, and recorded so
    await p.press('Zone_InfoWin/ZoneList/0/ZoneBtn');
    await p.press('Zone_InfoWin/EnterBtn');
    await p.advance(1.5);
    for (let step = 0; step < 3; step++) {
      const [monster] = await objects('Monster');
      await p.tap(monster);
      await p.press('FightConfirm_InfoWin/FightBtn');
      await decide(true);
      // Drops may lie over each other and a tap takes the one on top: tap what is left, top first.
      for (let left = await objects('DropProps'); left.length; left = await objects('DropProps')) await p.tap(left[left.length - 1]);
    }
    await p.tap('zone_transfer_door');
    await p.advance(1.5);
    await p.tap('zone');
    await p.press('Zone_InfoWin/ZoneList/0/ZoneBtn');
    await p.press('Zone_InfoWin/EnterBtn');
    await p.advance(1.5);
    const [first] = await objects('Monster');
    await p.tap(first);
    await p.press('FightConfirm_InfoWin/FightBtn');
    await decide(true);
    await p.advance(600);
    await p.press('VictoryOrDeath_InfoWin/ContinueBtn');
    await p.advance(1.5);

    // The cave: two layers won, the third lost.
    await p.tap('mining_npc');
    await p.advance(1.5);
    for (const won of [true, true, false]) {
      await p.press('MiningCave_InfoWin/NextLayersBtn');
      await decide(won);
    }

    // The wanted board, a bounty won and one lost.
    await p.set('Diamond', 250);
    await menu(p, 'Arrest_Btn');
    await p.press('Arrest_InfoWin/RenovateBtn');
    for (const won of [true, false]) {
      await p.press(`Arrest_InfoWin/ArrestList/${won ? 0 : 1}/ReceivingBtn`);
      await decide(won);
      await menu(p, 'Arrest_Btn');
    }
    await p.press('Arrest_InfoWin/RenovateBtn');
    await p.press('Arrest_InfoWin/RenovateBtn');  // too few diamonds
    await p.pressIf('Tip/CloseBtn');
    await p.press('Arrest_InfoWin/CloseBtn');

    // Three maps: a find with the last pickaxe, three misses, a dig that runs out of time.
    await p.give(7001, 3);
    await menu(p, 'TreasureMapBtn');
    await p.press('TreasureMap_InfoWin/MapList/0/OpenBtn');
    for (let i = 0; i < 2; i++) {
      await p.press('LookTreasureMap_InfoWin/MapBtn');
      await p.pressIf('Tip/CloseBtn');
    }
    await p.press('LookTreasureMap_InfoWin/MapTransBtn');
    await p.advance(1);
    await p.press('LookTreasureMap_InfoWin/CloseBtn');
    await p.press('TreasureMap_InfoWin/MapList/0/OpenBtn');
    for (let i = 0; i < 3; i++) {
      await p.press('LookTreasureMap_InfoWin/MapBtn');
      await p.pressIf('Tip/CloseBtn');
    }
    await p.press('TreasureMap_InfoWin/MapList/0/OpenBtn');
    await p.advance(21);
    await p.pressIf('Tip/CloseBtn');
    await p.tap('save_npc');
    await p.advance(1);
  },
};

// The feed: a farm's harvest and full stamina come as 消息, the list taps through to the farm and
// the world map, the entries go when collected and spent; then the odds of recruiting and the wheel.
scenarios.feed = {
  seed: 81,
  async play(p) {
    await newGame(p);
    for (let i = 0; i < 5; i++) await levelUp(p);
    await p.set('Glod', 500000);
    await p.give(2019, 100);
    await goTo(p, 'BuildScenceBtn', '农场');
    await p.tap('ground_1');
    await p.press('BuyGround_InfoWin/BuyBtn');
    await p.tap('ground_1');
    await p.game.set('Build_InfoWin/TabTrans/FarmToggle', true);
    await p.press((await p.buttons()).find((b) => b.p.startsWith('Build_InfoWin/BuildContent/')).p);
    await p.advance(1);
    await p.pressIf('Tip/CloseBtn');
    await backHome(p);
    await p.set('Stamina', 985);
    await p.advance(400);  // the farm's cycle and the stamina's last two minutes
    await p.press('GamePlayer_InfoWin/FeedBtn');
    await p.press(await must(p, 'Feed_InfoWin/FeedList/', '可以收获'));
    await p.advance(1.5);
    await p.press('FarmInfoWin/GetProductBtn');
    await p.press('FarmInfoWin/CloseBtn');
    await p.press('GamePlayer_InfoWin/FeedBtn');
    await p.press(await must(p, 'Feed_InfoWin/FeedList/', '体力已满'));
    await p.advance(1.5);
    await p.set('Stamina', 500);
    await backHome(p);
    await p.set('Diamond', 1000);
    await menu(p, 'Recruit_Btn');
    await p.press('RecruitConfirm_InfoWin/OddsBtn');
    await p.press('RecruitConfirm_InfoWin/OddsCloseBtn');
    await p.press('RecruitConfirm_InfoWin/CloseBtn');
    await menu(p, 'LuckySpin_Btn');
    await p.press('LuckySpin_InfoWin/OddsBtn');
    await p.press('LuckySpin_InfoWin/OddsCloseBtn');
    await p.press('LuckySpin_InfoWin/CloseBtn');
    await closeMenu(p);
  },
};

scenarios.recruiting = {
  seed: 51,
  async play(p) {
    await newGame(p);
    await levelUp(p);
    await p.set('Diamond', 5000);
    await menu(p, 'Recruit_Btn');
    for (let i = 0; i < 3; i++) {
      await p.press('RecruitConfirm_InfoWin/Cost20000Btn');
      await p.advance(1);
      await p.press('Recruit_InfoWin/CloseBtn');  // the ten results
    }
    for (let i = 0; i < 5; i++) {
      await p.press('RecruitConfirm_InfoWin/Cost2000Btn');
      await p.advance(1);
      await p.press('RecruitConfirm_InfoWin/MaskCloseBtn');
    }
    // Too few diamonds for ten more.
    await p.set('Diamond', 50);
    await p.press('RecruitConfirm_InfoWin/Cost20000Btn');
    await p.advance(0.5);
    await p.pressIf('Tip/CloseBtn');
    await p.pressIf('RecruitConfirm_InfoWin/MaskCloseBtn');
    await p.press('RecruitConfirm_InfoWin/CloseBtn');
    await menu(p, 'ViewCardBtn');
    const cards = (await p.buttons()).filter((b) => b.p.startsWith('Card_InfoWin/StaffContent/'));
    console.log('heroes:', cards.map((b) => b.t.trim()).join(' | '));
    await p.press(cards[0].p);
    await p.advance(0.5);
    await p.press('Card_InfoWin/ChipsTabBtn');  // duplicates became chips
    await p.advance(0.5);
    await p.pressIf('Card_InfoWin/CloseBtn');
    await closeMenu(p);
    await p.tap('save_npc');
    await p.pressIf('Tip/CloseBtn');
  },
};

// The world map opening on the newest stage the player's level allows (its marker in view
// without a drag), and a fight on it at x30 that comes back to the map.
scenarios.world_map = {
  seed: 71,
  async play(p) {
    await newGame(p);
    await useStarterGift(p);
    await levelUp(p);
    await recruit(p, 1);
    await formation(p, 1);
    for (const level of [1, 6, 14, 35]) {
      await p.set('Player_Level', level);
      await goTo(p, 'WorldMapScenceBtn', '世界地图');
      const id = `world_monster_${65000 + Math.min(level, 20)}`;
      if (!(await visible(p, id))) throw new Error(`the map did not open on ${id} at level ${level}`);
      await p.tap(id);
      await p.press('WorldMapConfirm_InfoWin/CloseBtn');
      await backHome(p);
    }
    await p.set('Player_Level', 6);
    await goTo(p, 'WorldMapScenceBtn', '世界地图');
    await p.press('SpeedUp/TestBtn');
    await p.set('Stamina', 100);
    await p.tap('world_monster_65006');
    await p.press('WorldMapConfirm_InfoWin/FightBtn');
    await p.advance(1);
    await p.press('Fight_InfoWin/AutoBtn');
    await fightToResult(p);
    await p.tap('world_monster_65006');
    await p.press('WorldMapConfirm_InfoWin/CloseBtn');
  },
};

scenarios.hero = {
  seed: 61,
  async play(p) {
    await newGame(p);
    await useStarterGift(p);
    await levelUp(p);
    await recruit(p, 1);
    // The hero view: the starter weapon and clothes go on from their empty slots.
    await menu(p, 'ViewCardBtn');
    await p.press('Card_InfoWin/StaffContent/0/Current_ClikBtn');
    await p.advance(0.5);
    for (const slot of ['WeaponBtn', 'ClothesBtn']) {
      await p.press(`StaffProp_InfoWin/${slot}`);
      await p.press('Equip_InfoWin/EquipContent/0/Current_ClikBtn');
      await p.press('LookEquip_InfoWin/Select_Btn');
      await p.advance(0.3);
    }
    // A worn piece: its view, then off and on again through the change list.
    await p.press('StaffProp_InfoWin/ClothesBtn');
    await p.press('LookEquip_InfoWin/TX_Btn');
    await p.press('StaffProp_InfoWin/ClothesBtn');
    await p.press('Equip_InfoWin/EquipContent/0/Current_ClikBtn');
    await p.press('LookEquip_InfoWin/Select_Btn');
    // Attribute points: three on strength, one taken back, saved, then all taken back.
    await p.game.api('POST', '/api/set', { path: 'StaffProp_InfoWin/AddPointTog', value: true });
    for (let i = 0; i < 3; i++) await p.press('StaffProp_InfoWin/PwoerAddBtn');
    await p.press('StaffProp_InfoWin/PwoerSubBtn');
    await p.press('StaffProp_InfoWin/Save_Btn');
    await p.pressIf('Tip/CloseBtn');
    await p.press('StaffProp_InfoWin/Launder_Btn');
    await p.pressIf('Tip/CloseBtn');
    // Stars: too few shards.
    await p.game.api('POST', '/api/set', { path: 'StaffProp_InfoWin/UpGradeTog', value: true });
    await p.pressIf('StaffProp_InfoWin/Up_Btn');
    await p.pressIf('Tip/CloseBtn');
    await p.press('StaffProp_InfoWin/CloseBtn');
    await p.press('Card_InfoWin/CloseBtn');
    // The equipment list: two pieces dismantled.
    await menu(p, 'Equip_Btn');
    await p.press('Equip_InfoWin/OpenResolve_Btn');
    for (let i = 0; i < 2; i++) {
      await p.press(`Equip_InfoWin/EquipContent/${i}/Current_ClikBtn`);
      await p.press('LookEquip_InfoWin/CloseBtn');
    }
    await p.press('Equip_InfoWin/Resolve_Btn');
    await p.advance(0.5);
    await p.press('Equip_InfoWin/CloseBtn');
    await closeMenu(p);
    // The practice hall: steps with gold until a level, and the training item missing.
    await p.set('Glod', 20000);
    await p.tap('practice_npc');
    for (let i = 0; i < 2; i++) await p.press('PracticeInfoWin/Learn10Btn');
    await p.press('PracticeInfoWin/UsePropBtn');
    await p.pressIf('Tip/CloseBtn');
    await p.game.api('POST', '/api/set', { path: 'PracticeInfoWin/Tab5', value: true });
    await p.press('PracticeInfoWin/Learn1Btn');
    await p.press('PracticeInfoWin/CloseBtn');
    await p.tap('save_npc');
    await p.pressIf('Tip/CloseBtn');
  },
};

scenarios.furnaces = {
  seed: 61,
  async play(p) {
    const give = (id, count) => p.give(id, count);
    const setWidget = (path, value) => p.game.api('POST', '/api/set', { path, value });
    const closeTip = async () => { await p.advance(0.2); await p.pressIf('Tip/CloseBtn'); };
    await newGame(p);
    const level = async () => {
      const find = (w) => (w.n === 'Prop_LevelText' ? w : (w.c || []).map(find).find(Boolean));
      const bar = (await p.snap()).windows.find((w) => w.n === 'GamePlayer_InfoWin');
      return Number((bar && find(bar) || {}).t || 0);
    };
    for (let i = 0; i < 20 && (await level()) < 10; i++) await levelUp(p);
    await p.set('Glod', 3000000);
    // The forge: materials short, then three weapons and a pair of trousers of the tier.
    await p.tap('forging');
    await p.press('ForgingFurnace_InfoWin/MakeBtn');
    await closeTip();
    await give(2035, 40);
    await give(2054, 40);
    for (let i = 0; i < 3; i++) await p.press('ForgingFurnace_InfoWin/MakeBtn');
    await setWidget('ForgingFurnace_InfoWin/PantsTog', true);
    await p.press('ForgingFurnace_InfoWin/MakeBtn');
    await p.advance(1.5);
    await p.press('ForgingFurnace_InfoWin/CloseBtn');
    // The strengthening furnace: a forged piece up to where it fails, then a re-roll kept.
    await give(2045, 200);
    await give(2046, 200);
    await give(2060, 200);
    await give(2047, 200);
    await menu(p, 'ForgingFurnaceBtn');
    await p.press('StrengthenFurnace_InfoWin/PutEquipBtn');
    await p.press(await must(p, 'Equip_InfoWin/'));
    await p.press('LookEquip_InfoWin/Select_Btn');
    for (let i = 0; i < 12; i++) {
      if (!(await p.can('StrengthenFurnace_InfoWin/StrengthenBtn'))) break;
      await p.press('StrengthenFurnace_InfoWin/StrengthenBtn');
      await closeTip();
    }
    await setWidget('StrengthenFurnace_InfoWin/EquipXLTog', true);
    await p.press('StrengthenFurnace_InfoWin/Xl_Btn');
    await closeTip();
    await p.pressIf('StrengthenFurnace_InfoWin/Save_Btn');
    await p.press('StrengthenFurnace_InfoWin/CloseBtn');
    // The inlay: a suit piece gets a red and a blue gem, the blue one swapped for a better one.
    await give(3218, 1);
    await give(4001, 2);
    await give(4201, 1);
    await give(4202, 1);
    await closeMenu(p);
    await p.tap('gem_npc');
    await p.press('XiangQian_InfoWin/DKXQBB_Btn');
    await p.press(await must(p, 'Equip_InfoWin/', '幽暗护腿'));
    await p.press('LookEquip_InfoWin/Select_Btn');
    for (const [socket, gem] of [['Kong1Btn', '一级红宝石'], ['Kong3Btn', '一级蓝宝石']]) {
      await p.press(`XiangQian_InfoWin/${socket}`);
      await p.press(await must(p, 'Gem_InfoWin/GemTrans/', gem));
      await p.press('LookGems_InfoWin/SelectBtn');
    }
    await p.press('XiangQian_InfoWin/Kong3Btn');
    await p.press('LookGems_InfoWin/GH_Btn');
    await p.press(await must(p, 'Gem_InfoWin/GemTrans/', '二级蓝宝石'));
    await p.press('LookGems_InfoWin/SelectBtn');
    await p.press('XiangQian_InfoWin/Kong1Btn');
    await p.press('LookGems_InfoWin/TX_Btn');
    await p.press('XiangQian_InfoWin/CloseBtn');
    // The menu's gem list sells two gems.
    await menu(p, 'Gem_Btn');
    for (let i = 0; i < 2; i++) {
      await p.press(await must(p, 'Gem_InfoWin/GemTrans/'));
      await p.press('LookGems_InfoWin/ResBtn');
    }
    await p.press('Gem_InfoWin/CloseBtn');
    await closeMenu(p);
    await p.tap('save_npc');
    await p.pressIf('Tip/CloseBtn');
  },
};

scenarios.economy = {
  seed: 77,
  async play(p) {
    await newGame(p);
    for (let i = 0; i < 5; i++) await levelUp(p);  // level 5: the shop and the wheel
    await p.set('Player_Level', 29);
    await levelUp(p);  // level 30: fishing
    await p.set('Glod', 200000);
    await p.set('Diamond', 500);

    // The factory: buns from wheat, then a refusal for want of it.
    await p.give(2001, 12);
    await p.tap('factory_npc');
    await p.press(await must(p, 'FactoryInfoWin/FactoryContent/', '馒头'));
    await p.press('FactoryInfoWin/AddCount');
    await p.press('FactoryInfoWin/MakeBtn');
    await p.press('FactoryInfoWin/MakeBtn');
    await p.pressIf('Tip/CloseBtn');
    await p.setWidget('FactoryInfoWin/PotionTog', true);
    await p.press('FactoryInfoWin/CloseBtn');

    // The market: a purchase, a sale, and the stalls restocking with the window open.
    await p.tap('space_ship');
    await p.press('Transfer_InfoWin/MarkeScenceBtn');
    await p.advance(1.5);
    for (const id of [2001, 2002, 2003, 2006, 2008, 2009, 2010, 2011, 2012, 2019, 2020, 2029, 2030]) await p.give(id, 5);
    await p.tap('marke_npc_1');
    await p.press('Marke_InfoWin/GoodsContent/0/SelectBtn');
    await p.press('Marke_InfoWin/AddBtn');
    await p.press('Marke_InfoWin/BuyBtn');
    await p.setWidget('Marke_InfoWin/OnSaleTog', true);
    await p.press('Marke_InfoWin/GoodsContent/1/SelectBtn');
    await p.press('Marke_InfoWin/AddBtn');
    await p.press('Marke_InfoWin/SaleBtn');
    await p.advance(1900);  // past a restock of every stall of this one's range
    await p.pressIf('Tip/CloseBtn');
    await p.press('Marke_InfoWin/CloseBtn');
    await p.tap('marke_npc_5');
    await p.press('Marke_InfoWin/GoodsContent/0/SelectBtn');
    await p.press('Marke_InfoWin/BuyBtn');
    await p.pressIf('Tip/CloseBtn');
    await p.press('Marke_InfoWin/CloseBtn');
    await p.press('CameraPos/ReturnBtn');
    await p.advance(1.5);

    // The shop, the wheel (closed before its popup: the prize is paid at once) and fishing.
    await menu(p, 'ShopMallBtn');
    await p.press(await must(p, 'ShopMall_InfoWin/GoodsContent/', ''));
    await p.press('ShopMall_InfoWin/MaxNumBtn');
    await p.press('ShopMall_InfoWin/BuyBtn');
    await p.press('ShopMall_InfoWin/CloseBtn');
    await menu(p, 'LuckySpin_Btn');
    await p.press('LuckySpin_InfoWin/ClikeButton');
    await p.advance(4);
    await p.press('LuckySpin_InfoWin/EnterButton');
    await p.press('LuckySpin_InfoWin/ClikeButton');
    await p.advance(3.2);
    await p.press('LuckySpin_InfoWin/CloseBtn');
    await menu(p, 'GetFish_Btn');
    for (let i = 0; i < 6; i++) {
      await p.press('GetFish_InfoWin/ThrowBtn');
      await p.advance(8);
      await p.pressIf('Tip/CloseBtn');
      if (await p.pressIf('GetFish_InfoWin/PullBtn')) {
        await p.advance(0.1 + 0.02 * i);
        await p.press('GetFish_InfoWin/TakeBtn');
        await p.pressIf('GetFish_InfoWin/CatchCloseBtn');
      }
    }
    await p.press('GetFish_InfoWin/CloseBtn');
    await closeMenu(p);

    // A wrong gift code: the window closes and nothing is granted.
    await p.tap('cdkey_npc');
    await p.setWidget('InputCDkey_InfoWin/CDkeyInputField', 'not the code');
    await p.press('InputCDkey_InfoWin/EnterBtn');
    await p.tap('save_npc');
    await p.pressIf('Tip/CloseBtn');
  },
};

main().catch((e) => { console.error(e.stack || String(e)); process.exit(1); });
