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
// and, against the floor page (bench/web_floor.html: the least a
// full-window frame costs in this browser, a WebGL canvas covered with
// opaque copies of one 512 × 512 texture at the display's rate), by the
// whole browser's CPU, at 1280 × 720 and at 390 × 844 with 3 device pixels
// to a CSS pixel (a phone), each from a fresh browser, the floor and the
// game taking turns (WEB_BENCH_ROUNDS times, default 3; medians), VIEW
// being 1280x720 or 390x844x3:
//   web_floor_cpu_ms_per_frame_VIEW   the floor page's CPU per frame
//   web_play_over_floor_VIEW   in play with fire held and the ship turning:
//                       the game's CPU per presented frame over the floor's
//   web_play_fps_VIEW   frames presented a second in play
//   web_intro_over_floor_VIEW / web_pause_over_floor_VIEW   the CPU a second
//                       of the still intro and of the pause over the floor's
//   and the split of the CPU per frame by the browser's processes (the GPU
//   process draws for the page, the renderer runs the page);
//   web_key_to_picture_frames_play / _still   display frames from a key
//                       (Input.dispatchKeyEvent) to the first presented frame
//                       that shows its effect, in play (P pauses) and on
//                       still screens (the options screen's selection moves,
//                       P resumes): median and most of every round at both
//                       sizes (see keyToPicture)
//   web_touch_to_picture_frames_play / _still   the same from a tap on the
//                       touch controls' pause button (Input.dispatchTouchEvent)
//                       at the phone's size, in play and in the pause
//   web_key_delivered_ms / web_touch_delivered_ms   how long the browser held
//                       the event (from its timeStamp) before the page's
//                       listener had it, and _delivered_to_picture_frames the
//                       frames from then on (medians and most)
'use strict';

const fs = require('fs');
const os = require('os');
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
// the whole browser, whose GPU process draws what the page submits; with
// the seconds of each kind of process (Chromium's --type, 'browser' for
// the first).
function treeCpu(root) {
  const parent = new Map();
  const ticks = new Map();
  const kind = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parent.set(Number(name), Number(fields[1]));
      ticks.set(Number(name), Number(fields[11]) + Number(fields[12]));
      const type = /--type=([\w-]+)/.exec(fs.readFileSync(`/proc/${name}/cmdline`, 'utf8'));
      kind.set(Number(name), type ? type[1] : 'browser');
    } catch (e) {
      // gone meanwhile
    }
  }
  const seconds = { total: 0, byKind: {} };
  for (const [pid, t] of ticks) {
    for (let p = pid; p > 1; p = parent.get(p) || 0) {
      if (p === root) {
        seconds.total += t / 100;  // USER_HZ
        seconds.byKind[kind.get(pid)] = (seconds.byKind[kind.get(pid)] || 0) + t / 100;
        break;
      }
    }
  }
  return seconds;
}

const treeCpuSeconds = (root) => treeCpu(root).total;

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

// ------------------------------------------------- against the floor --

const ROUNDS = Number(process.env.WEB_BENCH_ROUNDS) || 3;
const VIEWS = [
  { name: '1280x720', viewport: { width: 1280, height: 720 } },
  { name: '390x844x3', viewport: { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true } },
];

// A fresh browser at VIEW's size with one page.
async function freshPage(view) {
  const browser = await launchBrowser({ width: view.viewport.width, height: view.viewport.height });
  const page = (await browser.pages())[0] || (await browser.newPage());
  await page.setViewport(view.viewport);
  return { browser, page, pid: browser.process().pid };
}

// The whole browser's CPU over SECONDS, and the frames that COUNT (a
// function run in the page) counted meanwhile: CPU seconds a second, CPU
// milliseconds a frame (by kind of process too) and frames a second.
async function cpuOver(page, pid, seconds, count) {
  const f0 = await page.evaluate(count);
  const c0 = treeCpu(pid);
  const t0 = process.hrtime.bigint();
  await sleep(seconds * 1000);
  const f1 = await page.evaluate(count);
  const c1 = treeCpu(pid);
  const wall = Number(process.hrtime.bigint() - t0) / 1e9;
  const frames = Math.max(1, f1 - f0);
  const byKind = {};
  for (const k of Object.keys(c1.byKind)) byKind[k] = (1000 * (c1.byKind[k] - (c0.byKind[k] || 0))) / frames;
  return { share: (c1.total - c0.total) / wall, msPerFrame: (1000 * (c1.total - c0.total)) / frames, fps: frames / wall,
    byKind };
}

async function floorRun(view, floorUrl) {
  const { browser, page, pid } = await freshPage(view);
  try {
    await page.goto(floorUrl);
    await sleep(2000);
    return await cpuOver(page, pid, 8, () => window.floor.frames);
  } finally {
    await browser.close();
  }
}

// Display frames from a key to the first presented frame that shows its
// effect, and the milliseconds to the pass that drew it. The game reads the
// key in the first pass after it that runs a tick, and draws its effect in
// that pass; the frame that pass presents is shown on the display one frame
// after the display's frame that takes it in: the same frame for a pass the
// display's frames call (requestAnimationFrame), the next frame whose
// callbacks run after it for a pass the timer calls. The page's own frames
// are watched meanwhile.
async function keyToPicture(page, key) {
  return toPicture(page, 'keydown', () => page.keyboard.press(key));
}

// The same from a finger's tap on the touch control of ACTION (through the
// DevTools protocol, as the page tests' fingers), timed from the page's
// touchstart.
async function touchToPicture(page, session, action) {
  const at = await page.evaluate((a) => {
    const r = document.querySelector(`#touch [data-action=${a}]`).getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  }, action);
  return toPicture(page, 'touchstart', async () => {
    await session.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ ...at, id: 7 }] });
    await sleep(50);
    await session.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  });
}

// Display frames from the page's first EVENT (its timeStamp) after ACT() to
// the first presented frame that shows its effect.
async function toPicture(page, event, act) {
  await page.evaluate((type) => {
    const watch = (window.__watch = { frames: [], at: 0, handled: 0, done: false });
    Module.shardfallWork.passes = [];
    window.addEventListener(type, (e) => {
      if (watch.at) return;
      watch.at = e.timeStamp;
      watch.handled = performance.now();
    }, { capture: true });
    const frame = (t) => {
      watch.frames.push({ t, ran: performance.now() });
      if (!watch.done) requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  }, event);
  await sleep(300);
  await act();
  const seen = await page.evaluate(() => new Promise((resolve) => {
    const watch = window.__watch;
    const passes = Module.shardfallWork.passes;
    const end = performance.now() + 2000;
    const look = () => {
      const i = passes.findIndex((p, j) => j > 0 && watch.handled && p.start >= watch.handled && p.ticks > passes[j - 1].ticks);
      const pass = i > 0 ? passes[i] : null;
      const frames = watch.frames;
      const taken = pass && (pass.byDisplay ? frames.filter((f) => f.t <= pass.start + 0.5).pop()
        : frames.find((f) => f.ran > pass.end));
      if ((taken && frames[frames.length - 1].t > taken.t) || performance.now() > end) {
        watch.done = true;
        Module.shardfallWork.passes = null;
        if (!taken || pass.shown === passes[i - 1].shown) {
          resolve(null);
          return;
        }
        const gaps = frames.slice(1).map((f, j) => f.t - frames[j].t).sort((a, b) => a - b);
        const period = gaps[gaps.length >> 1] || 1000 / 60;
        resolve({ frames: (taken.t + period - watch.at) / period, delivered: (taken.t + period - watch.handled) / period,
          waitedMs: watch.handled - watch.at, drawnMs: pass.end - watch.at });
      } else {
        setTimeout(look, 5);
      }
    };
    look();
  }));
  await page.evaluate(() => { window.__watch.done = true; });
  return seen;
}

async function gameRun(view, url) {
  const { browser, page, pid } = await freshPage(view);
  try {
    await page.goto(url);
    await waitPhase(page, 'playing');
    const shown = () => Module.shardfallWork.shown;
    await sleep(2000);
    const intro = await cpuOver(page, pid, 5, shown);
    // The options screen, still between the presses: the selection moves
    // down and up again.
    await page.keyboard.press('o');
    await sleep(1500);
    const latencies = [];
    const keyed = async (key, where) => {
      const one = await keyToPicture(page, key);
      if (one) latencies.push({ ...one, where });
      await sleep(400);
    };
    for (let i = 0; i < 8; i++) await keyed(i % 2 ? 'ArrowUp' : 'ArrowDown', 'still');
    await page.keyboard.press('Escape');
    await sleep(1000);
    await page.keyboard.press('Space');
    await sleep(8000);
    await page.keyboard.down('Space');
    await page.keyboard.down('ArrowLeft');
    await sleep(500);
    const play = await cpuOver(page, pid, 8, shown);
    await page.keyboard.up('ArrowLeft');
    await page.keyboard.up('Space');
    await keyed('p', 'play');
    await sleep(2000);
    const pause = await cpuOver(page, pid, 5, shown);
    // In the pause and in play: P resumes and pauses.
    for (let i = 0; i < 6; i++) await keyed('p', i % 2 ? 'play' : 'still');
    if (view.viewport.hasTouch) {
      // The same by touch, on the pause button: a first touch brings the
      // controls into view (and does only that), then each tap resumes and
      // pauses.
      const session = await page.createCDPSession();
      await session.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: 10, y: 10, id: 7 }] });
      await session.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
      await sleep(500);
      for (let i = 0; i < 6; i++) {
        const one = await touchToPicture(page, session, 'pause');
        if (one) latencies.push({ ...one, where: i % 2 ? 'play' : 'still', touch: true });
        await sleep(400);
      }
    }
    const phase = await page.evaluate(() => window.shardfall.phase);
    if (phase !== 'playing') throw new Error('the game ' + phase + ' during the run');
    return { intro, play, pause, latencies };
  } finally {
    await browser.close();
  }
}

const split = (byKind) => Object.entries(byKind).filter(([, ms]) => ms >= 0.05).sort((a, b) => b[1] - a[1])
  .map(([k, ms]) => `${k} ${ms.toFixed(2)}`).join(', ');

async function againstTheFloor(url, floorUrl) {
  const latencies = [];
  for (const view of VIEWS) {
    const floors = [];
    const games = [];
    for (let round = 0; round < ROUNDS; round++) {
      const floor = await floorRun(view, floorUrl);
      floors.push(floor);
      console.log(`${view.name} floor: ${floor.msPerFrame.toFixed(2)} ms a frame at ${floor.fps.toFixed(1)} fps ` +
        `(${split(floor.byKind)}); load ${loadAverage()}`);
      const game = await gameRun(view, url);
      games.push(game);
      latencies.push(...game.latencies.map((l) => ({ ...l, view: view.name })));
      console.log(`${view.name} play: ${game.play.msPerFrame.toFixed(2)} ms a frame at ${game.play.fps.toFixed(1)} fps ` +
        `(${split(game.play.byKind)}); intro ${(1000 * game.intro.share).toFixed(0)} ms/s, pause ` +
        `${(1000 * game.pause.share).toFixed(0)} ms/s against the floor's ${(1000 * floor.share).toFixed(0)} ms/s; ` +
        `key to picture ${game.latencies.map((l) => (l.touch ? 't' : '') + l.frames.toFixed(2) + (l.where === 'play' ? 'p' : 's')).join(' ')} ` +
        `frames (p: in play, s: a still screen, t: a touch); load ${loadAverage()}`);
    }
    const floorMs = median(floors.map((f) => f.msPerFrame));
    const floorShare = median(floors.map((f) => f.share));
    result('web_floor_cpu_ms_per_frame_' + view.name, floorMs.toFixed(2));
    result('web_play_cpu_ms_per_frame_' + view.name, median(games.map((g) => g.play.msPerFrame)).toFixed(2));
    result('web_play_over_floor_' + view.name, (median(games.map((g) => g.play.msPerFrame)) / floorMs).toFixed(2) + ' <= 1.15');
    result('web_play_fps_' + view.name, median(games.map((g) => g.play.fps)).toFixed(1) + ' >= 58');
    result('web_intro_over_floor_' + view.name, (median(games.map((g) => g.intro.share)) / floorShare).toFixed(3) + ' <= 0.10');
    result('web_pause_over_floor_' + view.name, (median(games.map((g) => g.pause.share)) / floorShare).toFixed(3) + ' <= 0.10');
  }
  console.log('key to picture: drawn after ' + latencies.map((l) => l.drawnMs.toFixed(0)).join(' ') + ' ms');
  for (const [name, touch, counted] of [['key', false, 'keys'], ['touch', true, 'taps']]) {
    for (const what of ['play', 'still']) {
      const frames = latencies.filter((l) => l.where === what && Boolean(l.touch) === touch).map((l) => l.frames);
      result(`web_${name}_to_picture_frames_${what}`, frames.length
        ? `${median(frames).toFixed(2)} (most ${Math.max(...frames).toFixed(2)}, ${frames.length} ${counted}) <= 2`
        : 'none measured');
    }
  }
  // How long the browser held each event before the page had it (touches on
  // an animating page come with the display's next frame), and the frames
  // from then on.
  for (const [name, touch] of [['key', false], ['touch', true]]) {
    const some = latencies.filter((l) => Boolean(l.touch) === touch);
    if (!some.length) continue;
    result(`web_${name}_delivered_ms`, median(some.map((l) => l.waitedMs)).toFixed(1) +
      ` (most ${Math.max(...some.map((l) => l.waitedMs)).toFixed(1)})`);
    result(`web_${name}_delivered_to_picture_frames`, median(some.map((l) => l.delivered)).toFixed(2) +
      ` (most ${Math.max(...some.map((l) => l.delivered)).toFixed(2)})`);
  }
}

const loadAverage = () => fs.readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');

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
  }
  // ---- against the floor page, served from a folder of its own.
  const floorDir = fs.mkdtempSync(path.join(os.tmpdir(), 'shardfall-floor-'));
  fs.copyFileSync(path.join(__dirname, 'web_floor.html'), path.join(floorDir, 'index.html'));
  const floorServer = await startServer(floorDir);
  try {
    await againstTheFloor(server.url, floorServer.url);
  } finally {
    await floorServer.close();
    await server.close();
    fs.rmSync(floorDir, { recursive: true, force: true });
  }
})().catch((e) => {
  console.error('web bench:', e.message);
  process.exit(1);
});
