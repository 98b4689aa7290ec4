// Games watched again in the page, and handed on:
//   - a link whose fragment holds a replay (#replay= and the replay's file
//     in base64url) plays it once the game has loaded, then the intro shows;
//   - a replay file dropped onto the page plays the same way;
//   - on the outro's table, the game marked (the last game or a row's) is
//     offered as such a link ("copy link").
// What the tests see of it: window.shardfall.replay, { state: "playing",
// "ended" or "refused", score, reason }, and window.shardfall.replayLink,
// the last link made. A bad link or file says why in a quiet note; nothing
// stored changes.

// The most a replay file may hold (the game refuses more): 8 MiB.
const MAX_REPLAY_BYTES = 8 << 20;
const PREFIX = '#replay=';
// How long a note about a replay stays (ms).
const NOTE_MS = 8000;

export function toBase64url(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

// The bytes, or null when TEXT is no base64url.
export function fromBase64url(text) {
  if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) return null;
  try {
    const raw = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
    const bytes = new Uint8Array(raw.length);
    for (let i = 0; i < raw.length; i++) bytes[i] = raw.charCodeAt(i);
    return bytes;
  } catch (e) {
    return null;
  }
}

// STATE: the page's window.shardfall; $: the page's element lookup.
export function setUpReplays({ state, $ }) {
  let noteTimer = 0;
  const note = (text) => {
    const el = $('replay-note');
    el.textContent = text;
    el.hidden = !text;
    clearTimeout(noteTimer);
    if (text) noteTimer = setTimeout(() => (el.hidden = true), NOTE_MS);
  };
  const refuse = (reason) => {
    state.replay = { state: 'refused', score: 0, reason };
    note('This game cannot be played: ' + reason);
  };

  // Hands the game a replay's bytes (in the program's memory for the call).
  function watch(bytes) {
    const M = window.Module;
    if (state.phase !== 'playing' || !M || !M.shardfallGame || !M._shardfall_watch) return;
    if (bytes.length > MAX_REPLAY_BYTES) {
      refuse('the replay is too large');
      return;
    }
    const at = M._malloc(Math.max(bytes.length, 1));
    try {
      M.HEAPU8.set(bytes, at);
      M._shardfall_watch(M.shardfallGame, at, bytes.length);
    } finally {
      M._free(at);
    }
  }

  // The game marked on the table, as a link of this page.
  function chosenLink() {
    const M = window.Module;
    if (!M || !M.shardfallGame || !M._shardfall_chosen_replay) return '';
    const size = M._malloc(4);
    try {
      const at = M._shardfall_chosen_replay(M.shardfallGame, size);
      if (!at) return '';
      const bytes = M.HEAPU8.slice(at, at + M.HEAPU32[size >> 2]);
      M._free(at);
      return location.origin + location.pathname + location.search + PREFIX + toBase64url(bytes);
    } finally {
      M._free(size);
    }
  }

  async function copyLink(e) {
    e.currentTarget.blur();  // the game's keys stay the game's
    const link = chosenLink();
    if (!link) return;
    state.replayLink = link;
    try {
      await navigator.clipboard.writeText(link);
      note('The link to this game is copied.');
    } catch (err) {
      // No clipboard for the page: the link to copy by hand.
      const field = $('replay-link');
      field.value = link;
      field.hidden = false;
      field.select();
      note('Copy the link to this game:');
    }
  }

  // Told by the game.
  const hooks = {
    shardfallReplay: (s, score, reason) => {
      state.replay = { state: s, score, reason };
      if (s === 'refused') note('This game cannot be played: ' + reason);
    },
    shardfallReplayChosen: (chosen) => {
      $('replay-copy').hidden = !chosen;
      if (!chosen) $('replay-link').hidden = true;
    },
  };

  // Once the game shows its intro: the link's game, if it has one.
  function started() {
    if (!location.hash.startsWith(PREFIX)) return;
    const bytes = fromBase64url(location.hash.slice(PREFIX.length));
    if (!bytes || bytes.length === 0) {
      refuse('the link holds no replay');
      return;
    }
    watch(bytes);
  }

  window.addEventListener('dragover', (e) => {
    if (state.phase === 'playing' && e.dataTransfer && [...e.dataTransfer.types].includes('Files')) e.preventDefault();
  });
  window.addEventListener('drop', (e) => {
    if (state.phase !== 'playing' || !e.dataTransfer || !e.dataTransfer.files.length) return;
    e.preventDefault();
    const file = e.dataTransfer.files[0];
    if (file.size > MAX_REPLAY_BYTES) {
      refuse('the replay is too large');
      return;
    }
    file.arrayBuffer().then((buffer) => watch(new Uint8Array(buffer)), () => refuse('the file cannot be read'));
  });
  $('replay-copy').addEventListener('click', copyLink);

  return { hooks, started };
}
