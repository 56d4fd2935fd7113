// The save inside the browser: one SQLite database with the same table as the game's save file
// on a computer, so a file exported here opens there and back.
// Kept in the browser's private file system, each commit durable on its own; where that is
// missing, in memory with a copy put into IndexedDB after each commit (one step behind).
import sqlite3InitModule from '../vendor/sqlite/index.mjs';

const FILE = '/skycity.db';
const SCHEMA = 'CREATE TABLE IF NOT EXISTS save(key TEXT PRIMARY KEY, type TEXT NOT NULL,' +
  ' layout INTEGER NOT NULL, value TEXT NOT NULL)';
const UPSERT = 'INSERT INTO save(key, type, layout, value) VALUES(?1, ?2, ?3, ?4)' +
  ' ON CONFLICT(key) DO UPDATE SET type = ?2, layout = ?3, value = ?4';

// Thrown when another tab holds the save: the game then runs nowhere in this tab.
export class SaveBusy extends Error {}

let sqlite3 = null;

// What an uploaded file must be to replace the save: a SQLite database whose only table is ours,
// with every row of the right shape. Gives the reason it is refused, or ''.
export function checkSaveFile(bytes) {
  const head = new TextDecoder().decode(bytes.subarray(0, 16));
  if (bytes.length < 512 || bytes.length % 512 || head !== 'SQLite format 3\0') return '这不是天空之城的存档文件。';
  const db = new sqlite3.oo1.DB();
  try {
    const p = sqlite3.wasm.allocFromTypedArray(bytes);
    const rc = sqlite3.capi.sqlite3_deserialize(db.pointer, 'main', p, bytes.length, bytes.length,
      sqlite3.capi.SQLITE_DESERIALIZE_FREEONCLOSE | sqlite3.capi.SQLITE_DESERIALIZE_RESIZEABLE);
    if (rc) return '存档文件已损坏。';
    if (db.selectValue('PRAGMA integrity_check') !== 'ok') return '存档文件已损坏。';
    const cols = db.selectValues("SELECT name FROM pragma_table_info('save') ORDER BY cid");
    if (cols.join(',') !== 'key,type,layout,value') return '这不是天空之城的存档文件。';
    const bad = db.selectValue("SELECT count(*) FROM save WHERE typeof(key) != 'text' OR typeof(type) != 'text'" +
      " OR typeof(layout) != 'integer' OR typeof(value) != 'text' OR json_valid(value) = 0");
    if (bad) return '存档文件已损坏。';
    if (!db.selectValue('SELECT count(*) FROM save')) return '这个存档文件是空的。';
    return '';
  } catch {
    return '存档文件已损坏。';
  } finally {
    db.close();
  }
}

// A save file from the game process is in its write-ahead mode; here it is read and kept in the
// plain mode, as one file (the two header bytes say which).
export function plainMode(bytes) {
  const copy = new Uint8Array(bytes);
  copy[18] = 1;
  copy[19] = 1;
  return copy;
}

// Opens the save. Resolves to { store, durable } where store has read/commit/clear (what the
// game calls, all synchronous) and exportBytes/replace for the settings window.
export async function openSave() {
  // One tab at a time: the first to open the game keeps it while it is open. The private file
  // system's own lock would refuse a second tab too; this one says so plainly and touches nothing.
  // A page being reloaded may still hold it for a moment: wait that long, not longer.
  const held = await new Promise((resolve) => {
    navigator.locks.request('skycity-save', { signal: AbortSignal.timeout(2500) }, () => {
      resolve(true);
      return new Promise(() => {});
    }).catch(() => resolve(false));
  });
  if (!held) throw new SaveBusy('the save is held by another tab');
  sqlite3 = await sqlite3InitModule({ print: () => {}, printErr: () => {} });
  const opfs = typeof navigator !== 'undefined' && navigator.storage && navigator.storage.getDirectory &&
    typeof FileSystemFileHandle !== 'undefined' && 'createSyncAccessHandle' in FileSystemFileHandle.prototype;
  if (opfs) {
    let pool;
    try {
      pool = await sqlite3.installOpfsSAHPoolVfs({ name: 'skycity', clearOnInit: false });
    } catch (e) {
      // The storage's own lock: another tab has the files open.
      if (e && e.name === 'NoModificationAllowedError') throw new SaveBusy(String(e.message));
      throw e;
    }
    let db = new pool.OpfsSAHPoolDb(FILE);
    db.exec(SCHEMA);
    return {
      durable: true,
      store: rows(() => db),
      exportBytes: () => pool.exportFile(FILE),
      replace(bytes) {
        db.close();
        pool.unlink(FILE);
        pool.importDb(FILE, bytes);
        db = new pool.OpfsSAHPoolDb(FILE);
        db.exec(SCHEMA);
      },
    };
  }
  return openIndexedDbSave();
}

function rows(getDb) {
  return {
    read(key) {
      const row = getDb().selectArray('SELECT type, layout, value FROM save WHERE key = ?', [key]);
      return JSON.stringify(row || null);
    },
    commit(text) {
      const writes = JSON.parse(text);
      getDb().transaction('IMMEDIATE', (db) => {
        for (const w of writes) {
          if (w.length === 1) db.exec({ sql: 'DELETE FROM save WHERE key = ?', bind: [w[0]] });
          else db.exec({ sql: UPSERT, bind: w });
        }
      });
    },
    clear() {
      getDb().exec('DELETE FROM save');
    },
  };
}

// ---- the fallback: memory, copied to IndexedDB after each commit ----

function idb(mode, fn) {
  return new Promise((resolve, reject) => {
    const open = indexedDB.open('skycity', 1);
    open.onupgradeneeded = () => open.result.createObjectStore('files');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const tx = open.result.transaction('files', mode);
      const req = fn(tx.objectStore('files'));
      tx.oncomplete = () => { resolve(req.result); open.result.close(); };
      tx.onerror = () => { reject(tx.error); open.result.close(); };
    };
  });
}

async function openIndexedDbSave() {
  let db = new sqlite3.oo1.DB(':memory:');
  const load = (bytes) => {
    db.close();
    db = new sqlite3.oo1.DB(':memory:');
    if (bytes && bytes.length) {
      const p = sqlite3.wasm.allocFromTypedArray(bytes);
      db.checkRc(sqlite3.capi.sqlite3_deserialize(db.pointer, 'main', p, bytes.length, bytes.length,
        sqlite3.capi.SQLITE_DESERIALIZE_FREEONCLOSE | sqlite3.capi.SQLITE_DESERIALIZE_RESIZEABLE));
    }
    db.exec(SCHEMA);
  };
  load(await idb('readonly', (s) => s.get(FILE)));
  // Copies go out one after another, the newest last.
  let chain = Promise.resolve();
  const persist = () => {
    const bytes = sqlite3.capi.sqlite3_js_db_export(db.pointer);
    chain = chain.then(() => idb('readwrite', (s) => s.put(bytes, FILE))).catch(() => {});
  };
  const store = rows(() => db);
  return {
    durable: false,
    store: {
      read: store.read,
      commit(text) { store.commit(text); persist(); },
      clear() { store.clear(); persist(); },
    },
    exportBytes: () => sqlite3.capi.sqlite3_js_db_export(db.pointer),
    replace(bytes) { load(bytes); persist(); },
  };
}
