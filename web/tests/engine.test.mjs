// The engine module in node: its answers and tables are the native programs'
// to the byte, and it reads numbers and parameter files by the console
// program's rules.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { EUTECTIC, GAP, SAMPLE, loadEngine, parameterFileText, runConsole, runDiagram, runInFolder } from './support.mjs';

const engine = await loadEngine();
// The regular solution as the engine's calls take a model.
const regular = (params, liquid = '') => ({ params, liquid });

describe('the console program\'s answer', () => {
  test('sample set at 1000 K: X1, X2, the iteration and the line as the console prints them', () => {
    const n = engine.newtonAnswer(SAMPLE, 1000);
    assert.equal(n.solved, true);
    assert.equal(engine.formatFixed(n.x1, 6), '0.426809');
    assert.equal(engine.formatFixed(n.x2, 6), '0.217009');
    assert.equal(n.iteration, 12);
    assert.equal(engine.formatFixed(n.a, 6), '-2320.069524');
    assert.equal(engine.formatFixed(n.b, 6), '-4463.365757');
    assert.equal(n.stable, true);
  });

  test('a temperature without a solution, and a tangent that is not the stable one', () => {
    assert.equal(engine.newtonAnswer(SAMPLE, 300).solved, false);
    // Just below the eutectic (1000.76 K) the gap alpha+alpha is the stable
    // state; Newton still converges, to an alpha/beta tangent above the hull.
    const n = engine.newtonAnswer(EUTECTIC, 1000);
    assert.deepEqual(engine.at(regular(EUTECTIC), 1000).fields.map((f) => f.name), ['alpha+alpha']);
    assert.deepEqual([n.solved, n.stable, n.fault.kind], [true, false, 'above-curve']);
    assert.deepEqual([engine.formatFixed(n.x1, 6), engine.formatFixed(n.x2, 6)], ['0.830014', '0.499518']);
    // Above it the same solver lands on one of the two stable tangents.
    assert.equal(engine.newtonAnswer(EUTECTIC, 1100).stable, true);
  });
});

test('the console\'s verdict on its tangent agrees with the mapper\'s tie-lines', () => {
  // Two separate parts of the engine: the console's check of the Newton
  // answer, and the lower convex hull.  A tangent the check passes is one of
  // the hull's alpha/beta tie-lines, and one it fails is none of them.
  let stable = 0;
  let unstable = 0;
  for (const values of [SAMPLE, EUTECTIC, GAP]) {
    for (let t = 300; t <= 1500; t += 25) {
      const n = engine.newtonAnswer(values, t);
      if (!n.solved) continue;
      const onHull = engine.at(regular(values), t).fields.some((f) => f.left !== f.right &&
        Math.abs((f.left === 'alpha' ? f.xl : f.xr) - n.x1) < 1e-6 &&
        Math.abs((f.left === 'beta' ? f.xl : f.xr) - n.x2) < 1e-6);
      assert.equal(n.stable, onHull, `at ${t} K`);
      if (onHull) stable++; else unstable++;
    }
  }
  assert.ok(stable > 20 && unstable > 3, `${stable} stable, ${unstable} not`);
});

describe('tables in the programs\' formats', () => {
  // [what, parameters (undefined: the sample mode), temperature]
  const cases = [
    ['sample set at 1000 K', undefined, 1000],
    ['sample set at 1200 K', undefined, 1200],
    ['sample set at 300 K, no solution', undefined, 300],
    ['a file with a gap, at 950.5 K', EUTECTIC, 950.5],
  ];
  for (const [what, values, t] of cases) {
    test(`G_Curve.txt and Line(SingleT).txt equal the console program's: ${what}`, () => {
      const run = values === undefined
        ? runConsole(`1 1 ${t}\n`)
        : runConsole(`3 1 ${t}\n`, parameterFileText(values));
      assert.equal(run.status, 0, run.err);
      const mine = engine.consoleTables(values || SAMPLE, t);
      assert.equal(mine.gCurve, run.gCurve);
      assert.equal(mine.line, run.line);
      if (t === 300) assert.equal(mine.line, '');
    });
  }

  // The page's diagram: 700 temperatures from..to, the step as
  // binary-alloy-diagram is given it.
  for (const [what, values, from, to] of [
    ['sample set, 800-1500 K', SAMPLE, 800, 1500],
    ['alpha gap with beta between its edges, 300-1500 K', EUTECTIC, 300, 1500],
    ['a gap that closes, 500-1400 K', GAP, 500, 1400],
  ]) {
    test(`the diagram table equals binary-alloy-diagram's: ${what}`, () => {
      const step = (to - from) / 699;
      const run = runDiagram(values, ['--from', String(from), '--to', String(to), '--step', String(step)]);
      assert.equal(run.status, 0, run.err);
      const mine = engine.table(regular(values), from, to, 700).table;
      assert.equal(mine.split('\n')[1].split('\t')[0], engine.formatFixed(from, 2));
      assert.equal(mine, run.table);
    });
  }
});

test('a range the mapper does not take gives no temperatures, not a crash', () => {
  for (const [from, to] of [[1500, 800], [0, 800], [800, 2e12], [800, 800]]) {
    assert.equal(engine.diagram(regular(SAMPLE, ''), from, to, 700).rows.length, 0, `${from}-${to}`);
    assert.equal(engine.table(regular(SAMPLE), from, to, 700).table, 'Temp.(K)\tRegion\tX(B) left\tX(B) right\n');
  }
});

describe('reading a number typed into a field', () => {
  const cases = [
    ['900', 900], [' -12.5 ', -12.5], ['1e3', 1000], ['+.5', 0.5], ['1E-3\n', 0.001],
    ['1e+', 'not a number: text follows the number'],
    ['12abc', 'not a number: text follows the number'],
    ['1,5', 'not a number: text follows the number'],
    ['0x10', 'not a number: text follows the number'],
    ['abc', 'not a number'], ['inf', 'not a number'], ['nan', 'not a number'],
    ['1e999', 'too large for a double'],
    ['', 'empty: a number is needed'], ['   ', 'empty: a number is needed'],
  ];
  for (const [text, expected] of cases) {
    test(JSON.stringify(text), () => {
      const r = engine.readNumber(text);
      if (typeof expected === 'number') assert.deepEqual([r.ok, r.value], [true, expected]);
      else assert.deepEqual([r.ok, r.error], [false, expected]);
    });
  }
  test('a value too small for a double reads as the correctly rounded 0 or subnormal', () => {
    assert.equal(engine.readNumber('1e-400').value, 0);
    assert.equal(engine.readNumber('4.9e-324').value, 5e-324);
  });
});

describe('a parameter file from the user\'s disk', () => {
  const good = [
    ['five lines of two', parameterFileText(SAMPLE)],
    ['one line, any white space', '900 1500\t0 0\r\n0 0 10000 -12.5 15000 -10'],
    ['text after the tenth number', parameterFileText(SAMPLE) + 'notes: the sample set\n'],
  ];
  for (const [what, text] of good) {
    test(`is read: ${what}`, () => {
      const r = engine.readParameterText('Input_Values.txt', new TextEncoder().encode(text));
      assert.equal(r.ok, true, r.error);
      assert.deepEqual(r.values, SAMPLE);
    });
  }

  // The message is the console program's own (its file mode prints it).
  const bad = [
    ['a word for the last number', '900 1500 0 0 0 0 10000 -12.5 15000 x', 'Input_Values.txt: g1 of G_beta_B: not a number'],
    ['three numbers', '1 2 3\n', 'Input_Values.txt: g1 of G_alpha_A: missing, the file ends after 3 numbers'],
    ['an empty file', '', 'Input_Values.txt: L_alpha: missing, the file ends after 0 numbers'],
    ['a number too large for a double', '1e999 1 2 3 4 5 6 7 8 9', 'Input_Values.txt: L_alpha: too large for a double'],
    ['a picture', '\x89PNG\r\n\x1a\n\0\0\0\rIHDR', 'Input_Values.txt: L_alpha: not a number'],
  ];
  for (const [what, text, message] of bad) {
    test(`is refused with the console program's reason: ${what}`, () => {
      const r = engine.readParameterText('Input_Values.txt', Buffer.from(text, 'latin1'));
      assert.deepEqual([r.ok, r.error], [false, message]);
      const run = runConsole('3 1 1000\n', Buffer.from(text, 'latin1'));
      assert.match(run.err, new RegExp(message.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')));
    });
  }

  test('is named by the user\'s file name, and a number beyond the mapper\'s range is refused', () => {
    const r = engine.readParameterText('my set.txt', new TextEncoder().encode('2e12 0 0 0 0 0 0 0 0 0'));
    assert.deepEqual([r.ok, r.error], [false, 'my set.txt: L_alpha: 2e+12 is out of range (magnitudes up to 1e+12 are mapped)']);
  });
});

test('numbers in messages are written in the native programs\' shortest form', () => {
  // binary-alloy-diagram names the first parameter out of range with
  // std::to_chars; the engine module's stand-in must write the same text.
  const values = [2e12, -3.5e15, 123456789012345680, 1.7976931348623157e308, 1e21, 9.999999999999999e22,
    -1.0000000000000002e12, 4.35e17, 5.5e100, 1e13, 1.2345678901234567e200, -7e-0 * 1e300];
  let seed = 12345;
  for (let i = 0; i < 20; i++) {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    values.push((seed / 2147483648 + 0.1) * Math.pow(10, 12 + (seed % 290)) * (seed % 2 ? -1 : 1));
  }
  for (const v of values) {
    const params = [v, 0, 0, 0, 0, 0, 0, 0, 0, 0];
    const run = runDiagram(params, ['--from', '800', '--to', '801', '--step', '1']);
    const mine = engine.checkParameters(params);
    assert.notEqual(mine, '');
    assert.equal(run.err.trim(), `binary-alloy-diagram: ${run.params}: ${mine}`, `for ${v}`);
  }
});

describe('the lever rule', () => {
  test('in a two-phase field the fractions balance the overall composition', () => {
    for (const [values, t, x] of [[SAMPLE, 1000, 0.3], [EUTECTIC, 900, 0.4], [GAP, 1100, 0.5]]) {
      const r = engine.phasesAt(regular(values), t, x);
      assert.equal(r.phases.length, 2);
      const [a, b] = r.phases;
      assert.ok(a.x < x && x < b.x);
      assert.ok(Math.abs(a.fraction + b.fraction - 1) < 1e-15);
      assert.ok(Math.abs(a.fraction * a.x + b.fraction * b.x - x) < 1e-15);
      const field = engine.at(regular(values), t).fields.find((f) => f.xl <= x && x <= f.xr);
      assert.deepEqual([a.x, b.x, r.field], [field.xl, field.xr, field.name]);
    }
  });

  test('in a single-phase region, and on a boundary', () => {
    assert.deepEqual(engine.phasesAt(regular(SAMPLE), 1000, 0.1).phases, [{ phase: 'beta', x: 0.1, fraction: 1 }]);
    assert.deepEqual(engine.phasesAt(regular(SAMPLE), 1000, 0.9).phases, [{ phase: 'alpha', x: 0.9, fraction: 1 }]);
    const f = engine.at(regular(SAMPLE), 1000).fields[0];
    const r = engine.phasesAt(regular(SAMPLE), 1000, f.xl);
    assert.deepEqual(r.phases.map((p) => p.fraction), [1, 0]);
  });
});

// The invariants are named by the engine's one rule, as binary-alloy-diagram
// writes them on its picture: with two solids (the programs' default) and
// with either phase the liquid (--liquid).
describe('invariants named as the diagram program names them', () => {
  const SETS = [
    ['the gap set', EUTECTIC, 600, 1300],
    ['a peritectic', [12000, 0, 0, 0, 0, 0, 20000, -10, 6000, -10], 400, 2100],
    ['a gap in beta', [20000, 24000, 0, 0, 0, 0, 14000, -10, 8000, -10], 600, 1600],
  ];
  const KIND = /^(eu|peri|mono|meta|syn)tect(ic|oid) \d+\.\d\d K$/;
  for (const [what, values, from, to] of SETS) {
    for (const liquid of ['', 'alpha', 'beta']) {
      test(`${what}, liquid ${liquid || 'neither'}`, () => {
        const step = (to - from) / 699;
        const run = runInFolder({ 'params.txt': parameterFileText(values) }, ['--params', 'params.txt', '--from', String(from),
          '--to', String(to), '--step', String(step), '--svg', 'd.svg', ...(liquid ? ['--liquid', liquid] : [])], 'd.svg');
        assert.equal(run.status, 0, run.err);
        const drawn = [...run.table.matchAll(/<text[^>]*>([^<]*)</g)].map((m) => m[1]).filter((t) => KIND.test(t)).sort();
        const named = engine.diagram(regular(values, liquid), from, to, 700).events.filter((e) => e.three)
          .map((e) => `${e.name} ${engine.formatFixed(e.t, 2)} K`).sort();
        assert.ok(named.length > 0);
        assert.deepEqual(named, drawn);
      });
    }
  }
  test('the gap set: a eutectoid between two solids, a eutectic with beta the liquid', () => {
    const name = (liquid) => engine.diagram(regular(EUTECTIC, liquid), 600, 1300, 700).events.filter((e) => e.three).map((e) => e.name);
    assert.deepEqual([name(''), name('beta')], [['eutectoid'], ['eutectic']]);
  });
});
