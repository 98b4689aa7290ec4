#!/usr/bin/env node
// A plain static file server for the browser build of Shardfall, as any web
// host would be: files from one folder, a Content-Type chosen by the file's
// extension, and no other headers (no cross-origin isolation, no caching
// rules), so the page is tested the way a player's host serves it.
//
//   node tests/web/serve.js DIR [PORT]
//
// listens on 127.0.0.1 (PORT, or a free one when it is left out or 0), prints
// the address (http://127.0.0.1:PORT/) on a line of its own and serves until
// it is stopped. Tests use startServer() from this module instead.
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');

// Content types by file extension; anything else is sent as plain bytes.
const contentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.txt': 'text/plain; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
  '.svg': 'image/svg+xml',
  '.ogg': 'audio/ogg',
  '.ttf': 'font/ttf',
};

function contentType(file) {
  return contentTypes[path.extname(file).toLowerCase()] || 'application/octet-stream';
}

// The file under ROOT that a request path names, or null when the path leaves
// ROOT or is malformed. A path ending in '/' names its index.html.
function resolve(root, urlPath) {
  let decoded;
  try {
    decoded = decodeURIComponent(urlPath.split('?')[0].split('#')[0]);
  } catch {
    return null;
  }
  if (decoded.includes('\0')) return null;
  if (decoded.endsWith('/')) decoded += 'index.html';
  const file = path.resolve(root, '.' + path.posix.normalize('/' + decoded));
  if (file !== root && !file.startsWith(root + path.sep)) return null;
  return file;
}

function handle(root, request, response) {
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    response.writeHead(405, { 'Content-Type': 'text/plain; charset=utf-8', Allow: 'GET, HEAD' });
    response.end('method not allowed\n');
    return;
  }
  const file = resolve(root, request.url);
  fs.stat(file || '', (error, stats) => {
    if (!file || error || !stats.isFile()) {
      response.writeHead(404, { 'Content-Type': 'text/plain; charset=utf-8' });
      response.end('not found\n');
      return;
    }
    response.writeHead(200, { 'Content-Type': contentType(file), 'Content-Length': stats.size });
    if (request.method === 'HEAD') {
      response.end();
      return;
    }
    const stream = fs.createReadStream(file);
    stream.on('error', () => response.destroy());
    stream.pipe(response);
  });
}

// Serves ROOT on 127.0.0.1:PORT (0 = a free port). Resolves to
// { url, port, close(), setRoot(dir) }, where url ends with '/', close()
// resolves once the server has stopped, and setRoot serves another folder
// at the same address from the next request on (a host given a new build).
function startServer(root, port = 0) {
  let base = path.resolve(root);
  const server = http.createServer((request, response) => handle(base, request, response));
  const sockets = new Set();
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
  });
  return new Promise((resolvePromise, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      const actual = server.address().port;
      resolvePromise({
        url: `http://127.0.0.1:${actual}/`,
        port: actual,
        setRoot: (dir) => {
          base = path.resolve(dir);
        },
        close: () =>
          new Promise((done) => {
            for (const socket of sockets) socket.destroy();
            server.close(() => done());
          }),
      });
    });
  });
}

module.exports = { startServer, contentType };

if (require.main === module) {
  const [dir, portText] = process.argv.slice(2);
  if (!dir || !fs.existsSync(dir) || !fs.statSync(dir).isDirectory()) {
    console.error('usage: node serve.js DIR [PORT]   (DIR must be a folder)');
    process.exit(2);
  }
  const port = portText === undefined ? 0 : Number(portText);
  if (!Number.isInteger(port) || port < 0 || port > 65535) {
    console.error(`serve.js: bad port ${portText}`);
    process.exit(2);
  }
  startServer(dir, port).then(
    (server) => {
      console.log(server.url);
      const stop = () => server.close().then(() => process.exit(0));
      process.on('SIGINT', stop);
      process.on('SIGTERM', stop);
    },
    (error) => {
      console.error(`serve.js: cannot listen on 127.0.0.1:${port}: ${error.message}`);
      process.exit(1);
    },
  );
}
