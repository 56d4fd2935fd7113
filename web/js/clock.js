// The game's clock goes on by itself between the game's events. A text with a `clock` hint (its
// reading, whether it runs, game seconds per real second) is counted on here once a real second
// from the moment its hint came, in the game's own format; the game sends the clock again whenever
// this count would go wrong (a new minute, a new pace, a stall). Nothing is counted while the tab
// is hidden: on its return the text is set from the time that passed.
//
// A text changed in the page once a second costs a whole frame of the page each time (style,
// layout, paint, the commit of all its layers), so the text is drawn on a canvas by a worker
// (clock_face.js) whose frames reach the screen without the page's. The element keeps the text
// as its label, for assistive technology and for reading it back; a hidden copy of the text with
// every digit a 0 keeps the element's size, and changes only when the count of digits does.

const followed = new Map(); // element -> { text, reading, since }
let timer = 0;

function countable(c) {
  const inRange = (v, below) => Number.isInteger(v) && v >= 0 && (below === undefined || v < below);
  return !!c && c.runs === true && Number(c.scale) > 0 && inRange(c.day) && inRange(c.hour, 24) &&
    inRange(c.minute, 60) && inRange(c.second, 60);
}

// The game's text of a reading moved on by `seconds`: 天, hours, minutes and seconds, carried.
export function clockText(c, seconds) {
  const total = ((c.day * 24 + c.hour) * 60 + c.minute) * 60 + c.second + seconds;
  const s = total % 60, m = Math.floor(total / 60) % 60, h = Math.floor(total / 3600) % 24;
  return `${Math.floor(total / 86400)} 天    ${h} : ${m} : ${s}`;
}

// Whole real seconds since the hint came; a timer a hair early still counts as on time.
const stepsAt = (f, now) => Math.floor((now - f.since + 5) / 1000);

let painter; // the worker drawing the faces, or null where a canvas cannot be handed to one
let lastId = 0;
const faces = new Map(); // element -> { id, box, sizer, watch, sample, text } or null (plain text)

function startPainter() {
  if (painter !== undefined) return painter;
  painter = null;
  if (typeof Worker === 'function' && typeof HTMLCanvasElement === 'function' &&
      typeof HTMLCanvasElement.prototype.transferControlToOffscreen === 'function') {
    try { painter = new Worker(new URL('./clock_face.js', import.meta.url)); } catch { painter = null; }
  }
  if (painter) {
    painter.addEventListener('error', giveUpPainter);
    watchPixelRatio();
  }
  return painter;
}

// A worker that does not start (its file missing) draws nothing: the clocks go back to text.
function giveUpPainter() {
  painter = null;
  for (const [el, face] of faces) {
    if (!face) continue;
    face.watch.disconnect();
    el.textContent = face.text ?? '';
    faces.set(el, null);
  }
}

// A zoom changes the screen's pixels per CSS pixel but not the box: the canvas is sized again.
function watchPixelRatio() {
  if (typeof matchMedia !== 'function' || !painter) return;
  matchMedia(`(resolution: ${devicePixelRatio}dppx)`).addEventListener('change', () => {
    for (const face of faces.values()) if (face && painter) measure(face);
    watchPixelRatio();
  }, { once: true });
}

function faceOf(el) {
  if (faces.has(el)) return faces.get(el);
  let face = null;
  if (startPainter()) {
    const box = document.createElement('span');
    box.className = 'clock-box';
    box.setAttribute('aria-hidden', 'true');
    const sizer = document.createElement('span');
    sizer.className = 'clock-size';
    // An empty inline block sits on the line's baseline: where the canvas writes.
    const line = document.createElement('span');
    line.className = 'clock-line';
    const canvas = document.createElement('canvas');
    canvas.className = 'clock-face';
    box.append(sizer, line, canvas);
    el.textContent = '';
    el.append(box);
    face = { id: ++lastId, box, sizer, line, sample: null, text: null };
    const handed = canvas.transferControlToOffscreen();
    painter.postMessage({ id: face.id, canvas: handed }, [handed]);
    // A new text size (the settings' 文字大小) or a new place gives a new look.
    face.watch = new ResizeObserver(() => measure(face));
    face.watch.observe(box);
  }
  faces.set(el, face);
  return face;
}

// What the worker needs to draw the text where and as the page's styles would.
function measure(face) {
  const b = face.box.getBoundingClientRect(), s = face.sizer.getBoundingClientRect();
  const baseline = face.line.getBoundingClientRect().bottom - b.top;
  if (!b.width || !b.height) return; // not shown now: measured again when it is
  const cs = getComputedStyle(face.box);
  painter.postMessage({ id: face.id, look: {
    dpr: devicePixelRatio || 1, boxWidth: b.width, boxHeight: b.height, left: s.left - b.left, baseline,
    width: s.width, sample: face.sample, font: `${cs.fontStyle} ${cs.fontWeight} ${cs.fontSize} ${cs.fontFamily}`, color: cs.color,
  } });
}

function put(el, text) {
  if (el.getAttribute('aria-label') !== text) el.setAttribute('aria-label', text);
  const face = faceOf(el);
  if (!face) {
    if (el.textContent !== text) el.textContent = text;
    return;
  }
  const sample = text.replace(/\d/g, '0');
  if (sample !== face.sample) {
    face.sample = sample;
    face.sizer.textContent = sample;
    measure(face);
  }
  if (text !== face.text) {
    face.text = text;
    painter.postMessage({ id: face.id, text });
  }
}

function show(el, f, now) {
  const steps = stepsAt(f, now);
  put(el, steps > 0 && countable(f.reading) ? clockText(f.reading, Math.floor(steps * f.reading.scale + 1e-9)) : f.text);
}

function schedule() {
  clearTimeout(timer);
  timer = 0;
  if (document.hidden) return;
  const now = performance.now();
  let next = Infinity;
  for (const f of followed.values())
    if (countable(f.reading)) next = Math.min(next, f.since + (stepsAt(f, now) + 1) * 1000);
  if (next < Infinity) timer = setTimeout(tick, Math.max(0, next - now));
}

function tick() {
  const now = performance.now();
  for (const [el, f] of followed) show(el, f, now);
  schedule();
}

document.addEventListener('visibilitychange', () => (document.hidden ? schedule() : tick()));

// `el` shows the clock sent as `reading` with the text `text`, counting from now.
export function followClock(el, reading, text) {
  const f = { reading, text: String(text ?? ''), since: performance.now() };
  followed.set(el, f);
  show(el, f, f.since);
  schedule();
}

export function unfollowClock(el) {
  if (followed.delete(el)) schedule();
  const face = faces.get(el);
  faces.delete(el);
  if (face) {
    face.watch.disconnect();
    painter.postMessage({ id: face.id, drop: true });
  }
}
