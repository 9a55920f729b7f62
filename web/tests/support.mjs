// What the web tests share: the built engine and page, the native programs to
// compare with, the page's server, and headless Chromium.
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { after, before } from 'node:test';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
export const WEB_DIR = resolve(here, '..');
export const WEB_BUILD = resolve(process.env.WEB_BUILD || join(WEB_DIR, '..', 'build-web'));
export const NATIVE_BUILD = resolve(process.env.BINARY_ALLOY_BUILD || join(WEB_DIR, '..', 'build'));
export const SITE = join(WEB_BUILD, 'site');
export const PAGE_FILE = join(SITE, 'index.html');

export const SAMPLE = [900, 1500, 0, 0, 0, 0, 10000, -12.5, 15000, -10];
// Made-up sets, no assessment of a real alloy, that give the diagram's other
// shapes (the mapper's own tests use them too).  A gap in alpha
// (L_alpha = 20000) with an ideal beta that comes in between its edges near
// 1000.8 K: alpha+beta+alpha.
export const EUTECTIC = [20000, 0, 0, 0, 0, 0, 9800, -5, 9800, -5];
// The same gap alone, closing at 20000/(2R) = 1202.7 K.
export const GAP = [20000, 0, 0, 0, 0, 0, 1e5, 0, 1e5, 0];

function need(path, what) {
  if (!existsSync(path)) throw new Error(`${path} is missing: ${what}`);
  return path;
}

let enginePromise = null;
// The engine module as the page loads it, in node.
export function loadEngine() {
  if (!enginePromise) {
    const require = createRequire(import.meta.url);
    const create = require(need(join(WEB_BUILD, 'alloy_engine.js'), 'run make web'));
    enginePromise = create();
  }
  return enginePromise;
}

export function scratch() {
  return mkdtempSync(join(tmpdir(), 'alloy-web-'));
}

// The parameter file's layout: five lines of two numbers.
export function parameterFileText(values) {
  const lines = [];
  for (let i = 0; i < 10; i += 2) lines.push(`${values[i]}\t${values[i + 1]}`);
  return lines.join('\n') + '\n';
}

// Runs the console program on a typed dialogue in a fresh folder, with
// Input_Values.txt there when given; returns its output and tables.
export function runConsole(input, parameterFile) {
  const exe = need(join(NATIVE_BUILD, 'binary-alloy'), 'build the native program (make web-test does)');
  const dir = scratch();
  try {
    if (parameterFile !== undefined) writeFileSync(join(dir, 'Input_Values.txt'), parameterFile);
    const run = spawnSync(exe, [], { cwd: dir, input, encoding: 'utf8' });
    const read = (name) => (existsSync(join(dir, name)) ? readFileSync(join(dir, name), 'utf8') : null);
    return { status: run.status, out: run.stdout, err: run.stderr, gCurve: read('G_Curve.txt'), line: read('Line(SingleT).txt') };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// Runs binary-alloy-diagram; returns its status, streams and table.
export function runDiagram(values, args) {
  const exe = need(join(NATIVE_BUILD, 'binary-alloy-diagram'), 'build the native program (make web-test does)');
  const dir = scratch();
  try {
    const params = join(dir, 'params.txt');
    if (values) writeFileSync(params, parameterFileText(values));
    const out = join(dir, 'PhaseDiagram.txt');
    const run = spawnSync(exe, [...(values ? ['--params', params] : []), '--out', out, ...args], { cwd: dir, encoding: 'utf8' });
    return { status: run.status, out: run.stdout, err: run.stderr, table: existsSync(out) ? readFileSync(out, 'utf8') : null, params };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

export const TDB_DIR = resolve(WEB_DIR, '..', 'tests', 'data', 'tdb');

export function tdbText(name) {
  return readFileSync(join(TDB_DIR, name));
}

// Runs binary-alloy-diagram in a fresh folder holding `files` ({name: text});
// returns its status, streams and the file `out` it wrote (null when none).
export function runInFolder(files, args, out) {
  const exe = need(join(NATIVE_BUILD, 'binary-alloy-diagram'), 'build the native program (make web-test does)');
  const dir = scratch();
  try {
    for (const [name, text] of Object.entries(files)) writeFileSync(join(dir, name), text);
    const run = spawnSync(exe, args, { cwd: dir, encoding: 'utf8' });
    const path = join(dir, out);
    return { status: run.status, out: run.stdout, err: run.stderr, table: existsSync(path) ? readFileSync(path, 'utf8') : null };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// The page's own server on a free port; resolves to {url, stop}.
export function startServer() {
  return new Promise((resolvePromise, reject) => {
    const child = spawn(process.execPath, [join(WEB_DIR, 'serve.mjs'), need(SITE, 'run make web'), '0'], { stdio: ['ignore', 'pipe', 'pipe'] });
    let text = '';
    child.stdout.on('data', (d) => {
      text += d;
      const m = text.match(/http:\/\/127\.0\.0\.1:(\d+)\//);
      if (m) resolvePromise({ url: m[0], stop: () => child.kill() });
    });
    child.on('exit', (code) => reject(new Error(`serve.mjs exited with ${code}`)));
  });
}

// Debian's Chromium, headless, through playwright-core (which never fetches a
// browser of its own).  Playwright gives each launch a new empty profile.
export async function launchBrowser() {
  const { chromium } = await import('playwright-core');
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
}

// Opens the page at url and waits for its first drawing; every console error
// and uncaught exception is collected in page.problems.  The groups that fold
// away (parameters, database, downloads) are opened unless `folded`.
export async function openPage(browser, url, viewport = { width: 1360, height: 1100 }, folded = false) {
  const context = await browser.newContext({ viewport, acceptDownloads: true });
  const page = await context.newPage();
  page.problems = [];
  page.on('console', (m) => { if (m.type() === 'error' || m.type() === 'warning') page.problems.push(`${m.type()}: ${m.text()}`); });
  page.on('pageerror', (e) => page.problems.push(`exception: ${e.message}`));
  page.on('requestfailed', (r) => page.problems.push(`request failed: ${r.url()}`));
  await page.goto(url);
  await page.waitForSelector('body[data-ready="true"]', { timeout: 30000 });
  if (!folded) await page.evaluate(() => { for (const d of document.querySelectorAll('details')) d.open = true; });
  return page;
}

// The browser and the page's server of one test file: started before its
// tests, stopped after them.  session.url(query) is the served page with that
// query; session.open(url) opens a page as openPage does.
export function pageSession() {
  let browser;
  let server;
  before(async () => {
    browser = await launchBrowser();
    server = await startServer();
  });
  after(async () => {
    await browser?.close();
    server?.stop();
  });
  return {
    url: (query = '') => server.url + query,
    open: (url, viewport, folded) => openPage(browser, url, viewport, folded),
  };
}

// What the page tests read off a page: an element's text, an SVG's markup.
export const textOf = (page, selector) => page.textContent(selector);
export const svgMarkup = (page, id) => page.evaluate((i) => document.getElementById(i).outerHTML, id);

// The pixel of (X, T) on the diagram, on the screen (x, y) and in the SVG's
// own coordinates (svgY).
export function pixelOf(page, x, t) {
  return page.evaluate(([X, T]) => {
    const f = window.alloyPage.txFrame;
    const svg = document.getElementById('tx');
    const p = svg.createSVGPoint();
    p.x = f.sx(X);
    p.y = f.sy(T);
    const q = p.matrixTransform(svg.getScreenCTM());
    return { x: q.x, y: q.y, svgY: f.sy(T) };
  }, [x, t]);
}

// Waits until the page's worker has answered everything asked of it (a
// diagram, a database), so that what the page shows is final.
export function settle(page) {
  return page.waitForFunction(() => window.alloyPage.idle());
}
