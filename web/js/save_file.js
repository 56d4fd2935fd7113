// The save file in the settings window, on both ways to play: a download of the SQLite file, and
// an upload that replaces the save once the game found it whole and the player agreed.
import { html } from './html.js';
import { useRef, useState } from 'preact/hooks';
import { ask } from './ask.js';
import { toast, transport } from './net.js';

export function SaveFile() {
  const input = useRef(null);
  const [busy, setBusy] = useState(false);

  const download = async () => {
    setBusy(true);
    const m = await transport.exportSave();
    setBusy(false);
    if (m.error || !m.bytes) return toast(m.error || '无法导出存档');
    const url = URL.createObjectURL(new Blob([m.bytes], { type: 'application/vnd.sqlite3' }));
    const a = document.createElement('a');
    a.href = url;
    a.download = 'skycity-save.db';
    a.click();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  };
  const replace = async (bytes) => {
    setBusy(true);
    const m = await transport.importSave(bytes);
    setBusy(false);
    if (m.error) return toast(m.error);
    toast('存档已导入，正在重新载入…');
    setTimeout(() => location.reload(), 600);
  };
  const choose = async (e) => {
    const file = e.target.files && e.target.files[0];
    e.target.value = '';
    if (!file) return;
    const bytes = new Uint8Array(await file.arrayBuffer());
    ask('用这个存档替换当前的游戏吗？当前的进度会被覆盖。', () => replace(bytes));
  };

  return html`<div class="save-file" data-w="SaveFile">
    <button type="button" class="w btn" data-path="SaveFile/ExportBtn" disabled=${busy} onClick=${download}>导出存档</button>
    <button type="button" class="w btn" data-path="SaveFile/ImportBtn" disabled=${busy} onClick=${() => input.current.click()}>导入存档</button>
    <input ref=${input} type="file" accept=".db,.sqlite,application/octet-stream" hidden onChange=${choose} />
  </div>`;
}
