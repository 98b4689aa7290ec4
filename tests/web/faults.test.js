// What goes wrong around the game in a page: a data file missing, cut short
// or damaged on the way, a damaged picture inside whole data (the game's own
// fatal line), and a browser that refuses storage. Each gives a clear
// message in the page, or plays on, and never an uncaught error.
'use strict';

const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const { after, before, test } = require('node:test');
const { launchBrowser } = require('./browser');
const { serveSite, openPage, waitFor, waitPhase, shot, sleep, storedFile } = require('./look');

let browser;

before(async () => {
  browser = await launchBrowser({ width: 1280, height: 720 });
});

after(async () => {
  await browser.close();
});

// The page's message once it has failed.
async function failure(page) {
  assert.equal(await waitPhase(page, 'failed', 60000), 'failed', 'the page says that it failed');
  return page.$eval('#message-text', (m) => m.textContent);
}

// Rewrites files.json for the site in DIR as the build does.
function relist(dir) {
  const list = {};
  for (const name of ['shardfall.data', 'shardfall.wasm', 'shardfall.js']) {
    const bytes = fs.readFileSync(path.join(dir, name));
    list[name] = { size: bytes.length, sha256: crypto.createHash('sha256').update(bytes).digest('hex') };
  }
  fs.writeFileSync(path.join(dir, 'files.json'), JSON.stringify(list));
}

const broken = [
  {
    what: 'a data file that is not there (404)',
    change: (dir) => fs.rmSync(path.join(dir, 'shardfall.data')),
    message: /^shardfall\.data could not be downloaded: 404 Not Found$/,
  },
  {
    what: 'a data file cut short',
    change: (dir) => {
      const file = path.join(dir, 'shardfall.data');
      fs.truncateSync(file, Math.floor(fs.statSync(file).size / 2));
    },
    message: /^shardfall\.data is cut short or damaged: \d+ of \d+ bytes$/,
  },
  {
    what: 'a program damaged on the way',
    change: (dir) => {
      const file = path.join(dir, 'shardfall.wasm');
      const bytes = fs.readFileSync(file);
      bytes[bytes.length >> 1] ^= 0xff;
      fs.writeFileSync(file, bytes);
    },
    message: /^shardfall\.wasm is damaged: its checksum does not match$/,
  },
  {
    what: 'the list of files missing',
    change: (dir) => fs.rmSync(path.join(dir, 'files.json')),
    message: /^files\.json could not be downloaded: 404 Not Found$/,
  },
];

for (const { what, change, message } of broken) {
  test(what + ' gives a message naming it', async () => {
    const server = await serveSite(change);
    const { page, context, log } = await openPage(browser, server.url);
    assert.match(await failure(page), message);
    await shot(page, 'fault-' + what.replace(/\W+/g, '-'));
    assert.equal(await page.$eval('#message', (m) => m.hidden), false);
    assert.deepEqual(log.errors, [], 'no uncaught error');
    await context.close();
    await server.close();
  });
}

test('a damaged picture in whole data: the game\'s dated line shows in the page', async () => {
  const server = await serveSite((dir) => {
    // The packed files' places are listed in the program's script.
    const script = fs.readFileSync(path.join(dir, 'shardfall.js'), 'utf8');
    const start = Number(/"filename":"\/assets\/images\/asteroid\.png","start":(\d+)/.exec(script)[1]);
    const file = path.join(dir, 'shardfall.data');
    const bytes = fs.readFileSync(file);
    // The PNG signature's second byte: no longer a PNG.
    bytes[start + 1] = 0x58;
    fs.writeFileSync(file, bytes);
    relist(dir);
  });
  const { page, context, log } = await openPage(browser, server.url);
  const text = await failure(page);
  assert.match(text, /^\d{4}\/\d{2}\/\d{2} \d{2}:\d{2}:\d{2} .*assets\/images\/asteroid\.png/);
  assert.ok(log.console.some((line) => line.startsWith('error: ') && line.includes('asteroid.png')),
    'the line is in the console too');
  await shot(page, 'fault-damaged-picture');
  assert.deepEqual(log.errors, [], 'no uncaught error');
  await context.close();
  await server.close();
});

test('a browser that refuses storage: the game plays and saves nothing', async () => {
  const server = await serveSite();
  const refuse = () => {
    // As a private window or a full disk: IndexedDB cannot be opened.
    window.indexedDB.open = () => {
      throw new DOMException('The user denied permission to access the database.', 'SecurityError');
    };
  };
  const { page, context, log } = await openPage(browser, server.url, { before: refuse });
  assert.equal(await waitPhase(page, 'playing'), 'playing', 'the game starts');
  await sleep(1000);
  await page.keyboard.press('m');
  await page.keyboard.press('Space');
  await sleep(1500);
  const storage = await page.evaluate(() => window.shardfall.storage);
  assert.equal(storage.off, true);
  assert.equal(storage.flushes + storage.failures, 0, 'no flush was tried');
  assert.equal(await page.$eval('#store-note', (n) => (n.hidden ? '' : n.textContent)),
    'highscores cannot be saved in this browser', 'the page says so');
  // The setting is kept for this page's life, in memory.
  assert.match(await storedFile(page, 'audio_settings.json'), /"Muted"\s*:\s*true/);
  assert.equal(await waitPhase(page, 'playing', 100), 'playing', 'the game plays on');
  await shot(page, 'fault-no-storage');
  assert.deepEqual(log.errors, [], 'no uncaught error');
  assert.deepEqual(log.console.filter((line) => line.startsWith('error')), []);
  await context.close();
  await server.close();
});

test('a damaged stored file gives the default and is kept beside', async () => {
  const server = await serveSite();
  const { page, context, log } = await openPage(browser, server.url);
  assert.equal(await waitPhase(page, 'playing'), 'playing');
  await page.evaluate(() => {
    Module.FS.writeFile('/store/audio_settings.json', '{"Muted": tru');
    Module.shardfallFlush();
  });
  assert.ok(await waitFor(() => page.evaluate(() => window.shardfall.storage.flushes > 0 && !window.shardfall.storage.flushing), 10000));
  await page.reload();
  assert.equal(await waitPhase(page, 'playing'), 'playing', 'the game starts with the damaged file');
  await sleep(1000);
  // Not mute (the default), so M mutes; the damaged file is kept first.
  await page.keyboard.press('m');
  const kept = await waitFor(async () => {
    const setting = await storedFile(page, 'audio_settings.json');
    return /"Muted"\s*:\s*true/.test(setting) ? storedFile(page, 'audio_settings.json.unreadable') : '';
  }, 10000);
  assert.equal(kept, '{"Muted": tru');
  assert.deepEqual(log.errors, []);
  await context.close();
  await server.close();
});

test('two tabs of the game: a tab brought to the front reads what the other saved', async () => {
  const server = await serveSite();
  const context = await browser.createBrowserContext();
  // One after the other: a tab in the background gets no frames to load in.
  // B as a browser whose tabs cannot tell each other that they saved: it
  // learns of A's save only when it is shown again.
  const pages = [];
  for (let i = 0; i < 2; i++) {
    const page = await context.newPage();
    if (i === 1) await page.evaluateOnNewDocument(() => delete window.BroadcastChannel);
    await page.goto(server.url);
    assert.equal(await waitPhase(page, 'playing'), 'playing');
    pages.push(page);
  }
  const [a, b] = pages;
  await a.bringToFront();
  // A's save, as the game makes it: the file, then the flush.
  await a.evaluate(() => {
    Module.FS.writeFile('/store/highscore.json', '[{"Name":"FROM A","Level":3,"Score":300}]');
    Module.shardfallFlush();
  });
  assert.ok(await waitFor(() => a.evaluate(() => window.shardfall.storage.flushes > 0 && !window.shardfall.storage.flushing), 10000));
  assert.equal(await storedFile(b, 'highscore.json'), '', 'B has not looked yet');
  await b.bringToFront();
  await b.evaluate(() => window.dispatchEvent(new Event('focus')));
  const seen = await waitFor(async () => (await storedFile(b, 'highscore.json')).includes('FROM A'), 10000);
  assert.ok(seen, 'B read what A saved');
  await context.close();
  await server.close();
});

// The page's own digest, as on a plain-HTTP host: no crypto.subtle.
const noDigest = () => {
  Object.defineProperty(Crypto.prototype, 'subtle', { get: () => undefined, configurable: true });
};

// shardfall.js damaged on the way, of the right size: "var Module=" made
// "var Module:", which no browser can run.
function damageProgram(dir) {
  const file = path.join(dir, 'shardfall.js');
  const text = fs.readFileSync(file, 'latin1');
  assert.ok(text.includes('var Module='));
  fs.writeFileSync(file, text.replace('var Module=', 'var Module:'), 'latin1');
}

test('without the browser\'s digest the page checks the files itself: a whole site plays', async () => {
  const server = await serveSite();
  const { page, context, log } = await openPage(browser, server.url, { before: noDigest });
  assert.equal(await page.evaluate(() => window.crypto.subtle), undefined);
  assert.equal(await waitPhase(page, 'playing'), 'playing');
  assert.deepEqual(log.errors, []);
  await context.close();
  await server.close();
});

test('without the browser\'s digest a damaged program of the right size gives a message naming it', async () => {
  const server = await serveSite(damageProgram);
  const { page, context, log } = await openPage(browser, server.url, { before: noDigest });
  assert.equal(await failure(page), 'shardfall.js is damaged: its checksum does not match');
  assert.deepEqual(log.errors, [], 'no uncaught error');
  await context.close();
  await server.close();
});

test('a program that cannot start gives a message naming it', async () => {
  const server = await serveSite((dir) => {
    damageProgram(dir);
    relist(dir);
  });
  const { page, context, log } = await openPage(browser, server.url);
  assert.match(await failure(page), /^shardfall\.js could not start: Unexpected token ':'$/);
  await shot(page, 'fault-program-cannot-start');
  assert.deepEqual(log.errors, [], 'no uncaught error');
  await context.close();
  await server.close();
});

// Serves the site as serve.js does, but sends only the first half of the
// first shardfall.data asked for and leaves that connection open.
async function stallingServer() {
  const { contentType } = require('./serve');
  const { site } = require('./look');
  const http = require('node:http');
  let stalls = 1;
  const sockets = new Set();
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(request.url.split('?')[0]).replace(/^\/+/, '') || 'index.html';
    const file = path.join(site, path.basename(name));
    if (!fs.existsSync(file)) {
      response.writeHead(404);
      response.end();
      return;
    }
    const bytes = fs.readFileSync(file);
    response.writeHead(200, { 'Content-Type': contentType(file), 'Content-Length': bytes.length });
    if (path.basename(name) === 'shardfall.data' && stalls > 0) {
      stalls--;
      response.write(bytes.subarray(0, bytes.length >> 1));
      return;
    }
    response.end(bytes);
  });
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () => new Promise((resolve) => {
      for (const socket of sockets) socket.destroy();
      server.close(resolve);
    }),
  };
}

test('a download that stops coming in is named and offered again', async () => {
  const server = await stallingServer();
  // The page's wait for a stalled download, shortened from 20 s.
  const { page, context, log } = await openPage(browser, server.url, { before: () => { window.shardfallStallMs = 2000; } });
  assert.ok(await waitFor(() => page.evaluate(() => window.shardfall.stalled), 30000), 'the page sees the stall');
  assert.equal(await page.evaluate(() => window.shardfall.stalled), 'shardfall.data');
  assert.equal(await page.$eval('#step', (s) => s.textContent), 'shardfall.data has stopped downloading');
  assert.equal(await page.$eval('#retry', (b) => (b.hidden ? '' : b.textContent)), 'try again');
  assert.match(await page.$eval('#percent', (p) => p.textContent), /^\d+ %$/);
  await shot(page, 'download-stalled-1280x720');
  await page.setViewport({ width: 390, height: 844 });
  await sleep(300);
  await shot(page, 'download-stalled-390x844');
  await page.setViewport({ width: 1280, height: 720 });
  await page.click('#retry');
  assert.equal(await waitPhase(page, 'playing'), 'playing', 'the download went through the second time');
  assert.deepEqual(log.errors, []);
  await context.close();
  await server.close();
});
