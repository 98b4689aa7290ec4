// The page's downloads: files.json, the list the build wrote with each
// file's size and SHA-256, then the packed assets and the program, each
// checked against it. A download that stops coming in is offered again.

import { digestHex } from './sha256.js';

// The files of the site that the page downloads itself, in this order.
export const PROGRAM = 'shardfall.js';
const DOWNLOADS = ['shardfall.data', 'shardfall.wasm', PROGRAM];
// A download that brings no byte for this long has stalled (milliseconds).
// The page's tests may shorten it (window.shardfallStallMs).
const STALL_MS = Number(window.shardfallStallMs) || 20000;

class Stalled extends Error {}

// One try at NAME: the bytes, with ONBYTES(received so far) after each
// piece; a Stalled error once nothing has come for STALL_MS.
function fetchOnce(name, onBytes) {
  const controller = new AbortController();
  let timer = 0;
  let stalled = null;
  const stall = new Promise((resolve, reject) => {
    stalled = () => {
      controller.abort();
      reject(new Stalled(name));
    };
  });
  const watch = () => {
    clearTimeout(timer);
    timer = setTimeout(stalled, STALL_MS);
  };
  const fetching = (async () => {
    watch();
    let response;
    try {
      response = await fetch(name, { cache: 'no-cache', signal: controller.signal });
    } catch (e) {
      throw new Error(name + ' could not be downloaded: ' + e.message);
    }
    if (!response.ok) {
      throw new Error((name + ' could not be downloaded: ' + response.status + ' ' + response.statusText).trim());
    }
    const parts = [];
    let received = 0;
    try {
      const reader = response.body.getReader();
      for (;;) {
        watch();
        const { done, value } = await reader.read();
        if (done) break;
        parts.push(value);
        received += value.length;
        onBytes(received);
      }
    } catch (e) {
      throw new Error(name + ' was cut short while downloading: ' + e.message);
    }
    const bytes = new Uint8Array(received);
    let at = 0;
    for (const part of parts) {
      bytes.set(part, at);
      at += part.length;
    }
    return bytes;
  })();
  // What the download throws once it has stalled is the stall's.
  fetching.catch(() => {});
  return Promise.race([fetching, stall]).finally(() => clearTimeout(timer));
}

// NAME's bytes; when it stalls, STALLED(name) says so and resolves when the
// player asks for it again, and the download starts over.
async function fetchPatiently(name, onBytes, stalled) {
  for (;;) {
    try {
      return await fetchOnce(name, onBytes);
    } catch (e) {
      if (!(e instanceof Stalled)) throw e;
      await stalled(name);
      onBytes(0);
    }
  }
}

async function check(name, bytes, expected) {
  if (bytes.length !== expected.size) {
    throw new Error(name + ' is cut short or damaged: ' + bytes.length + ' of ' + expected.size + ' bytes');
  }
  if (!expected.sha256) return;
  if ((await digestHex(bytes)) !== expected.sha256) {
    throw new Error(name + ' is damaged: its checksum does not match');
  }
}

// Every download, checked, by name, and files.json's own bytes. PROGRESS
// (share of the bytes so far, 0 to 1); STALLED as for fetchPatiently.
export async function downloadAll(progress, stalled) {
  const listBytes = await fetchPatiently('files.json', () => {}, stalled);
  let list;
  try {
    list = JSON.parse(new TextDecoder().decode(listBytes));
  } catch (e) {
    throw new Error('files.json is damaged: ' + e.message);
  }
  const total = DOWNLOADS.reduce((sum, name) => sum + ((list[name] && list[name].size) || 0), 0) || 1;
  let before = 0;
  const got = { 'files.json': listBytes };
  for (const name of DOWNLOADS) {
    if (!list[name]) throw new Error('files.json does not list ' + name);
    const bytes = await fetchPatiently(name, (n) => progress((before + Math.min(n, list[name].size)) / total), stalled);
    await check(name, bytes, list[name]);
    before += list[name].size;
    got[name] = bytes;
  }
  return got;
}
