// The game's clock goes on by itself between the game's events. A text with a `clock` hint (its
// reading, whether it runs, game seconds per real second) is counted on here once a real second
// from the moment its hint came, in the game's own format; the game sends the clock again whenever
// this count would go wrong (a new minute, a new pace, a stall). Nothing is counted while the tab
// is hidden: on its return the text is set from the time that passed.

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

function show(el, f, now) {
  const steps = stepsAt(f, now);
  const text = steps > 0 && countable(f.reading) ? clockText(f.reading, Math.floor(steps * f.reading.scale + 1e-9)) : f.text;
  if (el.textContent !== text) el.textContent = text;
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
}
