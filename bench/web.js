// The browser build's figures, measured in headless Chromium (SwiftShader's
// software WebGL) on this machine; bench/web runs it beside the desktop
// game's own figures.
//
//   node bench/web.js SITE-DIR
//
// Prints RESULT lines:
//   web_download_bytes / web_download_gzip_bytes   the site's files, as sent
//                       and gzip-compressed (level 9, as a host would);
//                       web_assets_bytes the assets folder they hold
//   web_progress_ms     navigation to the page's first paint (the bar)
//   web_intro_ms        navigation to the intro's first frame, the files
//                       cached (the median of five reloads)
//   web_fps             animation frames a second at 1280 × 720, in play with
//                       fire held and the ship turning
//   web_work_ms         the game's own work per frame in play (events, ticks,
//                       drawing, the renderer's submission), measured in the
//                       page around each pass of the loop
//   web_intro_share / web_pause_share   the game's work a second on the
//                       still intro and the pause, over that in play
//   web_browser_cpu_ms_per_frame, web_browser_intro_share,
//   web_browser_pause_share   the same by the whole browser's CPU time (all
//                       its processes: the page, and the GPU process that
//                       draws with SwiftShader)
//   web_heap_mib        the WebAssembly heap once the game runs
'use strict';

const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const webTests = path.join(__dirname, '..', 'tests', 'web');
const { launchBrowser } = require(path.join(webTests, 'browser'));
const { startServer } = require(path.join(webTests, 'serve'));

const site = process.argv[2];
if (!site) {
  console.error('usage: node bench/web.js SITE-DIR');
  process.exit(2);
}
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const result = (name, value) => console.log(`RESULT ${name} ${value}`);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

function folderBytes(dir) {
  let total = 0;
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    const full = path.join(dir, entry.name);
    total += entry.isDirectory() ? folderBytes(full) : fs.statSync(full).size;
  }
  return total;
}

async function waitPhase(page, wanted) {
  for (let i = 0; i < 600; i++) {
    if ((await page.evaluate(() => window.shardfall && window.shardfall.phase)) === wanted) return;
    await sleep(100);
  }
  throw new Error('the page never reached ' + wanted);
}

// CPU seconds (user and system) of process ROOT and everything under it:
// the whole browser, whose GPU process draws what the page submits.
function treeCpuSeconds(root) {
  const parent = new Map();
  const ticks = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parent.set(Number(name), Number(fields[1]));
      ticks.set(Number(name), Number(fields[11]) + Number(fields[12]));
    } catch (e) {
      // gone meanwhile
    }
  }
  let total = 0;
  for (const [pid, t] of ticks) {
    for (let p = pid; p > 1; p = parent.get(p) || 0) {
      if (p === root) {
        total += t;
        break;
      }
    }
  }
  return total / 100;  // USER_HZ
}

// The game's work over SECONDS: milliseconds of work and frames, and the
// whole browser's CPU seconds a second.
async function workOver(page, seconds, browserPid) {
  const before = await page.evaluate(() => ({ ...Module.shardfallWork, at: performance.now() }));
  const cpu0 = treeCpuSeconds(browserPid);
  await sleep(seconds * 1000);
  const after = await page.evaluate(() => ({ ...Module.shardfallWork, at: performance.now() }));
  const cpu1 = treeCpuSeconds(browserPid);
  const wall = (after.at - before.at) / 1000;
  return { msPerSecond: (after.ms - before.ms) / wall, frames: after.frames - before.frames, wall,
    cpuShare: (cpu1 - cpu0) / wall };
}

(async () => {
  // ---- download
  let sent = 0;
  let gzipped = 0;
  for (const name of fs.readdirSync(site)) {
    const bytes = fs.readFileSync(path.join(site, name));
    sent += bytes.length;
    gzipped += zlib.gzipSync(bytes, { level: 9 }).length;
  }
  result('web_download_bytes', sent);
  result('web_download_gzip_bytes', gzipped);
  result('web_assets_bytes', folderBytes(path.join(__dirname, '..', 'assets')));

  const server = await startServer(site);
  const browser = await launchBrowser({ width: 1280, height: 720 });
  try {
    const pid = browser.process().pid;
    const page = await browser.newPage();
    // ---- time to the intro, files cached: a first load fills the cache.
    await page.evaluateOnNewDocument(() => {
      window.__introAt = 0;
      const look = () => {
        if (window.shardfall && window.shardfall.phase === 'playing') {
          // The frame after the game started is its first.
          requestAnimationFrame(() => { window.__introAt = performance.now(); });
        } else {
          requestAnimationFrame(look);
        }
      };
      requestAnimationFrame(look);
    });
    await page.goto(server.url);
    await waitPhase(page, 'playing');
    const intro = [];
    const paint = [];
    for (let i = 0; i < 5; i++) {
      await page.reload();
      await waitPhase(page, 'playing');
      await sleep(300);
      const t = await page.evaluate(() => ({
        intro: window.__introAt,
        paint: (performance.getEntriesByName('first-contentful-paint')[0] || { startTime: NaN }).startTime,
      }));
      intro.push(t.intro);
      paint.push(t.paint);
    }
    console.log('intro ms:', intro.map((x) => x.toFixed(0)).join(' '), ' first paint ms:',
      paint.map((x) => x.toFixed(0)).join(' '));
    result('web_progress_ms', median(paint).toFixed(0));
    result('web_intro_ms', median(intro).toFixed(0));
    result('web_heap_mib', (await page.evaluate(() => Module.HEAP8.length / 1048576)).toFixed(1));

    // ---- the still intro, then play with fire held and the ship turning,
    // then the pause.
    await sleep(2000);
    const still = await workOver(page, 5, pid);
    await page.keyboard.press('Space');
    await sleep(8000);
    await page.keyboard.down('Space');
    await page.keyboard.down('ArrowLeft');
    const play = await workOver(page, 10, pid);
    await page.keyboard.up('ArrowLeft');
    await page.keyboard.up('Space');
    await page.keyboard.press('p');
    await sleep(2000);
    const paused = await workOver(page, 5, pid);
    result('web_fps', (play.frames / play.wall).toFixed(1));
    result('web_work_ms', (play.msPerSecond / (play.frames / play.wall)).toFixed(2));
    result('web_intro_share', (still.msPerSecond / play.msPerSecond).toFixed(3));
    result('web_pause_share', (paused.msPerSecond / play.msPerSecond).toFixed(3));
    // The same by the whole browser's CPU, drawing included.
    result('web_browser_cpu_ms_per_frame', ((1000 * play.cpuShare) / (play.frames / play.wall)).toFixed(2));
    result('web_browser_intro_share', (still.cpuShare / play.cpuShare).toFixed(3));
    result('web_browser_pause_share', (paused.cpuShare / play.cpuShare).toFixed(3));
  } finally {
    await browser.close();
    await server.close();
  }
})().catch((e) => {
  console.error('web bench:', e.message);
  process.exit(1);
});
