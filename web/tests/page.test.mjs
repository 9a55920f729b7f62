// The page in headless Chromium: what a student sees and does.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { describe, test } from 'node:test';
import { pathToFileURL } from 'node:url';

import {
  EUTECTIC, PAGE_FILE, SAMPLE, pageSession, parameterFileText, pixelOf, runConsole, runDiagram, settle, svgMarkup, textOf,
} from './support.mjs';

const session = pageSession();
const currentLineY = (page) => page.getAttribute('#tx .current-temperature', 'y1');
const field = (page, key) => page.inputValue(`#f-${key}`);

// Waits until the address bar says key=value.
async function urlHas(page, key, value) {
  await page.waitForFunction(([k, v]) => new URLSearchParams(location.search).get(k) === v, [key, value]);
}

// [{phase, x, fraction}] from the lever-rule readout.
async function phasesShown(page) {
  const lines = (await textOf(page, '#phases')).split('\n').slice(1);
  return lines.map((l) => {
    const m = l.match(/^(\S+): X\(B\) = ([\d.]+), fraction ([\d.]+)$/);
    assert.ok(m, `a phase line: ${l}`);
    return { phase: m[1], x: Number(m[2]), fraction: Number(m[3]) };
  });
}

describe('loading', () => {
  for (const [where, url] of [
    ['from the server', () => session.url('?T=1000')],
    ['from disk, as one file', () => pathToFileURL(PAGE_FILE).href + '?T=1000'],
  ]) {
    test(`${where}: no console errors, the sample set at 1000 K as the console prints it`, async () => {
      const page = await session.open(url());
      assert.deepEqual(page.problems, []);
      for (let i = 0; i < SAMPLE.length; i++) {
        const key = ['L_alpha', 'L_beta', 'G_alpha_A_g0', 'G_alpha_A_g1', 'G_alpha_B_g0', 'G_alpha_B_g1',
          'G_beta_A_g0', 'G_beta_A_g1', 'G_beta_B_g0', 'G_beta_B_g1'][i];
        assert.equal(Number(await field(page, key)), SAMPLE[i]);
      }
      const newton = await textOf(page, '#newton');
      assert.match(newton, /\nX1 = 0\.426809\nX2 = 0\.217009\nIteration = 12\n/);
      assert.match(newton, /= a stable common tangent/);
      assert.match(await textOf(page, '#tangents'), /β \+ α: X\(B\) = 0\.217009 and 0\.426809/);
      assert.equal(await page.locator('#gx .touching-point').count(), 2);
      assert.equal(await page.locator('#gx .newton-point').count(), 2);
      await page.context().close();
    });
  }
});

test('moving the slider changes both panels and the address', async () => {
  const page = await session.open(session.url('?T=1000'));
  const gxBefore = await svgMarkup(page, 'gx');
  const yBefore = Number(await currentLineY(page));
  await page.locator('#t-slider').fill('1200');
  assert.equal(await field(page, 'T'), '1200');
  assert.match(await textOf(page, '#newton'), /X1 = 0\.701807\nX2 = 0\.504784\nIteration = 8/);
  assert.match(await svgMarkup(page, 'gx'), /T = 1200 K/);
  assert.notEqual(await svgMarkup(page, 'gx'), gxBefore);
  assert.ok(Number(await currentLineY(page)) < yBefore, 'the temperature line moved up');
  // The keyboard moves it by a kelvin.
  await page.locator('#t-slider').focus();
  await page.keyboard.press('ArrowRight');
  assert.equal(await field(page, 'T'), '1201');
  await urlHas(page, 'T', '1201');
  assert.deepEqual(page.problems, []);
  await page.context().close();
});

test('a parameter changed while the worker is late: the G-X panel is drawn alone, the diagram when the worker answers', async () => {
  const page = await session.open(session.url('?T=1000'));
  const txBefore = await svgMarkup(page, 'tx');
  const tangentsBefore = await textOf(page, '#tangents');
  // The worker's answers held back until released.
  await page.evaluate(() => {
    const worker = jobs.worker;
    const deliver = worker.onmessage;
    const held = [];
    worker.onmessage = (event) => held.push(event);
    window.release = () => { worker.onmessage = deliver; for (const e of held.splice(0)) deliver(e); };
  });
  await page.fill('#f-L_alpha', '20000');
  // The panels at T wait for the diagram a moment only.
  await page.waitForFunction((before) => document.getElementById('tangents').textContent !== before, tangentsBefore);
  assert.match(await textOf(page, '#tangents'), /β \+ α: X\(B\) = 0\.504284 and 0\.957691/);
  assert.match(await textOf(page, '#phases'), /^At T = 1000 K, X\(B\) = 0\.300: one phase, β\.$/);
  assert.equal(await svgMarkup(page, 'tx'), txBefore, 'the diagram waits for the worker');
  assert.equal(await page.evaluate(() => window.alloyPage.idle()), false);
  await page.evaluate(() => window.release());
  await settle(page);
  // The diagram of the new set: pure A's change left the range.
  const tx = await svgMarkup(page, 'tx');
  assert.match(txBefore, /pure A 800\.00 K/);
  assert.doesNotMatch(tx, /pure A/);
  assert.match(tx, /pure B 1500\.00 K/);
  assert.deepEqual(page.problems, []);
  await page.context().close();
});

describe('the lever rule', () => {
  test('at X(B) = 0.3, 1000 K: beta 0.604426 and alpha 0.395574', async () => {
    const page = await session.open(session.url('?T=1000&X=0.3'));
    const shown = await phasesShown(page);
    assert.deepEqual(shown, [
      { phase: 'β', x: 0.217009, fraction: 0.604426 },
      { phase: 'α', x: 0.426809, fraction: 0.395574 },
    ]);
    // The fractions from the console program's compositions, by hand.
    const x1 = 0.426809;
    const x2 = 0.217009;
    assert.ok(Math.abs(shown[0].fraction - (x1 - 0.3) / (x1 - x2)) < 1e-5);
    assert.equal(await page.locator('#tx .tie-line').count(), 1);
    await page.context().close();
  });

  test('a click and a drag on the diagram set the temperature and the composition', async () => {
    const page = await session.open(session.url('?T=1000'));
    const a = await pixelOf(page, 0.6, 1100);
    await page.mouse.click(a.x, a.y);
    assert.ok(Math.abs(Number(await field(page, 'T')) - 1100) <= 1.5);
    assert.ok(Math.abs(Number(await field(page, 'X')) - 0.6) <= 0.003);
    assert.match(await textOf(page, '#phases'), /: one phase, α\.$/, '0.6 at 1100 K is alpha alone');

    // Drag into the two-phase field: the readout follows, by the lever rule.
    const b = await pixelOf(page, 0.45, 1100);
    const c = await pixelOf(page, 0.45, 1050);
    await page.mouse.move(a.x, a.y);
    await page.mouse.down();
    await page.mouse.move(b.x, b.y, { steps: 5 });
    await page.mouse.move(c.x, c.y, { steps: 5 });
    await page.mouse.up();
    const T = Number(await field(page, 'T'));
    const X = Number(await field(page, 'X'));
    assert.ok(Math.abs(T - 1050) <= 1.5 && Math.abs(X - 0.45) <= 0.003, `${T} K, ${X}`);
    const [p, q] = await phasesShown(page);
    assert.ok(p.x < X && X < q.x);
    assert.ok(Math.abs(p.fraction - (q.x - X) / (q.x - p.x)) < 2e-5);
    assert.ok(Math.abs(p.fraction + q.fraction - 1) < 2e-6);
    await urlHas(page, 'X', String(X));
    assert.deepEqual(page.problems, []);
    await page.context().close();
  });
});

describe('bad input', () => {
  test('a bad parameter file shows its error and the page keeps working', async () => {
    const page = await session.open(session.url('?T=1000'));
    const txBefore = await svgMarkup(page, 'tx');
    await page.setInputFiles('#param-file', { name: 'Input_Values.txt', mimeType: 'text/plain', buffer: Buffer.from('900 1500\n0 0\nzero 0\n') });
    await page.waitForFunction(() => document.getElementById('e-file').textContent !== '');
    assert.equal(await textOf(page, '#e-file'), 'Input_Values.txt: g0 of G_alpha_B: not a number');
    assert.equal(await field(page, 'G_alpha_B_g0'), '0');
    assert.equal(await svgMarkup(page, 'tx'), txBefore, 'the diagram stays');
    await page.locator('#t-slider').fill('1100');
    assert.match(await textOf(page, '#newton'), /X1 = 0\.576253\nX2 = 0\.353665/);

    // A good file then replaces the parameters and clears the message.
    await page.setInputFiles('#param-file', { name: 'eutectic.txt', mimeType: 'text/plain', buffer: Buffer.from(parameterFileText(EUTECTIC)) });
    await page.waitForFunction(() => document.getElementById('f-L_alpha').value === '20000');
    assert.equal(await textOf(page, '#e-file'), '');
    assert.equal(await field(page, 'G_beta_B_g1'), '-5');
    assert.match(await textOf(page, '#tangents'), /α \+ β: .*\nβ \+ α: /);
    assert.deepEqual(page.problems, []);
    await page.context().close();
  });

  test('a bad value in a field shows the reason beside it and keeps the last good state', async () => {
    const page = await session.open(session.url('?T=1000'));
    const gx = await svgMarkup(page, 'gx');
    const tx = await svgMarkup(page, 'tx');
    const cases = [
      ['L_alpha', 'abc', 'not a number'],
      ['L_alpha', '9e99x', 'not a number: text follows the number'],
      ['L_alpha', '2e12', 'L_alpha: 2e+12 is out of range (magnitudes up to 1e+12 are mapped)'],
      ['G_beta_B_g1', '1e999', 'too large for a double'],
      ['T', '-5', 'the temperature must be above 0 K'],
      ['T', '', 'empty: a number is needed'],
      ['X', '1', 'X(B) must lie between 0 and 1'],
      ['to', '700', 'must be above the lower end, 800 K'],
      ['from', '1600', 'must be below the upper end, 1500 K'],
    ];
    for (const [key, typed, reason] of cases) {
      await page.fill(`#f-${key}`, typed);
      assert.equal(await textOf(page, `#e-${key}`), reason, `${key} = ${typed}`);
      assert.equal(await page.getAttribute(`#f-${key}`, 'aria-invalid'), 'true');
    }
    assert.equal(await svgMarkup(page, 'gx'), gx);
    assert.equal(await svgMarkup(page, 'tx'), tx);
    const everything = (await page.evaluate(() => document.body.innerText)) + (await svgMarkup(page, 'gx')) + (await svgMarkup(page, 'tx'));
    assert.doesNotMatch(everything, /NaN|Infinity|undefined/);

    // Putting a field right clears its message and redraws.
    await page.fill('#f-L_alpha', '1200');
    await settle(page);
    assert.equal(await textOf(page, '#e-L_alpha'), '');
    assert.notEqual(await svgMarkup(page, 'tx'), tx);
    // A value refused against the others is taken once they allow it.
    await page.fill('#f-to', '1900');
    assert.equal(await textOf(page, '#e-to'), '');
    assert.equal(await textOf(page, '#e-from'), '');
    assert.deepEqual(await page.evaluate(() => [window.alloyPage.state.from, window.alloyPage.state.to]), [1600, 1900]);
    assert.deepEqual(page.problems, []);
    await page.context().close();
  });

  test('bad values in the address are shown like typed ones; the rest applies', async () => {
    const page = await session.open(session.url('?T=abc&X=0.25&L_beta=1e999&G_beta_A_g0=9000'));
    assert.equal(await textOf(page, '#e-T'), 'not a number');
    assert.equal(await textOf(page, '#e-L_beta'), 'too large for a double');
    assert.equal(await field(page, 'T'), 'abc');
    assert.match(await textOf(page, '#phases'), /^At T = 1000 K, X\(B\) = 0\.250/);
    const n = await page.evaluate(() => window.alloyPage.state);
    assert.deepEqual(n.params, [900, 1500, 0, 0, 0, 0, 9000, -12.5, 15000, -10]);
    assert.deepEqual(page.problems, []);
    await page.context().close();
  });
});

test('extreme values that are taken still draw, with no NaN and no errors', async () => {
  const page = await session.open(session.url('?T=1000'));
  const cases = [
    '?T=1e-300',
    '?T=1e12&from=1e11&to=1e12',
    // A range one double wide: the axis has no round numbers inside it.
    '?from=1&to=1.0000000000000002&T=1',
    '?L_alpha=1e12&L_beta=-1e12&T=1000',
    '?L_alpha=0&L_beta=0&G_beta_A_g0=0&G_beta_A_g1=0&G_beta_B_g0=0&G_beta_B_g1=0',
    '?X=1e-300&G_beta_A_g0=1e12&G_beta_A_g1=-1e12&G_beta_B_g1=1e12&T=1',
  ];
  for (const query of cases) {
    await page.goto(session.url(query));
    await page.waitForSelector('body[data-ready="true"]');
    const errors = await page.evaluate(() => [...document.querySelectorAll('[id^="e-"]')].map((e) => e.textContent).join(''));
    assert.equal(errors, '', query);
    const everything = (await page.evaluate(() => document.body.innerText)) + (await svgMarkup(page, 'gx')) + (await svgMarkup(page, 'tx'));
    assert.doesNotMatch(everything, /NaN|Infinity|undefined/, query);
    assert.ok((await page.locator('#gx path[data-phase]').count()) === 2, query);
  }
  assert.deepEqual(page.problems, []);
  await page.context().close();
});

test('the address holds the state, and a link reproduces the view', async () => {
  const query = '?T=1050.5&X=0.42&from=600&to=1400&L_alpha=1000&L_beta=1500&G_alpha_A_g0=0&G_alpha_A_g1=0' +
    '&G_alpha_B_g0=0&G_alpha_B_g1=0&G_beta_A_g0=10000&G_beta_A_g1=-12.5&G_beta_B_g0=15000&G_beta_B_g1=-10';
  const page = await session.open(session.url(query));
  assert.equal(await field(page, 'L_alpha'), '1000');
  assert.equal(await field(page, 'from'), '600');
  assert.equal(new URL(page.url()).search, query);
  // A change goes into the address; that address opened afresh looks the same.
  await page.fill('#f-G_beta_A_g1', '-12');
  await urlHas(page, 'G_beta_A_g1', '-12');
  const again = await session.open(page.url());
  for (const id of ['gx', 'tx', 'newton', 'tangents', 'phases']) {
    assert.equal(await svgMarkup(again, id), await svgMarkup(page, id), id);
  }
  await again.context().close();
  await page.context().close();
});

test('downloads: the programs\' tables byte for byte, and the pictures as SVG', async () => {
  const page = await session.open(session.url('?T=1000'));
  const fetch = async (button) => {
    const [download] = await Promise.all([page.waitForEvent('download'), page.click(button)]);
    return { name: download.suggestedFilename(), body: readFileSync(await download.path(), 'utf8') };
  };
  const program = runConsole('1 1 1000\n');
  assert.deepEqual(await fetch('#dl-gcurve'), { name: 'G_Curve.txt', body: program.gCurve });
  assert.deepEqual(await fetch('#dl-line'), { name: 'Line(SingleT).txt', body: program.line });
  const diagram = runDiagram(SAMPLE, ['--from', '800', '--to', '1500', '--step', String(700 / 699)]);
  assert.deepEqual(await fetch('#dl-diagram'), { name: 'PhaseDiagram.txt', body: diagram.table });

  for (const [button, name, mark] of [['#dl-gx-svg', 'G-X_1000K.svg', 'touching-point'], ['#dl-tx-svg', 'phase-diagram.svg', 'two-phase-field']]) {
    const svg = await fetch(button);
    assert.equal(svg.name, name);
    assert.match(svg.body, /^<\?xml version="1.0" encoding="UTF-8"\?>\n<svg xmlns="http:\/\/www.w3.org\/2000\/svg" viewBox="0 0 600 420"/);
    assert.ok(svg.body.includes(mark));
    assert.doesNotMatch(svg.body, /pointer-sheet|id="(gx|tx)"|NaN/);
    // Well-formed SVG on its own, with the picture's parts in it.
    const parsed = await page.evaluate(([body, cls]) => {
      const doc = new DOMParser().parseFromString(body, 'image/svg+xml');
      return { root: doc.documentElement.localName, errors: doc.getElementsByTagName('parsererror').length, marks: doc.getElementsByClassName(cls).length };
    }, [svg.body, mark]);
    assert.equal(parsed.root, 'svg');
    assert.equal(parsed.errors, 0);
    assert.ok(parsed.marks >= 1);
  }
  assert.deepEqual(page.problems, []);
  await page.context().close();
});
