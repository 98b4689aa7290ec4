// The stored files in the browser: two tabs of the game keep each other's
// files and highscores, storage that fails is tried again and said so, and
// what the player changed is saved when the page goes.
'use strict';

const assert = require('node:assert/strict');
const { after, before, test } = require('node:test');
const { launchBrowser } = require('./browser');
const {
  serveSite, waitFor, waitPhase, shot, sleep, pixelsDiffering, storedFile, storedInBrowser, written, flyUntil,
} = require('./look');

// The intro's backdrop across the bottom, which the outro draws again.
const BACKDROP = '1280x120+0+600';

let browser;
let server;

before(async () => {
  server = await serveSite();
  browser = await launchBrowser({ width: 1280, height: 720 });
});

after(async () => {
  await browser.close();
  await server.close();
});

const storage = (page) => page.evaluate(() => window.shardfall.storage);
const noteShown = (page) => page.$eval('#store-note', (n) => (n.hidden ? '' : n.textContent));

// A table as the game writes it, rows of [name, score].
const table = (rows) => JSON.stringify(rows.map(([Name, Score]) => ({ Name, Level: 1, Score })), null, 2);
const names = (text) => JSON.parse(text).map((row) => row.Name);

// Writes FILE into PAGE's folder as its game would, and asks for the write
// (unless ASK is false).
function save(page, file, text, ask = true) {
  return page.evaluate((f, t, a) => {
    Module.FS.writeFile('/store/' + f, t);
    if (a) Module.shardfallFlush();
  }, file, text, ask);
}

async function playing(context) {
  const page = await context.newPage();
  await page.goto(server.url);
  assert.equal(await waitPhase(page, 'playing'), 'playing');
  return page;
}

// The tab hidden behind another one, then shown again.
async function hideAndShow(page, context) {
  const other = await context.newPage();
  await other.bringToFront();
  await sleep(300);
  await page.bringToFront();
  await other.close();
}

test('a table stored by an earlier version of the page is read', async () => {
  const context = await browser.createBrowserContext();
  const page = await playing(context);
  // As the page kept its folder before: emscripten's IDBFS records.
  await page.evaluate((text) => new Promise((resolve, reject) => {
    const open = indexedDB.open('/store', 21);
    open.onsuccess = () => {
      const tx = open.result.transaction('FILE_DATA', 'readwrite');
      tx.objectStore('FILE_DATA').put({ timestamp: new Date(), mode: 0o100644, contents: new TextEncoder().encode(text) },
        '/store/highscore.json');
      tx.oncomplete = () => {
        open.result.close();
        resolve();
      };
      tx.onabort = () => reject(tx.error);
    };
  }), table([['EARLIER', 300]]));
  await page.reload();
  assert.equal(await waitPhase(page, 'playing'), 'playing');
  assert.deepEqual(names(await storedFile(page, 'highscore.json')), ['EARLIER']);
  await context.close();
});

test('a second tab loaded in the background keeps the table that the first saved', async () => {
  const context = await browser.createBrowserContext();
  const a = await playing(context);
  const b = await context.newPage();
  await a.bringToFront();
  await b.goto(server.url);
  assert.equal(await b.evaluate(() => document.visibilityState), 'hidden', 'B loads in the background');
  assert.ok(await waitFor(() => b.evaluate(() => window.shardfall.storage.loaded), 30000), 'B has read the store');
  await save(a, 'highscore.json', table([['FROM A', 300]]));
  assert.ok(await written(a), 'A saved its table');
  await b.bringToFront();
  assert.equal(await waitPhase(b, 'playing'), 'playing');
  await sleep(1000);
  const before = (await storage(b)).flushes;
  await b.keyboard.press('m');
  assert.ok(await written(b, before), 'B saved its sound setting');
  const stored = await storedInBrowser(a);
  assert.match(stored['audio_settings.json'] || '', /"Muted"\s*:\s*true/, 'B\'s setting is stored');
  assert.deepEqual(names(stored['highscore.json'] || '[]'), ['FROM A'], 'A\'s table is still stored');
  assert.deepEqual(names(await storedFile(b, 'highscore.json')), ['FROM A'], 'B\'s game sees it');
  await context.close();
});

test('two tabs storing entries at once keep both', async () => {
  const context = await browser.createBrowserContext();
  const a = await playing(context);
  await save(a, 'highscore.json', table([['FIRST', 300], ['LAST', 100]]));
  assert.ok(await written(a));
  const b = await playing(context);
  assert.deepEqual(names(await storedFile(b, 'highscore.json')), ['FIRST', 'LAST'], 'B read the table at start');
  // A tab that has not changed the table takes the other's at once.
  const c = await playing(context);
  // B's game stores an entry into the table it read, while A's entry is on
  // its way: B's is not yet written when A's arrives.
  await save(b, 'highscore.json', table([['FIRST', 300], ['FROM B', 250], ['LAST', 100]]), false);
  await save(a, 'highscore.json', table([['FIRST', 300], ['LAST', 100], ['FROM A', 50]]));
  assert.ok(await written(a));
  const seen = await waitFor(async () => (await storedFile(c, 'highscore.json')).includes('FROM A'), 5000);
  assert.ok(seen, 'C, which changed nothing, took A\'s table without being shown again');
  await b.evaluate(() => Module.shardfallFlush());
  const both = ['FIRST', 'FROM B', 'LAST', 'FROM A'];
  const stored = await waitFor(async () => {
    const text = (await storedInBrowser(a))['highscore.json'] || 'null';
    return JSON.stringify(names(text)) === JSON.stringify(both) ? text : null;
  }, 10000);
  assert.ok(stored, 'both entries are stored, each at its rank');
  assert.deepEqual(names(await storedFile(b, 'highscore.json')), both, 'B\'s folder holds them both');
  assert.ok(await waitFor(async () => (await storedFile(a, 'highscore.json')).includes('FROM B'), 5000),
    'A took the table with both');
  await context.close();
});

test('storage cleared while the game runs: the next save is kept, and the game keeps its files', async () => {
  const context = await browser.createBrowserContext();
  const page = await playing(context);
  await save(page, 'highscore.json', table([['KEPT', 300]]));
  assert.ok(await written(page));
  const cdp = await page.createCDPSession();
  await cdp.send('Storage.clearDataForOrigin', { origin: new URL(server.url).origin, storageTypes: 'indexeddb' });
  assert.deepEqual(await storedInBrowser(page), {}, 'the browser keeps nothing now');
  await sleep(500);
  const before = (await storage(page)).flushes;
  await page.keyboard.press('m');
  assert.ok(await written(page, before), 'the setting is written');
  assert.match((await storedInBrowser(page))['audio_settings.json'] || '', /"Muted"\s*:\s*true/);
  await hideAndShow(page, context);
  await sleep(1000);
  assert.deepEqual(names(await storedFile(page, 'highscore.json')), ['KEPT'], 'the game\'s own table stays');
  assert.equal(await noteShown(page), '');
  await context.close();
});

test('a write refused for room is tried again when the tab is shown, and a note says so meanwhile', async () => {
  const context = await browser.createBrowserContext();
  const page = await playing(context);
  const origin = new URL(server.url).origin;
  const cdp = await page.createCDPSession();
  // No room at all (asked back at once, so that the browser holds to it).
  await cdp.send('Storage.overrideQuotaForOrigin', { origin, quotaSize: 1 });
  assert.equal((await cdp.send('Storage.getUsageAndQuota', { origin })).quota, 1);
  await page.keyboard.press('m');
  assert.ok(await waitFor(async () => (await storage(page)).failures > 0, 10000), 'the write fails');
  assert.equal(await noteShown(page), 'highscores cannot be saved in this browser');
  await shot(page, 'storage-note-1280x720');
  await page.setViewport({ width: 390, height: 844 });
  await sleep(500);
  await shot(page, 'storage-note-390x844');
  await page.setViewport({ width: 1280, height: 720 });
  await cdp.send('Storage.overrideQuotaForOrigin', { origin });
  await hideAndShow(page, context);
  const kept = await waitFor(async () => /"Muted"\s*:\s*true/.test((await storedInBrowser(page))['audio_settings.json'] || ''),
    10000);
  assert.ok(kept, 'the setting is written once there is room');
  assert.ok(await waitFor(async () => (await noteShown(page)) === '', 5000), 'the note goes');
  await context.close();
});

test('what is not yet written is written when the page goes, after the game saved', async () => {
  const context = await browser.createBrowserContext();
  const page = await playing(context);
  await sleep(500);
  await page.evaluate(() => {
    // A setting the page has not been asked to write, and a sign of the
    // game's own last save, which comes first.
    Module.FS.writeFile('/store/audio_settings.json', '{\n  "Muted": true\n}');
    const closing = Module._shardfall_closing;
    Module._shardfall_closing = (game) => {
      Module.FS.writeFile('/store/closing-seen', String(window.shardfall.storage.flushes));
      return closing(game);
    };
  });
  await page.reload();
  assert.equal(await waitPhase(page, 'playing'), 'playing');
  const stored = await storedInBrowser(page);
  assert.match(stored['audio_settings.json'] || '', /"Muted"\s*:\s*true/, 'written as the page went');
  assert.ok('closing-seen' in stored, 'the game was asked to save first');
  await context.close();
});

test('a tab switch leaves the game as it was; a tab the browser freezes saves first', async () => {
  const context = await browser.createBrowserContext();
  const page = await playing(context);
  await sleep(500);
  await page.evaluate(() => {
    const closing = Module._shardfall_closing;
    Module._shardfall_closing = (game) => {
      Module.FS.writeFile('/store/closing-seen', 'yes');
      return closing(game);
    };
  });
  await hideAndShow(page, context);
  await sleep(500);
  assert.equal(await storedFile(page, 'closing-seen'), '', 'hidden and shown again, the game was not asked to save');
  // Frozen in the background, a tab may be discarded without another word.
  // Another page of the site in front, to look at the stored files from.
  const other = await context.newPage();
  await other.goto(server.url + 'files.json');
  await other.bringToFront();
  const cdp = await page.createCDPSession();
  await cdp.send('Page.setWebLifecycleState', { state: 'frozen' });
  const saved = await waitFor(async () => 'closing-seen' in (await storedInBrowser(other)), 5000);
  await cdp.send('Page.setWebLifecycleState', { state: 'active' });
  assert.ok(saved, 'the game saved, and the files were written, as the tab froze');
  await context.close();
});

// The game's own save as the page goes: the options as they stand, the
// entry with the name typed so far.
test('volumes changed on the options screen are kept across a reload', async () => {
  const context = await browser.createBrowserContext();
  const page = await playing(context);
  await sleep(1000);
  await page.keyboard.press('o');
  await sleep(500);
  for (let i = 0; i < 3; i++) {
    await page.keyboard.press('ArrowLeft');
    await sleep(150);
  }
  await page.reload();
  assert.equal(await waitPhase(page, 'playing'), 'playing');
  assert.match(await storedFile(page, 'volume.json'), /"MusicVolume"\s*:\s*7/);
  await context.close();
});

test('a name half entered is kept across a reload', { timeout: 180000 }, async () => {
  const context = await browser.createBrowserContext();
  const page = await playing(context);
  // A short table of its own: any score makes it.
  await save(page, 'highscore.json', table([['LOW', -1]]));
  assert.ok(await written(page));
  await page.reload();
  assert.equal(await waitPhase(page, 'playing'), 'playing');
  await sleep(1000);
  const intro = await shot(page, 'half-name-intro');
  await page.keyboard.press('Space');
  // The desktop tests' pilot flies the ship into the rocks, and the outro
  // draws the intro's backdrop again.
  const outro = await flyUntil(page, (s) => pixelsDiffering(intro, s, BACKDROP) === 0, 60000);
  assert.ok(outro, 'the game ends after three lives, within 60 s');
  // "Z-": Down on a blank gives Z, Up the minus sign; Enter is never pressed.
  for (const key of ['ArrowDown', 'ArrowRight', 'ArrowUp']) {
    await page.keyboard.press(key);
    await sleep(150);
  }
  await page.reload();
  assert.equal(await waitPhase(page, 'playing'), 'playing');
  assert.deepEqual(names(await storedFile(page, 'highscore.json')), ['Z-', 'LOW']);
  await context.close();
});
