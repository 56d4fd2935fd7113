// 系统通知: an opt-in shown beside the settings. Turned on, it asks the browser's permission once;
// from then on a new entry of the feed (消息) becomes a system notification while the page is
// hidden. The choice is this browser's own, kept in its storage.
import { html } from './html.js';
import { useState } from 'preact/hooks';

const KEY = 'skycity.notify';        // 'on' once the player opted in
const ASKED = 'skycity.notify.asked'; // the permission was asked already

const supported = () => typeof Notification !== 'undefined';
const read = (k) => { try { return localStorage.getItem(k); } catch { return null; } };
const write = (k, v) => { try { localStorage.setItem(k, v); } catch { /* private mode: this page only */ } };
const optedIn = () => read(KEY) === 'on';
const allowed = () => supported() && Notification.permission === 'granted';

let known = null; // the entries of the last picture, by id

// Called with every picture: entries not seen before are announced while the page is hidden.
export function notifyFollows(snap) {
  const feed = (snap.ui && snap.ui.feed) || [];
  const before = known;
  known = new Set(feed.map((e) => e.id));
  if (before === null) return; // the first picture only tells what is there
  if (!document.hidden || !optedIn() || !allowed()) return;
  for (const e of feed) {
    if (before.has(e.id)) continue;
    try { new Notification('天空之城', { body: e.t, tag: `skycity-feed-${e.id}` }); } catch { /* not allowed here */ }
  }
}

function state() {
  if (!supported()) return 'unsupported';
  if (Notification.permission === 'denied') return 'denied';
  return optedIn() && allowed() ? 'on' : 'off';
}

const LABEL = { on: '系统通知：开', off: '系统通知：关', denied: '系统通知：浏览器已拒绝', unsupported: '系统通知：浏览器不支持' };

export function NotifyOptIn() {
  const [now, setNow] = useState(state());
  const toggle = async () => {
    if (now === 'on') write(KEY, 'off');
    else if (now === 'off') {
      write(KEY, 'on');
      if (Notification.permission === 'default' && read(ASKED) !== '1') {
        write(ASKED, '1');
        try { await Notification.requestPermission(); } catch { /* the answer stays "default" */ }
      }
    }
    setNow(state());
  };
  const fixed = now === 'denied' || now === 'unsupported';
  return html`<div class="notify-optin" data-w="NotifyOptIn">
    <button type="button" class="btn" role="switch" aria-checked=${now === 'on' ? 'true' : 'false'} data-on=${now === 'on' ? '1' : '0'}
      data-path="NotifyOptIn/Toggle" data-state=${now} disabled=${fixed} onClick=${toggle}>${LABEL[now]}</button>
  </div>`;
}
