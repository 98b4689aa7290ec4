// Replays in the page: a link that holds a kept game plays it to its
// recorded end and then shows the intro; a file dropped onto the page plays
// too; a damaged or bad link is refused with a note, nothing uncaught and
// nothing stored changed.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const { launchBrowser } = require('./browser');
const { serveSite, openPage, waitFor, waitPhase, shot, sleep, storedInBrowser } = require('./look');

const kept = (name) => fs.readFileSync(path.join(__dirname, '..', 'data', 'replays', name));
// A replay file's final score (8 bytes at 78, little-endian).
const scoreOf = (bytes) => Number(bytes.readBigInt64LE(78));
const replayState = (page) => page.evaluate(() => window.shardfall.replay);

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

test('a link holding a kept game plays it to its recorded end, then the intro', { timeout: 120000 }, async () => {
  const bytes = kept('short_game.replay');
  const { page, context, log } = await openPage(browser, server.url + '#replay=' + bytes.toString('base64url'));
  assert.equal(await waitPhase(page, 'playing'), 'playing');
  const playing = await waitFor(async () => {
    const r = await replayState(page);
    return r && r.state === 'playing';
  }, 20000);
  assert.ok(playing, 'the game of the link plays');
  await sleep(1500);
  await shot(page, 'replay-link-playing');
  await page.keyboard.press('ArrowRight');  // four times as fast
  const ended = await waitFor(async () => {
    const r = await replayState(page);
    return r && r.state !== 'playing' ? r : null;
  }, 90000, 500);
  assert.deepEqual(ended, { state: 'ended', score: scoreOf(bytes), reason: '' });
  await sleep(500);
  await shot(page, 'replay-link-ended');
  // The intro again: Space starts a game of the player's own.
  await page.keyboard.press('Space');
  await sleep(500);
  assert.equal((await replayState(page)).state, 'ended');
  assert.deepEqual(log.errors, []);
  await context.close();
});

test('a damaged or bad link is refused with a note, and nothing stored changes', { timeout: 120000 }, async () => {
  const good = kept('short_game.replay');
  const damaged = Buffer.from(good);
  damaged[200] ^= 0x10;
  const cases = [
    { fragment: damaged.toString('base64url'), reason: 'the replay is damaged' },
    { fragment: 'not*base64', reason: 'the link holds no replay' },
    { fragment: Buffer.from('PNG and so on').toString('base64url'), reason: 'this is not a replay' },
  ];
  for (const c of cases) {
    const { page, context, log } = await openPage(browser, server.url + '#replay=' + c.fragment);
    assert.equal(await waitPhase(page, 'playing'), 'playing');
    const refused = await waitFor(async () => {
      const r = await replayState(page);
      return r && r.state === 'refused' ? r : null;
    }, 20000);
    assert.deepEqual(refused, { state: 'refused', score: 0, reason: c.reason }, c.reason);
    const note = await page.evaluate(() => {
      const el = document.getElementById('replay-note');
      return el.hidden ? '' : el.textContent;
    });
    assert.equal(note, 'This game cannot be played: ' + c.reason);
    await shot(page, 'replay-refused');
    await sleep(500);
    assert.deepEqual(await storedInBrowser(page), {}, 'nothing is stored');
    assert.deepEqual(log.errors, [], c.reason);
    await context.close();
  }
});

test('a replay file dropped onto the page plays', { timeout: 60000 }, async () => {
  const bytes = kept('short_game.replay');
  const { page, context, log } = await openPage(browser, server.url);
  assert.equal(await waitPhase(page, 'playing'), 'playing');
  await sleep(1000);
  await page.evaluate((data) => {
    const file = new File([Uint8Array.from(data)], 'short_game.replay');
    const transfer = new DataTransfer();
    transfer.items.add(file);
    window.dispatchEvent(new DragEvent('dragover', { dataTransfer: transfer, cancelable: true }));
    window.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, cancelable: true }));
  }, [...bytes]);
  const playing = await waitFor(async () => {
    const r = await replayState(page);
    return r && r.state === 'playing';
  }, 10000);
  assert.ok(playing, 'the dropped game plays');
  await sleep(1000);
  await shot(page, 'replay-dropped');
  assert.deepEqual(log.errors, []);
  await context.close();
});
