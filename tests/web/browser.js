// Starts Debian's Chromium headless for the browser tests of Shardfall,
// driven through puppeteer-core (which brings no browser of its own).
//
//   const { launchBrowser } = require('./browser');
//   const browser = await launchBrowser();          // { width, height } optional
//   const page = await browser.newPage();
//   ...
//   await browser.close();                          // also removes its profile
//
// The game draws through WebGL, which a machine without a graphics card gets
// from SwiftShader, Chromium's software renderer: ANGLE is told to use it, and
// to use it without asking (Chromium no longer falls back to it on its own for
// web pages). --disable-gpu would keep WebGL working today, but
// --disable-software-rasterizer would take it away; neither is passed.
//
// CHROMIUM, when set, names another Chromium binary.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const chromiumPath = process.env.CHROMIUM || '/usr/bin/chromium';

// Flags for every test browser, beside those puppeteer-core adds itself.
const chromiumFlags = [
  // Tests run as root in CI, where Chromium's sandbox cannot start.
  '--no-sandbox',
  // WebGL through ANGLE on SwiftShader, with no graphics card.
  '--use-angle=swiftshader',
  '--enable-unsafe-swiftshader',
  // No connections beyond the test's own server: the machine has no network,
  // and each refused connection would only slow the start.
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--disable-quic',
  '--no-first-run',
  '--no-default-browser-check',
];

// Launches a fresh headless Chromium with its own new profile folder, which
// browser.close() deletes. OPTIONS: width and height of the window in CSS
// pixels (default 1280 x 720), extra Chromium flags in args, and any further
// puppeteer-core launch options.
async function launchBrowser(options = {}) {
  const { width = 1280, height = 720, args = [], ...rest } = options;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'shardfall-chromium-'));
  let browser;
  try {
    browser = await puppeteer.launch({
      executablePath: chromiumPath,
      headless: true,
      defaultViewport: { width, height },
      args: [...chromiumFlags, `--user-data-dir=${profile}`, `--window-size=${width},${height}`, ...args],
      ...rest,
    });
  } catch (error) {
    fs.rmSync(profile, { recursive: true, force: true });
    throw error;
  }
  const close = browser.close.bind(browser);
  browser.close = async () => {
    try {
      await close();
    } finally {
      fs.rmSync(profile, { recursive: true, force: true });
    }
  };
  return browser;
}

module.exports = { launchBrowser, chromiumFlags, chromiumPath };
