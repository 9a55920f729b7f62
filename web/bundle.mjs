// Makes the page one HTML file: the style sheet and every script (the engine
// with its WebAssembly inside, then the page's own) written into index.html,
// so that it has nothing to load and opens from disk as well as from a server.
// The worker's script goes in as a data block (type="text/plain"): the page
// starts its worker from it and from the engine's script.
//
// The page's Content Security Policy names each inline script and the style
// by its SHA-256, so the browser runs those and nothing else: no inline event
// handler, no script or style added later, no eval, no request to any origin
// (the WebAssembly is compiled from the page's own bytes, page/engine.js).
//
//   node bundle.mjs <alloy_engine.js> <out/index.html>
import { createHash } from 'node:crypto';
import { mkdirSync, readFileSync, renameSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const [engine, out] = process.argv.slice(2);
if (!engine || !out) {
  console.error('usage: node bundle.mjs <alloy_engine.js> <out/index.html>');
  process.exit(2);
}

const pageDir = join(here, 'page');
const read = (path) => readFileSync(path, 'utf8');
// Text inside <script> or <style> must not close its element early.
const guard = (text, tag) => text.replace(new RegExp(`</${tag}`, 'gi'), `<\\/${tag}`);
const sha256 = (text) => `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;

let html = read(join(pageDir, 'index.html'));
let replaced = 0;
const styleHashes = [];
const scriptHashes = [];
html = html.replace(/<link rel="stylesheet" href="([^"]+)">/g, (_, name) => {
  replaced++;
  const body = `\n${guard(read(join(pageDir, name)), 'style')}`;
  styleHashes.push(sha256(body));
  return `<style>${body}</style>`;
});
html = html.replace(/<script src="([^"]+)"((?: [a-z-]+="[^"]*")*)><\/script>/g, (_, name, attributes) => {
  replaced++;
  const path = name === 'alloy_engine.js' ? engine : join(pageDir, name);
  const body = `\n${guard(read(path), 'script')}\n`;
  if (!/type="text\/plain"/.test(attributes)) scriptHashes.push(sha256(body));
  return `<script${attributes}>${body}</script>`;
});
const policy = [
  "default-src 'none'",
  `script-src ${scriptHashes.join(' ')} 'wasm-unsafe-eval'`,
  `style-src ${styleHashes.join(' ')}`,
  'worker-src blob:',
  'img-src data:',
  "connect-src 'none'",
  "base-uri 'none'",
  "form-action 'none'",
].join('; ');
const marker = '<meta charset="utf-8">';
if (replaced < 7 || !html.includes(marker) ||
    /\s(src|href)="(?!#|data:)[^"]*"/.test(html.replace(/(<script[^>]*>)[\s\S]*?<\/script>/g, '$1</script>'))) {
  console.error('bundle.mjs: index.html refers to a file that was not inlined');
  process.exit(1);
}
html = html.replace(marker, `${marker}\n<meta http-equiv="Content-Security-Policy" content="${policy}">`);
mkdirSync(dirname(out), { recursive: true });
writeFileSync(out + '.tmp', html);
renameSync(out + '.tmp', out);
