// Helpers of the page's tests: a served copy of the site, a page with the
// game, and looks at its screenshots through ImageMagick (as the desktop's
// end-to-end tests do).
'use strict';

const { execFileSync, spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const readline = require('readline');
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

// The pilot of the desktop's end-to-end tests, which flies the ship of the
// first level into the rocks from what screenshots show.
const pilotProgram = path.join(__dirname, '..', 'e2e', 'pilot.awk');

// Lets the pilot fly the ship of PAGE's game of the first level, at rest
// with its nose up (as every level starts), with real key presses until
// DONE(screenshot file) holds, which is asked whenever no life icon shows,
// or until LIMIT milliseconds have passed. Returns that screenshot, or null.
// The arrows are let go at the end. What the pilot saw goes to
// pilot.log.looks among the screenshots, what it made of it and did to
// pilot.log.
async function flyUntil(page, done, limit) {
  const log = fs.openSync(path.join(shots, 'pilot.log'), 'w');
  const looks = fs.openSync(path.join(shots, 'pilot.log.looks'), 'w');
  const pilot = spawn('awk', ['-W', 'interactive', '-f', pilotProgram], { stdio: ['pipe', 'pipe', log] });
  const answers = readline.createInterface({ input: pilot.stdout })[Symbol.asyncIterator]();
  const { width, height } = page.viewport();
  const ticks = (n) => sleep((n * 1000) / 60);
  const end = Date.now() + limit;
  let up = false;
  let result = null;
  try {
    while (Date.now() < end) {
      const when = Date.now();
      const picture = await page.screenshot();
      // The look the desktop's tests take (tests/e2e/lib.sh, e2e_field_look).
      const parts = execFileSync('convert', ['png:-', '-scale', '480x', '-colorspace', 'gray', '-threshold', '15%',
        '-define', 'connected-components:verbose=true', '-define', 'connected-components:area-threshold=15',
        '-connected-components', '8', 'null:'], { input: picture });
      const look = `look ${when} ${Math.round((height * 480) / width)}\n${parts}end\n`;
      fs.writeSync(looks, look);
      pilot.stdin.write(look);
      const answer = await answers.next();
      if (answer.done) throw new Error('the pilot ended');
      const [turn, thrust, icons] = answer.value.trim().split(/\s+/).map(Number);
      if (icons === 0) {
        const file = path.join(shots, 'flying.png');
        fs.writeFileSync(file, picture);
        if (await done(file)) {
          result = file;
          break;
        }
      }
      if (thrust >= 0 && up) {
        await page.keyboard.up('ArrowUp');
        up = false;
      }
      // With the last life in play (no spare life shown), each press only
      // while the game is still on: one after its end would reach the name
      // entry.
      const over = async () => {
        if (icons !== 0) return false;
        const file = path.join(shots, 'flying.png');
        fs.writeFileSync(file, await page.screenshot());
        if (!(await done(file))) return false;
        result = file;
        return true;
      };
      if (turn) {
        if (await over()) break;
        const key = turn > 0 ? 'ArrowRight' : 'ArrowLeft';
        await page.keyboard.down(key);
        await ticks(Math.abs(turn));
        await page.keyboard.up(key);
      }
      if (thrust < 0 && !up) {
        if (await over()) break;
        await page.keyboard.down('ArrowUp');
        up = true;
      }
      if (thrust > 0) {
        if (await over()) break;
        await page.keyboard.down('ArrowUp');
        await ticks(thrust);
        await page.keyboard.up('ArrowUp');
      }
    }
  } finally {
    if (up) await page.keyboard.up('ArrowUp');
    pilot.stdin.end();
    pilot.kill();
    fs.closeSync(log);
    fs.closeSync(looks);
  }
  return result;
}

// Run in a page before its scripts: a standard game controller as the
// browser's Gamepad API offers one, plugged in from the start, its buttons
// pressed and let go by window.__button(index, down).
function fakeGamepad() {
  const buttons = Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 }));
  const gamepad = { id: 'Test Pad (STANDARD GAMEPAD)', index: 0, connected: true, mapping: 'standard',
    axes: [0, 0, 0, 0], buttons, timestamp: 1 };
  navigator.getGamepads = () => [gamepad, null, null, null];
  window.__button = (i, down) => {
    gamepad.buttons[i] = { pressed: down, touched: down, value: down ? 1 : 0 };
    gamepad.timestamp++;
  };
}

module.exports = {
  site, shots, sleep, serveSite, openPage, waitFor, phase, waitPhase, shot, countColour, pixelsDiffering, storedFile,
  storedInBrowser, written,
  flyUntil, fakeGamepad,
};
