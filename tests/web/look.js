// Helpers of the page's tests: a served copy of the site, a page with the
// game, and looks at its screenshots through ImageMagick (as the desktop's
// end-to-end tests do).
'use strict';

const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { startServer } = require('./serve');

const site = process.env.SHARDFALL_SITE || path.join(__dirname, '..', '..', 'build-web', 'site');
// Screenshots land here for the eye (kept after the run).
const shots = process.env.SHARDFALL_WEB_SHOTS || path.join(os.tmpdir(), 'shardfall-web-shots');
fs.mkdirSync(shots, { recursive: true });

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Serves a copy of the site, changed by CHANGE(dir) first when given.
async function serveSite(change) {
  let root = site;
  let copy = null;
  if (change) {
    copy = fs.mkdtempSync(path.join(os.tmpdir(), 'shardfall-site-'));
    fs.cpSync(site, copy, { recursive: true });
    change(copy);
    root = copy;
  }
  const server = await startServer(root);
  const close = server.close;
  server.close = async () => {
    await close();
    if (copy) fs.rmSync(copy, { recursive: true, force: true });
  };
  return server;
}

// Opens the page in a fresh context of BROWSER (its own storage), recording
// what the console and uncaught errors say.
async function openPage(browser, url, { before } = {}) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const log = { errors: [], console: [] };
  page.on('pageerror', (e) => log.errors.push(e.message));
  page.on('console', (m) => log.console.push(m.type() + ': ' + m.text()));
  if (before) await page.evaluateOnNewDocument(before);
  await page.goto(url);
  return { page, context, log };
}

// Waits until CONDITION (async, returns truthy) holds, looking every STEP
// milliseconds for at most LIMIT; returns its last value.
async function waitFor(condition, limit, step = 200) {
  const end = Date.now() + limit;
  let value;
  while (!(value = await condition()) && Date.now() < end) await sleep(step);
  return value;
}

const phase = (page) => page.evaluate(() => window.shardfall && window.shardfall.phase);

async function waitPhase(page, wanted, limit = 60000) {
  return (await waitFor(async () => (await phase(page)) === wanted, limit)) ? wanted : await phase(page);
}

async function shot(page, name) {
  const file = path.join(shots, name + '.png');
  await page.screenshot({ path: file });
  return file;
}

// Pixels of IMAGE (a file) within 8 % of COLOUR, in GEOMETRY (WxH+X+Y) or all.
function countColour(image, colour, geometry) {
  const crop = geometry ? ['-crop', geometry, '+repage'] : [];
  const out = execFileSync('convert', [image, ...crop, '-fuzz', '8%', '-fill', 'black', '+opaque', colour,
    '-fill', 'white', '-opaque', colour, '-colorspace', 'gray', '-format', '%[fx:int(mean*w*h+0.5)]', 'info:']);
  return Number(out.toString().trim());
}

// Pixels that differ between two images (files) of the same size, in
// GEOMETRY or all, with FUZZ (a percentage).
function pixelsDiffering(a, b, geometry, fuzz = 0) {
  const files = [a, b].map((file, i) => {
    if (!geometry) return file;
    const out = path.join(shots, `.crop-${process.pid}-${i}.png`);
    execFileSync('convert', [file, '-crop', geometry, '+repage', out]);
    return out;
  });
  try {
    execFileSync('compare', ['-metric', 'AE', '-fuzz', fuzz + '%', files[0], files[1], 'null:'], { stdio: 'pipe' });
    return 0;
  } catch (e) {
    // compare exits 1 when the images differ, and says by how much.
    const n = Number(String(e.stderr).trim().split(/\s/)[0]);
    if (Number.isFinite(n)) return n;
    throw e;
  }
}

// The stored file NAME as the page holds it ('' when there is none).
function storedFile(page, name) {
  return page.evaluate((n) => {
    try {
      return new TextDecoder().decode(Module.FS.readFile('/store/' + n));
    } catch (e) {
      return '';
    }
  }, name);
}

// The stored files as IndexedDB holds them for the page, by name: what
// outlasts the page ({} when there is nothing).
function storedInBrowser(page) {
  return page.evaluate(() => new Promise((resolve, reject) => {
    const open = indexedDB.open('/store');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const db = open.result;
      const files = {};
      if (!db.objectStoreNames.contains('FILE_DATA')) {
        db.close();
        resolve(files);
        return;
      }
      const tx = db.transaction('FILE_DATA');
      const cursor = tx.objectStore('FILE_DATA').openCursor();
      cursor.onsuccess = () => {
        const at = cursor.result;
        if (!at) return;
        if (at.value.contents) files[String(at.key).replace('/store/', '')] = new TextDecoder().decode(at.value.contents);
        at.continue();
      };
      tx.oncomplete = () => {
        db.close();
        resolve(files);
      };
    };
  }));
}

// Once the page has written what it was asked to: no write under way, and
// more written than AFTER (a count of the page's writes).
async function written(page, after = 0, limit = 10000) {
  return waitFor(() => page.evaluate((n) => {
    const st = window.shardfall.storage;
    return st.flushes > n && !st.flushing;
  }, after), limit);
}

module.exports = {
  site, shots, sleep, serveSite, openPage, waitFor, phase, waitPhase, shot, countColour, pixelsDiffering, storedFile,
  storedInBrowser, written,
};
