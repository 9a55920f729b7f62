// Serves the built page on 127.0.0.1 only: `/` is site/index.html.  Any web
// page the user visits can send requests to a local port, so a request that
// is not a plain GET or HEAD of a file in the site folder is answered with
// 400 or 404 and the server keeps serving.
//
//   node serve.mjs <site folder> <port>
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { join, normalize, extname } from 'node:path';

const [root, portText] = process.argv.slice(2);
const port = Number(portText);
if (!root || !Number.isInteger(port) || port < 0 || port > 65535) {
  console.error('usage: node serve.mjs <site folder> <port>');
  process.exit(2);
}

const types = new Map([['.html', 'text/html; charset=utf-8'], ['.js', 'text/javascript'], ['.css', 'text/css'], ['.svg', 'image/svg+xml']]);
// The page brings its own policy; the server adds what only a header can say.
const headers = { 'Cache-Control': 'no-store', 'X-Content-Type-Options': 'nosniff', 'Content-Security-Policy': "frame-ancestors 'none'" };

// The file a request names under the site folder, or null when the request
// is malformed (a bad percent escape, a NUL, a step up out of the folder).
function fileOf(url) {
  let path;
  try {
    path = decodeURIComponent(new URL(url, 'http://127.0.0.1').pathname);
  } catch {
    return null;
  }
  if (path.includes('\0') || path.split(/[\\/]/).includes('..')) return null;
  return normalize(path === '/' ? '/index.html' : path);
}

const server = createServer(async (req, res) => {
  try {
    const name = fileOf(req.url);
    if (name === null || (req.method !== 'GET' && req.method !== 'HEAD')) {
      res.writeHead(400, { 'Content-Type': 'text/plain', ...headers }).end('bad request\n');
      return;
    }
    let body;
    try {
      body = await readFile(join(root, name));
    } catch {
      res.writeHead(404, { 'Content-Type': 'text/plain', ...headers }).end('not found\n');
      return;
    }
    res.writeHead(200, { 'Content-Type': types.get(extname(name)) || 'application/octet-stream', ...headers });
    res.end(req.method === 'HEAD' ? undefined : body);
  } catch (e) {
    // Whatever else goes wrong ends this answer, not the server.
    if (!res.headersSent) res.writeHead(500, { 'Content-Type': 'text/plain', ...headers });
    res.end();
    console.error(`serve.mjs: ${e && e.message ? e.message : e}`);
  }
});
// A connection that sends what is not HTTP gets 400 and is closed.
server.on('clientError', (_, socket) => {
  if (socket.writable) socket.end('HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n');
  else socket.destroy();
});
server.on('error', (e) => {
  console.error(`serve.mjs: port ${port}: ${e.message}`);
  process.exit(1);
});
server.listen(port, '127.0.0.1', () => {
  console.log(`The page is at http://127.0.0.1:${server.address().port}/`);
});
