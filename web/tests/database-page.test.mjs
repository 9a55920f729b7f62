// The page with a database loaded, in headless Chromium: the control, the
// diagram of the database's phases, the G-X panel, the lever rule, the
// refusals beside the control, and the way back to the regular solution.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { TDB_DIR, pageSession, pixelOf, settle, svgMarkup, tdbText, textOf } from './support.mjs';
import { join } from 'node:path';

const session = pageSession();

// The page over 300-700 K with Pb-Sn loaded from the fixture.
async function pbSnPage(query = '?from=300&to=700&T=500&X=0.3') {
  const page = await session.open(session.url(query));
  await page.setInputFiles('#db-file', join(TDB_DIR, 'pb_sn.tdb'));
  await page.waitForFunction(() => window.alloyPage.db !== null || document.getElementById('e-db').textContent !== '');
  await settle(page);
  assert.equal(await textOf(page, '#e-db'), '');
  return page;
}

describe('Pb-Sn from the database file', () => {
  test('the elements come from the file; the diagram shows the eutectic line near 456 K and the phases by name', async () => {
    const page = await pbSnPage();
    assert.deepEqual([await page.inputValue('#db-a'), await page.inputValue('#db-b')], ['PB', 'SN']);
    assert.match(await textOf(page, '#db-status'), /^PB–SN from pb_sn\.tdb: LIQUID, FCC_A1, BCT_A5\.$/);
    assert.match(await textOf(page, '#events'), /eutectic at 456\.14 K: FCC_A1 0\.\d{6}, LIQUID 0\.\d{6}, BCT_A5 0\.\d{6}/);
    // One three-phase line, at the eutectic's height, across its three compositions.
    const lines = page.locator('#tx .three-phase');
    assert.equal(await lines.count(), 1);
    const y = Number(await lines.getAttribute('y1'));
    const at = await pixelOf(page, 0.5, 456.14);
    assert.ok(Math.abs(y - at.svgY) < 0.6, `the line at ${y}, 456.14 K at ${at.svgY}`);
    const labels = await page.locator('#tx .field-label').allTextContents();
    // The (Sn) region is too narrow for its name; the others are named.
    for (const name of ['LIQUID', 'FCC_A1', 'FCC_A1 + LIQUID', 'FCC_A1 + BCT_A5']) assert.ok(labels.includes(name), `${name} among ${labels}`);
    assert.match(await svgMarkup(page, 'tx'), /PB–SN from pb_sn\.tdb, 700 temperatures/);
    // The regular solution's parameters rest meanwhile.
    assert.equal(await page.isDisabled('#f-L_alpha'), true);
    assert.equal(await page.isHidden('#newton'), true);
    const everything = (await page.evaluate(() => document.body.innerText)) + (await svgMarkup(page, 'gx')) + (await svgMarkup(page, 'tx'));
    assert.doesNotMatch(everything, /NaN|Infinity|undefined/);
    assert.deepEqual(page.problems, []);
    await page.context().close();
  });

  test('the G-X panel follows the slider: every phase\'s curve and the hull\'s tangents', async () => {
    const page = await pbSnPage();
    for (const phase of ['LIQUID', 'FCC_A1', 'BCT_A5']) {
      assert.equal(await page.locator(`#gx path[data-phase="${phase}"]`).count(), 1, phase);
    }
    // 500 K: the liquid between two fields.
    assert.equal(await page.locator('#gx .stable-tangent').count(), 2);
    assert.match(await textOf(page, '#tangents'), /^Stable common tangents \(lower convex hull\):\nFCC_A1 \+ LIQUID: X\(B\) = 0\.\d{6} and 0\.\d{6}, tangent slope/);
    await page.locator('#t-slider').fill('400');
    await settle(page);
    assert.match(await svgMarkup(page, 'gx'), /T = 400 K/);
    assert.equal(await page.locator('#gx .stable-tangent').count(), 1);
    assert.match(await textOf(page, '#tangents'), /\nFCC_A1 \+ BCT_A5: X\(B\) = /);
    assert.deepEqual(page.problems, []);
    await page.context().close();
  });

  test('a click on the diagram gives the phases there by the lever rule', async () => {
    const page = await pbSnPage();
    const p = await pixelOf(page, 0.5, 400);
    await page.mouse.click(p.x, p.y);
    await settle(page);
    const lines = (await textOf(page, '#phases')).split('\n');
    assert.match(lines[0], /^At T = 400 K, X\(B\) = 0\.500: two phases \(lever rule\)$/);
    const parts = lines.slice(1).map((l) => l.match(/^(\S+): X\(B\) = ([\d.]+), fraction ([\d.]+)$/));
    assert.deepEqual(parts.map((m) => m && m[1]), ['FCC_A1', 'BCT_A5']);
    const [a, b] = parts.map((m) => ({ x: Number(m[2]), f: Number(m[3]) }));
    assert.ok(Math.abs(a.f * a.x + b.f * b.x - 0.5) < 2e-6);
    assert.equal(await page.locator('#tx .tie-line').count(), 1);
    // Above the liquidus: the liquid alone.
    const q = await pixelOf(page, 0.5, 650);
    await page.mouse.click(q.x, q.y);
    await settle(page);
    assert.match(await textOf(page, '#phases'), /: one phase, LIQUID\.$/);
    await page.context().close();
  });

  test('a new range is drawn first from every 16th temperature, then whole, with a temperature moved meanwhile', async () => {
    const page = await pbSnPage();
    // The temperatures each drawing of the diagram names in its title.
    await page.evaluate(() => {
      window.drawn = [];
      window.fields = [];
      const tx = document.getElementById('tx');
      new MutationObserver(() => {
        const m = tx.textContent.match(/, (\d+) temperatures/);
        if (m && window.drawn[window.drawn.length - 1] !== Number(m[1])) {
          window.drawn.push(Number(m[1]));
          window.fields.push(tx.querySelector('.fields').innerHTML);
        }
      }).observe(tx, { subtree: true, childList: true, characterData: true, attributes: true });
    });
    // The rest of the diagram held back until T has moved.
    await page.evaluate(() => {
      const worker = jobs.worker;
      const send = worker.postMessage.bind(worker);
      const held = [];
      worker.postMessage = (m) => (m.call === 'mapRows' ? held.push(m) : send(m));
      window.release = () => { for (const m of held.splice(0)) send(m); worker.postMessage = send; };
    });
    await page.fill('#f-to', '650');
    await page.waitForFunction(() => window.drawn.length > 0);
    await page.fill('#f-T', '400');
    await page.waitForFunction(() => document.getElementById('phases').textContent.startsWith('At T = 400 K'));
    assert.deepEqual(await page.evaluate(() => window.drawn), [45]);
    await page.evaluate(() => window.release());
    await settle(page);
    assert.deepEqual(await page.evaluate(() => window.drawn), [45, 700]);
    // The whole diagram's fields, not the coarse one's under its title: their
    // edges run through the temperatures between every 16th.
    const [coarse, whole] = await page.evaluate(() => window.fields);
    const vertices = (markup) => [...markup.matchAll(/ d="([^"]*)"/g)].reduce((n, m) => n + m[1].split(/[ML]/).length - 1, 0);
    assert.ok(vertices(whole) > 2 * vertices(coarse), `${vertices(whole)} vertices against ${vertices(coarse)}`);
    const timing = await page.evaluate(() => window.alloyPage.timings.at(-1));
    assert.ok(timing.firstMs < timing.totalMs, JSON.stringify(timing));
    // The whole diagram is drawn with the temperature moved meanwhile, and is
    // the table binary-alloy-diagram --tdb writes (the page's download).
    assert.match(await svgMarkup(page, 'tx'), />400 K</);
    assert.match(await textOf(page, '#phases'), /^At T = 400 K/);
    const rows = await page.evaluate(() => window.alloyPage.diagram.rows.map((r) => r.T));
    assert.deepEqual([rows.length, rows[0], rows[699]], [700, 300, 650]);
    assert.match(await textOf(page, '#events'), /eutectic at 456\.14 K/);
    assert.deepEqual(page.problems, []);
    await page.context().close();
  });

  test('a file with compounds draws them as points', async () => {
    const page = await session.open(session.url('?from=300&to=1000&T=700'));
    await page.fill('#db-a', 'AL');
    await page.fill('#db-b', 'ZR');
    await page.setInputFiles('#db-file', join(TDB_DIR, 'al_zr.tdb'));
    await page.waitForFunction(() => window.alloyPage.db !== null);
    await settle(page);
    assert.ok(await page.locator('#gx .compound-point').count() >= 1);
    assert.match(await textOf(page, '#db-status'), /AL3ZR \(X = 0\.2500\)/);
    assert.deepEqual(page.problems, []);
    await page.context().close();
  });
});

describe('refusals beside the control; the last good state stays', () => {
  test('a bad file shows its FILE:LINE error', async () => {
    const page = await pbSnPage();
    const tx = await svgMarkup(page, 'tx');
    const broken = tdbText('pb_sn.tdb').toString('latin1').replace('PHASE LIQUID:L %  1  1.0 !', 'PHASE LIQUID:L %  one  1.0 !');
    await page.setInputFiles('#db-file', { name: 'broken.tdb', mimeType: 'text/plain', buffer: Buffer.from(broken, 'latin1') });
    await page.waitForFunction(() => document.getElementById('e-db').textContent !== '');
    assert.match(await textOf(page, '#e-db'), /^broken\.tdb:50: PHASE LIQUID/);
    assert.match(await textOf(page, '#db-status'), /^Still showing PB–SN from pb_sn\.tdb\.$/);
    assert.equal(await svgMarkup(page, 'tx'), tx);
    assert.deepEqual(page.problems, []);
    await page.context().close();
  });

  test('elements, phases and temperatures the database does not allow', async () => {
    const page = await pbSnPage();
    const tx = await svgMarkup(page, 'tx');
    // An element the file does not declare: the file picked is selected again.
    await page.fill('#db-b', 'ZN');
    await page.dispatchEvent('#db-b', 'change');
    await settle(page);
    assert.match(await textOf(page, '#e-db'), /^pb_sn\.tdb: .*ZN/);
    await page.fill('#db-b', 'SN');
    await page.uncheck('#db-phases input[value="BCT_A5"]');
    await page.waitForFunction(() => window.alloyPage.db.names.length === 2);
    await settle(page);
    assert.equal(await textOf(page, '#e-db'), '');
    assert.match(await textOf(page, '#db-status'), /: LIQUID, FCC_A1\.$/);
    // Temperatures below the functions' 298.15 K, in the fields.
    await page.fill('#f-from', '200');
    await settle(page);
    assert.match(await textOf(page, '#e-from'), /is defined from 298\.15 K to 2100 K, not at 200 K$/);
    await page.fill('#f-T', '2500');
    await settle(page);
    assert.match(await textOf(page, '#e-T'), /not at 2500 K$/);
    assert.notEqual(await svgMarkup(page, 'tx'), tx);  // the phases changed
    const now = await svgMarkup(page, 'tx');
    await page.fill('#f-to', '2200');
    await settle(page);
    assert.match(await textOf(page, '#e-to'), /not at 2200 K$/);
    assert.equal(await svgMarkup(page, 'tx'), now);
    // Back in the regular solution the refused values are taken.
    await page.click('#db-close');
    await settle(page);
    for (const key of ['from', 'to', 'T']) assert.equal(await textOf(page, `#e-${key}`), '', key);
    assert.deepEqual(await page.evaluate(() => [window.alloyPage.state.from, window.alloyPage.state.to, window.alloyPage.state.T]), [200, 2200, 2500]);
    assert.deepEqual(page.problems, []);
    await page.context().close();
  });

  test('a file picked takes its range from the database; a range it does not cover is refused when the system is chosen again', async () => {
    const page = await session.open(session.url('?from=100&to=2000&T=500'));
    await page.setInputFiles('#db-file', join(TDB_DIR, 'pb_sn.tdb'));
    await page.waitForFunction(() => window.alloyPage.db !== null);
    await settle(page);
    assert.equal(await textOf(page, '#e-db'), '');
    assert.deepEqual(await page.evaluate(() => [window.alloyPage.state.from, window.alloyPage.state.to, window.alloyPage.state.T]), [300, 700, 500]);
    await page.click('#db-close');
    await settle(page);
    await page.fill('#f-from', '100');
    await settle(page);
    const tx = await svgMarkup(page, 'tx');
    await page.dispatchEvent('#db-b', 'change');
    await page.waitForFunction(() => document.getElementById('e-db').textContent !== '');
    assert.match(await textOf(page, '#e-db'), /^pb_sn\.tdb: .* is defined from 298\.15 K to 2100 K, not at 100 K \(the diagram runs from 100 to 700 K, T = 500 K\)$/);
    assert.equal(await textOf(page, '#db-status'), 'The regular solution stays.');
    assert.equal(await page.evaluate(() => window.alloyPage.db), null);
    assert.equal(await svgMarkup(page, 'tx'), tx);
    assert.deepEqual(page.problems, []);
    await page.context().close();
  });

  test('back to the regular solution: the sample set\'s answer and the parameters again', async () => {
    // The database's range (300-700 K) took T to 500 K; back at 1000 K.
    const page = await pbSnPage('?T=1000&X=0.3');
    assert.equal(await page.inputValue('#f-T'), '500');
    await page.click('#db-close');
    await settle(page);
    await page.fill('#f-T', '1000');
    assert.match(await textOf(page, '#newton'), /\nX1 = 0\.426809\nX2 = 0\.217009\nIteration = 12\n/);
    assert.equal(await page.isDisabled('#f-L_alpha'), false);
    assert.equal(await page.locator('#tx .three-phase').count(), 0);
    assert.match(await svgMarkup(page, 'tx'), /Phase diagram, 700 temperatures/);
    assert.deepEqual(page.problems, []);
    await page.context().close();
  });
});
