// The tutorial mask: the screen dims except for a hole over the highlighted control. The dim
// parts take every touch; a touch inside the hole reaches the control below. While the hole is
// still shrinking onto its target every touch is taken. The game says which phase the mask is in
// (its style: wide, shrink, open) and whether the pointing hand shows (a HelpAnimationTrans
// child); where the target lies on the screen is measured here.
import { html } from './html.js';
import { useEffect, useRef, useState } from 'preact/hooks';
import { Rich } from './rich.js';

const PAD = 6; // the hole is a little larger than the control
const PHASES = ['wide', 'shrink', 'open'];

// The path of the highlighted control: the mask window names it in `target` (or in a text
// widget called RectTarget / Target); none means the whole screen is taken.
export function guideTarget(win) {
  if (typeof win.target === 'string' && win.target) return win.target;
  const stack = [...(win.c || [])];
  while (stack.length) {
    const c = stack.shift();
    if ((c.n === 'RectTarget' || c.n === 'Target') && typeof c.t === 'string' && c.t) return c.t;
    stack.push(...(c.c || []));
  }
  return '';
}

export function guidePhase(win) {
  return PHASES.includes(win.s) ? win.s : 'wide';
}

function showsHand(win) {
  return (win.c || []).some((c) => c.n === 'HelpAnimationTrans');
}

function hintTexts(win) {
  const out = [];
  const walk = (w) => (w.c || []).forEach((c) => {
    if (c.k === 'text' && c.t && c.n !== 'RectTarget' && c.n !== 'Target') out.push(c);
    walk(c);
  });
  walk(win);
  return out;
}

function findTarget(path, stage) {
  if (!path || !stage) return null;
  for (const el of stage.querySelectorAll('[data-path]')) {
    if (el.getAttribute('data-path') === path && !el.closest('.guide')) return el;
  }
  return null;
}

function sameRect(a, b) {
  return a && b && Math.abs(a.x - b.x) < 0.5 && Math.abs(a.y - b.y) < 0.5 && Math.abs(a.w - b.w) < 0.5 && Math.abs(a.h - b.h) < 0.5;
}

export function GuideMask({ win }) {
  const ref = useRef(null);
  const target = guideTarget(win);
  const [hole, setHole] = useState(null); // in the mask's own coordinates
  const [size, setSize] = useState({ w: 0, h: 0 });
  const phase = guidePhase(win); // wide -> shrink -> open, on the game's clock
  const holeRef = useRef(null);

  // Follow the target as the page moves around it.
  useEffect(() => {
    let raf = 0;
    const tick = () => {
      const mask = ref.current;
      if (mask) {
        const m = mask.getBoundingClientRect();
        if (m.width !== size.w || m.height !== size.h) setSize({ w: m.width, h: m.height });
        const el = findTarget(target, mask.parentElement);
        let next = null;
        if (el) {
          const r = el.getBoundingClientRect();
          if (r.width > 0 && r.height > 0) {
            next = { x: r.left - m.left - PAD, y: r.top - m.top - PAD, w: r.width + 2 * PAD, h: r.height + 2 * PAD };
          }
        }
        if (!(next === holeRef.current || sameRect(next, holeRef.current))) {
          holeRef.current = next;
          setHole(next);
        }
      }
      raf = requestAnimationFrame(tick);
    };
    tick();
    return () => cancelAnimationFrame(raf);
  }, [target, size.w, size.h]);

  const W = size.w, H = size.h;
  const open = !!hole && phase === 'open';
  const catchers = open
    ? [
        { x: 0, y: 0, w: W, h: hole.y },
        { x: 0, y: hole.y + hole.h, w: W, h: H - hole.y - hole.h },
        { x: 0, y: hole.y, w: hole.x, h: hole.h },
        { x: hole.x + hole.w, y: hole.y, w: W - hole.x - hole.w, h: hole.h },
      ]
    : [{ x: 0, y: 0, w: W, h: H }];
  const box = hole && phase !== 'wide' ? hole : { x: -PAD, y: -PAD, w: W + 2 * PAD, h: H + 2 * PAD };
  const below = !!hole && hole.y + hole.h / 2 < H * 0.55;
  const hints = hintTexts(win);
  const px = (r) => ({ left: r.x + 'px', top: r.y + 'px', width: Math.max(0, r.w) + 'px', height: Math.max(0, r.h) + 'px' });
  return html`<div ref=${ref} class="guide" data-win=${win.n} data-layer=${win.layer} data-phase=${phase}
      data-target=${target || undefined} data-open=${open ? '1' : undefined}>
    ${catchers.map((c, i) => html`<div key=${i} class="guide-catch" style=${px(c)}
        onPointerDown=${stop} onPointerUp=${stop} onClick=${stop}></div>`)}
    ${hole ? html`<div class="guide-hole" style=${px(box)}></div>` : html`<div class="guide-dim"></div>`}
    ${hole && phase !== 'wide' && showsHand(win) ? html`<div class=${'guide-hand ' + (below ? 'below' : 'above')} aria-hidden="true"
        style=${{ left: hole.x + hole.w / 2 + 'px', top: (below ? hole.y + hole.h : hole.y) + 'px' }}></div>` : null}
    ${hints.length ? html`<div class=${'guide-hint ' + (below ? 'low' : 'high')}>
        ${hints.map((t) => html`<div key=${t.n} data-w=${t.n}><${Rich} text=${t.t} /></div>`)}
      </div>` : null}
  </div>`;
}

function stop(e) {
  e.stopPropagation();
  e.preventDefault();
}
