// The page's side of playing offline: registers the service worker (sw.js),
// which keeps the game's build in the browser, tells it which build the
// page runs once the game has started, and asks the browser to keep the
// site's storage (the highscores) for good. Where a service worker cannot
// run (a plain-HTTP host other than this machine, a browser without them)
// the page plays as it would without: nothing here ever stops it.
//
// What the page shows of it, in window.shardfall:
//   offline: { worker, build, whole }
//     worker  'unavailable' (no service workers here), 'failed' (the
//             registration was refused), 'registered' (not serving this
//             page yet: a first visit that did not wait), 'controlled'
//     build   the SHA-256 of the files.json the page runs with
//     whole   the service worker has kept every file of that build
//   persisted: 'unavailable', 'asking', 'granted', 'refused' or 'failed',
//             what the browser answered when asked to keep the storage

import { digestHex } from './sha256.js';

// How long a first visit waits for the new worker to take the page over,
// so that the downloads go through it and are kept as they come in; after
// that they go straight to the host, and the worker fetches the build
// again for keeping (milliseconds).
const TAKE_OVER_MS = 3000;

// Registers the worker; resolves when the page may start its downloads.
export function startOffline(state) {
  state.offline = { worker: 'unavailable', build: '', whole: false };
  state.persisted = 'unavailable';
  const container = navigator.serviceWorker;
  if (!container || typeof container.register !== 'function') return Promise.resolve();
  state.offline.worker = 'registered';
  const takenOver = new Promise((resolve) => {
    if (container.controller) {
      resolve();
      return;
    }
    container.addEventListener('controllerchange', () => resolve(), { once: true });
    setTimeout(resolve, TAKE_OVER_MS);
  });
  let registered;
  try {
    // The worker's own file is always asked of the host, never of the
    // browser's HTTP cache, so that a new one is found at the next load.
    registered = container.register('sw.js', { updateViaCache: 'none' });
  } catch (e) {
    registered = Promise.reject(e);
  }
  return registered.then(
    () => takenOver.then(() => {
      if (container.controller) state.offline.worker = 'controlled';
    }),
    (e) => {
      state.offline.worker = 'failed';
      console.warn('Shardfall: the page cannot be kept for offline play: ' + e.message);
    },
  );
}

// The game has started with the files.json of LISTBYTES: the worker keeps
// the rest of that build; and the browser is asked to keep the storage.
export async function gameStarted(state, listBytes) {
  askToPersist(state);
  try {
    state.offline.build = await digestHex(listBytes);
  } catch (e) {
    return;
  }
  const container = navigator.serviceWorker;
  if (!container || state.offline.worker === 'failed' || state.offline.worker === 'unavailable') return;
  try {
    const registration = await container.ready;
    const worker = container.controller || registration.active;
    if (!worker) return;
    const answer = await new Promise((resolve) => {
      const channel = new MessageChannel();
      channel.port1.onmessage = (e) => resolve(e.data || {});
      worker.postMessage({ keep: state.offline.build }, [channel.port2]);
    });
    if (container.controller) state.offline.worker = 'controlled';
    if (answer.build && answer.build !== state.offline.build) {
      console.warn('Shardfall: the service worker keeps another build than the page runs');
      return;
    }
    state.offline.whole = Boolean(answer.whole);
  } catch (e) {
    console.warn('Shardfall: the page cannot be kept for offline play: ' + e.message);
  }
}

// Asks the browser to keep the site's storage even when it runs short of
// room; some browsers ask the player, most decide by themselves.
async function askToPersist(state) {
  const storage = navigator.storage;
  if (!storage || typeof storage.persist !== 'function') return;
  state.persisted = 'asking';
  try {
    const already = typeof storage.persisted === 'function' && (await storage.persisted());
    state.persisted = already || (await storage.persist()) ? 'granted' : 'refused';
  } catch (e) {
    state.persisted = 'failed';
  }
}
