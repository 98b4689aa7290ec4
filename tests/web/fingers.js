// Helpers of the touch tests: fingers on a page through the DevTools
// protocol (Input.dispatchTouchEvent, each finger its own touch point), the
// page's touch controls where they are, and a pilot that flies the ship of
// the first level into the rocks with the stick alone, from what
// screenshots show, so that a game by touch ends within seconds.
'use strict';

const { execFile } = require('child_process');
const { sleep } = require('./look');

// Fingers on PAGE: down(id, x, y), move(id, x, y), up(id), tap(x, y), in
// CSS pixels. The protocol is given the fingers that go down or move with
// the others that stay down, and the finger lifted on its own (Chromium
// lifts those named by a touch end, and every one by an empty one).
function fingers(page) {
  const points = new Map();
  let session = null;
  const point = (id) => ({ id, x: points.get(id).x, y: points.get(id).y, radiusX: 8, radiusY: 8 });
  const send = async (type, touchPoints) => {
    if (!session) session = await page.createCDPSession();
    await session.send('Input.dispatchTouchEvent', { type, touchPoints });
  };
  const self = {
    async down(id, x, y) {
      points.set(id, { x, y });
      await send('touchStart', [...points.keys()].map(point));
    },
    async move(id, x, y) {
      points.set(id, { x, y });
      await send('touchMove', [...points.keys()].map(point));
    },
    async up(id) {
      if (!points.has(id)) return;
      const lifted = point(id);
      points.delete(id);
      await send('touchEnd', [lifted]);
    },
    async tap(x, y, id = 99) {
      await self.down(id, x, y);
      await sleep(60);
      await self.up(id);
    },
    async liftAll() {
      if (!points.size) return;
      points.clear();
      await send('touchEnd', []);
    },
  };
  return self;
}

// The middle of the control ACTION as the page shows it now ({ x, y, w, h,
// shown }), or of the part of it that marks it (the stick's ring, the fire
// circle).
function control(page, action) {
  return page.evaluate((a) => {
    const el = document.querySelector(`#touch [data-action="${a}"]`);
    const mark = el && (el.querySelector('.home, .mark') || el);
    if (!mark) return null;
    const r = mark.getBoundingClientRect();
    const shown = !document.getElementById('touch').hidden && !el.hidden && r.width > 0;
    return { x: r.left + r.width / 2, y: r.top + r.height / 2, w: r.width, h: r.height, shown };
  }, action);
}

// Taps the control ACTION.
async function tapControl(page, hand, action) {
  const c = await control(page, action);
  if (!c || !c.shown) throw new Error(`no ${action} control shows`);
  await hand.tap(c.x, c.y);
}

const screenOf = (page) => page.evaluate(() => window.shardfall.touch && window.shardfall.touch.screen);

// ------------------------------------------------------------ the pilot --

// What the pilot knows of the first level: 60 ticks a second, a turn of
// 0.05 radians a tick (the stick's right clockwise), the ship's top speed
// of 20 world units a tick at a view of 0.5 screen units per world unit;
// every level starts with the ship at rest, its nose up.
const TICK_MS = 1000 / 60;
const TURN = 0.05;
const TOP = 10;      // screen units per tick
const LOOK = 480;    // the look's width in pixels, for the game's 1920 units
const UNITS = 1920 / LOOK;
// A rock's part of the look: its area in look pixels (whole, cut by the
// screen's edge), and the most (the level's intro, an explosion).
const ROCK = 100;
const EDGE = 15;
const BIG = 1500;
// The course's change by a tick of thrust, the speeds the pilot flies at,
// and how near a rock's course must come to the ship to hit it (screen
// units, a tick); the ticks of a turn at most between two looks, and how
// far the level's own pictures and texts reach around the centre while it
// starts (screen units).
const THRUST = 0.5;
const SLOW = 3;
const FAST = 8;
const HIT = 50;
const MOST_TURN = 30;
const LEVEL_INTRO = { x: 560, above: 320, below: 220, ms: 3500 };

const wrap = (a) => Math.atan2(Math.sin(a), Math.cos(a));

// The bright parts of the screen: resolves, once the screenshot is taken,
// to { t, parts }, whose PARTS (a promise) are the screenshot's bright
// parts, in screen units from the top left, with the page's controls left
// out (they are not the game's).
async function look(page, hidden) {
  const { width, height, deviceScaleFactor = 1 } = page.viewport();
  const t = Date.now();
  // The look as wide as LOOK, whatever the display's pixels.
  const picture = await page.screenshot({ clip: { x: 0, y: 0, width, height, scale: LOOK / (width * deviceScaleFactor) } });
  return { t, parts: brightParts(picture, width, hidden) };
}

async function brightParts(picture, width, hidden) {
  const out = await new Promise((resolve, reject) => {
    const child = execFile('convert', ['png:-', '-colorspace', 'gray', '-threshold', '15%', '-define',
      'connected-components:verbose=true', '-define', 'connected-components:area-threshold=15',
      '-connected-components', '8', 'null:'], (error, stdout) => (error ? reject(error) : resolve(stdout)));
    child.stdin.end(picture);
  });
  const perPixel = 1920 / width;
  const parts = [];
  for (const line of out.split('\n')) {
    const m = line.match(/^\s*\d+: (\d+)x(\d+)\+(\d+)\+(\d+) ([\d.]+),([\d.]+) (\d+) gray\(255\)/);
    if (!m) continue;
    const [w, h, x, y, cx, cy, area] = m.slice(1).map(Number);
    const part = { w: w * UNITS, h: h * UNITS, x: x * UNITS, y: y * UNITS, cx: cx * UNITS, cy: cy * UNITS, area };
    const inControl = hidden.some((r) => part.cx >= r.left * perPixel && part.cx <= r.right * perPixel
      && part.cy >= r.top * perPixel && part.cy <= r.bottom * perPixel);
    if (!inControl) parts.push(part);
  }
  return parts;
}

// Where the controls and the page's notes stand (CSS pixels).
function controlBoxes(page) {
  return page.evaluate(() => [...document.querySelectorAll('#touch button, #touch .home, #touch .mark, #touch .base, '
    + '#touch .turn-note, #notes p')].map((el) => {
    const r = el.getBoundingClientRect();
    return { left: r.left - 4, top: r.top - 4, right: r.right + 4, bottom: r.bottom + 4 };
  }));
}

// The life icons in the upper right corner, and the rocks, from the ship at
// the centre (screen units).
function understand(parts, size, levelIntro) {
  const cx = size.width / 2;
  const cy = size.height / 2;
  let icons = 0;
  const rocks = [];
  for (const p of parts) {
    if (p.y <= 8 && p.cx > cx && p.h > 1.15 * p.w && p.h >= 40 && p.h <= 140) {
      icons++;
      continue;
    }
    if (p.x <= cx && p.x + p.w > cx && p.y <= cy && p.y + p.h > cy) continue;  // the ship
    if (levelIntro && Math.abs(p.cx - cx) < LEVEL_INTRO.x && p.cy > cy - LEVEL_INTRO.above
      && p.cy < cy + LEVEL_INTRO.below) continue;
    const atEdge = p.x <= 0 || p.y <= 0 || p.x + p.w >= size.width || p.y + p.h >= size.height;
    if (p.area > BIG || p.area < (atEdge ? EDGE : ROCK)) continue;
    rocks.push({ x: p.cx - cx, y: p.cy - cy });
  }
  return { icons, rocks };
}

// Flies the ship of PAGE's game with the stick alone (HAND's finger ID on
// the stick's ring) until the game leaves play, or for LIMIT ms at most;
// true when it left play. It steers the ship's course, at a moderate speed,
// at the nearest rock: two looks in a row tell the ship's course by the
// rock's motion on the screen (the world streams past at the ship's speed;
// a rock drifts only slowly), and a burst of thrust along the change of
// course wanted brings it round; what a burst did to the course tells where
// the nose points. A life lost (one life icon fewer) starts the level again
// with the ship at rest, its nose up.
async function flyIntoRocks(page, hand, id, limit, log = () => {}) {
  const ring = await control(page, 'stick');
  const reach = await page.evaluate(() => document.querySelector('#touch .stick .base').offsetWidth / 2);
  const stick = (right, up) => {
    const length = Math.hypot(right, up) || 1;
    return hand.move(id, ring.x + (0.85 * reach * right) / length, ring.y - (0.85 * reach * up) / length);
  };
  const hold = async (right, up, ticks) => {
    const began = Date.now();
    await stick(right, up);
    await sleep(ticks * TICK_MS - 4);
    await stick(0, 0);
    return Math.max(0, Math.round((Date.now() - began) / TICK_MS));
  };
  const hidden = await controlBoxes(page);
  const end = Date.now() + limit;
  let heading = Math.PI / 2;
  let lives = -1;
  let startedAt = Date.now();
  let target = null;  // { x, y }: where the rock followed was last seen
  let course = null;  // the ship's, before the last burst (screen units a tick)
  let burst = 0;      // ticks of that burst
  let looks = 0;
  // The rock nearest to where it was, or the nearest to the ship.
  const follow = (rocks, near) => rocks.reduce((a, b) => (Math.hypot(b.x - near.x, b.y - near.y)
    < Math.hypot(a.x - near.x, a.y - near.y) ? b : a));
  const { width, height } = page.viewport();
  const size = { width: 1920, height: (height * 1920) / width };
  const seen = async (taken) => ({ t: taken.t, ...understand(await taken.parts, size, taken.t - startedAt < LEVEL_INTRO.ms) });
  await hand.down(id, ring.x, ring.y);
  try {
    while (Date.now() < end) {
      if (looks++ % 4 === 0) {
        const screen = await screenOf(page);
        if (screen !== 'play' && screen !== 'paused') return true;
      }
      // Two looks in a row, the second taken while the first is seen to.
      const lookA = await look(page, hidden);
      const lookB = look(page, hidden);
      const a = await seen(lookA);
      const b = await seen(await lookB);
      // One icon fewer in both looks (a rock passing the corner may seem one).
      if (a.icons === b.icons && (lives < 0 || a.icons < lives)) {
        if (lives >= 0) {
          log(`a life lost: ${a.icons} left`);
          heading = Math.PI / 2;
          startedAt = a.t;
          target = null;
          course = null;
        }
        lives = a.icons;
      }
      if (!a.rocks.length || !b.rocks.length) continue;
      const first = follow(a.rocks, target || { x: 0, y: 0 });
      const then = follow(b.rocks, first);
      const ticks = Math.max(1, (b.t - a.t) / TICK_MS);
      const moved = { x: (then.x - first.x) / ticks, y: (then.y - first.y) / ticks };
      if (Math.hypot(moved.x, moved.y) > TOP * 1.5) {
        target = null;  // not the same rock
        continue;
      }
      target = then;
      const now = { x: -moved.x, y: -moved.y };  // the ship's course
      // What the last burst did to the course shows where the nose pointed.
      if (course && burst >= 4) {
        const dv = { x: now.x - course.x, y: now.y - course.y };
        if (Math.hypot(dv.x, dv.y) > 0.3 * burst * THRUST) {
          heading += 0.7 * wrap(Math.atan2(-dv.y, -dv.x) - heading);
        }
      }
      // On course when the rock comes within HIT of the ship; else the
      // course wanted is at the rock, at the speed it has (within bounds).
      const d = Math.hypot(then.x, then.y);
      const closing = -(then.x * moved.x + then.y * moved.y) / (moved.x * moved.x + moved.y * moved.y || 1);
      const miss = Math.hypot(then.x + moved.x * closing, then.y + moved.y * closing);
      const speed = Math.min(FAST, Math.max(SLOW, Math.hypot(now.x, now.y)));
      const dv = { x: (speed * then.x) / d - now.x, y: (speed * then.y) / d - now.y };
      const need = closing > 0 && miss < HIT ? 0 : Math.hypot(dv.x, dv.y);
      log(`lives ${a.icons} rock ${then.x.toFixed(0)},${then.y.toFixed(0)} course ${now.x.toFixed(1)},${now.y.toFixed(1)} `
        + `heading ${heading.toFixed(2)} need ${need.toFixed(1)}`);
      course = null;
      burst = 0;
      if (need < THRUST / 2) continue;
      // Turn the nose (along -cos, -sin of the heading) along the change,
      // then thrust as much as it needs.
      const turn = Math.round(wrap(Math.atan2(-dv.y, -dv.x) - heading) / TURN);
      const turned = Math.min(Math.abs(turn), MOST_TURN);
      if (turned > 0) heading += Math.sign(turn) * TURN * (await hold(Math.sign(turn), 0, turned));
      if (Math.abs(turn) > MOST_TURN) continue;
      course = now;
      burst = await hold(0, 1, Math.min(12, Math.max(1, Math.round(need / THRUST))));
    }
    return false;
  } finally {
    await hand.up(id);
  }
}

module.exports = { fingers, control, tapControl, screenOf, flyIntoRocks };
