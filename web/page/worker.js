// The page's long work, in a Web Worker: the diagrams (700 temperatures), a
// database read and every answer about its system.  The page builds this
// worker from its own copy of the engine and this text, so that nothing is
// fetched; it may end the worker at any moment (Cancel) and start another.
//
// The first message is {module}, the engine's WebAssembly as the page
// compiled it (engine.js); then each request is {id, call, args}, and the
// answer {id, result, ms} (ms: the time the call took here) or {id, error}.
'use strict';

let engine = null;
let started = null;

// The system of a database and the range its functions cover: one of them
// at a time, as in the engine.
const calls = {
  loadDatabase(name, bytes, a, b, phases, from, to) {
    return engine.loadDatabase(name, bytes, a, b, phases, from, to);
  },
  // Loads as loadDatabase does, checking no range, and proposes one around
  // the melting points: the highest change of the phase of pure A and of
  // pure B over the temperatures every phase covers (to 6000 K), from 0.6 of
  // the lower to 1.15 of the higher, in whole 50 K; without such a change
  // 300 K to 700 K above the lowest temperature covered.
  loadDatabaseFitted(name, bytes, a, b, phases) {
    const r = engine.loadDatabase(name, bytes, a, b, phases, 1, 0);
    if (!r.ok) return r;
    const lo = Math.max(...r.phases.map((p) => p.from));
    const hi = Math.min(...r.phases.map((p) => p.to), 6000);
    const round = (t, up) => (up ? Math.ceil(t / 50) : Math.floor(t / 50)) * 50;
    let range = { from: Math.max(lo, 300), to: Math.min(hi, Math.max(lo, 300) + 700) };
    if (hi > lo) {
      const d = engine.diagram({ database: true }, lo, hi, 150);
      const melting = ['pure A', 'pure B'].map((kind) => Math.max(...(d.ok ? d.events : []).filter((e) => e.kind === kind).map((e) => e.t)));
      if (melting.every(Number.isFinite)) {
        range = { from: Math.max(lo, round(0.6 * Math.min(...melting), false)), to: Math.min(hi, round(1.15 * Math.max(...melting), true)) };
      }
    }
    if (!(range.from < range.to)) range = { from: lo, to: hi };
    r.range = range;
    return r;
  },
  table(model, from, to, count) {
    return engine.table(model, from, to, count);
  },
  // Maps the temperatures of a diagram from index `begin` to `end` ahead of
  // the whole diagram (a database's; kept in the engine).
  mapRows(model, from, to, count, begin, end) {
    return engine.mapRows(model, from, to, count, begin, end);
  },
  // What the page shows of a model (the engine's: {params, liquid} or
  // {database: true}): the diagram when asked for (a database's coarse one,
  // every stride-th temperature, when view.stride > 1), and unless `at` is false
  // the state at T and the lever rule at X.  For a database, a temperature
  // outside the functions' range is {ok: false, range: true, refused:
  // [{field ('from', 'to' or 'T'), error}]}.
  view(model, view) {
    const refused = model.database ? rangeRefusals(view) : [];
    if (refused.length > 0) return { ok: false, range: true, refused };
    const out = { ok: true, diagram: null };
    if (view.diagram) {
      const d = view.stride > 1 ? engine.coarseDiagram(model, view.from, view.to, view.count, view.stride)
        : engine.diagram(model, view.from, view.to, view.count);
      if (!d.ok) return d;
      out.diagram = { rows: d.rows, events: d.events };
    }
    if (view.at) {
      out.at = engine.at(model, view.T);
      out.lever = engine.phasesAt(model, view.T, view.X);
      if (!out.at.ok) return out.at;
      if (!out.lever.ok) return out.lever;
    }
    return out;
  },
};

// The fields whose temperatures the database's functions do not reach (T
// only when the state at T is asked for).
function rangeRefusals(view) {
  const refused = [];
  for (const field of view.at ? ['from', 'to', 'T'] : ['from', 'to']) {
    const error = engine.databaseRangeError(view[field], view[field]);
    if (error) refused.push({ field, error });
  }
  if (refused.length === 0) {
    const error = view.at ? engine.databaseRangeError(Math.min(view.T, view.from), Math.max(view.T, view.to))
      : engine.databaseRangeError(view.from, view.to);
    if (error) refused.push({ field: 'from', error });
  }
  return refused;
}

// The first message brings the engine's WebAssembly, compiled by the page.
self.onmessage = async (event) => {
  if (event.data.module) {
    started = createAlloyEngine(instantiatedFrom(event.data.module)).then((e) => { engine = e; });
    return;
  }
  await started;
  const { id, call, args } = event.data;
  const t0 = performance.now();
  let answer;
  try {
    answer = { id, result: calls[call](...args), ms: performance.now() - t0 };
  } catch (e) {
    answer = { id, error: e && e.message ? e.message : String(e) };
  }
  self.postMessage(answer);
};
