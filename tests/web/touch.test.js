// The game in a page on a touch screen, played by touch alone in headless
// Chromium with a phone's (or a tablet's) viewport, the fingers through the
// DevTools protocol's touch events, each its own touch point: a whole game
// from the tap that starts it to the name entered with the buttons, the
// options screen, the phone turned on its side mid-game, and a desktop page
// that shows the controls only once it is touched. Screenshots of every
// screen at four sizes land among the others; the controls never cover the
// score, the lives, the level's number, "tea break!" or the name being
// entered.
'use strict';

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { after, before, test } = require('node:test');
const { launchBrowser } = require('./browser');
const {
  serveSite, waitFor, waitPhase, shot, sleep, shots, countColour, pixelsDiffering, storedInBrowser, written,
  fakeGamepad,
} = require('./look');
const { fingers, control, tapControl, screenOf, flyIntoRocks } = require('./fingers');

const KEY_COLOUR = '#FFCC59';
// The light cyan of a bullet's core.
const BULLET_COLOUR = '#BFFAFF';
const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const SIDEWAYS = { ...PHONE, width: 844, height: 390 };
const TABLET = { width: 768, height: 1024, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const SMALL = { width: 360, height: 740, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const SIZES = [PHONE, SIDEWAYS, TABLET, SMALL];
// Ticks of the level intro (200 at 60 a second) and a margin, in ms.
const LEVEL_INTRO_MS = 4000;

let browser;
let server;

before(async () => {
  server = await serveSite();
  browser = await launchBrowser();
});

after(async () => {
  await browser.close();
  await server.close();
});

// A page of its own with VIEWPORT, the game started and its intro shown.
async function touchPage(viewport) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const log = { errors: [] };
  page.on('pageerror', (e) => log.errors.push(e.message));
  await page.setViewport(viewport);
  await page.goto(server.url);
  assert.equal(await waitPhase(page, 'playing'), 'playing', 'the game starts in the page');
  await sleep(1000);
  return { page, context, log, hand: fingers(page) };
}

async function screenBecomes(page, wanted, limit = 5000) {
  return (await waitFor(async () => (await screenOf(page)) === wanted, limit, 50)) ? wanted : screenOf(page);
}

const sizeName = (v) => `${v.width}x${v.height}`;

// A box of the screenshot FILE (the page's CSS pixels) as ImageMagick's
// geometry, in the screenshot's own pixels.
function geometry(page, { x, y, w, h }) {
  const s = page.viewport().deviceScaleFactor || 1;
  return `${Math.round(w * s)}x${Math.round(h * s)}+${Math.round(x * s)}+${Math.round(y * s)}`;
}

// What must stay clear of the controls on SCREEN, in the game's screen
// units (1920 across): the score and the lives along the top (the HUD grows
// on small screens), the level's number and "tea break!" (under the number
// while a level starts) at the centre, the table's rows (with the name),
// and the page's "copy link" on the table.
async function keptClear(page, screen) {
  const { width, height, deviceScaleFactor = 1 } = page.viewport();
  const h = (height * 1920) / width;
  const hud = Math.min(2.25, Math.max(1, (1280 / 1920) / ((width * deviceScaleFactor) / 1920)));
  if (screen === 'play' || screen === 'paused') {
    return [
      { what: 'the score and the lives', left: 0, top: 0, right: 1920, bottom: 120 * hud },
      { what: 'the level and "tea break!"', left: 720, top: h / 2 - 130, right: 1200, bottom: h / 2 + 280 },
    ];
  }
  if (screen === 'entry') {
    return [{ what: 'the table and the name', left: 590, top: 130, right: 1330, bottom: 500 }];
  }
  if (screen === 'table') {
    const link = await page.evaluate(() => {
      const button = document.getElementById('replay-copy');
      if (button.hidden) return null;
      const r = button.getBoundingClientRect();
      const perPixel = 1920 / innerWidth;
      return { left: r.left * perPixel, top: r.top * perPixel, right: r.right * perPixel, bottom: r.bottom * perPixel };
    });
    return [{ what: 'the table', left: 590, top: 130, right: 1330, bottom: 500 },
      ...(link ? [{ what: '"copy link"', ...link }] : [])];
  }
  return [];
}

// The boxes of what the controls show (screen units), the note included.
function shownControls(page) {
  return page.evaluate(() => {
    const perPixel = 1920 / innerWidth;
    return [...document.querySelectorAll('#touch button, #touch .home, #touch .mark, #touch .turn-note')]
      .map((el) => ({ el, r: el.getBoundingClientRect() }))
      .filter(({ r }) => r.width > 0 && r.height > 0)
      .map(({ el, r }) => ({
        what: el.dataset.action || el.className,
        left: r.left * perPixel, top: r.top * perPixel, right: r.right * perPixel, bottom: r.bottom * perPixel,
      }));
  });
}

// At every size: a screenshot to look at, and the controls clear of what
// the screen must show. Back at FROM after.
async function atEverySize(page, name, from) {
  const screen = await screenOf(page);
  for (const size of SIZES) {
    await page.setViewport(size);
    await sleep(400);
    await shot(page, `touch-${name}-${sizeName(size)}`);
    const clear = await keptClear(page, screen);
    for (const c of await shownControls(page)) {
      for (const k of clear) {
        const meets = c.left < k.right && k.left < c.right && c.top < k.bottom && k.top < c.bottom;
        assert.ok(!meets, `${sizeName(size)} ${name}: the control "${c.what}" covers ${k.what}`);
      }
    }
  }
  await page.setViewport(from);
  await sleep(400);
}

// ------------------------------------------------------------ a game --

test('a whole game by touch alone, on a phone held upright', { timeout: 300000 }, async (t) => {
  const { page, context, log, hand } = await touchPage(PHONE);
  // A full table of its own in IndexedDB before the game that reads it
  // starts: all rows but the first below 0, so that a game that scores
  // nothing takes the second place.
  const seed = [{ Name: 'HIGH', Level: 9, Score: 9999999 }, { Name: 'LOW', Level: 1, Score: -1 }];
  for (let i = 3; i <= 10; i++) seed.push({ Name: `LOW ${i}`, Level: 1, Score: -i });
  await page.evaluate((text) => {
    Module.FS.writeFile('/store/highscore.json', text);
    Module.shardfallFlush();
  }, JSON.stringify(seed));
  assert.ok(await written(page));
  await page.reload();
  assert.equal(await waitPhase(page, 'playing'), 'playing');
  await sleep(1000);

  // A touch screen shows the intro's controls from the start.
  assert.deepEqual(await page.evaluate(() => window.shardfall.touch), { shown: true, screen: 'intro' });
  assert.ok((await control(page, 'options')).shown, 'the options button shows');
  assert.ok(!(await control(page, 'stick')).shown, 'no stick on the intro');
  await atEverySize(page, 'intro', PHONE);

  // A tap starts the game, and asks for full screen; paused at once, the
  // level's intro stays.
  await hand.tap(PHONE.width / 2, PHONE.height / 2);
  assert.equal(await screenBecomes(page, 'play'), 'play', 'a tap starts a game');
  assert.ok(await waitFor(() => page.evaluate(() => Boolean(document.fullscreenElement)), 3000), 'full screen');
  await tapControl(page, hand, 'pause');
  assert.equal(await screenBecomes(page, 'paused'), 'paused', 'the pause button pauses');
  await atEverySize(page, 'paused-level', PHONE);
  await tapControl(page, hand, 'pause');
  assert.equal(await screenBecomes(page, 'play'), 'play', 'and the game resumes');
  await atEverySize(page, 'level', PHONE);
  await sleep(LEVEL_INTRO_MS);
  await atEverySize(page, 'play', PHONE);

  // The ship at the centre, and the field around it (CSS pixels), where
  // bullets show by the light cyan of their core (of the game's pictures
  // only a pick-up's ring has it too).
  const middle = { x: PHONE.width / 2, y: PHONE.height / 2 };
  const ship = geometry(page, { x: middle.x - 15, y: middle.y - 15, w: 30, h: 30 });
  const shipAndMore = geometry(page, { x: middle.x - 20, y: middle.y - 20, w: 40, h: 40 });
  const around = geometry(page, { x: middle.x - 110, y: middle.y - 110, w: 220, h: 220 });
  const bullets = (file) => countColour(file, BULLET_COLOUR, around) - countColour(file, BULLET_COLOUR, shipAndMore);
  const shots3 = async (name) => {
    const files = [];
    for (let i = 0; i < 3; i++) {
      files.push(await shot(page, `${name}-${i}`));
      await sleep(100);
    }
    return files;
  };
  const bulletsIn = (files) => files.reduce((n, f) => n + bullets(f), 0);
  assert.equal(bulletsIn(await shots3('touch-calm')), 0, 'no bullets before fire');

  // Fire held with the right thumb: bullets fly out of the ship.
  const fire = await control(page, 'fire');
  await hand.down(2, fire.x, fire.y);
  await sleep(300);
  assert.ok(bulletsIn(await shots3('touch-firing')) >= 3, 'fire held fires');

  // The left thumb on the stick at the same time: resting (within a tenth
  // of the stick's reach, half its ring), it does nothing; pushed right,
  // the ship turns while it fires.
  const ring = await control(page, 'stick');
  await hand.down(1, ring.x, ring.y);
  await hand.move(1, ring.x + ring.w * 0.05, ring.y - ring.w * 0.02);
  await sleep(300);
  const resting = await shots3('touch-resting');
  await hand.move(1, ring.x + ring.w * 0.4, ring.y);
  await sleep(300);
  const turning = await shots3('touch-turning');
  const turn = pixelsDiffering(turning[0], turning[2], ship, 10);
  assert.ok(turn > 150, 'the ship turns');
  assert.ok(pixelsDiffering(resting[0], resting[2], ship, 10) < turn / 2, 'a resting thumb does not turn it');
  assert.ok(bulletsIn(turning) >= 3, 'while it fires');

  // The left thumb lifted: the ship no longer turns (only its bullets pass
  // its nose), and fire goes on.
  await hand.up(1);
  await sleep(200);
  const straight = await shots3('touch-straight');
  assert.ok(pixelsDiffering(straight[0], straight[2], ship, 10) < turn / 2, 'the ship stops turning');
  assert.ok(bulletsIn(straight) >= 3, 'the other thumb still fires');

  // The right thumb slides off the fire area: fire stops, and the bullets
  // fly off.
  await hand.move(2, PHONE.width * 0.3, fire.y);
  await sleep(1500);
  assert.equal(bulletsIn(await shots3('touch-stopped')), 0, 'a finger sliding off lets go');
  await hand.up(2);

  // The pause button: nothing moves, until it is tapped again.
  await tapControl(page, hand, 'pause');
  assert.equal(await screenBecomes(page, 'paused'), 'paused');
  await atEverySize(page, 'paused', PHONE);
  const top = geometry(page, { x: 0, y: 0, w: PHONE.width, h: PHONE.height / 3 });
  const paused = [await shot(page, 'touch-paused-1'), (await sleep(800), await shot(page, 'touch-paused-2'))];
  assert.equal(pixelsDiffering(paused[0], paused[1], top), 0, 'nothing moves while paused');
  await tapControl(page, hand, 'pause');
  assert.equal(await screenBecomes(page, 'play'), 'play');

  // The stick flies the ship into the rocks until the game is over.
  const pilotLog = fs.openSync(path.join(shots, 'touch-pilot.log'), 'w');
  const started = Date.now();
  const over = await flyIntoRocks(page, hand, 1, 150000, (line) => fs.writeSync(pilotLog,
    `${((Date.now() - started) / 1000).toFixed(1)} ${line}\n`));
  fs.closeSync(pilotLog);
  t.diagnostic(`the flight took ${Math.round((Date.now() - started) / 1000)} s`);
  assert.ok(over, 'the game ends, within 150 s');
  assert.equal(await screenBecomes(page, 'entry'), 'entry', 'a name may be entered');
  await atEverySize(page, 'entry', PHONE);

  // "Z-Y" with the buttons: Down on a blank gives Z, Up the minus sign.
  for (const button of ['down', 'right', 'up', 'right', 'down', 'down', 'ok']) {
    await tapControl(page, hand, button);
    await sleep(150);
  }
  assert.equal(await screenBecomes(page, 'table'), 'table', 'OK stores the name');
  const stored = await waitFor(async () => {
    const table = (await storedInBrowser(page))['highscore.json'];
    return table && table.includes('Z-Y') ? table : '';
  }, 10000);
  // The new row in second place with the game's level and score (a rock
  // the bullets met adds to it), the last row gone.
  const table = JSON.parse(stored);
  assert.ok(table[1] && table[1].Score >= 0, 'the game\'s score');
  const expected = [seed[0], { Name: 'Z-Y', Level: 1, Score: table[1].Score }, ...seed.slice(1, 9)];
  assert.deepEqual(table, expected, 'the table kept in IndexedDB holds the name');
  // The table offers the game just played as a link, clear of the controls
  // at every size; a tap on it is the page's, not the game's: the link
  // comes, and the table stays.
  assert.ok(await waitFor(() => page.evaluate(() => !document.getElementById('replay-copy').hidden), 10000),
    'the table offers a link');
  await atEverySize(page, 'table', PHONE);
  const copy = await page.evaluate(() => {
    const r = document.getElementById('replay-copy').getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  });
  await hand.tap(copy.x, copy.y);
  assert.ok(await waitFor(() => page.evaluate(() => /#replay=/.test(window.shardfall.replayLink || '')), 5000),
    'a tap on "copy link" gives the link');
  await sleep(500);
  assert.equal(await screenOf(page), 'table', 'and the table stays');

  // A tap on the table goes back to the intro.
  await hand.tap(PHONE.width / 2, PHONE.height / 2);
  assert.equal(await screenBecomes(page, 'intro'), 'intro', 'a tap goes back to the intro');
  assert.deepEqual(log.errors, []);
  await context.close();
});

// ------------------------------------------------------- the options --

// The rows of the screenshot FILE, between TOP and BOTTOM (its pixels),
// that hold text of COLOUR (or any light text), within 8 %, as bands
// [first, last]. Rows up to 8 pixels apart are one band: the browser scales
// the canvas up to the phone's pixels, and the thin top of a glyph (the
// chosen item's ">") can lose its colour at the seam; a band thinner than 4
// pixels is such a seam, not a line of text.
function textBands(file, colour, top, bottom) {
  const select = colour ? ['-fuzz', '8%', '-fill', 'black', '+opaque', colour, '-fill', 'white', '-opaque', colour]
    : ['-colorspace', 'gray', '-threshold', '60%'];
  const out = execFileSync('convert', [file, '-crop', `100000x${bottom - top}+0+${top}`, '+repage', ...select,
    '-colorspace', 'gray', '-scale', '1x!', '-depth', '8', 'txt:']).toString();
  const bands = [];
  for (const line of out.split('\n')) {
    const m = line.match(/^0,(\d+): \((\d+)/);
    if (!m) continue;
    const y = top + Number(m[1]);
    if (Number(m[2]) === 0) continue;
    if (bands.length && bands[bands.length - 1][1] >= y - 8) bands[bands.length - 1][1] = y;
    else bands.push([y, y]);
  }
  return bands.filter(([first, last]) => last - first >= 3);
}

test('the options screen by touch: a tap chooses an item, Left lowers the music, and it is stored', async () => {
  const { page, context, log, hand } = await touchPage(SIDEWAYS);
  await tapControl(page, hand, 'options');
  assert.equal(await screenBecomes(page, 'options'), 'options');
  for (const action of ['left', 'right', 'back']) assert.ok((await control(page, action)).shown, action);
  assert.ok(!(await control(page, 'ok')).shown, 'no OK on the options screen');
  await atEverySize(page, 'options', SIDEWAYS);

  // The chosen item is drawn in the keys' colour, the others in white: the
  // first line (music volume), and the one under it.
  const scale = SIDEWAYS.deviceScaleFactor;
  const height = SIDEWAYS.height * scale;
  const first = await shot(page, 'touch-options-first');
  const [music] = textBands(first, KEY_COLOUR, 0, height / 2);
  assert.ok(music, 'the chosen item shows');
  const effects = textBands(first, null, music[1] + 1, height / 2)[0];
  assert.ok(effects, 'another item under it');
  const middleOf = (band) => (band[0] + band[1]) / 2 / scale;
  // (Left of the middle: in the first of two columns.)
  const x = SIDEWAYS.width * 0.3;
  await hand.tap(x, middleOf(effects));
  await sleep(300);
  const chosen = textBands(await shot(page, 'touch-options-effects'), KEY_COLOUR, 0, height / 2)[0];
  assert.ok(Math.abs(middleOf(chosen) - middleOf(effects)) < 3, 'a tap chose the item under it');
  await hand.tap(x, middleOf(music));
  await sleep(300);
  const back = textBands(await shot(page, 'touch-options-music'), KEY_COLOUR, 0, height / 2)[0];
  assert.ok(Math.abs(middleOf(back) - middleOf(music)) < 3, 'and one back on the music volume');

  for (let i = 0; i < 3; i++) {
    await tapControl(page, hand, 'left');
    await sleep(150);
  }
  await shot(page, 'touch-options-lowered');
  await tapControl(page, hand, 'back');
  assert.equal(await screenBecomes(page, 'intro'), 'intro', 'the back button goes back');
  const settings = await waitFor(async () => (await storedInBrowser(page))['volume.json'] || '', 10000);
  assert.equal(JSON.parse(settings).MusicVolume, 7, 'the music volume, three steps down, is kept in IndexedDB');
  assert.deepEqual(log.errors, []);
  await context.close();
});

// -------------------------------------------------------- turning it --

test('turned on its side mid-game, the controls follow and the game goes on', async () => {
  const { page, context, log, hand } = await touchPage(PHONE);
  await hand.tap(PHONE.width / 2, PHONE.height / 2);
  assert.equal(await screenBecomes(page, 'play'), 'play');
  await sleep(500);
  const upright = await page.evaluate(() => getComputedStyle(document.querySelector('#touch .turn-note')).display);
  assert.equal(upright, 'block', 'upright, a note suggests turning the phone');

  await page.setViewport(SIDEWAYS);
  await sleep(500);
  const fire = await control(page, 'fire');
  const ring = await control(page, 'stick');
  assert.ok(fire.x > SIDEWAYS.width * 0.75 && fire.y > SIDEWAYS.height * 0.6, 'the fire circle in the lower right');
  assert.ok(ring.x < SIDEWAYS.width * 0.25 && ring.y > SIDEWAYS.height * 0.6, 'the stick in the lower left');
  const note = await page.evaluate(() => getComputedStyle(document.querySelector('#touch .turn-note')).display);
  assert.equal(note, 'none', 'the note goes');
  assert.equal(await screenOf(page), 'play', 'the game goes on');

  // The stick where it is now turns the ship.
  await sleep(LEVEL_INTRO_MS);
  const ship = geometry(page, { x: SIDEWAYS.width / 2 - 15, y: SIDEWAYS.height / 2 - 15, w: 30, h: 30 });
  const before = await shot(page, 'touch-sideways-before');
  await hand.down(1, ring.x, ring.y);
  await hand.move(1, ring.x - ring.w * 0.4, ring.y);
  await sleep(400);
  const turned = await shot(page, 'touch-sideways-turned');
  await hand.up(1);
  assert.ok(pixelsDiffering(before, turned, ship, 10) > 150, 'the ship turns');
  assert.deepEqual(log.errors, []);
  await context.close();
});

// -------------------------------------------------------- the desktop --

test('a desktop page shows the controls once touched, and a key or a controller\'s button hides them', async () => {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.evaluateOnNewDocument(fakeGamepad);
  await page.goto(server.url);
  assert.equal(await waitPhase(page, 'playing'), 'playing');
  await sleep(1000);
  const shown = () => page.evaluate(() => window.shardfall.touch.shown && !document.getElementById('touch').hidden);
  assert.equal(await shown(), false, 'no controls on a desktop page');
  const legend = '1280x240+0+0';
  const keys = await shot(page, 'touch-desktop-keys');

  // A touch brings them (and only does that: the intro stays).
  const hand = fingers(page);
  await hand.tap(640, 360);
  assert.ok(await waitFor(shown, 3000), 'a touch shows the controls');
  await sleep(300);
  const touched = await shot(page, 'touch-desktop-touched');
  assert.equal(await screenOf(page), 'intro');
  assert.ok(pixelsDiffering(keys, touched, legend) > 500, 'the intro\'s legend names the touch controls');
  assert.equal(await page.$eval('#fullscreen', (b) => getComputedStyle(b).display), 'none', 'one full-screen button');

  await page.keyboard.press('Shift');
  assert.ok(await waitFor(async () => !(await shown()), 3000), 'a key hides them');
  await sleep(300);
  assert.ok(pixelsDiffering(keys, await shot(page, 'touch-desktop-keys-again'), legend, 10) < 500, 'the keys\' legend');

  await hand.tap(640, 360);
  assert.ok(await waitFor(shown, 3000));
  // (The left stick's button, which the game leaves alone.)
  await page.evaluate(() => window.__button(10, true));
  assert.ok(await waitFor(async () => !(await shown()), 3000), 'a controller\'s button hides them');
  await page.evaluate(() => window.__button(10, false));
  assert.equal(await screenOf(page), 'intro');
  assert.deepEqual(errors, []);
  await context.close();
});
