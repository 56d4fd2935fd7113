// The world: the current view of the current scene and its objects. A click becomes a world
// point for the game's own point test; on the world map a sideways drag moves the view.
import { html, memo } from './html.js';
import { Rich } from './rich.js';
import { useRef } from 'preact/hooks';
import { Picture } from './res.js';
import { tap, drag } from './net.js';
import { viewTransform, objectBox } from './geo.js';

const WORLD_MAP = '世界地图';
const DRAG_START = 8; // pixels before a press counts as a drag rather than a tap

function WorldView({ snap, size }) {
  const ref = useRef(null);
  const t = viewTransform(snap.view, size);
  const bg = snap.background || '';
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
  const style = dragging ? { '--pan': -t.vx * t.scale + 'px' } : undefined;
  return html`<div ref=${ref} class="world" data-scene=${snap.scene || ''} data-drag=${dragging ? '1' : undefined}
      style=${style} onPointerDown=${onPointerDown} onPointerMove=${onPointerMove} onPointerUp=${onPointerUp}
      onPointerCancel=${onPointerCancel}>
    <div class="scenery" aria-hidden="true"><i class="s1"></i><i class="s2"></i><i class="s3"></i>
      ${bg ? html`<${Picture} path=${bg} cls="scene-prop" />` : null}</div>
    ${size.w > 0 ? objects.map((o) => html`<${WorldObject} key=${o.id} o=${o} t=${t} />`) : null}
  </div>`;
}

// Drawn again only when the world's part of the picture changed.
const WORLD_FIELDS = ['scene', 'view', 'background', 'objects'];
export const World = memo(WorldView, (a, b) => a.size === b.size && WORLD_FIELDS.every((k) => a.snap[k] === b.snap[k]));

// Each kind of object gets its own placeholder colour, the same every time.
function hue(text) {
  let h = 0;
  for (const ch of String(text)) h = (h * 31 + ch.codePointAt(0)) % 360;
  return h;
}

function round(v) {
  return Math.round(v * 1000) / 1000;
}

// A placeholder stays square, whatever the object's shape. A tall enough box keeps room for the
// label inside it; a small marker (a world-map stage) uses its whole box and hangs the label below.
function WorldObject({ o, t }) {
  const b = objectBox(o, t);
  const inner = b.h - 26;
  const small = inner < Math.min(b.w, b.h) * 0.6;
  const side = Math.max(0, small ? Math.min(b.w, b.h) * 0.92 : Math.min(b.w, inner) * 0.82);
  const style = {
    left: b.x + 'px', top: b.y + 'px', width: b.w + 'px', height: b.h + 'px', zIndex: 1 + (o.z || 0),
    '--side': side + 'px', '--hue': hue(o.tag || o.id),
  };
  return html`<div class=${small ? 'obj small' : 'obj'} data-id=${o.id} data-tag=${o.tag || undefined}
    data-s=${o.s || undefined} style=${style}>
    <${Picture} path=${o.image} name=${o.label || ''} cls="obj-pic" />
    ${o.label || o.note ? html`<span class="obj-label"><${Rich} text=${o.label || ''} />${o.note ? html`<small class="obj-note">${o.note}</small>` : null}</span>` : null}
  </div>`;
}
