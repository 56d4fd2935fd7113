// The save file beside the settings window, for the game in this page: a download of the SQLite
// file, and an upload that replaces the save once the worker found it whole and the player agreed.
import { html } from './html.js';
import { useRef, useState } from 'preact/hooks';
import { toast, transport } from './net.js';

export function SaveFile() {
  const input = useRef(null);
  const [picked, setPicked] = useState(null); // the bytes waiting for the player's yes
  const [busy, setBusy] = useState(false);

  const download = async () => {
    const m = await transport.exportSave();
    if (m.error || !m.bytes) return toast(m.error || '无法导出存档');
    const url = URL.createObjectURL(new Blob([m.bytes], { type: 'application/vnd.sqlite3' }));
    const a = document.createElement('a');
    a.href = url;
    a.download = 'skycity-save.db';
    a.click();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  };
  const choose = async (e) => {
    const file = e.target.files && e.target.files[0];
    e.target.value = '';
    if (file) setPicked(new Uint8Array(await file.arrayBuffer()));
  };
  const replace = async () => {
    setBusy(true);
    const m = await transport.importSave(picked);
    setPicked(null);
    setBusy(false);
    if (m.error) return toast(m.error);
    toast('存档已导入，正在重新载入…');
    setTimeout(() => location.reload(), 600);
  };

  return html`<div class="save-file" data-w="SaveFile">
    <button class="btn" data-path="SaveFile/ExportBtn" onClick=${download}>导出存档</button>
    <button class="btn" data-path="SaveFile/ImportBtn" onClick=${() => input.current.click()}>导入存档</button>
    <input ref=${input} type="file" accept=".db,.sqlite,application/octet-stream" hidden onChange=${choose} />
    ${picked ? html`<div class="save-file-ask" data-w="SaveFileAsk">
      <div>用这个存档替换当前的游戏吗？当前的进度会被覆盖。</div>
      <button class="btn" data-path="SaveFile/ConfirmBtn" disabled=${busy} onClick=${replace}>确定</button>
      <button class="btn" data-path="SaveFile/CancelBtn" disabled=${busy} onClick=${() => setPicked(null)}>取消</button>
    </div>` : null}
  </div>`;
}
