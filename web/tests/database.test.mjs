// A system from a thermodynamic database in the engine module: the same
// reader, model and mapper as binary-alloy-diagram --tdb, so the page's
// tables, curves and tangents are the program's to the byte, and its
// refusals are the program's lines under the user's file name.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { loadEngine, runInFolder, tdbText } from './support.mjs';

const engine = await loadEngine();
// The system loadDatabase read last, as the engine's calls take a model.
const DATABASE = { database: true };

// Selects a fixture's system in the engine; fails the test when refused.
function load(file, a, b, from, to, phases = '') {
  const r = engine.loadDatabase(file, tdbText(file), a, b, phases, from, to);
  assert.equal(r.ok, true, r.error);
  return r;
}

// [file, A, B, from, to, what the range holds]
const SYSTEMS = [
  ['pb_sn.tdb', 'PB', 'SN', 300, 700, 'a eutectic near 456 K'],
  ['al_zn.tdb', 'AL', 'ZN', 300, 1000, 'a gap that closes, a monotectoid and a eutectic'],
  ['al_zr.tdb', 'AL', 'ZR', 300, 1000, 'two compounds'],
];

describe('the diagram of a database system', () => {
  for (const [file, a, b, from, to, what] of SYSTEMS) {
    test(`equals binary-alloy-diagram --tdb's table and invariants: ${file}, ${what}`, () => {
      load(file, a, b, from, to);
      const step = (to - from) / 699;
      const run = runInFolder({ [file]: tdbText(file) },
        ['--tdb', file, '--components', `${a},${b}`, '--from', String(from), '--to', String(to), '--step', String(step),
          '--out', 'PhaseDiagram.txt'], 'PhaseDiagram.txt');
      assert.equal(run.status, 0, run.err);
      const mine = engine.table(DATABASE, from, to, 700);
      assert.equal(mine.ok, true, mine.error);
      assert.equal(mine.table, run.table);
      // Each invariant the program lists, at the temperature it gives.
      const d = engine.diagram(DATABASE, from, to, 700);
      for (const e of d.events.filter((x) => x.three)) {
        assert.match(run.out, new RegExp(`  ${engine.formatFixed(e.t, 2)} K  ${e.kind}: ${e.phases.join('\\+')} at`));
      }
      assert.equal(d.rows.length > 700 * 3, true);
    });
  }

  // The page draws a database's diagram first from every 16th temperature and
  // maps the rest a part at a time; the engine keeps each temperature's map.
  test('a coarse diagram, then the rest a part at a time: the rows are the whole diagram\'s, the whole diagram is the one mapped at once, to the last bit', () => {
    const rowsOf = (packed) => {
      const rows = [];
      for (let i = 0; i < packed.length;) {
        const n = packed[i + 1];
        rows.push(Array.from(packed.subarray(i, i + 3 + 4 * n)));
        i += 3 + 4 * n;
      }
      return rows;
    };
    const bits = (packed) => Buffer.from(packed.buffer, packed.byteOffset, packed.byteLength).toString('hex');
    // Al-Zn: a gap that closes, a monotectoid, a eutectic and the pure elements.
    load('al_zn.tdb', 'AL', 'ZN', 300, 1000);
    const whole = engine.diagram(DATABASE, 300, 1000, 700);
    load('al_zn.tdb', 'AL', 'ZN', 300, 1000);
    const coarse = engine.coarseDiagram(DATABASE, 300, 1000, 700, 16);
    for (let begin = 0; begin < 700; begin += 150) assert.equal(engine.mapRows(DATABASE, 300, 1000, 700, begin, begin + 150).ok, true);
    const parts = engine.diagram(DATABASE, 300, 1000, 700);
    assert.equal(bits(parts.rows), bits(whole.rows));
    assert.deepEqual(parts.events, whole.events);
    const rows = rowsOf(whole.rows);
    assert.equal(rows.length, 700);
    assert.deepEqual(rowsOf(coarse.rows), rows.filter((_, i) => i % 16 === 0 || i === 699));
    // The same invariants, located as finely.
    assert.deepEqual(coarse.events.map((e) => [e.kind, e.phases.join()]), whole.events.map((e) => [e.kind, e.phases.join()]));
    coarse.events.forEach((e, i) => assert.ok(Math.abs(e.t - whole.events[i].t) <= 1e-5, `${e.kind} at ${e.t} K and ${whole.events[i].t} K`));
    assert.ok(whole.events.length >= 4);
  });

  test('Pb-Sn: LIQUID -> FCC_A1 + BCT_A5 at 456.14 K (the assessment gives about 456 K)', () => {
    load('pb_sn.tdb', 'pb', 'sn', 300, 700);
    const eutectic = engine.diagram(DATABASE, 300, 700, 700).events.filter((e) => e.kind === 'eutectic');
    assert.equal(eutectic.length, 1);
    assert.equal(engine.formatFixed(eutectic[0].t, 2), '456.14');
    assert.deepEqual(eutectic[0].phases, ['FCC_A1', 'LIQUID', 'BCT_A5']);
    assert.equal(eutectic[0].three, true);
  });
});

describe('the G-X curves at one temperature', () => {
  // [file, A, B, T]: below the eutectic, in the liquid's two fields, and
  // with compounds.
  for (const [file, a, b, t] of [['pb_sn.tdb', 'PB', 'SN', 400], ['pb_sn.tdb', 'PB', 'SN', 500], ['al_zr.tdb', 'AL', 'ZR', 700]]) {
    test(`every phase's G, the compounds and the tangents equal --gx-at's table: ${file} at ${t} K`, () => {
      load(file, a, b, t, t);
      const run = runInFolder({ [file]: tdbText(file) }, ['--tdb', file, '--components', `${a},${b}`, '--gx-at', String(t), '--out', 'gx.txt'], 'gx.txt');
      assert.equal(run.status, 0, run.err);
      const [curves, compounds, regions] = run.table.split('\n\n\n').map((block) => block.trim().split('\n'));
      const at = engine.at(DATABASE, t);
      assert.equal(at.ok, true, at.error);
      const k = at.solutions.length + 1;
      assert.equal(curves[1], ['X(B)', ...at.solutions.map((p) => `G(${p})`), 'G(hull)'].join('\t'));
      assert.equal(at.curves.length, 999 * k);
      for (let i = 0; i < 999; i++) {
        const row = curves[2 + i].split('\t');
        const mine = [];
        for (let j = 0; j < k; j++) mine.push(engine.formatFixed(at.curves[i * k + j], 6));
        assert.deepEqual(mine, row.slice(0, k), `row ${i + 1}`);
      }
      assert.deepEqual(at.compounds.map((c) => [c.name, engine.formatFixed(c.x, 6), engine.formatFixed(c.g, 6)].join('\t')), compounds.slice(1));
      assert.deepEqual(at.fields.map((f) => [f.name, ...[f.xl, f.xr, f.gl, f.gr].map((v) => engine.formatFixed(v, 6))].join('\t')),
        regions.slice(1).map((r) => r.split('\t').slice(0, 5).join('\t')));
      if (file === 'al_zr.tdb') assert.ok(at.compounds.length >= 1, 'the compounds are points');
    });
  }
});

describe('refusals, each the program\'s line under the user\'s file name', () => {
  const pbSn = tdbText('pb_sn.tdb').toString('latin1');
  // [what, file, text, A, B, phases, the program's extra arguments]
  const cases = [
    ['a malformed phase line', 'bad.tdb', pbSn.replace('PHASE LIQUID:L %  1  1.0 !', 'PHASE LIQUID:L %  one  1.0 !'), 'PB', 'SN', '', []],
    ['a statement without its end', 'cut.tdb', pbSn.slice(0, pbSn.indexOf('FUNCTION GLIQPB') + 60), 'PB', 'SN', '', []],
    ['an element the file does not declare', 'pb_sn.tdb', pbSn, 'PB', 'ZN', '', []],
    ['a phase the file does not hold', 'pb_sn.tdb', pbSn, 'PB', 'SN', 'LIQUID,NOPE', ['--phases', 'LIQUID,NOPE']],
    ['a compound alone, which holds neither pure element', 'al_zr.tdb', tdbText('al_zr.tdb').toString('latin1'), 'AL', 'ZR', 'AL3ZR', ['--phases', 'AL3ZR']],
  ];
  for (const [what, file, text, a, b, phases, extra] of cases) {
    test(what, () => {
      const r = engine.loadDatabase(file, Buffer.from(text, 'latin1'), a, b, phases, 300, 700);
      assert.equal(r.ok, false);
      const run = runInFolder({ [file]: Buffer.from(text, 'latin1') },
        ['--tdb', file, '--components', `${a},${b}`, '--from', '300', '--to', '700', ...extra], 'PhaseDiagram.txt');
      assert.equal(run.status, 1);
      assert.equal(run.err.replace(/ \(--phases\)\n$/, '\n'), `binary-alloy-diagram: ${r.error}\n`);
    });
  }

  test('a malformed file names its line', () => {
    const r = engine.loadDatabase('bad.tdb', Buffer.from(cases[0][2], 'latin1'), 'PB', 'SN', '', 300, 700);
    assert.match(r.error, /^bad\.tdb:50: /);
  });

  test('an unsupported phase is refused by name, and leaving it out in the Phases field works', () => {
    const text = tdbText('ag_cu_ni.tdb');
    const r = engine.loadDatabase('ag_cu_ni.tdb', text, 'CU', 'NI', '', 1000, 1800);
    assert.equal(r.ok, false);
    assert.match(r.error, /^ag_cu_ni\.tdb:\d+: phase NI3_ORDERED: .* is not supported; leave the phase out in the Phases field$/);
    const run = runInFolder({ 'ag_cu_ni.tdb': text }, ['--tdb', 'ag_cu_ni.tdb', '--components', 'CU,NI'], 'PhaseDiagram.txt');
    assert.equal(run.err, `binary-alloy-diagram: ${r.error.replace('in the Phases field', 'with --phases')}\n`);
    const ok = engine.loadDatabase('ag_cu_ni.tdb', text, 'CU', 'NI', 'LIQUID, FCC_A1', 1000, 1800);
    assert.equal(ok.ok, true, ok.error);
    assert.deepEqual(ok.phases.map((p) => p.name), ['LIQUID', 'FCC_A1']);
  });

  test('temperatures outside a function\'s range, at loading and afterwards', () => {
    const r = engine.loadDatabase('pb_sn.tdb', tdbText('pb_sn.tdb'), 'PB', 'SN', '', 200, 700);
    assert.deepEqual([r.ok, r.range], [false, true]);
    const run = runInFolder({ 'pb_sn.tdb': tdbText('pb_sn.tdb') }, ['--tdb', 'pb_sn.tdb', '--components', 'PB,SN', '--from', '200', '--to', '700'], 'PhaseDiagram.txt');
    assert.equal(run.err, `binary-alloy-diagram: ${r.error} (--from)\n`);
    assert.match(r.error, /is defined from 298\.15 K to 2100 K, not at 200 K$/);
    load('pb_sn.tdb', 'PB', 'SN', 300, 700);
    assert.match(engine.databaseRangeError(300, 2500), /not at 2500 K$/);
    assert.equal(engine.databaseRangeError(300, 2100), '');
    assert.equal(engine.diagram(DATABASE, 250, 700, 700).ok, false);
    assert.equal(engine.at(DATABASE, 3000).ok, false);
  });

  test('a refused load leaves the system held before', () => {
    load('al_zr.tdb', 'AL', 'ZR', 300, 1000);
    const before = engine.table(DATABASE, 300, 1000, 700).table;
    assert.equal(engine.loadDatabase('bad.tdb', Buffer.from(cases[0][2], 'latin1'), 'PB', 'SN', '', 300, 700).ok, false);
    assert.equal(engine.loadDatabase('pb_sn.tdb', tdbText('pb_sn.tdb'), 'PB', 'SN', '', 100, 700).ok, false);
    assert.equal(engine.table(DATABASE, 300, 1000, 700).table, before);
  });
});

describe('the lever rule', () => {
  test('in a two-phase field the fractions balance the overall composition', () => {
    for (const [file, a, b, t, x] of [['pb_sn.tdb', 'PB', 'SN', 400, 0.5], ['pb_sn.tdb', 'PB', 'SN', 500, 0.4], ['al_zr.tdb', 'AL', 'ZR', 700, 0.1]]) {
      load(file, a, b, t, t);
      const r = engine.phasesAt(DATABASE, t, x);
      assert.equal(r.phases.length, 2, `${file} ${t} K X = ${x}`);
      const [p, q] = r.phases;
      assert.ok(p.x < x && x < q.x);
      assert.ok(Math.abs(p.fraction + q.fraction - 1) < 1e-15);
      assert.ok(Math.abs(p.fraction * p.x + q.fraction * q.x - x) < 1e-15);
      const field = engine.at(DATABASE, t).fields.find((f) => f.xl <= x && x <= f.xr);
      assert.deepEqual([p.phase, q.phase, p.x, q.x, r.field], [field.left, field.right, field.xl, field.xr, field.name]);
    }
  });

  test('in a single-phase region: the one phase, whole', () => {
    load('pb_sn.tdb', 'PB', 'SN', 300, 700);
    assert.deepEqual(engine.phasesAt(DATABASE, 650, 0.5), { ok: true, field: 'LIQUID', phases: [{ phase: 'LIQUID', x: 0.5, fraction: 1 }] });
    assert.deepEqual(engine.phasesAt(DATABASE, 400, 0.01).phases, [{ phase: 'FCC_A1', x: 0.01, fraction: 1 }]);
  });
});
