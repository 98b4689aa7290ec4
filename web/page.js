// Shardfall's page: checks that the browser can run the game, downloads the
// program and the packed assets with a progress bar (download.js), keeps the
// stored files in IndexedDB (store.js), and hosts the game in the canvas
// that fills the window. Full screen (F11, Alt+Enter, the button) is the
// page's; the game's own keys go to the game. On a touch screen the game is
// played with the controls of touch.js. When the game ends (Escape), or
// fails, the page says so; when the page goes, the game saves first.
// offline.js keeps the build in the browser for playing offline.

import { PROGRAM, downloadAll } from './download.js';
import { createStore } from './store.js';
import { setUpReplays } from './replays.js';
import { createTouch } from './touch.js';
import { gameStarted, startOffline } from './offline.js';

const $ = (id) => document.getElementById(id);
// The share of the bar for the downloads; the rest is the sounds' decoding.
const DOWNLOAD_SHARE = 0.7;
// An Escape this soon after leaving full screen left full screen: the
// browser's key, which must not also end the game (milliseconds).
const FULLSCREEN_ESCAPE_MS = 500;
// Where the game keeps its stored files (see web_files.h).
const STORE_DIR = '/store';

// What the tests and a curious player can see: how far the page is.
const state = {
  phase: 'loading', // loading, playing, ended, failed
  pacing: 'display', // what calls the game's passes: the display's frames, or a timer while the screen is still
  error: '',
  stalled: '', // the download that stopped coming in, while the page offers it again
  storage: { off: false, loaded: false, flushing: false, flushes: 0, failures: 0, failing: false },
  replay: null, // a game watched again: { state: playing, ended or refused, score, reason }
  replayLink: '', // the last link made to a game of the table
};
window.shardfall = state;

let lastErrorLine = '';
let store = null;
const replays = setUpReplays({ state, $ });

// ------------------------------------------------------------ showing --

function showProgress(fraction, step) {
  const percent = Math.max(0, Math.min(100, Math.floor(fraction * 100)));
  $('bar-fill').style.width = percent + '%';
  $('bar').setAttribute('aria-valuenow', String(percent));
  $('percent').textContent = percent + ' %';
  if (step) $('step').textContent = step;
}

function showMessage(text, hint) {
  touch.ended();
  $('loading').hidden = true;
  $('sound-note').hidden = true;
  $('fullscreen').hidden = true;
  $('message-text').textContent = text;
  $('message-hint').textContent = hint;
  $('message').hidden = false;
  $('canvas').style.visibility = 'hidden';
  showStoreNote();
}

function fail(text) {
  if (state.phase === 'failed') return;
  state.phase = 'failed';
  state.error = text;
  console.error('Shardfall: ' + text);
  showMessage(text, 'Reload the page to try again.');
}

// A quiet note while the game's saves cannot be kept, beside the game.
function showStoreNote() {
  $('store-note').hidden = !state.storage.failing || state.phase === 'failed';
}

// A download that stopped coming in: named, with a way to try it again.
// Resolves when the player asks for it (the button, Enter, Space or R).
function offerRetry(name) {
  state.stalled = name;
  $('step').textContent = name + ' has stopped downloading';
  const button = $('retry');
  button.hidden = false;
  button.focus();
  return new Promise((resolve) => {
    const again = (e) => {
      if (e.type === 'keydown' && !['Enter', ' ', 'r', 'R'].includes(e.key)) return;
      e.preventDefault();
      button.removeEventListener('click', again);
      window.removeEventListener('keydown', again);
      button.hidden = true;
      state.stalled = '';
      $('step').textContent = 'downloading';
      resolve();
    };
    button.addEventListener('click', again);
    window.addEventListener('keydown', again);
  });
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

// ------------------------------------------------------------ storage --

// The program's merge of two tabs' highscore tables (bytes each), through
// its memory.
function mergeHighscores(base, ours, theirs) {
  const M = window.Module;
  if (!M._shardfall_merge_highscores) return ours;
  const places = [base, ours, theirs].map((bytes) => {
    const at = M._malloc(bytes.length + 1);
    M.HEAPU8.set(bytes, at);
    return at;
  });
  const size = M._malloc(4);
  try {
    const at = M._shardfall_merge_highscores(places[0], base.length, places[1], ours.length, places[2], theirs.length,
      size);
    const merged = M.HEAPU8.slice(at, at + M.HEAPU32[size >> 2]);
    M._free(at);
    return merged;
  } finally {
    places.forEach((at) => M._free(at));
    M._free(size);
  }
}

// Before main runs: the stored files into the game's folder.
function mountStore() {
  const M = window.Module;
  M.addRunDependency('store');
  M.FS.mkdir(STORE_DIR);
  store = createStore({ FS: M.FS, dir: STORE_DIR, merge: mergeHighscores, state: state.storage, changed: showStoreNote });
  store.load().finally(() => M.removeRunDependency('store'));
}

// The page goes (closed, reloaded, left for another), or may be discarded
// without another word (Chromium freezes it first): the game saves what
// the player changed (the options, the name being entered), and the files
// are written at once.
function closing() {
  const M = window.Module;
  if (state.phase === 'playing' && M && M.shardfallGame && M._shardfall_closing) {
    try {
      M._shardfall_closing(M.shardfallGame);
    } catch (e) {
      console.error('Shardfall: ' + e.message);
    }
  }
  if (store) store.saveNow();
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
  const context = () => window.Module.SDL2 && window.Module.SDL2.audioContext;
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

// What the program throws before its first frame is its failure to start.
function startFailure(e) {
  if (state.phase !== 'loading') return;
  const error = e.type === 'unhandledrejection' ? e.reason : e.error;
  fail(PROGRAM + ' could not start: ' + ((error && error.message) || e.message || String(error)));
}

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
      window.removeEventListener('error', startFailure);
      window.removeEventListener('unhandledrejection', startFailure);
      showProgress(1, '');
      $('loading').hidden = true;
      $('fullscreen').hidden = !document.documentElement.requestFullscreen;
      touch.started();
      watchSound();
      replays.started();
      gameStarted(state, files['files.json']);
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
        window.addEventListener('touchend', again, { once: true });
      }, 200);
    },
    shardfallPacing: (by) => {
      state.pacing = by;
    },
    shardfallFlush: () => store && store.save(),
    shardfallScreen: (name) => touch.screen(name),
    shardfallToggleFullscreen: toggleFullscreen,
    ...replays.hooks,
  };
  window.addEventListener('error', startFailure);
  window.addEventListener('unhandledrejection', startFailure);
  try {
    // In the page's global scope, as a script of its own would run.
    (0, eval)(new TextDecoder().decode(files[PROGRAM]));
  } catch (e) {
    fail(PROGRAM + ' could not start: ' + e.message);
  }
}

window.addEventListener('keydown', onKeyDown, true);
window.addEventListener('keyup', onKeyUp, true);
document.addEventListener('fullscreenchange', () => {
  if (!document.fullscreenElement) leftFullscreenAt = performance.now();
});
// Shown again: what another tab saved meanwhile, and what is left to
// write; hidden: what the game saved is written at once, unless a write is
// under way already (a phone may end a tab in the background without
// another word). A tab switch that comes back leaves the game as it was
// (the name being entered goes on): only the page going asks it to save.
document.addEventListener('visibilitychange', () => {
  if (!store) return;
  if (document.visibilityState === 'visible') store.refresh();
  else if (!state.storage.flushing) store.saveNow();
});
window.addEventListener('focus', () => store && store.refresh());
window.addEventListener('pagehide', closing);
document.addEventListener('freeze', closing);
const touch = createTouch({ state, toggleFullscreen });
$('fullscreen').addEventListener('click', (e) => {
  toggleFullscreen();
  e.currentTarget.blur();
});

const lacking = browserLacks();
if (lacking) {
  fail(lacking);
} else {
  showProgress(0, 'downloading');
  startOffline(state)
    .then(() => downloadAll((share) => showProgress(DOWNLOAD_SHARE * share, state.stalled ? '' : 'downloading'), offerRetry))
    .then(startProgram, (e) => fail(e.message));
}
