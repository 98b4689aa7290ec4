// The canvas's backing store: the device's pixels, but never more across
// than the game's logical screen is wide (1920), also when a phone turns.
'use strict';

const assert = require('node:assert/strict');
const { after, before, test } = require('node:test');
const { launchBrowser } = require('./browser');
const { serveSite, openPage, waitPhase, shot, countColour, sleep } = require('./look');

const LOGICAL_WIDTH = 1920;
// The keys' colour in the intro's legend.
const KEY_COLOUR = '#FFCC59';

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

const phone = (width, height) => ({ width, height, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
const backingStore = (page) => page.$eval('#canvas', (c) => [c.width, c.height]);

// The viewport, and the canvas's pixels in it.
const cases = [
  { what: 'a desktop window', viewport: { width: 1280, height: 720 }, pixels: [1280, 720] },
  { what: 'a window wider than the logical screen', viewport: { width: 2400, height: 1000 }, pixels: [1920, 800] },
  { what: 'a phone held upright', viewport: phone(390, 844), pixels: [1170, 2532] },
  // 851 CSS pixels at 3 would be 2553 pixels across.
  { what: 'a phone held sideways', viewport: phone(851, 393), pixels: [1920, 886] },
];

for (const { what, viewport, pixels } of cases) {
  test(`the canvas's pixels in ${what}`, async () => {
    const { page, context, log } = await openPage(browser, 'about:blank');
    await page.setViewport(viewport);
    await page.goto(server.url);
    assert.equal(await waitPhase(page, 'playing'), 'playing');
    await sleep(1000);
    const [w, h] = await backingStore(page);
    assert.ok(w <= LOGICAL_WIDTH, `${w} pixels across`);
    // Within a pixel of the ratio's product, which the browser rounds.
    assert.ok(Math.abs(w - pixels[0]) <= 1 && Math.abs(h - pixels[1]) <= 1, `${w} x ${h}, not ${pixels.join(' x ')}`);
    // The intro is drawn at that size: its legend shows.
    const intro = await shot(page, 'canvas-' + what.replace(/\W+/g, '-'));
    assert.ok(countColour(intro, KEY_COLOUR) >= 100, 'the legend shows');
    assert.deepEqual(log.errors, []);
    await context.close();
  });
}

test('a phone turned mid-game: the canvas follows, never wider than the logical screen', async () => {
  const { page, context, log } = await openPage(browser, 'about:blank');
  await page.setViewport(phone(390, 844));
  await page.goto(server.url);
  assert.equal(await waitPhase(page, 'playing'), 'playing');
  await page.keyboard.press('Space');
  await sleep(1000);
  for (const [viewport, pixels] of [[phone(844, 390), [1920, 887]], [phone(390, 844), [1170, 2532]]]) {
    await page.setViewport(viewport);
    await sleep(1000);
    const [w, h] = await backingStore(page);
    assert.ok(Math.abs(w - pixels[0]) <= 1 && Math.abs(h - pixels[1]) <= 1, `${w} x ${h}, not ${pixels.join(' x ')}`);
    await shot(page, `canvas-turned-${viewport.width}x${viewport.height}`);
  }
  assert.equal(await page.evaluate(() => window.shardfall.phase), 'playing');
  assert.deepEqual(log.errors, []);
  await context.close();
});
