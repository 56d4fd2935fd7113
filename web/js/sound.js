// Sound: effects and music made by zzfx from web/sounds.json. Browsers start audio only after a
// gesture, so nothing is built before the first press; then every picture of the game says what
// plays: the first playing music player picks the looping piece, the sound slider's volume and
// the triggers of sounds.json pick the effects, and a press on any button clicks.
// The state is kept on <html> (data-audio, data-music, data-music-volume, data-sound-volume).
import { plainText } from './rich.js';

const root = document.documentElement;
let config = null;
let audio = null; // { ctx, build, music, sound, buffers, tune }
let last = null; // the last picture, for the triggers
let latest = null;

fetch('sounds.json', { cache: 'no-cache' })
  .then((r) => (r.ok ? r.json() : Promise.reject(new Error(String(r.status)))))
  .then((c) => { config = c; })
  .catch((e) => console.error('sound: no sounds.json', e));

root.dataset.audio = 'off';

async function start() {
  if (audio) return;
  audio = { pending: true };
  const { ZZFX } = await import('zzfx');
  const ctx = ZZFX.audioContext;
  const music = ctx.createGain();
  const sound = ctx.createGain();
  music.connect(ctx.destination);
  sound.connect(ctx.destination);
  music.gain.value = 0;
  sound.gain.value = 1;
  audio = { ctx, zzfx: ZZFX, music, sound, buffers: new Map(), tune: null };
  ctx.onstatechange = () => { root.dataset.audio = ctx.state; };
  await ctx.resume().catch(() => {});
  root.dataset.audio = ctx.state;
  if (latest) follow(latest);
}

for (const type of ['pointerdown', 'keydown']) {
  addEventListener(type, () => { start(); }, { capture: true, once: true });
}

// A press on any button of the game clicks.
addEventListener('click', (e) => {
  if (e.target instanceof Element && e.target.closest('.btn:not([aria-disabled]), .toggle, .ask button')) effect('press');
}, { capture: true });

function bufferOf(key, make) {
  let b = audio.buffers.get(key);
  if (!b) {
    const channel = make();
    b = audio.ctx.createBuffer(1, Math.max(1, channel.length), audio.zzfx.sampleRate);
    b.getChannelData(0).set(channel);
    audio.buffers.set(key, b);
  }
  return b;
}

function effect(name) {
  if (!audio || !audio.ctx || !config || !config.effects[name]) return;
  const params = [...config.effects[name]];
  params[1] = 0; // the same sound every time
  const src = audio.ctx.createBufferSource();
  src.buffer = bufferOf('fx:' + name, () => audio.zzfx.buildSamples(...params));
  src.connect(audio.sound);
  src.start();
}

// A piece: each part's notes, one a step, mixed into one buffer that loops.
function piece(name) {
  const p = config.music[name];
  return bufferOf('music:' + name, () => {
    const rate = audio.zzfx.sampleRate;
    const steps = Math.max(...p.parts.map((part) => part.notes.length));
    const out = new Float32Array(Math.ceil(steps * p.step * rate));
    for (const part of p.parts) {
      part.notes.forEach((n, i) => {
        if (n === null) return;
        const v = [...part.voice];
        v[1] = 0;
        v[2] = 440 * 2 ** (n / 12);
        const s = audio.zzfx.buildSamples(...v);
        const at = Math.floor(i * p.step * rate);
        for (let k = 0; k < s.length; k++) out[(at + k) % out.length] += s[k] * 0.5;
      });
    }
    return out;
  });
}

function playTune(name, volume) {
  const a = audio;
  a.music.gain.setTargetAtTime(name ? volume : 0, a.ctx.currentTime, 0.05);
  root.dataset.musicVolume = String(name ? volume : 0);
  if (a.tune && a.tune.name === name) return;
  if (a.tune) {
    const old = a.tune.src;
    old.stop(a.ctx.currentTime + 0.1);
  }
  a.tune = null;
  root.dataset.music = name || '';
  if (!name) return;
  const src = a.ctx.createBufferSource();
  src.buffer = piece(name);
  src.loop = true;
  src.connect(a.music);
  src.start();
  a.tune = { name, src };
}

// Paths of the widgets of a picture, the same way the page names them.
function index(snap) {
  const paths = new Map();
  const names = new Set();
  const walk = (w, base, cell) => {
    const path = w.p || (base ? base + '/' + w.n : w.n);
    paths.set(path, w);
    names.add(w.n);
    const inner = w.k === 'window' || w.k === 'list' || cell ? path : base;
    for (const c of w.c || []) walk(c, inner, w.k === 'list');
  };
  for (const win of snap.windows || []) walk(win, '', false);
  return { paths, names, players: new Set((snap.music || []).map((m) => m.name)),
    images: new Set((snap.objects || []).map((o) => o.id + '\n' + o.image)) };
}

const number = (w) => (w ? Number(plainText(w.t || '').replace(/[^\d.-]/g, '')) : NaN);

function triggered(t, now, before) {
  if (t.player) return now.players.has(t.player) && !before.players.has(t.player);
  if (t.widget) return now.names.has(t.widget) && !before.names.has(t.widget);
  if (t.object_image) {
    for (const k of now.images) if (k.endsWith('\n' + t.object_image) && !before.images.has(k)) return true;
    return false;
  }
  if (t.text_up) return number(now.paths.get(t.text_up)) > number(before.paths.get(t.text_up));
  if (t.cells_up) {
    const n = (x) => ((x.paths.get(t.cells_up) || {}).c || []).length;
    return n(now) > n(before);
  }
  return false;
}

function follow(snap) {
  const volume = Number(snap.sound && snap.sound.volume);
  if (audio.sound) {
    audio.sound.gain.value = Number.isFinite(volume) ? volume : 1;
    root.dataset.soundVolume = String(audio.sound.gain.value);
  }
  const playing = (snap.music || []).find((m) => config.music[m.name]);
  playTune(playing ? playing.name : null, playing ? Number(playing.volume) || 0 : 0);
}

// Called with every picture of the game.
export function soundFollows(snap) {
  latest = snap;
  const now = index(snap);
  const before = last;
  last = now;
  if (!audio || !audio.ctx || !config) return;
  follow(snap);
  if (!before) return;
  const played = new Set();
  for (const t of config.triggers) {
    if (!played.has(t.effect) && triggered(t, now, before)) {
      played.add(t.effect);
      effect(t.effect);
    }
  }
}
