// Shardfall's page: checks that the browser can run the game, downloads the
// program and the packed assets with a progress bar (each file checked
// against the list the build wrote, files.json), keeps the stored files in
// IndexedDB, and hosts the game in the canvas that fills the window. Full
// screen (F11, Alt+Enter, the button) is the page's; the game's own keys go
// to the game. When the game ends (Escape), or fails, the page says so.
'use strict';

(function () {
  const $ = (id) => document.getElementById(id);
  // The share of the bar for the downloads; the rest is the sounds' decoding.
  const DOWNLOAD_SHARE = 0.7;
  // The files of the site that the page downloads itself, in this order.
  const PROGRAM = 'shardfall.js';
  const DOWNLOADS = ['shardfall.data', 'shardfall.wasm', PROGRAM];
  // An Escape this soon after leaving full screen left full screen: the
  // browser's key, which must not also end the game (milliseconds).
  const FULLSCREEN_ESCAPE_MS = 500;

  // What the tests and a curious player can see: how far the page is.
  const state = {
    phase: 'loading', // loading, playing, ended, failed
    pacing: 'display', // what calls the game's passes: the display's frames, or a timer while the screen is still
    error: '',
    storage: { off: false, loaded: false, flushing: false, again: false, flushes: 0, failures: 0 },
  };
  window.shardfall = state;

  let lastErrorLine = '';

  // ------------------------------------------------------------ showing --

  function showProgress(fraction, step) {
    const percent = Math.max(0, Math.min(100, Math.floor(fraction * 100)));
    $('bar-fill').style.width = percent + '%';
    $('bar').setAttribute('aria-valuenow', String(percent));
    $('percent').textContent = percent + ' %';
    if (step) $('step').textContent = step;
  }

  function showMessage(text, hint) {
    $('loading').hidden = true;
    $('sound-note').hidden = true;
    $('fullscreen').hidden = true;
    $('message-text').textContent = text;
    $('message-hint').textContent = hint;
    $('message').hidden = false;
    $('canvas').style.visibility = 'hidden';
  }

  function fail(text) {
    if (state.phase === 'failed') return;
    state.phase = 'failed';
    state.error = text;
    console.error('Shardfall: ' + text);
    showMessage(text, 'Reload the page to try again.');
  }

  // --------------------------------------------------------- the checks --

  function browserLacks() {
    if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
      return 'This browser cannot run WebAssembly, which Shardfall needs.';
    }
    const probe = document.createElement('canvas');
    if (!(probe.getContext('webgl') || probe.getContext('experimental-webgl'))) {
      return 'This browser has no WebGL, which Shardfall needs to draw.';
    }
    return '';
  }

  // ---------------------------------------------------------- downloads --

  function hex(buffer) {
    return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');
  }

  async function fetchChecked(name, onBytes) {
    let response;
    try {
      response = await fetch(name, { cache: 'no-cache' });
    } catch (e) {
      throw new Error(name + ' could not be downloaded: ' + e.message);
    }
    if (!response.ok) {
      throw new Error((name + ' could not be downloaded: ' + response.status + ' ' + response.statusText).trim());
    }
    const parts = [];
    let received = 0;
    try {
      const reader = response.body.getReader();
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        parts.push(value);
        received += value.length;
        onBytes(received);
      }
    } catch (e) {
      throw new Error(name + ' was cut short while downloading: ' + e.message);
    }
    const bytes = new Uint8Array(received);
    let at = 0;
    for (const part of parts) {
      bytes.set(part, at);
      at += part.length;
    }
    return bytes;
  }

  async function check(name, bytes, expected) {
    if (bytes.length !== expected.size) {
      throw new Error(name + ' is cut short or damaged: ' + bytes.length + ' of ' + expected.size + ' bytes');
    }
    // Only pages served over HTTPS or from this machine have the digest.
    if (window.crypto && crypto.subtle && expected.sha256) {
      const sum = hex(await crypto.subtle.digest('SHA-256', bytes));
      if (sum !== expected.sha256) throw new Error(name + ' is damaged: its checksum does not match');
    }
  }

  async function downloadAll() {
    const listBytes = await fetchChecked('files.json', () => {});
    let list;
    try {
      list = JSON.parse(new TextDecoder().decode(listBytes));
    } catch (e) {
      throw new Error('files.json is damaged: ' + e.message);
    }
    const total = DOWNLOADS.reduce((sum, name) => sum + ((list[name] && list[name].size) || 0), 0) || 1;
    let before = 0;
    const got = {};
    for (const name of DOWNLOADS) {
      if (!list[name]) throw new Error('files.json does not list ' + name);
      const bytes = await fetchChecked(name, (n) =>
        showProgress((DOWNLOAD_SHARE * (before + Math.min(n, list[name].size))) / total, 'downloading'));
      await check(name, bytes, list[name]);
      before += list[name].size;
      got[name] = bytes;
    }
    return got;
  }

  // ------------------------------------------------------------ storage --

  // The stored files' folder, kept in IndexedDB. Where the browser refuses
  // storage, the folder stays in memory and the game plays without saving.
  function mountStore() {
    const FS = Module.FS;
    const st = state.storage;
    Module.addRunDependency('store');
    const ready = (err) => {
      if (err) {
        st.off = true;
        console.info('Shardfall: this browser keeps no files for the page; the game plays without saving.');
      }
      st.loaded = true;
      Module.removeRunDependency('store');
    };
    try {
      FS.mkdir('/store');
      FS.mount(FS.filesystems.IDBFS, {}, '/store');
      FS.syncfs(true, ready);
    } catch (e) {
      ready(e);
    }
  }

  // Writes the folder through to IndexedDB; the game asks after each save.
  // One flush at a time; a save during one flushes again after it.
  function flush() {
    const st = state.storage;
    if (st.off || !st.loaded) return;
    if (st.flushing) {
      st.again = true;
      return;
    }
    st.flushing = true;
    Module.FS.syncfs(false, (err) => {
      st.flushing = false;
      if (err) st.failures++;
      else st.flushes++;
      if (st.again) {
        st.again = false;
        flush();
      }
    });
  }

  // Reads the folder again from IndexedDB, for what another tab of the game
  // saved meanwhile (a highscore): the game adds its own entries to the
  // table on disk, so neither tab loses the other's.
  function refresh() {
    const st = state.storage;
    if (st.off || !st.loaded || st.flushing || state.phase !== 'playing') return;
    st.flushing = true;
    Module.FS.syncfs(true, () => {
      st.flushing = false;
      if (st.again) {
        st.again = false;
        flush();
      }
    });
  }

  // --------------------------------------------------------------- keys --

  let leftFullscreenAt = -Infinity;

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().catch(() => {});
    }
  }

  function onKeyDown(e) {
    if (state.phase !== 'playing') return;
    if (e.key === 'F11' || (e.key === 'Enter' && e.altKey)) {
      e.preventDefault();
      e.stopImmediatePropagation();
      if (!e.repeat) toggleFullscreen();
      return;
    }
    if (e.key === 'Escape' && (document.fullscreenElement || performance.now() - leftFullscreenAt < FULLSCREEN_ESCAPE_MS)) {
      // The browser's way out of full screen, not the game's. Browsers
      // mostly leave full screen on their own; the page makes sure.
      e.preventDefault();
      e.stopImmediatePropagation();
      if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
      return;
    }
    // Nothing of the page scrolls or moves with the game's keys.
    if ([' ', 'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Enter', 'Backspace'].includes(e.key)) {
      e.preventDefault();
    }
  }

  function onKeyUp(e) {
    if (state.phase !== 'playing') return;
    if (e.key === 'F11') {
      e.preventDefault();
      e.stopImmediatePropagation();
    }
  }

  // -------------------------------------------------------------- sound --

  // Browsers start a page's sound only once the player has clicked or
  // pressed a key; until then a note says so.
  function watchSound() {
    const context = () => Module.SDL2 && Module.SDL2.audioContext;
    const look = () => {
      if (state.phase !== 'playing') {
        $('sound-note').hidden = true;
        return;
      }
      const ctx = context();
      $('sound-note').hidden = !ctx || ctx.state === 'running';
      setTimeout(look, 250);
    };
    look();
  }

  // --------------------------------------------------------- the module --

  function startProgram(files) {
    showProgress(DOWNLOAD_SHARE, 'decoding the sounds');
    window.Module = {
      canvas: $('canvas'),
      wasmBinary: files['shardfall.wasm'].buffer,
      getPreloadedPackage: () => files['shardfall.data'].buffer,
      preRun: [mountStore],
      print: (text) => console.log(text),
      printErr: (text) => {
        console.error(text);
        lastErrorLine = text;
      },
      // The game's fatal line (status 1) is its last line on standard error.
      quit: (status, toThrow) => {
        if (status !== 0) fail(lastErrorLine || 'Shardfall stopped (status ' + status + ').');
        throw toThrow;
      },
      onAbort: (what) => fail(lastErrorLine || 'Shardfall stopped: ' + what),
      shardfallDecoding: (done) => showProgress(DOWNLOAD_SHARE + (1 - DOWNLOAD_SHARE) * done, 'decoding the sounds'),
      shardfallStarted: () => {
        state.phase = 'playing';
        showProgress(1, '');
        $('loading').hidden = true;
        $('fullscreen').hidden = !document.documentElement.requestFullscreen;
        watchSound();
      },
      shardfallEnded: () => {
        state.phase = 'ended';
        if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
        showMessage('The game has ended.', 'Press a key or click to play again.');
        const again = () => location.reload();
        // The key that ended the game is not the one that starts it again.
        setTimeout(() => {
          window.addEventListener('keydown', again, { once: true });
          window.addEventListener('mousedown', again, { once: true });
        }, 200);
      },
      shardfallPacing: (by) => {
        state.pacing = by;
      },
      shardfallFlush: flush,
      shardfallToggleFullscreen: toggleFullscreen,
    };
    const script = document.createElement('script');
    script.text = new TextDecoder().decode(files[PROGRAM]);
    document.body.appendChild(script);
  }

  window.addEventListener('keydown', onKeyDown, true);
  window.addEventListener('keyup', onKeyUp, true);
  document.addEventListener('fullscreenchange', () => {
    if (!document.fullscreenElement) leftFullscreenAt = performance.now();
  });
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'visible') refresh();
  });
  window.addEventListener('focus', refresh);
  $('fullscreen').addEventListener('click', (e) => {
    toggleFullscreen();
    e.currentTarget.blur();
  });

  const lacking = browserLacks();
  if (lacking) {
    fail(lacking);
    return;
  }
  showProgress(0, 'downloading');
  downloadAll().then(startProgram, (e) => fail(e.message));
})();
