// The game in a page, played with real key presses in headless Chromium: the
// intro, a game with turning, firing and the pause, the end with Escape and
// a new start, the sound setting and a highscore kept across reloads.
'use strict';

const assert = require('node:assert/strict');
const { execFileSync, spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { after, before, test } = require('node:test');
const { launchBrowser } = require('./browser');
const {
  serveSite, openPage, waitFor, waitPhase, shot, countColour, pixelsDiffering, storedFile, sleep, shots, flyUntil,
  fakeGamepad,
} = require('./look');

// The keys' colour in the game's texts: the intro's legend, the pause's hint
// and the name entry show it (and an explosion's glow, somewhere else).
const KEY_COLOUR = '#FFCC59';
// Where the pause's hint stands, under "tea break!" at the centre.
const PAUSE_HINT = '800x200+240+360';
// Where "tea break!" stands, at the centre above its hint.
const PAUSE_TEXT = '400x60+440+360';
// The intro's backdrop across the bottom, which the outro draws again.
const BACKDROP = '1280x120+0+600';
// Ticks of the level intro (200 at 60 a second) and a margin, in ms.
const LEVEL_INTRO_MS = 7500;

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

async function startedPage(options) {
  const opened = await openPage(browser, server.url, options);
  assert.equal(await waitPhase(opened.page, 'playing'), 'playing', 'the game starts in the page');
  // The first frames of the intro.
  await sleep(1000);
  return opened;
}

// The desktop game's intro at 1280 × 720 under Xvfb, when the tests are told
// where its binary is (scripts/test does).
function desktopIntro() {
  const binary = process.env.SHARDFALL_BINARY;
  if (!binary) return null;
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'shardfall-desktop-'));
  fs.symlinkSync(path.resolve(__dirname, '..', '..', 'assets'), path.join(work, 'assets'));
  const out = path.join(shots, 'desktop-intro.png');
  const script = `
    Xvfb :$1 -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 & xvfb=$!
    for i in $(seq 100); do xdpyinfo -display :$1 >/dev/null 2>&1 && break; sleep 0.1; done
    cd "$2" && DISPLAY=:$1 SDL_AUDIODRIVER=dummy "$3" >/dev/null 2>&1 & game=$!
    for i in $(seq 300); do DISPLAY=:$1 xdotool search --name Shardfall >/dev/null 2>&1 && break; sleep 0.1; done
    sleep 4
    DISPLAY=:$1 import -window root "$4"
    kill $game; wait $game; kill $xvfb; wait $xvfb
  `;
  const display = String(90 + (process.pid % 100));
  execFileSync('bash', ['-c', script, 'desktop', display, work, binary, out], { stdio: 'ignore', timeout: 120000 });
  fs.rmSync(work, { recursive: true, force: true });
  return out;
}

test('the intro is drawn as on the desktop', async () => {
  const { page, context, log } = await startedPage();
  const intro = await shot(page, 'intro');
  // The legend names the keys in their colour; the logo is drawn above
  // "Press space to start".
  assert.ok(countColour(intro, KEY_COLOUR) >= 200, 'the legend shows its keys');
  assert.equal(await page.title(), 'Shardfall');
  const desktop = desktopIntro();
  if (desktop) {
    // The same scene at the same size: the same picture but for the
    // renderer's rounding (a few per cent of a channel) and the credit
    // line, which changes with time; and the page's full-screen button.
    const differing = pixelsDiffering(intro, desktop, '1280x600+0+0', 12);
    assert.ok(differing < 1280 * 600 * 0.02, `${differing} pixels differ from the desktop's intro`);
  }
  assert.deepEqual(log.errors, []);
  await context.close();
});

test('Space starts a game; the arrows turn, Space fires, P pauses and resumes', async () => {
  const { page, context, log } = await startedPage();
  const intro = await shot(page, 'before-play');
  const pacing = () => page.evaluate(() => window.shardfall.pacing);
  // A still screen is paced by a timer, which the browser draws nothing for.
  assert.ok(await waitFor(async () => (await pacing()) === 'timer', 3000), 'the still intro is paced by a timer');
  await page.keyboard.press('Space');
  await sleep(LEVEL_INTRO_MS);
  const play = await shot(page, 'play');
  assert.ok(pixelsDiffering(intro, play) > 100000, 'the game replaced the intro');

  // Space fires: bullets fly out of the ship's nose (it points up at the
  // start) into the band ahead of it. Without thrust the backdrop stands
  // still, so only a rock passing by changes the band otherwise.
  const ahead = '300x260+490+40';
  const aim = await shot(page, 'aim');
  const calm = await shot(page, 'calm');
  const quiet = pixelsDiffering(aim, calm, ahead, 10);
  await page.keyboard.down('Space');
  await sleep(350);
  const firing = await shot(page, 'firing');
  assert.equal(await pacing(), 'display', 'a moving game is paced by the display');
  await page.keyboard.up('Space');
  assert.ok(pixelsDiffering(aim, firing, ahead, 10) > quiet + 50, 'bullets fly ahead of the ship');

  // The ship, at the centre, turns while Left is held.
  const centre = '120x120+580+300';
  await sleep(1500);  // the bullets have flown off
  const still = await shot(page, 'ship-still');
  await page.keyboard.down('ArrowLeft');
  await sleep(400);
  await page.keyboard.up('ArrowLeft');
  const turned = await shot(page, 'ship-turned');
  assert.ok(pixelsDiffering(still, turned, centre, 10) > 300, 'Left turns the ship');

  // P pauses: the hint shows, and nothing moves.
  await page.keyboard.press('p');
  const paused = await waitFor(async () => {
    const s = await shot(page, 'paused');
    return countColour(s, KEY_COLOUR, PAUSE_HINT) >= 10 ? s : null;
  }, 10000);
  assert.ok(paused, 'P shows the pause and its hint');
  const top1 = await shot(page, 'paused-1');
  await sleep(1000);
  const top2 = await shot(page, 'paused-2');
  assert.equal(pixelsDiffering(top1, top2, '1280x200+0+0'), 0, 'nothing moves while paused');
  // Between its blinks the pause is still, and a timer paces it; the blinks
  // of "tea break!" still show.
  assert.ok(await waitFor(async () => (await pacing()) === 'timer', 3000), 'the pause is paced by a timer');
  const blinks = [];
  for (let i = 0; i < 8; i++) {
    blinks.push(await shot(page, `paused-blink-${i}`));
    await sleep(150);
  }
  const blinked = blinks.some((s) => pixelsDiffering(blinks[0], s, PAUSE_TEXT) > 200);
  assert.ok(blinked, '"tea break!" blinks');
  await page.keyboard.press('p');
  const resumed = await waitFor(async () => countColour(await shot(page, 'resumed'), KEY_COLOUR, PAUSE_HINT) === 0, 10000);
  assert.ok(resumed, 'P again resumes the game');
  assert.deepEqual(log.errors, []);
  await context.close();
});

test('Escape ends the game with a message, and a key starts it again', async () => {
  const { page, context, log } = await startedPage();
  await page.keyboard.press('Escape');
  assert.equal(await waitPhase(page, 'ended', 10000), 'ended');
  const text = await page.$eval('#message', (m) => (m.hidden ? '' : m.textContent));
  assert.match(text, /The game has ended\./);
  assert.match(text, /Press a key or click to play again\./);
  await shot(page, 'ended');
  await sleep(500);
  await Promise.all([page.waitForNavigation(), page.keyboard.press('Space')]);
  assert.equal(await waitPhase(page, 'playing'), 'playing', 'the game starts again');
  assert.deepEqual(log.errors, []);
  await context.close();
});

test('M mutes, and the page reloaded is still mute', async () => {
  const { page, context, log } = await startedPage();
  await page.keyboard.press('m');
  const saved = await waitFor(async () => {
    const stored = await storedFile(page, 'audio_settings.json');
    const flushed = await page.evaluate(() => window.shardfall.storage.flushes);
    return stored.includes('true') && flushed > 0 ? stored : '';
  }, 10000);
  assert.match(saved, /"Muted"\s*:\s*true/);
  await page.reload();
  assert.equal(await waitPhase(page, 'playing'), 'playing');
  assert.match(await storedFile(page, 'audio_settings.json'), /"Muted"\s*:\s*true/, 'kept in IndexedDB');
  // The game read it: M now turns the sound on again.
  await sleep(500);
  await page.keyboard.press('m');
  const turnedOn = await waitFor(async () => /"Muted"\s*:\s*false/.test(await storedFile(page, 'audio_settings.json')),
    10000);
  assert.ok(turnedOn, 'the reloaded game was mute, and M turned the sound on');
  assert.deepEqual(log.errors, []);
  await context.close();
});

test('a game to its end: the name entered is kept across a reload', { timeout: 180000 }, async (t) => {
  const { page, context, log } = await startedPage();
  // A full table of its own, kept in IndexedDB before the game that reads
  // it starts: all rows but the first below 0, so that a game that scores
  // nothing (the pilot never fires) takes the second place.
  const seed = [{ Name: 'HIGH', Level: 9, Score: 9999999 }, { Name: 'LOW', Level: 1, Score: -1 }];
  for (let i = 3; i <= 10; i++) seed.push({ Name: `LOW ${i}`, Level: 1, Score: -i });
  await page.evaluate((text) => {
    Module.FS.writeFile('/store/highscore.json', text);
    Module.shardfallFlush();
  }, JSON.stringify(seed));
  assert.ok(await waitFor(() => page.evaluate(() => window.shardfall.storage.flushes > 0 && !window.shardfall.storage.flushing), 10000));
  await page.reload();
  assert.equal(await waitPhase(page, 'playing'), 'playing');
  await sleep(1000);
  assert.match(await storedFile(page, 'highscore.json'), /"LOW 10"/);
  const intro = await shot(page, 'intro-before-game');
  await page.keyboard.press('Space');
  // The pilot of the desktop's tests flies the ship into the rocks: the
  // three lives are lost in about 17 s, where a ship that flies in circles
  // took a minute and one that sits still several. A game not over in 60 s
  // fails.
  const started = Date.now();
  const outro = await flyUntil(page, (s) => pixelsDiffering(intro, s, BACKDROP) === 0, 60000);
  t.diagnostic(`the flight took ${Math.round((Date.now() - started) / 1000)} s`);
  assert.ok(outro, 'the game ends after three lives, within 60 s');
  assert.ok(countColour(await shot(page, 'outro-entry'), KEY_COLOUR) >= 200, 'the outro asks for a name');
  // "Z-Y": Down on a blank gives Z, Up the minus sign; Right goes on.
  for (const key of ['ArrowDown', 'ArrowRight', 'ArrowUp', 'ArrowRight', 'ArrowDown', 'ArrowDown', 'Enter']) {
    await page.keyboard.press(key);
    await sleep(150);
  }
  const stored = await waitFor(async () => {
    const table = await storedFile(page, 'highscore.json');
    const st = await page.evaluate(() => window.shardfall.storage);
    return table.includes('Z-Y') && st.flushes > 0 && !st.flushing ? table : '';
  }, 10000);
  assert.ok(stored, 'the name is stored');
  await shot(page, 'outro-signed');
  // The table offers the marked game (this one) as a link that holds it.
  assert.ok(await waitFor(() => page.evaluate(() => !document.getElementById('replay-copy').hidden), 10000),
    'the table offers a link');
  await page.click('#replay-copy');
  const link = await waitFor(() => page.evaluate(() => window.shardfall.replayLink), 5000);
  assert.match(link, /#replay=[A-Za-z0-9_-]+$/);
  const replay = Buffer.from(link.split('#replay=')[1], 'base64url');
  assert.equal(replay.subarray(0, 8).toString(), 'SFREPLAY', 'the link holds a replay');
  assert.equal(replay.readBigInt64LE(78), 0n, 'of a game that scored 0');
  await page.reload();
  assert.equal(await waitPhase(page, 'playing'), 'playing');
  // The new row in second place with the game's level and score, the last
  // row gone.
  const expected = [seed[0], { Name: 'Z-Y', Level: 1, Score: 0 }, ...seed.slice(1, 9)];
  assert.deepEqual(JSON.parse(await storedFile(page, 'highscore.json')), expected,
    'the table kept in IndexedDB holds the name');
  assert.deepEqual(log.errors, []);
  await context.close();
});

test('a tab in the background pauses the game, as a window that loses the focus', async () => {
  const { page, context, log } = await startedPage();
  await page.keyboard.press('Space');
  await sleep(LEVEL_INTRO_MS);
  const other = await context.newPage();
  await other.bringToFront();
  await sleep(1000);
  await page.bringToFront();
  const paused = await waitFor(async () => countColour(await shot(page, 'back-from-background'), KEY_COLOUR, PAUSE_HINT) >= 10,
    10000);
  assert.ok(paused, 'the game is paused when the tab comes back');
  assert.deepEqual(log.errors, []);
  await context.close();
});

test('F11 switches the page to full screen, and Escape only leaves it', async () => {
  const { page, context, log } = await startedPage();
  await page.keyboard.press('F11');
  const full = await waitFor(() => page.evaluate(() => Boolean(document.fullscreenElement)), 5000);
  assert.ok(full, 'F11 asks the browser for full screen');
  await shot(page, 'full-screen');
  await page.keyboard.press('Escape');
  // The browser's key leaves full screen (headless Chromium leaves it only
  // when the page asks; the page does, for Escape), and the game goes on.
  const left = await waitFor(() => page.evaluate(() => !document.fullscreenElement), 5000);
  assert.ok(left, 'Escape leaves full screen');
  await sleep(1000);
  assert.equal(await page.evaluate(() => window.shardfall.phase), 'playing', 'the game did not end');
  // Alt+Enter does the same as F11.
  await page.keyboard.down('Alt');
  await page.keyboard.press('Enter');
  await page.keyboard.up('Alt');
  assert.ok(await waitFor(() => page.evaluate(() => Boolean(document.fullscreenElement)), 5000), 'Alt+Enter too');
  await page.evaluate(() => document.exitFullscreen());
  assert.deepEqual(log.errors, []);
  await context.close();
});

test('until a key or a click, a note says that sound needs one', async () => {
  // As a browser that starts a page's sound only on the player's gesture:
  // the audio context stays suspended until it is resumed after a key.
  const suspended = () => {
    const real = Object.getOwnPropertyDescriptor(BaseAudioContext.prototype, 'state');
    Object.defineProperty(BaseAudioContext.prototype, 'state', {
      get() {
        return this.__resumed ? real.get.call(this) : 'suspended';
      },
    });
    const resume = AudioContext.prototype.resume;
    AudioContext.prototype.resume = function () {
      if (navigator.userActivation && navigator.userActivation.hasBeenActive) this.__resumed = true;
      return resume.call(this);
    };
  };
  const { page, context, log } = await startedPage({ before: suspended });
  const note = () => page.$eval('#sound-note', (n) => (n.hidden ? '' : n.textContent));
  assert.equal(await note(), 'click or press a key for sound');
  await shot(page, 'sound-note');
  await page.keyboard.press('Space');
  assert.ok(await waitFor(async () => (await note()) === '', 5000), 'the note goes once sound can start');
  assert.deepEqual(log.errors, []);
  await context.close();
});

test('a controller through the Gamepad API: the intro names its buttons, and A starts a game', async () => {
  const keyboardOnly = await startedPage();
  const withoutPad = await shot(keyboardOnly.page, 'pad-none');
  await keyboardOnly.context.close();

  const { page, context, log } = await startedPage({ before: fakeGamepad });
  const intro = await shot(page, 'pad-intro');
  // The legend above the logo names the controller's buttons instead.
  assert.ok(pixelsDiffering(withoutPad, intro, '1280x240+0+0') > 500, 'the intro shows the controller\'s legend');
  await page.evaluate(() => window.__button(0, true));
  await sleep(300);
  await page.evaluate(() => window.__button(0, false));
  await sleep(1500);
  assert.ok(pixelsDiffering(intro, await shot(page, 'pad-game')) > 100000, 'A started a game');
  assert.deepEqual(log.errors, []);
  await context.close();
});

test('the options screen\'s window item asks the page for full screen', async () => {
  const { page, context, log } = await startedPage();
  await page.keyboard.press('o');
  await sleep(500);
  // music volume, effects volume, sound, then the window item.
  for (const key of ['ArrowDown', 'ArrowDown', 'ArrowDown', 'Enter']) {
    await page.keyboard.press(key);
    await sleep(150);
  }
  assert.ok(await waitFor(() => page.evaluate(() => Boolean(document.fullscreenElement)), 5000), 'full screen');
  await shot(page, 'options-full-screen');
  await page.keyboard.press('Escape');  // leaves full screen only
  assert.ok(await waitFor(() => page.evaluate(() => !document.fullscreenElement), 5000));
  await sleep(500);
  assert.equal(await page.evaluate(() => window.shardfall.phase), 'playing');
  assert.deepEqual(log.errors, []);
  await context.close();
});
