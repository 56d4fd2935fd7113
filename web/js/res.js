// Pictures: a resource path maps to /res/<path>.png. Each path is tried once; a missing one is
// remembered and drawn as a placeholder from then on (grade frame colour, first character).
import { html } from './html.js';
import { useEffect, useReducer } from 'preact/hooks';
import { plainText } from './rich.js';

const state = new Map(); // path -> 'pending' | 'ok' | 'missing'
const waiting = new Map(); // path -> Set of re-render callbacks

export function resUrl(path) {
  return '/res/' + String(path).split('/').map(encodeURIComponent).join('/') + '.png';
}

function probe(path) {
  state.set(path, 'pending');
  const img = new Image();
  img.decoding = 'async';
  const done = (result) => {
    state.set(path, result);
    const subs = waiting.get(path);
    waiting.delete(path);
    if (subs) subs.forEach((fn) => fn());
  };
  img.onload = () => done(img.naturalWidth > 0 ? 'ok' : 'missing');
  img.onerror = () => done('missing');
  img.src = resUrl(path);
}

// A usable path: relative, no climbing, no scheme. Anything else is never requested.
function usable(path) {
  return typeof path === 'string' && path !== '' && !path.startsWith('/') && !path.includes('..') &&
    !path.includes('\\') && !path.includes(':');
}

export function usePicture(path) {
  const [, bump] = useReducer((n) => n + 1, 0);
  const ok = usable(path);
  if (ok && !state.has(path)) probe(path);
  const s = ok ? state.get(path) : 'missing';
  useEffect(() => {
    if (!ok || state.get(path) !== 'pending') return undefined;
    let subs = waiting.get(path);
    if (!subs) waiting.set(path, (subs = new Set()));
    subs.add(bump);
    return () => subs.delete(bump);
  }, [path, s]);
  return s;
}

export function firstChar(name) {
  const chars = Array.from(plainText(name || '').trim());
  return chars.length ? chars[0] : '';
}

// A picture or its placeholder. `frame` is a grade frame name (Wupink_Lv ...) when one applies.
export function Picture({ path, name, frame, cls }) {
  const s = usePicture(path);
  const c = 'pic' + (cls ? ' ' + cls : '');
  if (s === 'ok') return html`<span class=${c} data-frame=${frame}><img src=${resUrl(path)} alt="" draggable="false" /></span>`;
  // The whole name rides along for styles that want more than the first character.
  return html`<span class=${c + ' ph'} data-frame=${frame} data-name=${plainText(name || '') || undefined} aria-hidden="true">${firstChar(name)}</span>`;
}
