// Shardfall's service worker: keeps the game's build in the browser, so that
// after one visit the page loads and plays with the network gone.
//
// A build is the set of files that files.json lists (the page, its scripts
// and style, the program, the packed assets, the manifest and its icons),
// each with its size and SHA-256. Each build is kept in a cache of its own,
// named by the SHA-256 of its files.json, and a file goes into it only once
// its bytes match the list; a file that fails is passed on to the page as it
// came (the page names it in its message) and never kept.
//
// Every page is tied to one build when it loads, and is served from that
// build alone until it goes:
//   - a load asks the host for files.json: a build not kept yet is fetched
//     from the host file by file as the page asks for it, each checked and
//     kept as it passes, and the rest once the game has started (the page
//     says so); a build kept already is served from its cache;
//   - without the host (offline, or no answer in a few seconds) the newest
//     whole build kept serves;
//   - a build becomes the one kept for the next load without the host only
//     once every one of its files is kept, and the older ones go when no
//     page uses them any more.
// So a new build is taken whole at the next load, and never one file of one
// build with another of the next. Which page is tied to which build is kept
// beside the builds, so that a worker started anew (the browser stops idle
// workers) goes on serving each page its own.
//
// This file is not in files.json: the browser keeps it and looks for a new
// one itself (the page registers it with updateViaCache 'none').
'use strict';

const LIST = 'files.json';
const PAGE = 'index.html';
// The caches: one per build, and one that holds which build is whole and
// newest and which page is tied to which build.
const BUILD_CACHE = 'shardfall-build-';
const STATE_CACHE = 'shardfall-state';
// How long a load waits for the host's files.json before a kept build
// serves (milliseconds).
const HOST_WAIT_MS = 4000;
// A page being loaded is tied to its build before the browser counts it
// among the open pages; its tie holds that long all the same, so that its
// build is not cleared under it (milliseconds).
const TIE_GRACE_MS = 60000;

// ------------------------------------------------------------- helpers --

const scopeUrl = () => self.registration.scope;
const urlOf = (name) => new URL(name, scopeUrl()).href;
// The site's file that URL names, or '' when it lies outside the scope.
function nameOf(url) {
  const scope = new URL(scopeUrl());
  const at = new URL(url);
  if (at.origin !== scope.origin || !at.pathname.startsWith(scope.pathname)) return '';
  let name;
  try {
    name = decodeURIComponent(at.pathname.slice(scope.pathname.length));
  } catch (e) {
    return '';
  }
  return name === '' ? PAGE : name;
}

async function sha256(bytes) {
  const sum = await crypto.subtle.digest('SHA-256', bytes);
  return Array.from(new Uint8Array(sum), (b) => b.toString(16).padStart(2, '0')).join('');
}

const withTimeout = (promise, ms) =>
  Promise.race([promise, new Promise((resolve, reject) => setTimeout(() => reject(new Error('no answer')), ms))]);

// ------------------------------------------------------------ the state --

// Entries of the state cache, under made-up addresses in the scope.
const stateKey = (what) => urlOf('.shardfall-state/' + what);

async function readState(what) {
  const cache = await caches.open(STATE_CACHE);
  const found = await cache.match(stateKey(what));
  return found ? found.json() : null;
}

async function writeState(what, value) {
  const cache = await caches.open(STATE_CACHE);
  await cache.put(stateKey(what), new Response(JSON.stringify(value), { headers: { 'Content-Type': 'application/json' } }));
}

// The build each page is tied to, by client id: { build, at, seen }, seen
// once the page itself has asked for a file (it is open then).
const ties = new Map();

async function tie(clientId, build, seen) {
  if (!clientId) return;
  const value = { build: build.id, at: Date.now(), seen };
  ties.set(clientId, value);
  await writeState('tie/' + clientId, value);
}

async function tiedBuild(clientId) {
  if (!clientId) return null;
  let value = ties.get(clientId);
  if (!value) {
    value = await readState('tie/' + clientId);
    if (value) ties.set(clientId, value);
  }
  return value ? openBuild(value.build) : null;
}

// The page asked for a file of its own: it is open.
async function seen(clientId) {
  const value = ties.get(clientId);
  if (!value || value.seen) return;
  value.seen = true;
  await writeState('tie/' + clientId, value);
}

// -------------------------------------------------------------- builds --

// A build: its id (the SHA-256 of its files.json), the list, its cache.
const builds = new Map();

async function openBuild(id) {
  if (builds.has(id)) return builds.get(id);
  const cache = await caches.open(BUILD_CACHE + id);
  const listed = await cache.match(urlOf(LIST));
  if (!listed) return null;
  const build = { id, list: await listed.json(), cache };
  builds.set(id, build);
  return build;
}

// The build of the list BYTES as the host sent it: opened, or begun with its
// files.json. Null when the bytes are no list.
async function buildOfList(bytes, type) {
  const id = await sha256(bytes);
  const known = await openBuild(id);
  if (known) return known;
  let list;
  try {
    list = JSON.parse(new TextDecoder().decode(bytes));
  } catch (e) {
    return null;
  }
  if (!list || typeof list !== 'object') return null;
  const cache = await caches.open(BUILD_CACHE + id);
  await cache.put(urlOf(LIST), new Response(bytes, { headers: { 'Content-Type': type || 'application/json' } }));
  const build = { id, list, cache };
  builds.set(id, build);
  return build;
}

// The host's build now: null when the host has no usable list; throws when
// the host cannot be reached or does not answer in time.
async function hostBuild() {
  const response = await withTimeout(fetch(urlOf(LIST), { cache: 'no-store' }), HOST_WAIT_MS);
  if (!response.ok) return null;
  const bytes = new Uint8Array(await withTimeout(response.arrayBuffer(), HOST_WAIT_MS));
  return buildOfList(bytes, response.headers.get('Content-Type'));
}

// The newest whole build kept, or null.
async function keptBuild() {
  const kept = await readState('kept');
  return kept ? openBuild(kept.build) : null;
}

// Whether every file the build lists is kept.
async function whole(build) {
  for (const name of Object.keys(build.list)) {
    if (!(await build.cache.match(urlOf(name)))) return false;
  }
  return true;
}

// Keeps BYTES as the build's NAME, if they are the file the list names.
async function keepChecked(build, name, bytes, type) {
  const expected = build.list[name];
  if (!expected || bytes.length !== expected.size || (await sha256(bytes)) !== expected.sha256) return false;
  await build.cache.put(urlOf(name), new Response(bytes, { headers: { 'Content-Type': type || 'application/octet-stream' } }));
  return true;
}

// Files on their way into a build's cache, by build and name: a file is
// fetched for keeping once at a time.
const keeping = new Map();

function keepWhile(build, name, work) {
  const key = build.id + '/' + name;
  const done = work.finally(() => keeping.delete(key));
  keeping.set(key, done);
  return done;
}

// NAME of BUILD for a page: from the build's cache, or from the host, passed
// on as it comes and kept once it has all come and matches the list. A
// file the build does not list comes from the host as it is.
async function serve(build, name, request, waitUntil) {
  if (!Object.prototype.hasOwnProperty.call(build.list, name) && name !== LIST) {
    return fetch(request);
  }
  const kept = await build.cache.match(urlOf(name));
  if (kept) return kept;
  const response = await fetch(urlOf(name), { cache: 'no-cache', signal: request.signal });
  if (!response.ok || !response.body || keeping.has(build.id + '/' + name)) return response;
  const [toPage, toKeep] = response.body.tee();
  const type = response.headers.get('Content-Type');
  const stored = new Response(toKeep).arrayBuffer().then(
    (buffer) => keepChecked(build, name, new Uint8Array(buffer), type),
    () => false,
  );
  waitUntil(keepWhile(build, name, stored));
  return new Response(toPage, { status: response.status, statusText: response.statusText, headers: response.headers });
}

// Everything BUILD lists that is not kept yet, from the host; then, when
// the build is whole, it is the one kept for loads without the host, and
// the builds no page uses go. Resolves to whether the build is whole.
async function keepAll(build) {
  for (const name of Object.keys(build.list)) {
    const under = keeping.get(build.id + '/' + name);
    if (under) await under.catch(() => {});
    if (await build.cache.match(urlOf(name))) continue;
    await keepWhile(build, name, (async () => {
      try {
        const response = await fetch(urlOf(name), { cache: 'no-cache' });
        if (!response.ok) return false;
        return keepChecked(build, name, new Uint8Array(await response.arrayBuffer()), response.headers.get('Content-Type'));
      } catch (e) {
        return false;
      }
    })());
  }
  if (!(await whole(build))) return false;
  await writeState('kept', { build: build.id });
  await clearOld(build);
  return true;
}

// Removes the builds that are neither KEPT nor tied to a page still open
// (or being loaded), and the ties of pages gone.
async function clearOld(kept) {
  const open = new Set((await self.clients.matchAll({ type: 'window', includeUncontrolled: true })).map((c) => c.id));
  const state = await caches.open(STATE_CACHE);
  const inUse = new Set([kept.id]);
  for (const request of await state.keys()) {
    const match = /\.shardfall-state\/tie\/(.+)$/.exec(request.url);
    if (!match) continue;
    const clientId = decodeURIComponent(match[1]);
    const found = await state.match(request);
    const value = found ? await found.json() : null;
    if (value && (open.has(clientId) || (!value.seen && Date.now() - value.at < TIE_GRACE_MS))) {
      inUse.add(value.build);
    } else {
      ties.delete(clientId);
      await state.delete(request);
    }
  }
  for (const name of await caches.keys()) {
    if (!name.startsWith(BUILD_CACHE) || inUse.has(name.slice(BUILD_CACHE.length))) continue;
    builds.delete(name.slice(BUILD_CACHE.length));
    await caches.delete(name);
  }
}

// ----------------------------------------------------------- the events --

// A load of the page: the host's build when it can say which, the newest
// whole one kept when not; the page from it, tied to it.
async function load(event) {
  let build = null;
  let hostReached = true;
  try {
    build = await hostBuild();
  } catch (e) {
    hostReached = false;
  }
  if (!build) build = await keptBuild();
  if (!build) return fetch(event.request);
  await tie(event.resultingClientId, build, false);
  try {
    return await serve(build, PAGE, event.request, (p) => event.waitUntil(p));
  } catch (e) {
    // The host went away between the list and the page: the kept build, if
    // it is another, serves the page whole instead.
    const kept = hostReached ? await keptBuild() : null;
    if (!kept || kept.id === build.id) throw e;
    await tie(event.resultingClientId, kept, false);
    return serve(kept, PAGE, event.request, (p) => event.waitUntil(p));
  }
}

// A page's own request: from its build. A page that loaded before this
// worker took it over is tied to the host's build now. What the browser
// asks for itself, for no page (the manifest's icons), comes from the
// host's build, or without the host from the kept one.
async function fetchForPage(event, name) {
  let build = await tiedBuild(event.clientId);
  if (build) {
    await seen(event.clientId);
  } else {
    build = await hostBuild().catch(() => null);
    if (build) {
      await tie(event.clientId, build, true);
    } else if (!event.clientId) {
      build = await keptBuild();
    }
    if (!build) return fetch(event.request);
  }
  return serve(build, name, event.request, (p) => event.waitUntil(p));
}

self.addEventListener('install', (event) => {
  // A new worker takes over at once: the ties are kept beside the builds,
  // so each open page goes on with its own build.
  event.waitUntil(self.skipWaiting());
});

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const name = nameOf(request.url);
  if (!name) return;
  if (request.mode === 'navigate') {
    if (name !== PAGE) return;
    event.respondWith(load(event));
  } else {
    event.respondWith(fetchForPage(event, name));
  }
});

// The page says that its game has started ({ keep: the SHA-256 of the
// files.json it runs with }): the rest of its build is fetched and kept.
// The answer, on the port that came with it: { build, whole }.
self.addEventListener('message', (event) => {
  const data = event.data || {};
  if (!('keep' in data) || !event.ports[0]) return;
  const port = event.ports[0];
  event.waitUntil((async () => {
    let build = (event.source && (await tiedBuild(event.source.id))) || null;
    if (!build || build.id !== data.keep) {
      // A page that loaded before this worker took over: its own list,
      // if the host still has it.
      const host = await hostBuild().catch(() => null);
      build = host && host.id === data.keep ? host : build;
    }
    if (!build) {
      port.postMessage({ build: '', whole: false });
      return;
    }
    let kept = false;
    try {
      kept = await keepAll(build);
    } catch (e) {
      kept = false;
    }
    port.postMessage({ build: build.id, whole: kept });
  })());
});
