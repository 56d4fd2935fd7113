// Endless decorative animations (drifting clouds, the bobbing island, glows and spins) rest when
// the player has done nothing for a few seconds and while the tab is hidden, and go on from where
// they stood at the next touch or key. For players who ask for less motion the styles turn every
// animation off.
const REST_AFTER_MS = 5000;
const INPUT = ['pointerdown', 'pointermove', 'keydown', 'wheel', 'touchstart'];

let resting = false;
let timer = 0;

function endless(a) {
  const t = a.effect && a.effect.getComputedTiming();
  return !!t && t.iterations === Infinity;
}

function rest() {
  resting = true;
  clearTimeout(timer);
  for (const a of document.getAnimations()) if (endless(a) && a.playState === 'running') a.pause();
}

function wake() {
  if (resting) {
    resting = false;
    for (const a of document.getAnimations()) if (endless(a) && a.playState === 'paused') a.play();
  }
  clearTimeout(timer);
  if (!document.hidden) timer = setTimeout(rest, REST_AFTER_MS);
}

// After the page drew a change: an endless animation that just appeared rests with the others.
export function afterDraw() {
  if (resting) rest();
}

export function startMotion() {
  if (typeof document.getAnimations !== 'function') return;
  for (const type of INPUT) addEventListener(type, wake, { passive: true, capture: true });
  document.addEventListener('visibilitychange', () => (document.hidden ? rest() : wake()));
  wake();
}
