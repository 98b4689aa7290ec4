// The static server the browser tests use must answer as a plain web host:
// the file's bytes with a type by extension and nothing that a real host
// would not send. Run with: node --test tests/web/
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { test, before, after } = require('node:test');
const { startServer } = require('./serve');

let root;
let server;

// A raw request, so that paths reach the server exactly as written.
function request(method, urlPath) {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port: server.port, method, path: urlPath }, (res) => {
      const chunks = [];
      res.on('data', (chunk) => chunks.push(chunk));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    });
    req.on('error', reject);
    req.end();
  });
}

before(async () => {
  root = fs.mkdtempSync(path.join(os.tmpdir(), 'shardfall-serve-'));
  fs.mkdirSync(path.join(root, 'sub'));
  for (const name of ['index.html', 'game.js', 'game.wasm', 'game.data', 'icon.png', 'app.webmanifest', 'notes',
    'sub/index.html']) {
    fs.writeFileSync(path.join(root, name), `contents of ${name}`);
  }
  fs.writeFileSync(path.join(os.tmpdir(), 'shardfall-serve-outside.txt'), 'outside');
  server = await startServer(root);
});

after(async () => {
  await server.close();
  fs.rmSync(root, { recursive: true, force: true });
  fs.rmSync(path.join(os.tmpdir(), 'shardfall-serve-outside.txt'), { force: true });
});

test('listens on 127.0.0.1 at the port it names', () => {
  assert.match(server.url, /^http:\/\/127\.0\.0\.1:\d+\/$/);
  assert.ok(server.port > 0);
});

test('each file comes whole with the type of its extension and no other header', async () => {
  const cases = [
    ['/index.html', 'index.html', 'text/html; charset=utf-8'],
    ['/', 'index.html', 'text/html; charset=utf-8'],
    ['/sub/', 'sub/index.html', 'text/html; charset=utf-8'],
    ['/game.js', 'game.js', 'text/javascript; charset=utf-8'],
    ['/game.wasm', 'game.wasm', 'application/wasm'],
    ['/game.data', 'game.data', 'application/octet-stream'],
    ['/icon.png', 'icon.png', 'image/png'],
    ['/app.webmanifest', 'app.webmanifest', 'application/manifest+json'],
    ['/notes', 'notes', 'application/octet-stream'],
    ['/game.js?v=2', 'game.js', 'text/javascript; charset=utf-8'],
  ];
  for (const [urlPath, file, type] of cases) {
    const response = await request('GET', urlPath);
    assert.equal(response.status, 200, urlPath);
    assert.equal(response.headers['content-type'], type, urlPath);
    assert.equal(response.body.toString(), `contents of ${file}`, urlPath);
    const extra = Object.keys(response.headers).filter(
      (name) => !['content-type', 'content-length', 'date', 'connection', 'keep-alive'].includes(name),
    );
    assert.deepEqual(extra, [], urlPath);
  }
});

test('HEAD gives the length without the body', async () => {
  const response = await request('HEAD', '/game.wasm');
  assert.equal(response.status, 200);
  assert.equal(response.headers['content-length'], String('contents of game.wasm'.length));
  assert.equal(response.body.length, 0);
});

test('nothing outside the folder and nothing missing is served', async () => {
  const outside = `/../${path.basename(os.tmpdir())}/shardfall-serve-outside.txt`;
  const cases = ['/missing.js', '/sub', '/..%2fshardfall-serve-outside.txt', '/%2e%2e/shardfall-serve-outside.txt',
    outside, '/%zz', '/game.js%00.png'];
  for (const urlPath of cases) {
    const response = await request('GET', urlPath);
    assert.equal(response.status, 404, urlPath);
    assert.doesNotMatch(response.body.toString(), /outside|contents/, urlPath);
  }
});

test('only GET and HEAD are answered', async () => {
  const response = await request('POST', '/index.html');
  assert.equal(response.status, 405);
});
