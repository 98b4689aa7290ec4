// The touch controls of Shardfall's page. On a touch screen the game is
// played with controls drawn over its picture, each an element of the page
// with a data-action attribute: in play a stick where the left thumb lands,
// a large fire area on the right and small buttons (pause, sound, full
// screen, fast bullets); on the other screens the buttons each screen needs
// (see SCREENS). The program takes them as a controller's buttons (the
// game sees the same keys; src/platform/host/web/page_touch.h), and tells
// the page which screen the game shows.
//
// Every finger counts for itself (touch identifiers): it holds the control
// it landed on until it is lifted or slides off it (the stick follows its
// thumb wherever it goes). The controls show from the start on a touch
// screen and as soon as the page sees a touch (which does nothing more),
// and go at a key press or a controller's button.

// The stick: the share of its radius (how far its knob goes, half the
// size of its base in touch.css) within which a thumb does nothing, so that
// a resting thumb never turns the ship.
const STICK_DEAD = 0.15;
// A direction counts within 67.5° of its own: eight ways, the diagonals
// holding two.
const STICK_SECTOR = Math.cos((3 * Math.PI) / 8);
// How often a controller is looked at while the controls show (ms).
const PAD_LOOK_MS = 100;

// The controls each screen of the game shows. A tap on the picture itself,
// off every control, is Space on the intro (start) and the table (back to
// the intro), and chooses an item on the options screen (whose lines a
// phone shows small: up and down choose there too). On the table up, down
// and OK choose a game to watch and watch it; watching one, pause, left
// and right (as fast, or not) and back (to the table) work, for a program
// that tells the page of a "watching" screen.
const SCREENS = {
  intro: ['options', 'sound', 'fullscreen'],
  options: ['up', 'down', 'left', 'right', 'back'],
  play: ['stick', 'fire', 'pause', 'sound', 'fullscreen', 'fast'],
  paused: ['pause', 'sound', 'fullscreen'],
  entry: ['up', 'down', 'left', 'right', 'ok'],
  table: ['up', 'down', 'ok'],
  watching: ['pause', 'left', 'right', 'back'],
};
const TAPS_ARE_SPACE = ['intro', 'table'];

const svg = (path) => `<svg viewBox="0 0 24 24" aria-hidden="true">${path}</svg>`;
const ICONS = {
  pause: svg('<path class="when-play" d="M6 4h4v16H6zM14 4h4v16h-4z"/><path class="when-paused" d="M7 4l13 8-13 8z"/>'),
  sound: svg('<path d="M3 9h4l6-5v16l-6-5H3z"/><path d="M16 8.5a5 5 0 0 1 0 7M18.5 6a8.5 8.5 0 0 1 0 12" fill="none" '
    + 'stroke="currentColor" stroke-width="2" stroke-linecap="round"/>'),
  fullscreen: svg('<path d="M3 9V3h6M15 3h6v6M21 15v6h-6M9 21H3v-6" fill="none" stroke="currentColor" stroke-width="2.5"/>'),
  fast: svg('<path d="M14 2L5 14h6l-1 8 9-12h-6z"/>'),
  up: svg('<path d="M12 5l8 12H4z"/>'),
  down: svg('<path d="M12 19L4 7h16z"/>'),
  left: svg('<path d="M5 12l12-8v16z"/>'),
  right: svg('<path d="M19 12L7 20V4z"/>'),
};

const LAYER = `
  <div data-action="stick" class="zone stick"><div class="home"></div><div class="base"><div class="knob"></div></div></div>
  <div data-action="fire" class="zone fire"><div class="mark">FIRE</div></div>
  <div class="row play-row">
    <button type="button" data-action="pause" aria-label="pause">${ICONS.pause}</button>
    <button type="button" data-action="sound" aria-label="sound on or off">${ICONS.sound}</button>
    <button type="button" data-action="fullscreen" aria-label="full screen">${ICONS.fullscreen}</button>
    <button type="button" data-action="fast" aria-label="fast bullets">${ICONS.fast}<span>fast</span></button>
  </div>
  <div class="cross">
    <button type="button" data-action="up" aria-label="up">${ICONS.up}</button>
    <button type="button" data-action="left" aria-label="left">${ICONS.left}</button>
    <button type="button" data-action="right" aria-label="right">${ICONS.right}</button>
    <button type="button" data-action="down" aria-label="down">${ICONS.down}</button>
  </div>
  <button type="button" data-action="ok" class="big">OK</button>
  <button type="button" data-action="back" class="word">back</button>
  <button type="button" data-action="options" class="word">options</button>
  <p class="turn-note">turn the phone for a bigger picture</p>`;

// STATE: the page's state (window.shardfall), which gains `touch`: whether
// the controls show and the screen the game shows. TOGGLEFULLSCREEN():
// switches the page to full screen and back.
export function createTouch({ state, toggleFullscreen }) {
  const layer = document.createElement('div');
  layer.id = 'touch';
  layer.hidden = true;
  layer.innerHTML = LAYER;
  document.body.appendChild(layer);
  const base = layer.querySelector('.stick .base');
  const knob = layer.querySelector('.stick .knob');
  const soundNote = document.getElementById('sound-note');
  const soundNoteText = soundNote ? soundNote.textContent : '';

  const touch = { shown: false, screen: '' };
  state.touch = touch;
  let started = false;
  let askedFullscreen = false;
  let padTimer = 0;
  let padPressed = new Set();
  // What each finger holds, by its identifier: { control, keys, ... }.
  const fingers = new Map();
  // How many fingers hold each of the program's keys.
  const holds = new Map();

  const M = () => window.Module;
  const playing = () => started && state.phase === 'playing';

  function send(key, down) {
    if (!playing()) return;
    M().ccall('shardfall_touch', null, ['number', 'string', 'number'], [M().shardfallGame, key, down ? 1 : 0]);
  }

  function press(key) {
    const n = holds.get(key) || 0;
    holds.set(key, n + 1);
    if (n === 0) send(key, true);
  }

  function release(key) {
    const n = holds.get(key) || 0;
    if (n === 0) return;
    holds.set(key, n - 1);
    if (n === 1) send(key, false);
  }

  // ------------------------------------------------------------ showing --

  function show(on) {
    if (touch.shown === on) return;
    touch.shown = on;
    document.documentElement.classList.toggle('touch', on);
    if (soundNote) soundNote.textContent = on ? 'tap for sound' : soundNoteText;
    if (!on) letGoAll();
    layout();
    if (playing()) M()._shardfall_touch_shown(M().shardfallGame, on ? 1 : 0);
    clearInterval(padTimer);
    if (on) {
      padPressed = pressedOnPads();
      padTimer = setInterval(lookAtPads, PAD_LOOK_MS);
    }
  }

  function layout() {
    layer.hidden = !touch.shown || !playing();
    layer.dataset.screen = touch.screen;
    document.documentElement.dataset.screen = touch.screen;
    const shows = SCREENS[touch.screen] || [];
    for (const el of layer.querySelectorAll('[data-action]')) el.hidden = !shows.includes(el.dataset.action);
  }

  // A controller's button that goes down hides the controls.
  function pressedOnPads() {
    const pressed = new Set();
    const pads = navigator.getGamepads ? navigator.getGamepads() : [];
    for (const pad of pads) {
      if (!pad) continue;
      pad.buttons.forEach((b, i) => {
        if (b.pressed) pressed.add(pad.index + ':' + i);
      });
    }
    return pressed;
  }

  function lookAtPads() {
    const now = pressedOnPads();
    const fresh = [...now].some((b) => !padPressed.has(b));
    padPressed = now;
    if (fresh) show(false);
  }

  // ------------------------------------------------------------ fingers --

  function controlAt(x, y) {
    const el = document.elementFromPoint(x, y);
    const control = el && el.closest('#touch [data-action]');
    return control && !control.hidden ? control : null;
  }

  function letGo(finger) {
    for (const key of finger.keys) release(key);
    finger.keys.clear();
    if (finger.control) finger.control.classList.remove('held');
    if (finger.action === 'stick') base.classList.remove('on');
    finger.control = null;
    finger.action = '';
  }

  function letGoAll() {
    for (const finger of fingers.values()) letGo(finger);
  }

  // The stick's keys for a thumb at (x, y): its base follows a thumb that
  // goes beyond its reach.
  function steer(finger, x, y) {
    const reach = base.offsetWidth / 2;
    let dx = x - finger.x0;
    let dy = y - finger.y0;
    let length = Math.hypot(dx, dy);
    if (length > reach) {
      finger.x0 += (dx * (length - reach)) / length;
      finger.y0 += (dy * (length - reach)) / length;
      dx = x - finger.x0;
      dy = y - finger.y0;
      length = reach;
    }
    const keys = new Set();
    if (length > STICK_DEAD * reach) {
      if (dx / length < -STICK_SECTOR) keys.add('left');
      if (dx / length > STICK_SECTOR) keys.add('right');
      if (dy / length < -STICK_SECTOR) keys.add('up');
    }
    for (const key of finger.keys) if (!keys.has(key)) release(key);
    for (const key of keys) if (!finger.keys.has(key)) press(key);
    finger.keys = keys;
    base.style.left = finger.x0 + 'px';
    base.style.top = finger.y0 + 'px';
    knob.style.transform = `translate(${dx}px, ${dy}px)`;
  }

  function stickTaken() {
    for (const finger of fingers.values()) if (finger.action === 'stick') return true;
    return false;
  }

  function fingerDown(t) {
    const finger = { control: null, action: '', keys: new Set(), x0: t.clientX, y0: t.clientY };
    fingers.set(t.identifier, finger);
    const control = controlAt(t.clientX, t.clientY);
    if (!control) {
      finger.startsGame = touch.screen === 'intro';
      tapPicture(t);
      return;
    }
    const action = control.dataset.action;
    if (action === 'stick' && stickTaken()) return;  // one thumb steers
    finger.control = control;
    finger.action = action;
    control.classList.add('held');
    if (action === 'stick') {
      base.classList.add('on');
      steer(finger, t.clientX, t.clientY);
    } else if (action !== 'fullscreen') {
      finger.keys.add(action);
      press(action);
    }
  }

  function tapPicture(t) {
    if (TAPS_ARE_SPACE.includes(touch.screen)) {
      press('tap');
      release('tap');
    } else if (touch.screen === 'options') {
      const r = document.getElementById('canvas').getBoundingClientRect();
      M()._shardfall_tap(M().shardfallGame, t.clientX - r.left, t.clientY - r.top, r.width, r.height);
    }
  }

  function fingerMoved(t) {
    const finger = fingers.get(t.identifier);
    if (!finger || !finger.control) return;
    if (finger.action === 'stick') {
      steer(finger, t.clientX, t.clientY);
    } else if (controlAt(t.clientX, t.clientY) !== finger.control) {
      letGo(finger);  // slid off
    }
  }

  function fingerUp(t, cancelled) {
    const finger = fingers.get(t.identifier);
    if (!finger) return;
    fingers.delete(t.identifier);
    if (!cancelled && finger.action === 'fullscreen') toggleFullscreen();
    letGo(finger);
  }

  // The browser grants sound and full screen only at the end of a tap.
  function gestureEnded(startedGame) {
    const program = M();
    const ctx = program && program.SDL2 && program.SDL2.audioContext;
    if (ctx && ctx.state === 'suspended') ctx.resume().catch(() => {});
    // The first tap that starts a game asks for full screen too.
    if (startedGame && !askedFullscreen && !document.fullscreenElement && document.documentElement.requestFullscreen) {
      askedFullscreen = true;
      document.documentElement.requestFullscreen().catch(() => {});
    }
  }

  // A touch on one of the page's own buttons or fields (the table's "copy
  // link", the link itself), which is not the game's: the browser's own,
  // which makes it a click.
  const onPage = (t) => {
    const el = t.target;
    return Boolean(el && el.closest && el.closest('button, input, a') && !el.closest('#touch'));
  };

  function onTouch(e) {
    if (!playing()) return;
    if (Array.from(e.changedTouches).every(onPage)) return;
    e.preventDefault();
    // The touch that brings the controls into view only does that.
    const appeared = e.type === 'touchstart' && !touch.shown;
    if (appeared) show(true);
    for (const t of e.changedTouches) {
      if (appeared) {
        fingers.set(t.identifier, { control: null, action: '', keys: new Set(), appeared: true });
      } else if (e.type === 'touchstart') {
        fingerDown(t);
      } else if (e.type === 'touchmove') {
        fingerMoved(t);
      } else {
        const finger = fingers.get(t.identifier);
        fingerUp(t, e.type === 'touchcancel');
        if (e.type === 'touchend') gestureEnded(Boolean(finger && finger.startsGame));
      }
    }
  }

  for (const type of ['touchstart', 'touchmove', 'touchend', 'touchcancel']) {
    document.addEventListener(type, onTouch, { capture: true, passive: false });
  }
  window.addEventListener('keydown', () => show(false), true);
  document.addEventListener('contextmenu', (e) => {
    if (touch.shown) e.preventDefault();
  });
  // A touch screen shows the controls from the start.
  if (window.matchMedia && matchMedia('(pointer: coarse)').matches) show(true);

  return {
    // The game has started: it learns whether the controls show.
    started() {
      started = true;
      M()._shardfall_touch_shown(M().shardfallGame, touch.shown ? 1 : 0);
      layout();
    },
    // The game shows SCREEN now: what is held of controls it does not show
    // is let go.
    screen(name) {
      touch.screen = name;
      const shows = SCREENS[name] || [];
      for (const finger of fingers.values()) if (finger.control && !shows.includes(finger.action)) letGo(finger);
      layout();
    },
    // The game ended or failed: the controls go.
    ended() {
      letGoAll();
      clearInterval(padTimer);
      layout();
    },
  };
}
