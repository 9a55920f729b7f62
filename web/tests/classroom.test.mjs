// The page in a classroom, in headless Chromium: one screen on a projector,
// a phone, the keyboard, the textbook cases named on the diagram, the
// cooling path, and databases from the menu and in links.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { EUTECTIC, pageSession, settle, svgMarkup, textOf } from './support.mjs';

const session = pageSession();
const PROJECTOR = { width: 1280, height: 720 };

const labelsOf = (page) => page.locator('#tx .field-label').allTextContents();
const eventsOf = (page) => page.locator('#tx .event-label').allTextContents();

async function preset(page, id) {
  await page.selectOption('#preset', id);
  await settle(page);
}

// Every text of the pictures (tick numbers, axis names, titles, legends)
// inside its picture and inside the viewport: across it always, and
// within its height where the pictures stand side by side.
async function textsOutside(page, whole) {
  return page.evaluate((allOfIt) => {
    const out = [];
    const w = window.innerWidth;
    const h = window.innerHeight;
    for (const id of ['gx', 'tx', 'path']) {
      const svg = document.getElementById(id).getBoundingClientRect();
      for (const t of document.querySelectorAll(`#${id} .frame text, #${id} .legend text`)) {
        const b = t.getBoundingClientRect();
        const inSvg = b.left >= svg.left - 0.5 && b.right <= svg.right + 0.5 && b.top >= svg.top - 0.5 && b.bottom <= svg.bottom + 0.5;
        const inView = b.left >= 0 && b.right <= w && (!allOfIt || (b.top >= 0 && b.bottom <= h));
        if (t.textContent === '') continue;
        if (!inSvg || !inView || b.width === 0) out.push(`${id}: "${t.textContent}" at ${[b.left, b.top, b.right, b.bottom].map(Math.round)}`);
      }
    }
    return out;
  }, whole);
}

describe('one screen', () => {
  for (const [width, height] of [[1920, 1080], [1280, 720], [400, 860]]) {
    test(`at ${width}x${height} both pictures' axes, their names and the legends lie inside the viewport`, async () => {
      for (const query of ['?T=1000', '?T=1000&L_alpha=15000&L_beta=15000']) {
        const page = await session.open(session.url(query), { width, height }, true);
        await page.selectOption('#preset', 'monotectic');
        await settle(page);
        // Side by side on a wide screen: all of it at once; on a phone one
        // column, so across the screen.
        assert.deepEqual(await textsOutside(page, width >= 1000), [], query);
        const ticks = await page.$$eval('#tx .frame text', (l) => l.map((t) => t.textContent));
        for (const tick of ['0', '1.0', 'T (K)', 'X(B)']) assert.ok(ticks.includes(tick), `${tick} among ${ticks}`);
        assert.deepEqual(page.problems, []);
        await page.context().close();
      }
    });
  }


  test('at 1280x720 the slider, the G-X panel, the diagram and its cooling path lie inside the viewport', async () => {
    const page = await session.open(session.url('?T=1000'), PROJECTOR, true);
    for (const id of ['t-slider', 'gx', 'tx', 'path']) {
      const box = await page.locator(`#${id}`).boundingBox();
      assert.ok(box && box.x >= 0 && box.y >= 0 && box.x + box.width <= 1280 && box.y + box.height <= 720, `${id}: ${JSON.stringify(box)}`);
      assert.ok(box.width > 100, `${id} is ${box.width} px wide`);
    }
    // The parameters fold away, and open.
    assert.equal(await page.isVisible('#f-L_alpha'), false);
    await page.click('#parameters-box > summary');
    assert.equal(await page.isVisible('#f-L_alpha'), true);
    assert.deepEqual(page.problems, []);
    await page.context().close();
  });

  for (const width of [360, 400, 420]) {
    test(`a ${width} px phone: one column, no sideways scroll, axis text at least 10 px high`, async () => {
      const page = await session.open(session.url('?T=1000'), { width, height: 800 }, true);
      for (const id of ['parameters-box', 'database-box', 'downloads-box']) await page.click(`#${id} > summary`);
      assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth),
        `scrollWidth ${await page.evaluate(() => document.documentElement.scrollWidth)}`);
      const gx = await page.locator('#gx').boundingBox();
      const tx = await page.locator('#tx').boundingBox();
      assert.ok(tx.y >= gx.y + gx.height, 'the diagram below the G-X panel');
      // The tick numbers of both pictures, their font size on the screen.
      const sizes = await page.$$eval('#gx .frame text, #tx .frame text', (list) => list.map((t) =>
        Number(t.getAttribute('font-size')) * t.ownerSVGElement.getScreenCTM().a));
      assert.ok(sizes.length > 10 && Math.min(...sizes) >= 10, `smallest axis text ${Math.min(...sizes)} px`);
      assert.deepEqual(page.problems, []);
      await page.context().close();
    });
  }
});

test('the keyboard reaches every control, the file loaders included, with a visible focus', async () => {
  const page = await session.open(session.url('?T=1000'), PROJECTOR, true);
  // The folded groups open from the keyboard.
  for (const id of ['parameters-box', 'database-box', 'downloads-box']) {
    await page.focus(`#${id} > summary`);
    await page.keyboard.press('Enter');
    assert.equal(await page.getAttribute(`#${id}`, 'open'), '');
  }
  await page.focus('#t-slider');
  const reached = new Set();
  const outlines = new Map();
  for (let i = 0; i < 60; i++) {
    const [id, outline] = await page.evaluate(() => {
      const e = document.activeElement;
      const shown = e.type === 'file' ? e.closest('label') : e;
      return [e.id, getComputedStyle(shown).outlineStyle];
    });
    reached.add(id);
    outlines.set(id, outline);
    await page.keyboard.press('Tab');
  }
  const controls = await page.$$eval('input, select, button, a[href]', (list) => list.filter((e) => !e.disabled && e.id !== 'cancel').map((e) => e.id));
  const missed = controls.filter((id) => !reached.has(id));
  assert.deepEqual(missed, []);
  for (const id of ['param-file', 'db-file', 'preset', 'f-T']) assert.equal(outlines.get(id), 'solid', `${id}'s focus is seen`);
  await page.context().close();
});

describe('the textbook cases, each feature named on the diagram with its temperature', () => {
  // [preset, the names that must be on the diagram]
  const CASES = [
    // The liquid (beta) lies on the side of A, which melts first.
    ['lens', ['pure A 1200.00 K', 'pure B 1600.00 K'], ['β + α']],
    ['eutectic', ['eutectic 1000.76 K'], ['α′ + α″', 'α + β', 'β + α']],
    ['peritectic', ['peritectic 636.69 K'], []],
    ['gap', ['critical point 1202.72 K'], ['α′ + α″']],
    ['monotectic', ['monotectic 1348.29 K', 'critical point 1443.26 K'], []],
    ['congruent', ['congruent minimum 900.00 K'], []],
  ];
  test('six cases in one click; every label appears once', async () => {
    const page = await session.open(session.url('?T=1000'), PROJECTOR);
    for (const [id, events, fields] of CASES) {
      await preset(page, id);
      const shown = await eventsOf(page);
      for (const e of events) assert.ok(shown.includes(e), `${id}: ${e} among ${shown.join(' | ')}`);
      const labels = await labelsOf(page);
      for (const f of fields) assert.ok(labels.includes(f), `${id}: ${f} among ${labels.join(' | ')}`);
      assert.equal(new Set(labels).size, labels.length, `${id}: ${labels.join(' | ')}`);
      assert.match(await svgMarkup(page, 'tx'), new RegExp(`Phase diagram: ${(await page.evaluate(() => window.alloyPage.caseTitle))}`));
      assert.notEqual(await textOf(page, '#case-note'), '');
    }
    // A parameter changed: the set is no longer the case, and says so.
    await page.fill('#f-L_alpha', '1000');
    await settle(page);
    assert.equal(await page.inputValue('#preset'), '');
    assert.match(await svgMarkup(page, 'tx'), /Phase diagram, 700 temperatures/);
    assert.deepEqual(page.problems, []);
    await page.context().close();
  });

  test('the gap set typed in: the line at 1000.76 K a eutectoid between two solids, a eutectic with beta the liquid, in its link too; names and colours agree', async () => {
    const keys = ['L_alpha', 'L_beta', 'G_alpha_A_g0', 'G_alpha_A_g1', 'G_alpha_B_g0', 'G_alpha_B_g1', 'G_beta_A_g0', 'G_beta_A_g1', 'G_beta_B_g0', 'G_beta_B_g1'];
    const query = '?T=1100&X=0.3&from=600&to=1300&' + keys.map((k, i) => `${k}=${EUTECTIC[i]}`).join('&');
    const page = await session.open(session.url(query), PROJECTOR);
    // As binary-alloy-diagram names it, without and with --liquid beta.
    assert.ok((await eventsOf(page)).includes('eutectoid 1000.76 K'), (await eventsOf(page)).join(' | '));
    await page.selectOption('#f-liquid', 'beta');
    await settle(page);
    assert.ok((await eventsOf(page)).includes('eutectic 1000.76 K'), (await eventsOf(page)).join(' | '));
    await page.waitForFunction(() => new URLSearchParams(location.search).get('liquid') === 'beta');
    const link = await page.evaluate(() => new URL(document.getElementById('link').href, location.href).href);
    const again = await session.open(link, PROJECTOR);
    assert.equal(await again.inputValue('#f-liquid'), 'beta');
    assert.ok((await eventsOf(again)).includes('eutectic 1000.76 K'));
    await again.context().close();
    // A link naming no phase of the model: said beside the control, two solids.
    const wrong = await session.open(session.url(query + '&liquid=water'), PROJECTOR);
    assert.match(await textOf(wrong, '#e-liquid'), /no phase of the model/);
    assert.ok((await eventsOf(wrong)).includes('eutectoid 1000.76 K'));
    await wrong.context().close();
    // The readout names the fields as the diagram does, left phase first.
    const labels = await labelsOf(page);
    const readout = (await textOf(page, '#tangents')).split('\n').slice(1).map((l) => l.split(':')[0]);
    assert.deepEqual(readout, ['α + β', 'β + α']);
    for (const name of readout) assert.ok(labels.includes(name), `${name} among ${labels}`);
    // Every stable tangent in the legend's colour.
    const legend = await page.$$eval('#gx .legend line', (l) => l.map((x) => x.getAttribute('stroke')));
    const tangents = await page.$$eval('#gx .stable-tangent', (l) => l.map((x) => x.getAttribute('stroke')));
    assert.equal(tangents.length, 2);
    for (const c of tangents) assert.ok(legend.includes(c));
    await page.locator('#t-slider').fill('900');
    const below = await page.$$eval('#gx .stable-tangent', (l) => l.map((x) => x.getAttribute('stroke')));
    assert.deepEqual(below, [tangents[0]], 'the alpha′+alpha″ tangent too');
    assert.match(await textOf(page, '#tangents'), /\nα′ \+ α″: X\(B\) = /);
    assert.ok(labels.includes('α′ + α″'));
    await page.context().close();
  });
});

test('the cooling path: amounts at X on every row sum to one, and at T they are the lever rule\'s', async () => {
  const page = await session.open(session.url('?T=1100&X=0.3'), PROJECTOR);
  await preset(page, 'eutectic');
  for (const T of ['1100', '950', '1500']) {
    await page.locator('#t-slider').fill(T);
    const path = await page.evaluate(() => window.alloyPage.coolingPath);
    assert.equal(path.rows.length, 700);
    assert.equal(path.X, 0.3);
    for (const row of path.rows) {
      const sum = row.parts.reduce((a, p) => a + p.fraction, 0);
      assert.ok(Math.abs(sum - 1) < 1e-12 && row.parts.every((p) => p.fraction >= -1e-12), `${row.T} K: ${JSON.stringify(row.parts)}`);
    }
    // The marker moves with T, and the amounts written there are the readout's.
    const y = Number(await page.getAttribute('#path .current-temperature', 'y1'));
    const yTx = Number(await page.getAttribute('#tx .current-temperature', 'y1'));
    assert.ok(Math.abs(y - yTx) < 0.01, 'the same height as on the diagram');
    const readout = await textOf(page, '#phases');
    const fractions = /one phase/.test(readout) ? [1] : (readout.match(/fraction [\d.]+/g) || []).map((f) => Number(f.slice(9)));
    const written = (await page.locator('#path .path-amount').allTextContents()).map(Number);
    assert.ok(written.length >= 1);
    for (const v of written) assert.ok(fractions.some((f) => Math.abs(f - v) <= 0.005), `${written} against ${fractions}`);
  }
  await page.context().close();
});

test('the G axis held while T moves, and let go', async () => {
  const page = await session.open(session.url('?T=1000'), PROJECTOR);
  const ticks = () => page.$$eval('#gx .frame text', (l) => l.map((t) => t.textContent).filter((t) => /^[\d.\u2212]+$/.test(t)).join(' '));
  const at1000 = await ticks();
  await page.check('#hold-g');
  await page.locator('#t-slider').fill('1400');
  assert.equal(await ticks(), at1000);
  await page.uncheck('#hold-g');
  assert.notEqual(await ticks(), at1000);
  await page.context().close();
});

describe('databases on the page', () => {
  test('from the menu: the range around the melting points, the phases as check boxes, a phase left out', async () => {
    const page = await session.open(session.url('?T=1000'), PROJECTOR);
    await page.selectOption('#db-menu', 'tdb-pb_sn');
    await page.waitForFunction(() => window.alloyPage.db !== null);
    await settle(page);
    assert.equal(await textOf(page, '#e-db'), '');
    // Pb melts at 600.6 K and Sn at 505.1 K: 300 to 700 K.
    assert.deepEqual([await page.inputValue('#f-from'), await page.inputValue('#f-to')], ['300', '700']);
    assert.ok((await eventsOf(page)).includes('eutectic 456.14 K'));
    const labels = await labelsOf(page);
    assert.equal(new Set(labels).size, labels.length, labels.join(' | '));
    for (const name of ['LIQUID', 'FCC_A1 + LIQUID', 'LIQUID + BCT_A5']) assert.ok(labels.includes(name), `${name} among ${labels.join(' | ')}`);
    const boxes = await page.$$eval('#db-phases input', (l) => l.map((b) => [b.value, b.checked]));
    assert.deepEqual(boxes, [['LIQUID', true], ['FCC_A1', true], ['BCT_A5', true]]);
    await page.uncheck('#db-phases input[value="BCT_A5"]');
    await page.waitForFunction(() => window.alloyPage.db.names.length === 2);
    await settle(page);
    assert.match(await textOf(page, '#db-status'), /: LIQUID, FCC_A1\.$/);
    assert.equal(await page.isChecked('#db-phases input[value="BCT_A5"]'), false);
    assert.deepEqual(page.problems, []);
    await page.context().close();
  });

  test('a link made with a small database reopens with it loaded; one too large says so', async () => {
    const page = await session.open(session.url('?T=1000'), PROJECTOR);
    await page.selectOption('#db-menu', 'tdb-al_zn');
    await page.waitForFunction(() => window.alloyPage.db !== null);
    await settle(page);
    await page.uncheck('#db-phases input[value="HCP_A3"]');
    await page.waitForFunction(() => window.alloyPage.db.names.length === 2);
    await settle(page);
    await page.locator('#t-slider').fill('600');
    await page.waitForFunction(() => /[?&]db=/.test(location.search) && /T=600/.test(location.search));
    const link = await page.evaluate(() => new URL(document.getElementById('link').href, location.href).href);
    assert.equal(await textOf(page, '#link-note'), '');
    const again = await session.open(link, PROJECTOR);
    await again.waitForFunction(() => window.alloyPage.db !== null);
    await settle(again);
    assert.deepEqual(await again.evaluate(() => [window.alloyPage.db.file, window.alloyPage.db.names, window.alloyPage.state.T]),
      ['al_zn.tdb', ['LIQUID', 'FCC_A1'], 600]);
    // The same pictures (but for the page's own count of systems loaded).
    const picture = (p, id) => svgMarkup(p, id).then((m) => m.replace(/ data-diagram="[^"]*"/, ''));
    for (const id of ['tx', 'gx', 'phases']) assert.equal(await picture(again, id), await picture(page, id), id);
    assert.deepEqual(again.problems, []);
    await again.context().close();

    // A database that does not fit in a link: the page says so plainly.
    const big = (await page.evaluate(() => document.getElementById('tdb-pb_sn').textContent)) +
      Array.from({ length: 6000 }, (_, i) => `$ ${(i * 7919) % 100003} ${Math.sin(i).toFixed(12)}\n`).join('');
    await page.setInputFiles('#db-file', { name: 'big.tdb', mimeType: 'text/plain', buffer: Buffer.from(big) });
    await page.waitForFunction(() => window.alloyPage.db.file === 'big.tdb');
    await page.waitForFunction(() => document.getElementById('link-note').textContent !== '');
    assert.match(await textOf(page, '#link-note'), /^This link does not hold big\.tdb: compressed it takes \d+ kB, more than the 48 kB a link carries\. Whoever opens the link must load the file again\.$/);
    assert.doesNotMatch(await page.evaluate(() => location.search), /db=/);
    await page.context().close();
  });

  test('a damaged database in a link is refused beside the control', async () => {
    const page = await session.open(session.url('?T=1000&db=AAAA&dbfile=x.tdb&A=PB&B=SN'), PROJECTOR);
    await page.waitForFunction(() => document.getElementById('e-db').textContent !== '');
    assert.match(await textOf(page, '#e-db'), /^The link's database x\.tdb cannot be read: /);
    assert.equal(await page.evaluate(() => window.alloyPage.db), null);
    await page.context().close();
  });
});

test('a miscibility gap with Lα = Lβ = 15000: the dome closes at its critical point, the dot on the line', async () => {
  const query = '?T=850&X=0.3&from=600&to=1300&L_alpha=15000&L_beta=15000&G_beta_A_g0=9800&G_beta_A_g1=-5&G_beta_B_g0=9800&G_beta_B_g1=-5';
  const page = await session.open(session.url(query), PROJECTOR);
  assert.ok((await eventsOf(page)).includes('critical point 902.04 K'));
  const dot = await page.$eval('#tx .critical-point', (c) => [Number(c.getAttribute('cx')), Number(c.getAttribute('cy'))]);
  // The dome's boundary is one line through the dot: its ends low on either
  // side, and no point of it higher than the dot.
  const lines = await page.$$eval('#tx .field-boundary', (l) => l.map((p) => p.getAttribute('d')));
  const points = lines.map((d) => [...d.matchAll(/[ML]([-\d.]+) ([-\d.]+)/g)].map((m) => [Number(m[1]), Number(m[2])]));
  const through = points.filter((line) => line.some(([x, y]) => Math.hypot(x - dot[0], y - dot[1]) < 0.2));
  assert.equal(through.length, 1, JSON.stringify(lines));
  const dome = through[0];
  assert.ok(dome[0][0] < dot[0] - 100 && dome[dome.length - 1][0] > dot[0] + 100, 'from the left side to the right');
  assert.ok(Math.min(...dome.map(([, y]) => y)) >= dot[1] - 0.2, 'nothing above the critical point');
  // Drawn with the pen down all the way: no break.
  assert.equal(lines[points.indexOf(dome)].match(/M/g).length, 1);
  // The field's fill reaches the dot too.
  const fill = await page.$eval('#tx .two-phase-field', (p) => p.getAttribute('d'));
  assert.ok([...fill.matchAll(/[ML]([-\d.]+) ([-\d.]+)/g)].some((m) => Math.hypot(Number(m[1]) - dot[0], Number(m[2]) - dot[1]) < 0.2));
  assert.deepEqual(page.problems, []);
  await page.context().close();
});
