// The page: keeps the latest snapshot and draws it: the world, then every shown window bottom
// to top, the tutorial mask, toasts, and the screens for connecting and for a game that ended.
import { render } from 'preact';
import { html, memo } from './html.js';
import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { transport, connect, onToast } from './net.js';
import { SaveFile } from './save_file.js';
import { Widget, windowExtras } from './widgets.js';
import { World } from './world.js';
import { GuideMask } from './guide.js';
import { Asker } from './ask.js';
import { soundFollows } from './sound.js';
import { Geo, makeGeo } from './geo.js';
import { afterDraw, startMotion } from './motion.js';

// Layers of the snapshot: 0 bars and menus, 10 windows, 20 pop-ups, 30 message box and dialogs,
// 40 notices, 50 the tutorial mask.
const SHEET_MIN = 10, SHEET_MAX = 30, MASK = 50;

// The settings window carries the save file's download and upload.
windowExtras.settings = SaveFile;

function Screen({ kind, title, text }) {
  return html`<div class="screen" data-screen=${kind}>
    <div class="screen-card">
      <div class="screen-title">${title}</div>
      ${text ? html`<div class="screen-text">${text}</div>` : null}
    </div>
  </div>`;
}

function Toasts() {
  const [items, setItems] = useState([]);
  useEffect(() => onToast((t) => {
    setItems((xs) => [...xs.slice(-2), t]);
    setTimeout(() => setItems((xs) => xs.filter((x) => x.id !== t.id)), 2600);
  }), []);
  return html`<div class="toasts" aria-live="polite">
    ${items.map((t) => html`<div key=${t.id} class="toast">${t.text}</div>`)}
  </div>`;
}

// A click on a backdrop stays there: it never reaches the world through a window.
const keep = (e) => e.stopPropagation();

// A window is drawn again only when its revision moved.
const sameWindow = (a, b) => a.win === b.win ||
  (a.win.r !== undefined && a.win.r === b.win.r && a.win.n === b.win.n && a.win.layer === b.win.layer);

const Host = memo(({ win }) => {
  const layer = Number(win.layer) || 0;
  const sheet = layer >= SHEET_MIN && layer <= SHEET_MAX;
  // Each sheet dims what lies below it and takes the clicks that miss it.
  return html`<div class="host" data-layer=${layer} data-host=${win.n} onPointerDown=${sheet ? keep : undefined}>
    <${Widget} w=${win} />
  </div>`;
}, sameWindow);

function Windows({ windows }) {
  return windows.map((win) => {
    const layer = Number(win.layer) || 0;
    if (layer >= MASK) return html`<${GuideMask} key=${'mask:' + win.n} win=${win} />`;
    return html`<${Host} key=${win.n} win=${win} />`;
  });
}

// The stage's size in pixels, kept up to date (the world and the panels pinned to it need it).
function useSize(ref, ready) {
  const [size, setSize] = useState({ w: 0, h: 0 });
  useEffect(() => {
    const el = ref.current;
    if (!el) return undefined;
    const read = () => setSize((s) => (s.w === el.clientWidth && s.h === el.clientHeight ? s : { w: el.clientWidth, h: el.clientHeight }));
    read();
    const ro = new ResizeObserver(read);
    ro.observe(el);
    return () => ro.disconnect();
  }, [ready]);
  return size;
}

function App() {
  const [snap, setSnap] = useState(null);
  const [conn, setConn] = useState('connecting');
  const [quit, setQuit] = useState(false);
  const stage = useRef(null);
  const size = useSize(stage, !!snap && !quit);
  // Panels pinned to world objects follow the world; a change elsewhere leaves them be.
  const geo = useMemo(() => snap && makeGeo(snap, size), [snap && snap.view, snap && snap.objects, size]);
  useEffect(afterDraw);

  const [why, setWhy] = useState('');
  const [durable, setDurable] = useState(true);

  useEffect(() => {
    transport.ready().then((s) => setDurable(s.durable !== false));
    return connect({
      onSnapshot: (s) => { setSnap(s); soundFollows(s); },
      onQuit: () => setQuit(true),
      onState: (s, reason) => { setConn(s); setWhy(reason || ''); },
    });
  }, []);

  if (quit) return html`<${Screen} kind="quit" title="游戏已退出" text="可以关闭这个页面了。" />`;
  if (conn === 'busy') return html`<${Screen} kind="busy" title="天空之城" text="游戏已在另一个标签页中打开。请回到那个标签页继续玩，或者关掉它以后刷新这一页。" />`;
  // A page of the game process opened without its address's token lands here too.
  if (conn === 'failed') return html`<${Screen} kind="failed" title="游戏无法启动"
    text=${`${why ? why + '。' : ''}如果游戏在这台电脑上运行，请用游戏启动时显示的地址打开这个页面。`} />`;
  if (!snap) {
    const text = conn === 'refused' ? '游戏不认这个地址了，请用游戏新显示的地址打开。' : '正在连接游戏…';
    return html`<${Screen} kind="connecting" title="天空之城" text=${text} />`;
  }
  const lost = conn === 'refused' ? '游戏已重新启动，请用新显示的地址打开' : '连接中断，正在重新连接…';
  // 文字大小 of the settings: every text of the page scales by it.
  const ts = Number(snap.ui && snap.ui.text_scale) || 1;
  return html`<div ref=${stage} class="stage" data-scene=${snap.scene || ''} style=${{ '--ts': ts }}>
    <${Geo.Provider} value=${geo}>
      <${World} snap=${snap} size=${size} />
      <${Windows} windows=${snap.windows || []} />
    </${Geo.Provider}>
    <${Toasts} />
    <${Asker} />
    ${conn === 'live' ? null : html`<div class="conn" data-conn=${conn}>${lost}</div>`}
    ${!durable && (snap.windows || []).some((w) => w.s === 'start')
      ? html`<div class="save-note">这个浏览器不能随时写入存档：关闭页面前最后几秒的进度可能会丢失。</div>` : null}
  </div>`;
}

startMotion();
render(html`<${App} />`, document.getElementById('app'));

// The page on its own (no game process behind it) keeps its files for playing offline.
if (transport.kind === 'worker' && 'serviceWorker' in navigator) navigator.serviceWorker.register('sw.js').catch(() => {});
