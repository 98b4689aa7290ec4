// The page as an app that installs and plays offline: its manifest and
// icons, the service worker that keeps the build (a load with the host gone,
// a new build taken whole, a damaged file never kept), persistent storage,
// and the page where no service worker can run.
'use strict';

const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { after, before, test } = require('node:test');
const { launchBrowser } = require('./browser');
const { startServer } = require('./serve');
const { site, openPage, waitFor, waitPhase, shot, countColour, pixelsDiffering, sleep } = require('./look');

// The keys' colour in the intro's legend.
const KEY_COLOUR = '#FFCC59';
// Ticks of the level intro (200 at 60 a second) and a margin, in ms.
const LEVEL_INTRO_MS = 7500;

let browser;
const copies = [];

before(async () => {
  browser = await launchBrowser({ width: 1280, height: 720 });
});

after(async () => {
  await browser.close();
  for (const dir of copies) fs.rmSync(dir, { recursive: true, force: true });
});

const sha256 = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex');

// A copy of the site, changed by CHANGE(dir) when given.
function copySite(change) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'shardfall-build-'));
  copies.push(dir);
  fs.cpSync(site, dir, { recursive: true });
  if (change) change(dir);
  return dir;
}

// Rewrites files.json in DIR for the files it lists, as the build does.
function relist(dir) {
  const file = path.join(dir, 'files.json');
  const list = JSON.parse(fs.readFileSync(file, 'utf8'));
  for (const name of Object.keys(list)) {
    const bytes = fs.readFileSync(path.join(dir, name));
    list[name] = { size: bytes.length, sha256: sha256(bytes) };
  }
  fs.writeFileSync(file, JSON.stringify(list, null, 2) + '\n');
}

const listDigest = (dir) => sha256(fs.readFileSync(path.join(dir, 'files.json')));
const offline = (page) => page.evaluate(() => window.shardfall.offline);

// Once the page has started and its service worker says its whole build is
// kept.
async function kept(page) {
  assert.equal(await waitPhase(page, 'playing'), 'playing', 'the game starts');
  assert.ok(await waitFor(async () => (await offline(page)).whole, 30000), 'the service worker keeps the whole build');
  return offline(page);
}

// The caches of the page's site, each with the files it holds.
function cached(page) {
  return page.evaluate(async () => {
    const out = {};
    for (const name of await caches.keys()) {
      const requests = await (await caches.open(name)).keys();
      out[name] = requests.map((r) => new URL(r.url).pathname.slice(1)).sort();
    }
    return out;
  });
}

async function startsAGame(page, name) {
  const intro = await shot(page, name + '-intro');
  assert.ok(countColour(intro, KEY_COLOUR) >= 200, 'the intro shows its legend');
  await page.keyboard.press('Space');
  await sleep(LEVEL_INTRO_MS);
  assert.ok(pixelsDiffering(intro, await shot(page, name + '-game')) > 100000, 'Space started a game');
}

test('the page is an app a browser can install: its manifest, icons and service worker', async () => {
  const server = await startServer(site);
  // The browser's own profile: Chromium installs nothing from a context of
  // the kind the other tests open.
  const page = await browser.newPage();
  const log = { errors: [], console: [] };
  page.on('pageerror', (e) => log.errors.push(e.message));
  await page.goto(server.url);
  await kept(page);
  const client = await page.createCDPSession();
  const { errors, data } = await client.send('Page.getAppManifest');
  assert.deepEqual(errors, []);
  const manifest = JSON.parse(data);
  assert.equal(manifest.name, 'Shardfall');
  assert.equal(manifest.short_name, 'Shardfall');
  assert.equal(manifest.display, 'fullscreen');
  assert.equal(manifest.background_color, '#000000');
  assert.equal(manifest.theme_color, '#000000');
  // The icons are the game's own, at their sizes, and kept with the build.
  const list = JSON.parse(fs.readFileSync(path.join(site, 'files.json'), 'utf8'));
  const sizes = [];
  for (const icon of manifest.icons) {
    const png = fs.readFileSync(path.join(site, icon.src));
    const [w, h] = [png.readUInt32BE(16), png.readUInt32BE(20)];
    assert.equal(icon.sizes, `${w}x${h}`, icon.src);
    assert.ok(list[icon.src], icon.src + ' is in files.json');
    sizes.push(w);
  }
  assert.deepEqual(sizes.sort((a, b) => a - b), [192, 512]);
  assert.ok(list['manifest.webmanifest'], 'the manifest is in files.json');
  let refusals = [];
  const installable = await waitFor(async () => {
    refusals = (await client.send('Page.getInstallabilityErrors')).installabilityErrors;
    return refusals.length === 0;
  }, 10000, 500);
  assert.ok(installable, 'Chromium finds nothing that keeps it from installing the page: ' + JSON.stringify(refusals));
  assert.deepEqual(log.errors, []);
  await page.close();
  await server.close();
});

test('offline: load once, stop the server, reload: the intro shows and a game starts', async () => {
  const server = await startServer(site);
  const { page, context, log } = await openPage(browser, server.url);
  const first = await kept(page);
  assert.equal(first.worker, 'controlled', 'the first visit waited for the service worker');
  assert.equal(first.build, listDigest(site), 'the page runs the build of the host\'s files.json');
  assert.match(await page.evaluate(() => window.shardfall.persisted), /^(granted|refused)$/,
    'the page asked the browser to keep its storage');
  const list = Object.keys(JSON.parse(fs.readFileSync(path.join(site, 'files.json'), 'utf8')));
  assert.deepEqual(Object.values(await cached(page)).find((files) => files.includes('shardfall.data')),
    ['files.json', ...list].sort(), 'the build\'s cache holds files.json and exactly the files it lists');
  await server.close();
  await page.reload();
  assert.equal(await waitPhase(page, 'playing'), 'playing', 'the game starts without the host');
  assert.equal((await offline(page)).build, first.build);
  await startsAGame(page, 'offline');
  assert.deepEqual(log.errors, []);
  await context.close();
});

test('an update: serve one build, then another: the reload runs the new one whole', async () => {
  // The second build: another page, page script and program.
  const second = copySite((dir) => {
    const edit = (name, change) => fs.writeFileSync(path.join(dir, name), change(fs.readFileSync(path.join(dir, name), 'utf8')));
    edit('index.html', (text) => text.replace('<html lang="en">', '<html lang="en" data-build="2">'));
    edit('page.js', (text) => text + '\nwindow.shardfallPageBuild = 2;\n');
    edit('shardfall.js', (text) => text + '\n;window.shardfallProgramBuild = 2;\n');
    relist(dir);
  });
  const builds = () => page.evaluate(() => [document.documentElement.dataset.build || '1',
    window.shardfallPageBuild || 1, window.shardfallProgramBuild || 1, window.shardfall.offline.build]);
  const server = await startServer(site);
  const { page, context, log } = await openPage(browser, server.url);
  await kept(page);
  assert.deepEqual(await builds(), ['1', 1, 1, listDigest(site)]);
  await page.reload();
  await kept(page);
  assert.deepEqual(await builds(), ['1', 1, 1, listDigest(site)], 'the kept build serves while the host has it');

  server.setRoot(second);
  await page.reload();
  await kept(page);
  assert.deepEqual(await builds(), ['2', 2, 2, listDigest(second)], 'the reload runs the new build, every file of it');
  const caches = await cached(page);
  assert.deepEqual(Object.keys(caches).filter((name) => name.includes(listDigest(site))), [],
    'the old build is gone once no page runs it');
  await server.close();
  await page.reload();
  assert.equal(await waitPhase(page, 'playing'), 'playing');
  assert.deepEqual(await builds(), ['2', 2, 2, listDigest(second)], 'without the host the new build plays');
  assert.deepEqual(log.errors, []);
  await context.close();
});

test('a file that fails its check is never served from the cache', async () => {
  // The program damaged on the way, under the list of the whole build.
  const damaged = copySite((dir) => {
    const file = path.join(dir, 'shardfall.wasm');
    const bytes = fs.readFileSync(file);
    bytes[bytes.length >> 1] ^= 0xff;
    fs.writeFileSync(file, bytes);
  });
  const server = await startServer(damaged);
  const { page, context, log } = await openPage(browser, server.url);
  assert.equal(await waitPhase(page, 'failed'), 'failed');
  assert.equal(await page.$eval('#message-text', (m) => m.textContent),
    'shardfall.wasm is damaged: its checksum does not match');
  const files = Object.values(await cached(page)).find((names) => names.includes('files.json'));
  assert.ok(files && !files.includes('shardfall.wasm'), 'the damaged file was not kept');
  // The host mended: the same build, whole this time.
  server.setRoot(site);
  await page.reload();
  await kept(page);
  assert.deepEqual(log.errors, []);
  await context.close();
  await server.close();
});

test('where no service worker can run, and storage cannot be kept, the page plays as before', async () => {
  const server = await startServer(site);
  // As on a plain-HTTP host other than this machine: no service workers;
  // and a browser that fails the request to keep the storage.
  const without = () => {
    delete Navigator.prototype.serviceWorker;
    StorageManager.prototype.persist = () => Promise.reject(new DOMException('refused', 'NotAllowedError'));
  };
  const { page, context, log } = await openPage(browser, server.url, { before: without });
  assert.equal(await waitPhase(page, 'playing'), 'playing');
  await sleep(1000);
  assert.equal((await offline(page)).worker, 'unavailable');
  assert.equal(await page.evaluate(() => window.shardfall.persisted), 'failed');
  assert.deepEqual(await cached(page), {}, 'nothing was kept');
  await startsAGame(page, 'no-worker');
  assert.deepEqual(log.errors, []);
  await context.close();
  await server.close();
});
