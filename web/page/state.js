// The page's state and its URL: the ten parameters and which phase, if
// either, is the liquid, the temperature, the overall composition and the
// diagram's temperature range.
//
//   ?T=1000&X=0.3&from=800&to=1500&L_alpha=900&L_beta=1500&G_alpha_A_g0=0&...&liquid=beta
//
// Whatever the query leaves out is the sample set at 1000 K, X = 0.3, over
// 800-1500 K, with two solids (no liquid: the programs' default).  Values are written in JavaScript's shortest form, which reads
// back as the same double, so a link reproduces the page to the last bit.
'use strict';

const PARAMETER_KEYS = [
  'L_alpha', 'L_beta',
  'G_alpha_A_g0', 'G_alpha_A_g1', 'G_alpha_B_g0', 'G_alpha_B_g1',
  'G_beta_A_g0', 'G_beta_A_g1', 'G_beta_B_g0', 'G_beta_B_g1',
];

// The console program's sample set, in the same order.
const SAMPLE_PARAMETERS = [900, 1500, 0, 0, 0, 0, 10000, -12.5, 15000, -10];

// The liquid of the regular solution, as the engine takes it: it names the
// invariants (a eutectic needs a liquid; with two solids the same line is a
// eutectoid) and changes no number.
const LIQUIDS = ['', 'alpha', 'beta'];

const DEFAULT_STATE = Object.freeze({
  params: SAMPLE_PARAMETERS,
  liquid: '',
  T: 1000,
  X: 0.3,
  from: 800,
  to: 1500,
});

// Textbook cases in one click: regular-solution sets whose diagrams show one
// feature each, plainly (beta is the liquid: the phase of higher entropy,
// g1 = -10 J/(mol K) and melting at g0/10 K; -20 and g0/20 K for the lens,
// which a larger entropy of melting makes wide enough to see).  Made up for teaching, not
// assessments of real alloys.  The diagram names each feature with its
// temperature (found by the mapper, not written here).
const PRESETS = [
  { id: 'lens', title: 'isomorphous lens', name: 'Isomorphous: a lens between the melting points', params: [0, 0, 0, 0, 0, 0, 24000, -20, 32000, -20], liquid: 'beta', from: 1000, to: 1800, T: 1400, X: 0.5 },
  { id: 'eutectic', title: 'eutectic', name: 'Eutectic: a gap in alpha under an ideal liquid', params: [20000, 0, 0, 0, 0, 0, 9800, -5, 9800, -5], liquid: 'beta', from: 700, to: 2000, T: 1100, X: 0.3 },
  { id: 'peritectic', title: 'peritectic', name: 'Peritectic: melting points far apart, a gap in alpha', params: [12000, 0, 0, 0, 0, 0, 20000, -10, 6000, -10], liquid: 'beta', from: 400, to: 2100, T: 700, X: 0.8 },
  { id: 'gap', title: 'miscibility gap', name: 'Miscibility gap with its critical point', params: [20000, 0, 0, 0, 0, 0, 1e5, 0, 1e5, 0], liquid: '', from: 700, to: 1400, T: 1000, X: 0.4 },
  { id: 'monotectic', title: 'monotectic', name: 'Monotectic: a gap in the liquid', params: [20000, 24000, 0, 0, 0, 0, 14000, -10, 8000, -10], liquid: 'beta', from: 600, to: 1600, T: 1300, X: 0.4 },
  { id: 'congruent', title: 'congruent minimum', name: 'Congruent minimum: a liquid lower in energy when mixed', params: [0, -12000, 0, 0, 0, 0, 12000, -10, 12000, -10], liquid: 'beta', from: 600, to: 1400, T: 1000, X: 0.5 },
];

// Every key of the URL in order: the temperature, the composition, the range,
// then the parameters.
const STATE_KEYS = ['T', 'X', 'from', 'to', ...PARAMETER_KEYS];

function copyState(s) {
  return { params: s.params.slice(), liquid: s.liquid, T: s.T, X: s.X, from: s.from, to: s.to };
}

// The text of key in a state.
function stateValue(s, key) {
  const i = PARAMETER_KEYS.indexOf(key);
  return i >= 0 ? s.params[i] : s[key];
}

function setStateValue(s, key, value) {
  const i = PARAMETER_KEYS.indexOf(key);
  if (i >= 0) s.params[i] = value; else s[key] = value;
}

// The query of a state; the liquid only when there is one.
function stateToQuery(s) {
  const q = new URLSearchParams();
  for (const key of STATE_KEYS) q.set(key, String(stateValue(s, key)));
  if (s.liquid) q.set('liquid', s.liquid);
  return '?' + q.toString();
}

// The liquid a query names: '' when none, or null when it names something
// else (the caller says so).
function queryLiquid(search) {
  const q = new URLSearchParams(search);
  if (!q.has('liquid')) return '';
  const name = q.get('liquid');
  return LIQUIDS.includes(name) ? name : null;
}

// The texts a query gives for each key it has (unknown keys are ignored): the
// caller reads and checks them like typed text.
function queryTexts(search) {
  const q = new URLSearchParams(search);
  const texts = {};
  for (const key of STATE_KEYS) {
    if (q.has(key)) texts[key] = q.get(key);
  }
  return texts;
}

if (typeof module !== 'undefined') {
  module.exports = {
    PARAMETER_KEYS, SAMPLE_PARAMETERS, LIQUIDS, DEFAULT_STATE, STATE_KEYS, PRESETS,
    copyState, stateValue, setStateValue, stateToQuery, queryTexts, queryLiquid,
  };
}
