// The generic renderer: any window of the snapshot is drawn from its widgets' kinds and the
// layout hints its definition gives (lay, cols, pic), so a new window works without a change
// here and nothing here names a window or a widget. Every element carries data attributes
// (window, widget name, kind, style hint, path) that style.css keys on to dress the known windows.
import { h } from 'preact';
import { html, memo } from './html.js';
import { useContext, useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { Geo } from './geo.js';
import { Rich, plainText } from './rich.js';
import { Picture } from './res.js';
import { press, setValue, setText, toast, justClosed } from './net.js';
import { ask } from './ask.js';
import { followClock, unfollowClock } from './clock.js';

function common(w, path, extra) {
  const attrs = {
    'data-w': w.n,
    'data-k': w.k,
    'data-s': w.s || undefined,
    'data-path': path,
    'data-img': w.img || undefined,
    'data-off': w.off ? '' : undefined,
    'data-pic': w.pic || undefined,
    ...extra,
  };
  if (!attrs.style) attrs.style = placeStyle(w.s);
  return attrs;
}

// A drawing surface (style hint "map:W,H") keeps its shape; a widget inside it styled
// "at:x,y,size,W,H" sits with its centre at (x, y) of that surface (centre 0, y up).
function placeStyle(hint) {
  if (!hint) return undefined;
  if (hint.startsWith('map:')) {
    const [w, h] = hint.slice(4).split(',').map(Number);
    return w > 0 && h > 0 ? { aspectRatio: `${w} / ${h}` } : undefined;
  }
  if (!hint.startsWith('at:')) return undefined;
  const [x, y, size, w, h] = hint.slice(3).split(',').map(Number);
  if (!(w > 0 && h > 0)) return undefined;
  const pct = (v) => `${(v * 100).toFixed(3)}%`;
  return { left: pct((x + w / 2) / w), top: pct((h / 2 - y) / h), width: pct(size / w), height: pct(size / h) };
}

// Consecutive tab buttons (style hint "tab") share one tab bar; everything else keeps its place.
function kids(w, base) {
  const out = [];
  let tabs = null;
  for (const c of w.c || []) {
    const el = h(Widget, { key: c.n, w: c, base });
    if ((c.k === 'button' || c.k === 'toggle') && c.s === 'tab') {
      if (!tabs) out.push(h('div', { key: 'tabs:' + c.n, class: 'tabs', role: 'tablist' }, (tabs = [])));
      tabs.push(el);
    } else {
      tabs = null;
      out.push(el);
    }
  }
  return out;
}

// A text that is only a count ("12", "x5") is drawn as a count badge where it sits on an icon.
const COUNT = /^[x×]?\d+$/;

const INTERACTIVE = new Set(['button', 'toggle', 'slider', 'input', 'dropdown']);
function hasInteractive(w) {
  return (w.c || []).some((c) => INTERACTIVE.has(c.k) || hasInteractive(c));
}

// Paths follow the game's rule: the window's name, then field names, skipping the widgets in
// between; a list adds the cell index and a cell starts a new base. A widget's own `p` wins.
function AnyWidget({ w, base, cell }) {
  const path = w.p || (base ? base + '/' + w.n : w.n);
  switch (w.k) {
    case 'window': return h(WindowBox, { w, path });
    case 'text': return h(Text, { w, path, base });
    case 'image': return h(ImageW, { w, path, base });
    case 'button': return h(Button, { w, path, base });
    case 'toggle': return h(Toggle, { w, path });
    case 'slider': return isBar(w) ? h(Bar, { w, path }) : h(Slider, { w, path });
    case 'input': return h(Input, { w, path });
    case 'dropdown': return h(Dropdown, { w, path });
    case 'list': return h(List, { w, path });
    default: return h(Panel, { w, path, base: cell ? path : base, cell });
  }
}

export const Widget = memo(AnyWidget);

// Controls the page adds to a window of a given style hint, after the game's own widgets (the
// save file's buttons in the settings): they are the page's, not the game's.
export const windowExtras = {};

function WindowBox({ w, path }) {
  const Extra = w.s && windowExtras[w.s];
  return html`<section ...${common(w, path, { class: 'w win', 'data-win': w.n })}>${kids(w, path)}${Extra ? h(Extra, {}) : null}</section>`;
}

// A panel pinned to a world object (style hint "follow:<id>") gets the object's box on the stage
// as --ox/--oy/--ow/--oh; the styles place it from there (a unit's bars above its head).
function followStyle(geo, hint) {
  if (!hint || !hint.startsWith('follow:')) return undefined;
  const b = geo && geo.box(hint.slice(7));
  if (!b) return { display: 'none' };
  return { '--ox': b.x + 'px', '--oy': b.y + 'px', '--ow': b.w + 'px', '--oh': b.h + 'px' };
}

// A picture's role, when its definition gives none: a panel's picture is its backdrop.
function pictureRole(w) {
  return w.pic || (w.k ? 'icon' : 'bg');
}

function Panel({ w, path, base, cell }) {
  const geo = useContext(Geo);
  const follow = followStyle(geo, w.s);
  const attrs = common(w, path, {
    class: cell ? 'w panel cell' : 'w panel',
    'data-s': follow ? 'follow' : w.s || undefined,
    'data-follow': follow ? w.s.slice(7) : undefined,
    style: follow,
  });
  return html`<div ...${attrs}>
    ${w.img ? html`<${Picture} path=${w.img} name=${w.t || ''} frame=${w.s} cls=${pictureRole(w) === 'bg' ? 'bg' : undefined} />` : null}
    ${kids(w, base)}
  </div>`;
}

function Text({ w, path, base }) {
  if (w.clock) return h(ClockText, { w, path });
  const num = COUNT.test(plainText(w.t || '').trim()) ? '' : undefined;
  return html`<div ...${common(w, path, { class: 'w text', 'data-num': num })}><${Rich} text=${w.t || ''} />${kids(w, base)}</div>`;
}

// A clock counts its seconds on by itself from the reading it came with (clock.js), so its text
// is the counter's, not the picture's: a new reading is a new hint object. Its text is drawn, and
// read out from its label.
function ClockText({ w, path }) {
  const ref = useRef(null);
  useLayoutEffect(() => followClock(ref.current, w.clock, w.t), [w.clock]);
  useEffect(() => {
    const el = ref.current;
    return () => unfollowClock(el);
  }, []);
  return html`<div ref=${ref} role="timer" ...${common(w, path, { class: 'w text' })}></div>`;
}

// An image's text is the name of what it shows: written under the picture when its role is
// "named" (a bag cell, which gives no name of its own), otherwise only drawn when no picture exists.
// A picture the game turns (style hint "turn:<degrees>", the prize wheel) turns as a whole.
function ImageW({ w, path, base }) {
  const named = w.pic === 'named' && w.t;
  const turn = /^turn:(-?[\d.]+)$/.exec(w.s || '');
  const style = turn ? { transform: `rotate(${Number(turn[1])}deg)` } : undefined;
  return html`<div ...${common(w, path, { class: 'w image', 'data-s': turn ? 'turn' : w.s || undefined })}>
    ${turn ? html`<div class="turn" style=${style}><${Picture} path=${w.img} name=${w.t || ''} /></div>` : html`<${Picture} path=${w.img} name=${w.t || ''} frame=${w.s} cls=${w.pic === 'bg' ? 'bg' : undefined} />`}${named ? html`<span class="pic-name"><${Rich} text=${w.t} /></span>` : null}${kids(w, base)}
  </div>`;
}

function Button({ w, path, base }) {
  const off = !!w.off;
  const onClick = (e) => {
    e.stopPropagation();
    if (off) {
      if (w.s === 'tab') return;
      const el = e.currentTarget;
      el.classList.remove('nope');
      void el.offsetWidth; // restart the little shake
      el.classList.add('nope');
      if (w.hint) toast(w.hint); // why it cannot be pressed ("10级开启")
      return;
    }
    // A press that spends is not taken just after a result closed: the tap that closed it was
    // likely one of a mashed series aimed at the button now under it.
    if (w.spend && justClosed()) return;
    // A control with a question asks it once before the press goes through.
    if (w.ask) ask(w.ask, () => press(w.p || path));
    else press(w.p || path);
  };
  const frame = w.s && w.s.startsWith('Wupink') ? w.s : undefined;
  const content = html`
    ${w.img ? html`<${Picture} path=${w.img} name=${w.t || w.n} frame=${frame} />` : null}
    ${w.t ? html`<span class="label"><${Rich} text=${w.t} /></span>` : null}
    ${off && w.hint ? html`<span class="hint">${w.hint}</span>` : null}
    ${kids(w, base)}`;
  const tab = w.s === 'tab';
  const attrs = common(w, path, {
    class: 'w btn', onClick, role: tab ? 'tab' : undefined,
    // The open tab is the one that cannot be pressed: it reads as chosen, not as disabled.
    'aria-selected': tab ? (off ? 'true' : 'false') : undefined,
    'aria-disabled': off && !tab ? 'true' : undefined,
  });
  // A button holding controls of its own cannot be a <button>.
  if (hasInteractive(w)) return html`<div role="button" tabindex=${off ? -1 : 0} ...${attrs}>${content}</div>`;
  return html`<button type="button" ...${attrs}>${content}</button>`;
}

function Toggle({ w, path }) {
  const on = !!w.on;
  const onClick = (e) => { e.stopPropagation(); setValue(w.p || path, !on); };
  // A toggle styled "tab" is one tab of a group: the one on is the open tab.
  if (w.s === 'tab') {
    return html`<button type="button" role="tab" aria-selected=${on ? 'true' : 'false'} data-on=${on ? '1' : '0'}
        disabled=${!!w.off} ...${common(w, path, { class: 'w btn toggle-tab', onClick: (e) => { e.stopPropagation(); if (!on) setValue(w.p || path, true); } })}>
      ${w.t ? html`<span class="label"><${Rich} text=${w.t} /></span>` : null}
    </button>`;
  }
  return html`<button type="button" role="switch" aria-checked=${on ? 'true' : 'false'} data-on=${on ? '1' : '0'}
      disabled=${!!w.off} ...${common(w, path, { class: 'w toggle', onClick })}>
    <span class="knob" aria-hidden="true"></span>
    ${w.t ? html`<span class="label"><${Rich} text=${w.t} /></span>` : null}
  </button>`;
}

// A slider the player cannot move, or a 0..1 one, is a progress value: drawn as a bar.
export function isBar(w) {
  if (w.s === 'bar') return true;
  if (w.s === 'slider') return false;
  return !!w.off || (Number(w.min ?? 0) === 0 && Number(w.max ?? 1) === 1);
}

function fraction(w) {
  const min = Number(w.min ?? 0), max = Number(w.max ?? 1), v = Number(w.v ?? 0);
  if (!(max > min) || !Number.isFinite(v)) return 0;
  return Math.min(1, Math.max(0, (v - min) / (max - min)));
}

// A bar with a target zone (style hint "zone:<left %>:<width %>", the fishing force bar) draws
// the zone under its fill.
function Bar({ w, path }) {
  const width = (fraction(w) * 100).toFixed(2) + '%';
  const zone = /^zone:([\d.]+):([\d.]+)$/.exec(w.s || '');
  return html`<div role="progressbar" aria-label=${plainText(w.t || '') || w.n} aria-valuemin=${w.min ?? 0} aria-valuemax=${w.max ?? 1} aria-valuenow=${w.v ?? 0}
      ...${common(w, path, { class: 'w bar', 'data-s': zone ? 'zone' : w.s || undefined })}>${zone ? html`<div class="zone" style=${{ left: zone[1] + '%', width: zone[2] + '%' }}></div>` : null}<div class="fill" style=${{ width }}></div></div>`;
}

function Slider({ w, path }) {
  const [local, setLocal] = useState(null);
  const last = useRef(0);
  const min = Number(w.min ?? 0), max = Number(w.max ?? 1);
  const whole = [min, max, Number(w.v ?? 0)].every(Number.isInteger);
  // What the player holds wins until the game shows the same value.
  useEffect(() => { if (local !== null && Number(w.v) === local) setLocal(null); }, [w.v]);
  useEffect(() => {
    if (local === null) return undefined;
    const t = setTimeout(() => setLocal(null), 1500);
    return () => clearTimeout(t);
  }, [local]);
  const v = local ?? Number(w.v ?? min);
  const p = w.p || path;
  const send = (value, final) => {
    const now = performance.now();
    if (final || now - last.current > 120) {
      last.current = now;
      setValue(p, value);
    }
  };
  const onInput = (e) => { const x = Number(e.currentTarget.value); setLocal(x); send(x, false); };
  const onChange = (e) => { const x = Number(e.currentTarget.value); setLocal(x); send(x, true); };
  return html`<div ...${common(w, path, { class: 'w slider' })} style=${{ '--f': fraction({ ...w, v }) }}>
    <input type="range" min=${min} max=${max} step=${whole ? 1 : 'any'} value=${v} disabled=${!!w.off}
      aria-label=${w.t ? plainText(w.t) : w.n} onInput=${onInput} onChange=${onChange} onClick=${stop} />
    <span class="val">${whole ? String(v) : v.toFixed(2)}</span>
  </div>`;
}

function stop(e) {
  e.stopPropagation();
}

function Input({ w, path }) {
  const ref = useRef(null);
  // The page never overwrites what the player is typing.
  useEffect(() => {
    const el = ref.current;
    if (el && document.activeElement !== el && el.value !== (w.t || '')) el.value = w.t || '';
  }, [w.t]);
  const p = w.p || path;
  const onInput = (e) => setText(p, e.currentTarget.value);
  const onChange = (e) => setText(p, e.currentTarget.value, { now: true });
  const onKeyDown = (e) => { if (e.key === 'Enter') e.currentTarget.blur(); };
  return html`<input ref=${ref} type="text" maxlength="256" autocomplete="off" disabled=${!!w.off}
    defaultValue=${w.t || ''} aria-label=${w.n} onInput=${onInput} onChange=${onChange} onKeyDown=${onKeyDown}
    onClick=${stop} ...${common(w, path, { class: 'w input' })} />`;
}

function Dropdown({ w, path }) {
  const opts = w.opts || [];
  const onChange = (e) => setValue(w.p || path, e.currentTarget.selectedIndex);
  return html`<select disabled=${!!w.off} value=${String(w.v ?? 0)} aria-label=${w.n} onChange=${onChange}
      onClick=${stop} ...${common(w, path, { class: 'w dropdown' })}>
    ${opts.map((o, i) => html`<option key=${i} value=${String(i)}>${plainText(o)}</option>`)}
  </select>`;
}

// ---- lists ----

// Cells are numbered by position and renumbered when one goes; for lists whose cells come and go
// on their own (notices), the same cell keeps its element so its animation is not restarted.
function useStableKeys(cells, enabled) {
  const mem = useRef({ prev: [], next: 0 });
  if (!enabled) return cells.map((c) => c.n);
  const sigs = cells.map((c) => JSON.stringify({ ...c, n: undefined }));
  const prev = mem.current.prev;
  let shift = prev.length;
  for (let k = 0; k <= prev.length; k++) {
    const n = Math.min(prev.length - k, sigs.length);
    let ok = true;
    for (let i = 0; i < n && ok; i++) ok = prev[k + i].sig === sigs[i];
    if (ok) { shift = k; break; }
  }
  const keys = sigs.map((sig, i) => (shift + i < prev.length ? prev[shift + i].key : 'k' + mem.current.next++));
  mem.current.prev = sigs.map((sig, i) => ({ sig, key: keys[i] }));
  return keys;
}

function List({ w, path }) {
  const cells = w.c || [];
  // Notices and floating numbers come and go on their own.
  const transient = w.s === 'notices' || w.s === 'floats';
  const keys = useStableKeys(cells, transient);
  // The window's definition says grid or rows; a list that says nothing is rows.
  const layout = w.lay === 'grid' ? 'grid' : 'rows';
  const cols = layout === 'grid' && w.cols > 0 ? w.cols : undefined;
  // A list may scroll: it takes the keyboard's focus so it can be scrolled without a pointer.
  return html`<div data-layout=${layout} data-cols=${cols} style=${cols ? { '--cols': cols } : undefined}
      ...${common(w, path, { class: 'w list', tabindex: 0 })}>
    ${cells.map((c, i) => html`<${Widget} key=${keys[i]} w=${c} base=${path} cell=${true} />`)}
    ${Array.isArray(w.pg) && !transient ? html`<${Pager} page=${w.pg[0]} pages=${w.pg[1]} path=${w.p || path} />` : null}
  </div>`;
}

// A long list shows one page of its cells at a time (notices simply show the first page's worth).
function Pager({ page, pages, path }) {
  const turn = (to) => (e) => { e.stopPropagation(); setValue(path, to); };
  return html`<div class="pager" role="navigation">
    <button type="button" class="w btn" disabled=${page <= 0} onClick=${turn(page - 1)}>上一页</button>
    <span class="pager-at">${page + 1} / ${pages}</span>
    <button type="button" class="w btn" disabled=${page >= pages - 1} onClick=${turn(page + 1)}>下一页</button>
  </div>`;
}
