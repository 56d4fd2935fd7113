// The page's own question before a press the game marks with one ("确定逃跑？"): 确定 sends the
// press, 取消 (or a tap beside the box) drops it. Only one question is open at a time.
import { html } from './html.js';
import { useEffect, useState } from 'preact/hooks';

let listener = null;
export function ask(question, then) {
  if (listener) listener({ question, then });
  else then();
}

export function Asker() {
  const [open, setOpen] = useState(null);
  useEffect(() => {
    listener = (q) => setOpen((cur) => cur || q);
    return () => { listener = null; };
  }, []);
  if (!open) return null;
  const close = (e) => { e.stopPropagation(); setOpen(null); };
  const yes = (e) => { e.stopPropagation(); setOpen(null); open.then(); };
  return html`<div class="ask" data-ask="" onPointerDown=${(e) => e.stopPropagation()} onClick=${close}>
    <div class="ask-box" role="alertdialog" aria-modal="true" aria-label=${open.question} onClick=${(e) => e.stopPropagation()}>
      <div class="ask-text">${open.question}</div>
      <div class="ask-buttons">
        <button type="button" class="w btn ask-yes" onClick=${yes}>确定</button>
        <button type="button" class="w btn ask-no" onClick=${close}>取消</button>
      </div>
    </div>
  </div>`;
}
