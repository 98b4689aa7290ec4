// The game's stored files (the highscores, the settings, the replays in
// their own folder) in the browser's IndexedDB. The game reads and writes them in a folder in memory; this
// keeps that folder and IndexedDB in step, file by file:
//   - at start every stored file is read into the folder;
//   - after a save, the files this tab's game changed, and only those, are
//     written: a file it has not changed is never written or removed, so
//     what another tab of the game saved stays;
//   - the files are read again when another tab says it saved, and when the
//     tab is shown: a file the game has not changed since takes the stored
//     copy, one it has changed and not yet written stays as it is, and a
//     read never removes a file from the folder;
//   - a highscore table that another tab saved since this one read it takes
//     this tab's new rows (MERGE), so that both tabs' entries stay;
//   - a write that fails is tried again on the next save and when the tab
//     is shown, with a connection opened anew where the browser closed the
//     old one (the site's storage cleared).
// The records are those of emscripten's IDBFS, which earlier versions of
// the page kept the folder with: a database named after the folder, its
// store "FILE_DATA", each file under its path as { timestamp, mode,
// contents }.

const DB_VERSION = 21;
const STORE = 'FILE_DATA';
// The file of which two tabs' copies are brought together.
const MERGED = 'highscore.json';
// The tabs of the game tell each other when they saved.
const CHANNEL = 'shardfall-store';

const same = (a, b) => {
  if (!a || !b) return a === b;
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
};

// FS: the program's file system; DIR: the folder ("/store"); MERGE(base,
// ours, theirs): the highscore table to store (bytes each); STATE: what
// the page shows of it ({ off, loaded, flushing, flushes, failures,
// failing }); CHANGED(): called when STATE.failing changes.
export function createStore({ FS, dir, merge, state, changed }) {
  // Each file's stored copy as this tab last read or wrote it (bytes).
  const known = new Map();
  let db = null;
  // One read or write at a time, in the order asked for.
  let queue = Promise.resolve();
  let writeQueued = false;
  let channel = null;
  if (typeof BroadcastChannel === 'function') {
    channel = new BroadcastChannel(CHANNEL);
    channel.onmessage = () => refresh();
  }

  const enqueue = (task) => {
    queue = queue.then(task).catch((e) => console.warn('Shardfall: ' + e.message));
    return queue;
  };

  const setFailing = (failing) => {
    if (state.failing === failing) return;
    state.failing = failing;
    changed();
  };

  function local(path) {
    try {
      const stat = FS.stat(path);
      return FS.isFile(stat.mode) ? { bytes: FS.readFile(path), mode: stat.mode, mtime: stat.mtime } : null;
    } catch (e) {
      return null;
    }
  }

  // The paths of the files in a folder and in its folders.
  function filesIn(folder) {
    let names = [];
    try {
      names = FS.readdir(folder).filter((name) => name !== '.' && name !== '..');
    } catch (e) {}
    const paths = [];
    for (const name of names) {
      const path = folder + '/' + name;
      let stat = null;
      try {
        stat = FS.stat(path);
      } catch (e) {}
      if (stat && FS.isDir(stat.mode)) paths.push(...filesIn(path));
      else paths.push(path);
    }
    return paths;
  }

  // The files that this tab's game changed since they were last read or
  // written: { path, mine } with mine null for a file it removed.
  function changes() {
    const paths = new Set([...filesIn(dir), ...known.keys()]);
    const out = [];
    for (const path of paths) {
      const mine = local(path);
      if (!same(mine && mine.bytes, known.get(path) || null)) out.push({ path, mine });
    }
    return out;
  }

  function openDb() {
    if (db) return Promise.resolve(db);
    return new Promise((resolve, reject) => {
      let request;
      try {
        request = indexedDB.open(dir, DB_VERSION);
      } catch (e) {
        reject(e);
        return;
      }
      request.onupgradeneeded = () => {
        const names = request.result.objectStoreNames;
        const files = names.contains(STORE) ? request.transaction.objectStore(STORE) : request.result.createObjectStore(STORE);
        if (!files.indexNames.contains('timestamp')) files.createIndex('timestamp', 'timestamp', { unique: false });
      };
      request.onsuccess = () => {
        const opened = request.result;
        // Closed by the browser when the site's storage is cleared; asked
        // to close by a page that needs another version of the database.
        opened.onclose = () => {
          if (db === opened) db = null;
        };
        opened.onversionchange = () => {
          opened.close();
          if (db === opened) db = null;
        };
        db = opened;
        resolve(opened);
      };
      request.onerror = (e) => {
        e.preventDefault();
        reject(request.error || new Error('IndexedDB cannot be opened'));
      };
    });
  }

  // A transaction on the files; a connection that is closing is opened anew.
  async function transaction(mode) {
    for (let tries = 0; ; tries++) {
      const opened = await openDb();
      try {
        return opened.transaction(STORE, mode);
      } catch (e) {
        if (db === opened) db = null;
        if (tries > 0) throw e;
      }
    }
  }

  // Every stored file of the folder, by path.
  async function readStored() {
    const tx = await transaction('readonly');
    return new Promise((resolve, reject) => {
      const files = new Map();
      const cursor = tx.objectStore(STORE).openCursor();
      cursor.onsuccess = () => {
        const at = cursor.result;
        if (!at) return;
        const path = String(at.key);
        const record = at.value;
        const inFolder = path.startsWith(dir + '/');
        if (inFolder && record && record.contents && FS.isFile(record.mode)) files.set(path, record);
        at.continue();
      };
      tx.oncomplete = () => resolve(files);
      tx.onabort = () => reject(tx.error || new Error('the stored files cannot be read'));
    });
  }

  function take(path, record) {
    const bytes = new Uint8Array(record.contents);
    // A file in a folder of the stored folder (the replays): the folder first.
    for (let at = path.indexOf('/', dir.length + 1); at !== -1; at = path.indexOf('/', at + 1)) {
      try {
        FS.mkdir(path.slice(0, at));
      } catch (e) {}
    }
    FS.writeFile(path, bytes);
    try {
      FS.chmod(path, record.mode);
      FS.utime(path, +record.timestamp, +record.timestamp);
    } catch (e) {}
    known.set(path, bytes);
  }

  // Reads what is stored into the folder, but for what the game changed.
  async function readIn() {
    let stored;
    try {
      stored = await readStored();
    } catch (e) {
      return false;  // nothing is taken from a read that failed
    }
    for (const [path, record] of stored) {
      const mine = local(path);
      if (!same(mine && mine.bytes, known.get(path) || null)) continue;  // changed here, not yet written
      if (!same(mine && mine.bytes, new Uint8Array(record.contents))) take(path, record);
    }
    state.off = false;
    return true;
  }

  // Writes CHANGES in TX: blindly (as they are), or, for the highscore
  // table, over what another tab saved meanwhile (merged). Calls DONE(ok)
  // when the transaction has ended.
  function writeIn(tx, list, { blind }, done) {
    const files = tx.objectStore(STORE);
    const written = new Map();
    const merged = new Map();
    tx.oncomplete = () => {
      for (const [path, bytes] of written) {
        if (bytes) known.set(path, bytes);
        else known.delete(path);
      }
      // The folder holds the merged table too, unless the game wrote again.
      for (const [path, { mine, table }] of merged) {
        const now = local(path);
        if (now && same(now.bytes, mine)) FS.writeFile(path, table);
      }
      state.flushes++;
      setFailing(false);
      if (channel) channel.postMessage('saved');
      done(true);
    };
    tx.onabort = () => {
      const error = tx.error;
      if (error && error.name === 'InvalidStateError') db = null;
      state.failures++;
      setFailing(true);
      console.warn('Shardfall: the stored files could not be written: ' + (error ? (error.message || error.name) : 'aborted'));
      done(false);
    };
    try {
      for (const { path, mine } of list) {
        if (!mine) {
          files.delete(path);
          written.set(path, null);
          continue;
        }
        const put = (bytes) => {
          files.put({ timestamp: new Date(mine.mtime), mode: mine.mode, contents: bytes }, path);
          written.set(path, bytes);
        };
        if (blind || path !== dir + '/' + MERGED) {
          put(mine.bytes);
          continue;
        }
        // What is stored now decides; a throw in here aborts the transaction.
        const request = files.get(path);
        request.onsuccess = () => {
          const stored = request.result && request.result.contents ? new Uint8Array(request.result.contents) : null;
          const base = known.get(path) || null;
          if (!stored || same(stored, base)) {
            put(mine.bytes);
            return;
          }
          const table = merge(base || new Uint8Array(0), mine.bytes, stored);
          merged.set(path, { mine: mine.bytes, table });
          put(table);
        };
      }
    } catch (e) {
      try {
        tx.abort();
      } catch (ended) {}
    }
  }

  async function writeChanges() {
    const list = changes();
    if (!list.length) return;
    let tx;
    try {
      const wasOff = state.off;
      tx = await transaction('readwrite');
      // Opened only now: what is stored comes in first.
      if (wasOff) {
        await readIn();
        return writeChanges();
      }
    } catch (e) {
      // No storage to write to (refused, or gone): nothing was written.
      setFailing(true);
      return;
    }
    await new Promise((resolve) => writeIn(tx, list, { blind: false }, resolve));
  }

  // Start: every stored file into the folder. Where the browser keeps
  // nothing, the folder stays in memory and the game plays without saving.
  async function load() {
    let read = false;
    try {
      read = await readIn();
    } catch (e) {}
    if (!read) {
      state.off = true;
      console.info('Shardfall: this browser keeps no files for the page; the game plays without saving.');
    }
    state.loaded = true;
  }

  // After each of the game's saves.
  function save() {
    if (!state.loaded || writeQueued) return;
    writeQueued = true;
    state.flushing = true;
    enqueue(async () => {
      writeQueued = false;
      try {
        await writeChanges();
      } finally {
        if (!writeQueued) state.flushing = false;
      }
    });
  }

  // What other tabs saved; then what is left to write here.
  function refresh() {
    if (!state.loaded) return;
    enqueue(readIn);
    save();
  }

  // The page is going: what the game changed is written at once, in this
  // task, as it stands (a transaction begun now is carried out after the
  // page has gone; one begun later might never be).
  function saveNow() {
    const list = changes();
    if (!list.length || !db) return;
    try {
      const tx = db.transaction(STORE, 'readwrite');
      writeIn(tx, list, { blind: true }, () => {});
      // Nothing more comes: the browser need not wait for the page.
      if (tx.commit) tx.commit();
    } catch (e) {}
  }

  return { load, save, refresh, saveNow };
}
