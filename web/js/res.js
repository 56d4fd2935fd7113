// Pictures: web/res/pictures.json holds every picture name and its SVG, and how to draw it: "c" a
// colour picture as it is, "m" (optionally "m#rrggbb") a one-colour shape tinted by its grade
// frame, else by the colour given. A name that is not there is drawn as a placeholder and
// reported once on the console.
import { html } from './html.js';
import { readPictureBundle } from './picture_bundle.js';
import { plainText } from './rich.js';

let pictures = new Map();
try {
  const res = await fetch('res/pictures.json');
  if (res.ok) pictures = readPictureBundle(await res.json());
  else console.error(`pictures: res/pictures.json answered ${res.status}`);
} catch (e) {
  console.error('pictures: no res/pictures.json', e);
}

// Each SVG is drawn from an address that holds it (made once, shared by every name that shows it).
// The address is the same in every page, so two pages that draw the same thing have the same markup.
const urls = [];
function pictureUrl(p) {
  return urls[p.n] || (urls[p.n] = 'data:image/svg+xml,' + encodeURIComponent(p.svg));
}

// Grade frames and the transparent picture are drawn by the page itself, from their names.
const FRAME = /(^|\/)(Wupink_(Hui|Lv|Lan|Zi|Cheng))$/;
const EMPTY = /(^|\/)Alpha0_Image$/;

const reported = new Set();
function kindOf(path) {
  if (typeof path !== 'string' || path === '') return '';
  if (FRAME.test(path)) return 'frame';
  if (EMPTY.test(path)) return 'empty';
  const p = pictures.get(path);
  if (p === undefined && !reported.has(path)) {
    reported.add(path);
    console.error(`pictures: no picture named "${path}" (add it to data/pictures.json)`);
  }
  return p ? p.kind : '';
}

// 'ok' when the name has a picture, else 'missing'.
export function usePicture(path) {
  const k = kindOf(path);
  return k === 'c' || (k && k[0] === 'm') ? 'ok' : 'missing';
}

export function firstChar(name) {
  const chars = Array.from(plainText(name || '').trim());
  return chars.length ? chars[0] : '';
}

const GRADE_MARK = { Wupink_Hui: '', Wupink_Lv: '◆', Wupink_Lan: '▲', Wupink_Zi: '★', Wupink_Cheng: '✦' };

// A picture in its grade frame. `frame` is a grade frame name (Wupink_Lv ...) when one applies;
// a grade also shows a small mark of its own, so it never rests on colour alone.
export function Picture({ path, name, frame, cls }) {
  const k = kindOf(path);
  const c = 'pic' + (cls ? ' ' + cls : '');
  const fr = frame && GRADE_MARK[frame] !== undefined ? frame : undefined;
  const mark = fr && GRADE_MARK[fr] ? html`<b class="grade-mark" aria-hidden="true">${GRADE_MARK[fr]}</b>` : null;
  if (k === 'frame') {
    const f = FRAME.exec(path)[2];
    return html`<span class=${c + ' frame-only'} data-frame=${f} aria-hidden="true">${GRADE_MARK[f] ? html`<b class="grade-mark">${GRADE_MARK[f]}</b>` : null}</span>`;
  }
  if (k === 'empty') return html`<span class=${c + ' blank'} data-frame=${fr} aria-hidden="true">${mark}</span>`;
  if (k === 'c') {
    return html`<span class=${c} data-frame=${fr}><img src=${pictureUrl(pictures.get(path))} alt="" draggable="false" />${mark}</span>`;
  }
  if (k && k[0] === 'm') {
    const style = { '--mask': `url("${pictureUrl(pictures.get(path))}")`, '--tint': k.length > 1 ? k.slice(1) : undefined };
    return html`<span class=${c + ' tinted'} data-frame=${fr}><i class="shape" style=${style}></i>${mark}</span>`;
  }
  // The whole name rides along for styles that want more than the first character.
  return html`<span class=${c + ' ph'} data-frame=${fr} data-name=${plainText(name || '') || undefined} aria-hidden="true">${firstChar(name)}</span>`;
}
