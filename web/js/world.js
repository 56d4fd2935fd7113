// The world: the current view of the current scene and its objects. A click becomes a world
// point for the game's own point test; on the world map a sideways drag moves the view.
import { html } from './html.js';
import { Rich } from './rich.js';
import { useEffect, useRef, useState } from 'preact/hooks';
import { Picture, usePicture, resUrl } from './res.js';
import { tap, drag } from './net.js';

const WORLD_MAP = '世界地图';
const DRAG_START = 8; // pixels before a press counts as a drag rather than a tap

function useSize(ref) {
  const [size, setSize] = useState({ w: 0, h: 0 });
  useEffect(() => {
    const el = ref.current;
    if (!el) return undefined;
    const read = () => setSize({ w: el.clientWidth, h: el.clientHeight });
    read();
    const ro = new ResizeObserver(read);
    ro.observe(el);
    return () => ro.disconnect();
  }, []);
  return size;
}

// The whole view fits the screen; the scene's background fills what is left around it.
export function viewTransform(view, size) {
  const vw = view && view.w > 0 ? view.w : 10;
  const vh = view && view.h > 0 ? view.h : 17.5;
  const scale = Math.min(size.w / vw, size.h / vh) || 1;
  return { scale, cx: size.w / 2, cy: size.h / 2, vx: view ? view.x || 0 : 0, vy: view ? view.y || 0 : 0 };
}

export function World({ snap }) {
  const ref = useRef(null);
  const size = useSize(ref);
  const t = viewTransform(snap.view, size);
  const bg = snap.background || '';
  const bgState = usePicture(bg);
  const press = useRef(null);
  const dragging = snap.scene === WORLD_MAP;

  const toWorld = (clientX, clientY) => {
    const r = ref.current.getBoundingClientRect();
    const px = clientX - r.left, py = clientY - r.top;
    return { x: t.vx + (px - t.cx) / t.scale, y: t.vy - (py - t.cy) / t.scale };
  };

  const onPointerDown = (e) => {
    if (e.button !== undefined && e.button !== 0) return;
    press.current = { id: e.pointerId, x0: e.clientX, lastX: e.clientX, moved: false };
    if (dragging) ref.current.setPointerCapture?.(e.pointerId);
  };
  const onPointerMove = (e) => {
    const p = press.current;
    if (!p || p.id !== e.pointerId) return;
    if (!p.moved && Math.abs(e.clientX - p.x0) >= DRAG_START) p.moved = true;
    if (p.moved && dragging) {
      const dx = e.clientX - p.lastX;
      p.lastX = e.clientX;
      if (dx) drag(dx);
    }
  };
  const onPointerUp = (e) => {
    const p = press.current;
    if (!p || p.id !== e.pointerId) return;
    press.current = null;
    if (p.moved) return; // a drag is not a tap
    const pt = toWorld(e.clientX, e.clientY);
    tap(round(pt.x), round(pt.y));
  };
  const onPointerCancel = () => { press.current = null; };

  const objects = [...(snap.objects || [])].sort((a, b) => (a.z || 0) - (b.z || 0));
  // On the world map the drawn ground pans with the view.
  const style = bgState === 'ok' ? { backgroundImage: `url("${resUrl(bg)}")` } : dragging ? { '--pan': -t.vx * t.scale + 'px' } : undefined;
  return html`<div ref=${ref} class="world" data-scene=${snap.scene || ''} data-drag=${dragging ? '1' : undefined}
      style=${style} onPointerDown=${onPointerDown} onPointerMove=${onPointerMove} onPointerUp=${onPointerUp}
      onPointerCancel=${onPointerCancel}>
    <div class="scenery" aria-hidden="true"><i class="s1"></i><i class="s2"></i><i class="s3"></i></div>
    ${size.w > 0 ? objects.map((o) => html`<${WorldObject} key=${o.id} o=${o} t=${t} />`) : null}
  </div>`;
}

// Each kind of object gets its own placeholder colour, the same every time.
function hue(text) {
  let h = 0;
  for (const ch of String(text)) h = (h * 31 + ch.codePointAt(0)) % 360;
  return h;
}

function round(v) {
  return Math.round(v * 1000) / 1000;
}

function WorldObject({ o, t }) {
  const w = Math.max(0, (o.w || 1) * t.scale), hgt = Math.max(0, (o.h || 1) * t.scale);
  const left = t.cx + ((o.x || 0) - t.vx) * t.scale - w / 2;
  const top = t.cy - ((o.y || 0) - t.vy) * t.scale - hgt / 2;
  // A placeholder stays square, whatever the object's shape, and leaves room for the label.
  const side = Math.max(0, Math.min(w, hgt - 26) * 0.82);
  const style = {
    left: left + 'px', top: top + 'px', width: w + 'px', height: hgt + 'px', zIndex: 1 + (o.z || 0),
    '--side': side + 'px', '--hue': hue(o.tag || o.id),
  };
  return html`<div class="obj" data-id=${o.id} data-tag=${o.tag || undefined} style=${style}>
    <${Picture} path=${o.image} name=${o.label || o.id} cls="obj-pic" />
    ${o.label ? html`<span class="obj-label"><${Rich} text=${o.label} /></span>` : null}
  </div>`;
}
