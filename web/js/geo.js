// Where the world lies on the screen: the view's scale and centre, and each object's box in page
// pixels. Windows use it to pin a panel over a world object (style hint "follow:<object id>").
import { createContext } from 'preact';

export const Geo = createContext(null);

// The whole view fits the screen; the scene's background fills what is left around it.
export function viewTransform(view, size) {
  const vw = view && view.w > 0 ? view.w : 10;
  const vh = view && view.h > 0 ? view.h : 17.5;
  const scale = Math.min(size.w / vw, size.h / vh) || 1;
  return { scale, cx: size.w / 2, cy: size.h / 2, vx: view ? view.x || 0 : 0, vy: view ? view.y || 0 : 0 };
}

// An object's box on the stage, in pixels from its top left corner.
export function objectBox(o, t) {
  const w = Math.max(0, (o.w || 1) * t.scale), h = Math.max(0, (o.h || 1) * t.scale);
  return {
    x: t.cx + ((o.x || 0) - t.vx) * t.scale - w / 2,
    y: t.cy - ((o.y || 0) - t.vy) * t.scale - h / 2,
    w, h,
  };
}

export function makeGeo(snap, size) {
  const t = viewTransform(snap.view, size);
  const byId = new Map((snap.objects || []).map((o) => [o.id, o]));
  return {
    size, t,
    box(id) {
      const o = byId.get(id);
      return o && size.w > 0 ? objectBox(o, t) : null;
    },
  };
}
