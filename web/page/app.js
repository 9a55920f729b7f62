// The page: fields, slider, file, pointer and downloads feed one state; every
// change is checked, and only a good one replaces the state and is drawn.
// All numbers come from the engine (WebAssembly): the number reader, the
// parameter file reader, the model, the Newton solver, the mapper, the
// formatter and the table writers are the programs' own.
//
// The engine runs twice: here, for what is quick and bounded (a number read,
// the regular solution at one temperature), and in a Web Worker for what may
// take long (a diagram, a database and its system), which the user can
// cancel.  Names from a file or a link reach the page as text only.
'use strict';

const DIAGRAM_TEMPERATURES = 700;
// A database's diagram comes in two steps, as the general mapper takes
// longer than a frame for the 700 temperatures: first every COARSE_STRIDE-th
// temperature (and the last), with its invariants located as finely as in
// the whole diagram, then the rest, REFINE_ROWS temperatures a request, so
// that a change asked for meanwhile waits for one part at most.
const COARSE_STRIDE = 16;
const REFINE_ROWS = 100;
const MAX_FILE_BYTES = 64 * 1024 * 1024;

// Steps of the arrow keys in a field (Shift: ten times as much).
function keyStep(key) {
  if (key.endsWith('_g1')) return 0.5;
  if (key === 'X') return 0.01;
  if (key === 'T' || key === 'from' || key === 'to') return 10;
  return 100;
}

const page = {
  engine: null,
  shown: null,     // the last state drawn in full, with its diagram and system:
  shownDiagram: null,
  shownDb: null,
  state: null,
  diagram: null,   // {rows, events, from, to, key}
  db: null,        // the database system shown instead of the parameters' model:
                   // {file, elementA, elementB, phases, names, style, serial}
  dbFile: null,    // the last database file picked: {name, bytes}
  timings: [],     // every full recompute of the diagram, from the change: {firstMs, firstBusyMs,
                   // firstPaintMs, firstEngineMs, engineMs, totalMs, busyMs, paintMs} (first: a
                   // database's coarse drawing; ...Ms: drawn and laid out; busy: and painted, without
                   // the wait for the screen's next frame; paint: until that frame is painted)
  atWaiting: null, // the panels at T of a change, waiting to be drawn with its diagram: {draw}
  ready: false,
};
window.alloyPage = page;
// True when the worker has nothing to do and nothing waits to be drawn (for
// the tests).
page.idle = () => jobs.pending.size === 0 && page.atWaiting === null;

function $(id) { return document.getElementById(id); }

// Writes an element's text or a property only when it changes: a write of
// the same value still has the browser lay the page out again.
function setText(id, text) {
  const e = $(id);
  if (e.textContent !== text) e.textContent = text;
}

function setProperty(e, name, value) {
  if (e[name] !== value) e[name] = value;
}

// --------------------------------------------------------------------------
// The worker.  Requests wait in the order sent; a request that has taken
// more than a moment shows the busy bar with its Cancel button, which ends
// the worker (and so the request) and starts a new one.

const BUSY_AFTER_MS = 300;

const jobs = {
  worker: null,
  url: null,
  next: 1,
  pending: new Map(),  // id -> {resolve, reject, what, since}
  timer: 0,
};

function workerUrl() {
  if (!jobs.url) {
    const code = [$('engine-script').textContent, $('engine-module').textContent, $('worker-source').textContent].join('\n');
    jobs.url = URL.createObjectURL(new Blob([code], { type: 'text/javascript' }));
  }
  return jobs.url;
}

function startWorker() {
  const worker = new Worker(workerUrl());
  worker.onmessage = (event) => {
    const { id, result, error, ms } = event.data;
    const job = jobs.pending.get(id);
    if (!job) return;
    jobs.pending.delete(id);
    showBusy();
    if (error !== undefined) job.reject(new Error(error));
    else job.resolve({ result, ms });
  };
  worker.onerror = (event) => {
    event.preventDefault();
    failAll(new Error('the engine stopped: ' + (event.message || 'unknown error')));
  };
  worker.postMessage({ module: page.module });
  jobs.worker = worker;
}

function failAll(reason) {
  const waiting = [...jobs.pending.values()];
  jobs.pending.clear();
  showBusy();
  for (const job of waiting) job.reject(reason);
}

// Runs call(...args) in the worker; resolves to {result, ms}.  `what` names
// the work on the busy bar.
function compute(what, call, ...args) {
  const id = jobs.next++;
  return new Promise((resolve, reject) => {
    jobs.pending.set(id, { resolve, reject, what, since: performance.now() });
    jobs.worker.postMessage({ id, call, args });
    showBusy();
  });
}

// The busy bar: shown while the oldest request has run for BUSY_AFTER_MS or
// more, with the seconds it has taken.
function showBusy() {
  clearTimeout(jobs.timer);
  const oldest = jobs.pending.values().next().value;
  const bar = $('busy');
  if (!oldest) { bar.hidden = true; return; }
  const age = performance.now() - oldest.since;
  if (age >= BUSY_AFTER_MS) {
    bar.hidden = false;
    $('busy-text').textContent = `${oldest.what}\u2026 ${(age / 1000).toFixed(1)} s`;
  }
  jobs.timer = setTimeout(showBusy, age >= BUSY_AFTER_MS ? 200 : BUSY_AFTER_MS - age);
}

class Cancelled extends Error {}

function cancelWork() {
  jobs.worker.terminate();
  startWorker();
  failAll(new Cancelled('cancelled'));
  // The page goes back to what it last drew in full, the system included: a
  // database whose diagram never came is dropped.
  page.refining = null;
  page.atWaiting = null;
  if (page.db !== page.shownDb) {
    page.db = page.shownDb;
    setDatabaseMode(page.db !== null);
    $('db-status').textContent = page.db ? `${page.db.elementA}\u2013${page.db.elementB} from ${page.db.file}.` : 'The regular solution stays.';
  }
  // The new worker holds no database: the one shown is read into it again.
  if (page.db) {
    const s = page.shown || page.state;
    compute(`Reading ${page.db.file} again`, 'loadDatabase', page.db.file, page.db.bytes, page.db.elementA, page.db.elementB,
      page.db.phaseText, Math.min(s.from, s.T), Math.max(s.to, s.T)).catch(() => {});
  }
  if (page.shown) {
    page.state = copyState(page.shown);
    fillFields(page.state);
    page.diagram = page.shownDiagram;
  }
  $('busy-note').textContent = 'Cancelled: the page shows the last values it finished.';
}

// Fixed decimals by the programs' formatter; a dash for anything not finite.
function fixed(v, decimals) {
  return Number.isFinite(v) ? page.engine.formatFixed(v, decimals) : '\u2014';
}

// A temperature as typed or picked, for labels.
function kelvin(t) {
  return Number.isFinite(t) ? String(Math.round(t * 1e6) / 1e6) : '\u2014';
}

function showError(key, message) {
  const e = $('e-' + key);
  e.textContent = message;
  const input = $('f-' + key);
  if (input) input.setAttribute('aria-invalid', message ? 'true' : 'false');
}

// Reads one field's text into a copy of the state; returns {state} or {error}.
function readField(base, key, text) {
  const r = page.engine.readNumber(text);
  if (!r.ok) return { error: r.error };
  const v = r.value;
  const next = copyState(base);
  setStateValue(next, key, v);
  if (PARAMETER_KEYS.includes(key)) {
    const limit = page.engine.checkParameters(next.params);
    if (limit) return { error: limit };
  } else if (key === 'T') {
    if (!(v > 0)) return { error: 'the temperature must be above 0 K' };
    if (!(v <= 1e12)) return { error: 'the mapper takes temperatures up to 1e12 K' };
  } else if (key === 'X') {
    if (!(v > 0 && v < 1)) return { error: 'X(B) must lie between 0 and 1' };
  } else if (key === 'from') {
    if (!(v > 0)) return { error: 'the temperatures must be above 0 K' };
    if (!(v < next.to)) return { error: `must be below the upper end, ${kelvin(next.to)} K` };
  } else {
    if (!(v <= 1e12)) return { error: 'the mapper takes temperatures up to 1e12 K' };
    if (!(v > next.from)) return { error: `must be above the lower end, ${kelvin(next.from)} K` };
  }
  // A database's functions are defined over a range of temperatures: the
  // worker checks that range before it maps (render).
  return { state: next };
}

function setField(key, value) {
  $('f-' + key).value = String(value);
  showError(key, '');
}

function fillFields(s) {
  for (const key of STATE_KEYS) setField(key, stateValue(s, key));
  $('f-liquid').value = s.liquid;
}

// --------------------------------------------------------------------------
// Drawing

// The model shown, as the engine takes it: the database system when one is
// loaded, else the regular solution of the state.  The page asks the same
// questions of either (diagram, at, phasesAt, table).
const DATABASE = Object.freeze({ database: true });
function modelOf(s) {
  return page.db ? DATABASE : { params: s.params, liquid: s.liquid };
}

// What the diagram of a state depends on.
function diagramKey(s) {
  if (page.db) return `database ${page.db.serial}|${s.from}|${s.to}`;
  return s.params.join(',') + '|' + s.liquid + '|' + s.from + '|' + s.to;
}

// The diagram as the page keeps it, from the engine's answer for state s.
function diagramOf(d, s, key) {
  const db = page.db;
  const common = { rows: parseRows(d.rows, db ? db.names : undefined), events: d.events, from: s.from, to: s.to, key };
  if (!db) return Object.assign(common, { title: page.caseTitle ? `Phase diagram: ${page.caseTitle}` : '' });
  return Object.assign(common, { style: db.style, title: `${db.elementA}\u2013${db.elementB} from ${db.file}`, xlabel: `X(${db.elementB})` });
}

// What the state at T and the lever rule depend on: the model, T and X.
function atKey(s) {
  return (page.db ? `database ${page.db.serial}` : s.params.join(',') + '|' + s.liquid) + '|' + s.T + '|' + s.X;
}

// The state at T already shown, when it is the one state s needs (a change
// of the range, or of nothing the panels at T show).
function heldAt(s) {
  return page.atShown && page.atShown.key === atKey(s) ? page.atShown : null;
}

// The panels at T of either model: the G-X curves, the tangents, the
// console's Newton answer (the regular solution's only) and the lever rule.
// They are drawn again only when something they show changed: a change of
// the diagram's range leaves them as they are.
function showAt(s, at, lever, newton) {
  const db = page.db;
  const key = atKey(s);
  const drawn = [key, page.gxHold, textScale()].join('|');
  page.atShown = { state: copyState(s), key, at, lever, newton };
  if (page.atDrawn === drawn) return;
  page.atDrawn = drawn;
  const style = db ? db.style : REGULAR_STYLE;
  page.gxFrame = drawGX($('gx'), {
    at, style, relative: Boolean(db), newton, X: s.X, label: kelvin(s.T),
    elements: db ? [db.elementA, db.elementB] : ['A', 'B'], hold: page.gxHold,
  });
  writeTangents(at, style);
  if (newton) writeNewton(newton);
  writePhases(lever, style, s);
}

// The panels at T of a change whose diagram the worker is mapping wait for it
// at most this long, then are drawn alone: about a frame.
const AT_WAITS_MS = 16;

// Draws the panels at T held for the diagram, if any.
function drawWaitingAt() {
  const waiting = page.atWaiting;
  page.atWaiting = null;
  if (waiting) waiting.draw();
}

// Draws the state, of either model.  What may take long runs in the worker:
// the diagram, and everything about a database system.  The regular
// solution at one temperature is quick, so its state at T is computed here:
// drawn at once when the diagram stays, else with the diagram when the
// worker has mapped it (a diagram for older values shows until the newer
// one comes).  A database's temperature
// outside its functions' range is refused beside the field that brought it,
// and the page keeps what it showed.
let renderSerial = 0;
function render() {
  const serial = ++renderSerial;
  const s = page.state;
  const db = page.db;
  const engine = page.engine;
  const model = modelOf(s);
  const start = performance.now();
  fitText();
  const key = diagramKey(s);
  const mapped = page.diagram !== null && page.diagram.key === key;
  page.changed = start;
  const request = { from: s.from, to: s.to, T: s.T, X: s.X, count: DIAGRAM_TEMPERATURES, diagram: !mapped, at: true };
  if (!db) {
    // The worker maps the diagram while the state at T is computed here; the
    // panels at T are drawn with the diagram when it comes, so that the two
    // are painted in one frame, or alone a frame later if it is late.
    if (!mapped) {
      request.at = false;
      requestLatest('diagram', key, 'Mapping the diagram', 'view', () => [model, request], (answer) => {
        if (page.db) return;
        page.diagram = diagramOf(answer.result.diagram, s, key);
        const now = page.state;
        if (diagramKey(now) !== key && (now.from !== s.from || now.to !== s.to)) return;
        drawWaitingAt();
        const shown = heldAt(now);
        drawDiagram(now, shown ? shown.lever : engine.phasesAt(modelOf(now), now.T, now.X));
        if (diagramKey(now) === key) finishRender(now, answer.ms, page.changed);
      });
    }
    const held = heldAt(s);
    const lever = held ? held.lever : engine.phasesAt(model, s.T, s.X);
    const at = held ? held.at : engine.at(model, s.T);
    const newton = held ? held.newton : engine.newtonAnswer(s.params, s.T);
    if (mapped) {
      page.atWaiting = null;
      showAt(s, at, lever, newton);
      drawDiagram(s, lever);
      finishRender(s, null, start);
      return;
    }
    const waiting = { draw: () => showAt(s, at, lever, newton) };
    page.atWaiting = waiting;
    setTimeout(() => { if (page.atWaiting === waiting) drawWaitingAt(); }, AT_WAITS_MS);
    return;
  }
  page.atWaiting = null;
  const what = mapped ? 'Computing' : `Mapping ${db.elementA}\u2013${db.elementB}`;
  if (!mapped) request.stride = COARSE_STRIDE;
  // The worker maps T again only when T, X or the system changed.
  const held = heldAt(s);
  if (held) request.at = false;
  requestLatest('view', null, what, 'view', () => [model, request], (answer) => {
    if (page.db !== db) return;
    const r = answer.result;
    if (!r.ok) {
      if (r.range) {
        for (const { field, error } of r.refused) showError(field, error);
        if (serial === renderSerial) page.state = copyState(page.shown || s);
      } else {
        $('e-db').textContent = r.error;
      }
      return;
    }
    if (r.diagram) page.diagram = Object.assign(diagramOf(r.diagram, s, key), { coarse: true });
    if (!page.diagram || page.diagram.key !== key) return;
    const lever = held ? held.lever : r.lever;
    showAt(s, held ? held.at : r.at, lever, null);
    drawDiagram(s, lever);
    writeEvents(page.diagram.events);
    finishRender(s, null, start);
    if (r.diagram) {
      // Style and layout now, so that the time includes them, as finishRender does.
      void $('tx').getBoundingClientRect();
      const timing = { start, firstMs: performance.now() - start, firstEngineMs: answer.ms, firstPaintMs: NaN, firstBusyMs: NaN };
      afterPaint((t, painting) => {
        timing.firstPaintMs = t - start;
        timing.firstBusyMs = timing.firstMs + painting;
      });
      refine(s, key, db, timing);
    } else if (page.diagram.coarse && page.refining !== key) {
      refine(s, key, db, null);
    }
  }, (e) => { $('e-db').textContent = e.message; });
}

// The rest of a database's diagram after its coarse first drawing: the
// temperatures REFINE_ROWS at a time, then the whole diagram from them,
// drawn with the state last drawn.  A newer diagram (another range, system
// or set of phases) ends it.  `timing` holds the first drawing's times.
function refine(s, key, db, timing) {
  page.refining = key;
  const model = DATABASE;
  const what = `Mapping ${db.elementA}\u2013${db.elementB}`;
  let engineMs = timing ? timing.firstEngineMs : 0;
  const current = () => page.db === db && page.diagram !== null && page.diagram.key === key && page.refining === key;
  const part = (begin) => {
    if (!current()) return;
    if (begin < DIAGRAM_TEMPERATURES) {
      const end = Math.min(DIAGRAM_TEMPERATURES, begin + REFINE_ROWS);
      requestLatest('refine', null, what, 'mapRows', () => [model, s.from, s.to, DIAGRAM_TEMPERATURES, begin, end], (answer) => {
        engineMs += answer.ms;
        part(end);
      });
      return;
    }
    const request = { from: s.from, to: s.to, count: DIAGRAM_TEMPERATURES, diagram: true, at: false };
    requestLatest('refine', null, what, 'view', () => [model, request], (answer) => {
      if (!current()) return;
      page.refining = null;
      const r = answer.result;
      if (!r.ok) { $('e-db').textContent = r.range ? r.refused[0].error : r.error; return; }
      engineMs += answer.ms;
      page.diagram = diagramOf(r.diagram, s, key);
      if (page.shownDiagram && page.shownDiagram.key === key) page.shownDiagram = page.diagram;
      drawDiagram(page.atShown.state, page.atShown.lever);
      if (timing) {
        void $('tx').getBoundingClientRect();
        const totalMs = performance.now() - timing.start;
        afterPaint((t, painting) => writeTiming({
          firstMs: timing.firstMs, firstBusyMs: timing.firstBusyMs, firstPaintMs: timing.firstPaintMs, firstEngineMs: timing.firstEngineMs,
          engineMs, totalMs, busyMs: totalMs + painting, paintMs: t - timing.start,
        }));
      }
    }, (e) => { $('e-db').textContent = e.message; });
  };
  part(0);
}

function drawDiagram(s, lever) {
  const mark = { T: s.T, X: s.X, parts: lever.phases, label: kelvin(s.T) };
  page.txFrame = drawTX($('tx'), page.diagram, mark);
  drawCooling(s, mark);
}

// The cooling path at X beside the diagram, from the diagram's rows.
function drawCooling(s, mark) {
  const d = page.diagram;
  if (!page.coolingPath || page.coolingPath.diagram !== d || page.coolingPath.X !== s.X || page.coolingPath.text !== textScale()) {
    page.coolingPath = { diagram: d, X: s.X, text: textScale(), rows: coolingPath(d.rows, s.X) };
  }
  drawPath($('path'), d, page.coolingPath.rows, mark);
}

// The pictures' text grows when they are shown small (a phone, or beside
// each other on a projector), so that it stays about 10 pixels high or more
// on the screen.  The widths come from a ResizeObserver, after the browser's
// own layout, so that a change never makes the page lay itself out early to
// read them; a new size draws the pictures again a moment later.
const shownWidths = { gx: 0, tx: 0 };
function scaleForWidths() {
  return Math.round((560 / Math.min(shownWidths.gx || 600, shownWidths.tx || 600)) * 10) / 10;
}

function fitText() {
  setTextScale(scaleForWidths());
}

// The widths as the page starts (read once), then as they change.
function watchSizes() {
  for (const id of ['gx', 'tx']) shownWidths[id] = $(id).getBoundingClientRect().width;
  const observer = new ResizeObserver((entries) => {
    const before = scaleForWidths();
    for (const e of entries) shownWidths[e.target.id] = e.contentRect.width;
    if (scaleForWidths() === before) return;
    clearTimeout(page.resizeTimer);
    page.resizeTimer = setTimeout(render, 150);
  });
  for (const id of ['gx', 'tx']) observer.observe($(id));
}

// Calls back with the time when the browser has painted what the page drew
// until now, and the time that painting took: the next frame's rendering
// (style, layout, paint) comes after its animation frame callbacks, and a
// message posted from one is handled after that rendering.
function afterPaint(callback) {
  requestAnimationFrame(() => {
    const frame = performance.now();
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      const painted = performance.now();
      callback(painted, painted - frame);
    };
    channel.port2.postMessage(null);
  });
}

// One request of a lane in the worker at a time: a newer one waits for it
// and replaces any other that was waiting (one for the same `key` as the
// request under way is not needed).  args() gives the call's arguments when
// it is sent; done(answer) is called for each answer, failed(error) for a
// failure other than Cancel.
const lanes = new Map();
function requestLatest(lane, key, what, call, args, done, failed) {
  let l = lanes.get(lane);
  if (!l) { l = { busy: false, key: null, queued: null }; lanes.set(lane, l); }
  if (l.busy) {
    l.queued = key !== null && key === l.key ? null : [lane, key, what, call, args, done, failed];
    return;
  }
  l.busy = true;
  l.key = key;
  const next = () => {
    l.busy = false;
    const q = l.queued;
    l.queued = null;
    if (q) requestLatest(...q);
  };
  compute(what, call, ...args()).then((answer) => {
    try { done(answer); } finally { next(); }
  }, (e) => {
    l.queued = null;
    l.busy = false;
    if (e instanceof Cancelled) return;
    if (failed) failed(e); else $('fatal').textContent = e.message;
  });
}

// What both kinds of system do after their panels: the slider and its note,
// the frame's time when the diagram was mapped again, the URL.
function finishRender(s, engineMs, start) {
  page.shown = copyState(s);
  page.shownDiagram = page.diagram;
  page.shownDb = page.db;
  if (!page.ready) {
    page.ready = true;
    document.body.dataset.ready = 'true';
  }
  setText('busy-note', '');
  const slider = $('t-slider');
  setProperty(slider, 'min', String(s.from));
  setProperty(slider, 'max', String(s.to));
  setProperty(slider, 'value', String(s.T));
  setText('range-note', s.T < s.from || s.T > s.to ? `T = ${kelvin(s.T)} K lies outside the diagram's range.` : '');

  if (engineMs !== null) {
    // Style and layout now rather than at the next frame, so that totalMs
    // holds them; paintMs runs on to the frame that shows the change.
    void $('tx').getBoundingClientRect();
    const totalMs = performance.now() - start;
    afterPaint((t, painting) => writeTiming({
      firstMs: totalMs, firstBusyMs: totalMs + painting, firstPaintMs: t - start, firstEngineMs: engineMs, engineMs, totalMs, busyMs: totalMs + painting, paintMs: t - start,
    }));
  }
  scheduleUrl();
}

// The times of one change of the diagram: to the first drawing (a
// database's coarse diagram) and to the whole diagram, each drawn and laid
// out and painted, with the engine's share.
function writeTiming(t) {
  page.timings.push(t);
  if (page.timings.length > 500) page.timings.shift();
  const recent = page.timings.slice(-30).map((x) => x.busyMs).sort((a, b) => a - b);
  const first = t.firstMs < t.totalMs
    ? `first painted in ${t.firstBusyMs.toFixed(1)} ms from every ${COARSE_STRIDE}th temperature (mapped in ${t.firstEngineMs.toFixed(1)} ms), ` : '';
  $('timing').textContent = `Diagram of ${DIAGRAM_TEMPERATURES} temperatures: ${first}mapped in ${t.engineMs.toFixed(1)} ms, ` +
    `painted in ${t.busyMs.toFixed(1)} ms` +
    (recent.length >= 5 ? ` (median of the last ${recent.length}: ${recent[recent.length >> 1].toFixed(1)} ms).` : '.');
}

// The invariants and critical points of the diagram's range, as
// binary-alloy-diagram names them.
function writeEvents(events) {
  const named = events.filter((e) => e.kind !== 'other' && e.kind !== 'pure A' && e.kind !== 'pure B');
  setText('events', named.length === 0 ? 'No invariant in this range of temperatures.'
    : 'In this range:\n' + named.map((e) => `${e.kind} at ${fixed(e.t, 2)} K: ` + (e.phases.length === e.compositions.length
      ? e.phases.map((p, i) => `${p} ${fixed(e.compositions[i], 6)}`).join(', ')
      : `${e.phases.join(', ')}, X(B) = ${e.compositions.map((x) => fixed(x, 6)).join(', ')}`)).join('\n'));
}

// The stable common tangents at T, each field named as the diagram names
// it (left phase first; alpha′ + alpha″ for a gap).
function writeTangents(at, style) {
  const box = $('tangents');
  if (at.fields.length === 0) {
    box.textContent = `One phase, ${style.regionLabel(at.regions[0])}, is stable at every composition.`;
    return;
  }
  const lines = at.fields.map((f) =>
    `${style.fieldLabel(f.left, f.right)}: X(B) = ${fixed(f.xl, 6)} and ${fixed(f.xr, 6)}, ` +
    `tangent slope ${fixed(f.slope, 2)} J/mol`);
  box.textContent = 'Stable common tangent' + (lines.length > 1 ? 's' : '') + ' (lower convex hull):\n' + lines.join('\n');
}

function writeNewton(n) {
  const box = $('newton');
  box.className = 'readout newton ' + (!n.solved ? 'unsolved' : n.stable ? 'stable' : 'unstable');
  let text = 'The console program at this temperature (Newton):\n';
  if (!n.solved) {
    text += 'CANNOT SOLVE THIS PROBLEM';
  } else {
    text += `X1 = ${fixed(n.x1, 6)}\nX2 = ${fixed(n.x2, 6)}\nIteration = ${n.iteration}\n`;
    text += n.stable ? '= a stable common tangent (on the lower convex hull)'
      : n.fault.kind === 'undecided' ? `the check could not decide whether it is stable: ${n.fault.text}`
        : `not the stable tangent: ${n.fault.text}`;
  }
  box.textContent = text;
}

function writePhases(lever, style, s) {
  const word = style.regionLabel;
  const head = `At T = ${kelvin(s.T)} K, X(B) = ${fixed(s.X, 3)}: `;
  if (lever.phases.length === 1) {
    $('phases').textContent = head + `one phase, ${word(lever.phases[0].phase)}.`;
    return;
  }
  const [a, b] = lever.phases;
  const name = (p, i) => a.phase === b.phase ? word(p.phase) + (i === 0 ? '′' : '″') : word(p.phase);
  $('phases').textContent = head + `two phases (lever rule)\n` +
    `${name(a, 0)}: X(B) = ${fixed(a.x, 6)}, fraction ${fixed(a.fraction, 6)}\n` +
    `${name(b, 1)}: X(B) = ${fixed(b.x, 6)}, fraction ${fixed(b.fraction, 6)}`;
}

// --------------------------------------------------------------------------
// The URL, a moment after the last change.

let urlTimer = 0;
function scheduleUrl() {
  clearTimeout(urlTimer);
  urlTimer = setTimeout(writeUrl, 120);
}

function writeUrl() {
  let query = stateToQuery(page.state);
  const db = page.db;
  let note = '';
  if (db) {
    if (db.packed === undefined) {
      db.packed = null;
      packBytes(db.bytes).then((text) => {
        db.packed = text.length <= MAX_LINK_DATABASE ? text : { size: text.length };
        if (page.db === db) writeUrl();
      });
    } else if (typeof db.packed === 'string') {
      query += '&' + new URLSearchParams({ db: db.packed, dbfile: db.file, A: db.elementA, B: db.elementB, phases: db.phaseText });
    } else if (db.packed) {
      note = `This link does not hold ${db.file}: compressed it takes ${Math.ceil(db.packed.size / 1000)} kB, more than the ` +
        `${MAX_LINK_DATABASE / 1000} kB a link carries. Whoever opens the link must load the file again.`;
    }
  }
  $('link-note').textContent = note;
  $('link').href = query;
  try {
    history.replaceState(null, '', query);
  } catch (e) {
    // A page opened from disk may not rewrite its address; the link still works.
  }
}

// A database in a link: its bytes compressed (deflate) and written in
// base64url, up to MAX_LINK_DATABASE characters.
const MAX_LINK_DATABASE = 48000;

async function packBytes(bytes) {
  const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate-raw'));
  const packed = new Uint8Array(await new Response(stream).arrayBuffer());
  let text = '';
  for (let i = 0; i < packed.length; i += 0x8000) text += String.fromCharCode(...packed.subarray(i, i + 0x8000));
  return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

// The bytes of a link's database; at most MAX_FILE_BYTES, however small the
// text that unpacks to more.
async function unpackBytes(text) {
  const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
  const packed = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) packed[i] = binary.charCodeAt(i);
  const reader = new Blob([packed]).stream().pipeThrough(new DecompressionStream('deflate-raw')).getReader();
  const parts = [];
  let size = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    size += value.length;
    if (size > MAX_FILE_BYTES) { reader.cancel(); throw new Error('it unpacks to more than 64 MiB'); }
    parts.push(value);
  }
  const out = new Uint8Array(size);
  let at = 0;
  for (const p of parts) { out.set(p, at); at += p.length; }
  return out;
}

// Opens the database a link holds (db, dbfile, A, B, phases), with the
// link's range and temperature.
async function openLinkDatabase(search) {
  const q = new URLSearchParams(search);
  if (!q.has('db')) return;
  const name = q.get('dbfile') || 'database.tdb';
  let bytes;
  try {
    bytes = await unpackBytes(q.get('db'));
  } catch (e) {
    $('e-db').textContent = `The link's database ${name} cannot be read: ${e && e.message ? e.message : 'it is damaged'}.`;
    $('database-box').open = true;
    return;
  }
  $('db-a').value = q.get('A') || '';
  $('db-b').value = q.get('B') || '';
  const phases = (q.get('phases') || '').split(',').map((x) => x.trim()).filter((x) => x);
  openDatabase(name, bytes, false, phases.length > 0 ? phases : null);
}

// --------------------------------------------------------------------------
// Changes

function commit(next) {
  page.state = next;
  if (page.caseName && caseKey(next) !== page.presetParams) {
    page.caseName = '';
    page.caseTitle = '';
    $('preset').value = '';
    $('case-note').textContent = '';
  }
  render();
}

// What makes a textbook case: its parameters and its liquid.
function caseKey(s) {
  return s.params.join(',') + '|' + s.liquid;
}

// A field whose text was refused may be right against the new state (the
// lower end of the range, after the upper one moved up): each is tried again.
function retryRefused(state, except) {
  let s = state;
  for (const key of STATE_KEYS) {
    if (key === except || $('f-' + key).getAttribute('aria-invalid') !== 'true') continue;
    const r = readField(s, key, $('f-' + key).value);
    if (r.error) { showError(key, r.error); continue; }
    showError(key, '');
    s = r.state;
  }
  return s;
}

function onFieldInput(key) {
  const r = readField(page.state, key, $('f-' + key).value);
  if (r.error) { showError(key, r.error); return; }
  showError(key, '');
  commit(retryRefused(r.state, key));
}

function onFieldKey(key, event) {
  if (event.key !== 'ArrowUp' && event.key !== 'ArrowDown') return;
  const r = page.engine.readNumber($('f-' + key).value);
  if (!r.ok) return;
  event.preventDefault();
  const step = keyStep(key) * (event.shiftKey ? 10 : 1) * (event.key === 'ArrowUp' ? 1 : -1);
  $('f-' + key).value = String(Number((r.value + step).toPrecision(12)));
  onFieldInput(key);
}

// New parameters; the liquid stays unless given.
function setParameters(values, liquid = page.state.liquid) {
  const next = copyState(page.state);
  next.params = values.slice();
  next.liquid = liquid;
  for (const key of PARAMETER_KEYS) setField(key, stateValue(next, key));
  $('f-liquid').value = liquid;
  commit(next);
}

async function onFile(input) {
  const file = input.files && input.files[0];
  input.value = '';
  if (!file) return;
  $('e-file').textContent = '';
  if (file.size > MAX_FILE_BYTES) {
    $('e-file').textContent = `${file.name}: too large for a parameter file (over 64 MiB)`;
    return;
  }
  const bytes = new Uint8Array(await file.arrayBuffer());
  const r = page.engine.readParameterText(file.name, bytes);
  if (!r.ok) {
    $('e-file').textContent = r.error;
    $('file-status').textContent = 'The parameters stay as they were.';
    return;
  }
  $('file-status').textContent = `Read ${file.name}.`;
  setParameters(r.values);
}

// --------------------------------------------------------------------------
// A database: the file picked, the elements and phases typed beside it.

// The elements a TDB text declares, for the fields' suggestions, in the
// order declared (one pass, each name looked up in a Set).
function declaredElements(bytes) {
  const text = new TextDecoder('latin1').decode(bytes);
  const names = new Set();
  for (const m of text.matchAll(/^\s*ELEM[A-Z]*\s+(\S+)/gim)) {
    const name = m[1].toUpperCase();
    if (name !== '/-' && name !== 'VA') names.add(name);
  }
  return [...names];
}

// The suggestions of the element fields, as text.
function suggestElements(names) {
  $('db-elements').replaceChildren(...names.map((name) => {
    const option = document.createElement('option');
    option.value = name;
    return option;
  }));
}

// Selects the system from the last file picked, in the worker; on failure
// the error stands beside the control and the page keeps what it shows.
// `fit`: a file just picked takes its temperature range from the database
// (around its melting points); otherwise the diagram's range and T must lie
// within every function's.  `phases`: the phases to take (all when null).
function loadDatabaseSystem(fit = false, phases = null) {
  const file = page.dbFile;
  if (!file) return;
  const s = page.state;
  const a = $('db-a').value;
  const b = $('db-b').value;
  const phaseText = phases === null ? '' : phases.join(', ');
  $('e-db').textContent = '';
  $('db-status').textContent = `Reading ${file.name}\u2026`;
  const args = fit ? () => [file.name, file.bytes, a, b, phaseText]
    : () => [file.name, file.bytes, a, b, phaseText, Math.min(s.from, s.T), Math.max(s.to, s.T)];
  requestLatest('view', null, `Reading ${file.name}`, fit ? 'loadDatabaseFitted' : 'loadDatabase', args, (answer) => {
    const r = answer.result;
    if (!r.ok) {
      $('e-db').textContent = r.error + (r.range ? ` (the diagram runs from ${kelvin(s.from)} to ${kelvin(s.to)} K, T = ${kelvin(s.T)} K)` : '');
      $('db-status').textContent = page.db ? `Still showing ${page.db.elementA}\u2013${page.db.elementB} from ${page.db.file}.`
        : 'The regular solution stays.';
      return;
    }
    const names = r.phases.map((p) => p.name);
    const sameSystem = page.db && page.db.bytes === file.bytes && page.db.elementA === r.elementA && page.db.elementB === r.elementB;
    page.db = {
      file: file.name, bytes: file.bytes, elementA: r.elementA, elementB: r.elementB, phaseText, phases: r.phases, names,
      // Every phase of the system, for the check boxes, as first loaded.
      all: sameSystem ? page.db.all : names, style: null, serial: (page.db ? page.db.serial : 0) + 1,
    };
    // Colours by the system's whole list, so that a phase keeps its colour
    // when others are left out.
    page.db.style = databaseStyle(page.db.all);
    page.diagram = null;
    $('db-status').textContent = `${r.elementA}\u2013${r.elementB} from ${file.name}: ` +
      r.phases.map((p) => p.compound ? `${p.name} (X = ${fixed(p.x, 4)})` : p.name).join(', ') + '.';
    listPhases(page.db);
    $('database-box').open = true;
    setDatabaseMode(true);
    if (r.range) {
      const next = copyState(page.state);
      next.from = r.range.from;
      next.to = r.range.to;
      if (!(next.T >= next.from && next.T <= next.to)) next.T = Math.round((next.from + next.to) / 2);
      for (const key of ['from', 'to', 'T']) setField(key, next[key]);
      page.state = next;
    }
    render();
    scheduleUrl();
  }, (e) => {
    $('e-db').textContent = `${file.name}: ${e.message}`;
    $('db-status').textContent = '';
  });
}

// The system's phases as check boxes: a phase left out is mapped without.
function listPhases(db) {
  const taken = new Set(db.names);
  $('db-phases').replaceChildren(...db.all.map((name) => {
    const box = document.createElement('input');
    box.type = 'checkbox';
    box.checked = taken.has(name);
    box.value = name;
    box.addEventListener('change', () => {
      const chosen = [...$('db-phases').querySelectorAll('input')].filter((x) => x.checked).map((x) => x.value);
      if (chosen.length === 0) { box.checked = true; return; }
      loadDatabaseSystem(false, chosen.length === db.all.length ? null : chosen);
    });
    const label = document.createElement('label');
    const swatch = document.createElement('span');
    swatch.className = 'swatch';
    swatch.style.background = db.style.phaseColour(name);
    label.append(box, ' ', swatch, ' ', name);
    return label;
  }));
}

// A database's text under a file name: its elements suggested, the system
// chosen when the file has two elements or the fields name them.
function openDatabase(name, bytes, fit = true, phases = null) {
  const elements = declaredElements(bytes);
  suggestElements(elements);
  // Elements typed for another file that this one does not declare go.
  const declared = new Set(elements);
  for (const id of ['db-a', 'db-b']) {
    if (elements.length > 0 && !declared.has($(id).value.trim().toUpperCase())) $(id).value = '';
  }
  // Two elements: nothing to choose.
  if (elements.length === 2 && !$('db-a').value.trim() && !$('db-b').value.trim()) {
    $('db-a').value = elements[0];
    $('db-b').value = elements[1];
  }
  page.dbFile = { name, bytes };
  if (!$('db-a').value.trim() || !$('db-b').value.trim()) {
    const list = elements.length > 12 ? `${elements.slice(0, 12).join(', ')} and ${elements.length - 12} more` : elements.join(', ');
    $('e-db').textContent = `${name}: choose the two elements (the file declares ${list || 'none'})`;
    $('database-box').open = true;
    return;
  }
  loadDatabaseSystem(fit, phases);
}

async function onDatabaseFile(input) {
  const file = input.files && input.files[0];
  input.value = '';
  if (!file) return;
  if (file.size > MAX_FILE_BYTES) {
    $('e-db').textContent = `${file.name}: too large for a database file (over 64 MiB)`;
    return;
  }
  openDatabase(file.name, new Uint8Array(await file.arrayBuffer()));
}

// The page's own small databases (tests/data/tdb, written from published
// assessments), in the menu.
function ownDatabases() {
  return [...document.querySelectorAll('script[type="text/plain"][data-file]')];
}

function onDatabaseMenu() {
  const script = ownDatabases().find((x) => x.id === $('db-menu').value);
  if (!script) return;
  const [a, b] = script.dataset.elements.split(' ');
  $('db-a').value = a;
  $('db-b').value = b;
  $('case-note').textContent = script.dataset.name + '.';
  openDatabase(script.dataset.file, new TextEncoder().encode(script.textContent.replace(/^\n/, '')));
}

// A textbook case of the regular solution: its parameters, range, T and X.
function onPreset() {
  const preset = PRESETS.find((p) => p.id === $('preset').value);
  if (!preset) return;
  if (page.db) leaveDatabase();
  const next = copyState(page.state);
  next.params = preset.params.slice();
  next.liquid = preset.liquid;
  for (const key of ['from', 'to', 'T', 'X']) next[key] = preset[key];
  fillFields(next);
  page.caseName = preset.name;
  page.caseTitle = preset.title;
  page.presetParams = caseKey(next);
  $('case-note').textContent = preset.name + '.';
  commit(next);
}

// The parameters and the console program's tables belong to the regular
// solution: they rest while a database system is shown.
function setDatabaseMode(on) {
  $('parameters').disabled = on;
  $('db-close').disabled = !on;
  for (const id of ['dl-gcurve', 'dl-line']) $(id).disabled = on;
  $('newton').hidden = on;
  $('events').hidden = !on;
}

function leaveDatabase() {
  page.db = null;
  page.diagram = null;
  $('e-db').textContent = '';
  $('db-status').textContent = '';
  $('db-phases').replaceChildren();
  $('db-menu').value = '';
  setDatabaseMode(false);
  // The temperatures refused against the database may be right again.
  page.state = retryRefused(page.state);
}

function closeDatabase() {
  leaveDatabase();
  render();
}

// Pointer on the diagram: temperature to 0.1 K, composition to 0.001.
function onPointer(event) {
  const f = page.txFrame;
  if (!f) return;
  const svg = $('tx');
  const pt = svg.createSVGPoint();
  pt.x = event.clientX;
  pt.y = event.clientY;
  const p = pt.matrixTransform(svg.getScreenCTM().inverse());
  const x = (p.x - f.sx(0)) / (f.sx(1) - f.sx(0));
  const t = f.yr[0] + ((f.sy(f.yr[0]) - p.y) / (f.sy(f.yr[0]) - f.sy(f.yr[1]))) * (f.yr[1] - f.yr[0]);
  const X = Math.min(0.999, Math.max(0.001, Math.round(x * 1000) / 1000));
  const T = Math.min(f.yr[1], Math.max(f.yr[0], Math.round(t * 10) / 10));
  if (!Number.isFinite(X) || !Number.isFinite(T) || !(T > 0)) return;
  const next = copyState(page.state);
  next.T = T;
  next.X = X;
  setField('T', T);
  setField('X', X);
  commit(next);
}

function download(name, text, type) {
  const url = URL.createObjectURL(new Blob([text], { type }));
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

// A picture as a file of its own: without the page's ids and pointer sheet.
function svgFile(svg) {
  const copy = svg.cloneNode(true);
  for (const name of ['id', 'role', 'aria-label', 'data-diagram', 'data-layers']) copy.removeAttribute(name);
  for (const e of copy.querySelectorAll('.pointer-sheet')) e.remove();
  return '<?xml version="1.0" encoding="UTF-8"?>\n' + new XMLSerializer().serializeToString(copy) + '\n';
}

function wireDownloads() {
  const s = () => page.state;
  const status = $('download-status');
  $('dl-gcurve').addEventListener('click', () => {
    status.textContent = '';
    download('G_Curve.txt', page.engine.consoleTables(s().params, s().T).gCurve, 'text/plain');
  });
  $('dl-line').addEventListener('click', () => {
    const line = page.engine.consoleTables(s().params, s().T).line;
    status.textContent = line === '' ? `No solution at ${kelvin(s().T)} K: the console program leaves Line(SingleT).txt empty.` : '';
    download('Line(SingleT).txt', line, 'text/plain');
  });
  $('dl-diagram').addEventListener('click', () => {
    status.textContent = '';
    const now = s();
    // binary-alloy-diagram's table of the model shown (--tdb's for a database).
    const table = compute('Writing the table', 'table', modelOf(now), now.from, now.to, DIAGRAM_TEMPERATURES).then(({ result }) => {
      if (!result.ok) throw new Error(result.error);
      return result.table;
    });
    table.then((text) => download('PhaseDiagram.txt', text, 'text/plain'), (e) => {
      if (!(e instanceof Cancelled)) status.textContent = e.message;
    });
  });
  $('dl-gx-svg').addEventListener('click', () => download(`G-X_${kelvin(s().T)}K.svg`, svgFile($('gx')), 'image/svg+xml'));
  $('dl-tx-svg').addEventListener('click', () => download('phase-diagram.svg', svgFile($('tx')), 'image/svg+xml'));
}

// --------------------------------------------------------------------------
// Start: the sample set, then whatever the URL says, field by field.

function start(engine) {
  page.engine = engine;
  startWorker();
  $('cancel').addEventListener('click', cancelWork);
  let s = copyState(DEFAULT_STATE);
  fillFields(s);
  const texts = queryTexts(location.search);
  for (const key of ['from', 'to', 'T', 'X', ...PARAMETER_KEYS]) {
    if (!(key in texts)) continue;
    const r = readField(s, key, texts[key]);
    $('f-' + key).value = texts[key];
    if (r.error) showError(key, r.error);
    else s = r.state;
  }
  const liquid = queryLiquid(location.search);
  if (liquid === null) $('e-liquid').textContent = 'the link names no phase of the model as the liquid: alpha, beta or none';
  else s.liquid = liquid;
  $('f-liquid').value = s.liquid;
  // A value refused against the defaults may fit the values that came after
  // it (from=1e11 before to=1e12).
  page.state = retryRefused(s);

  for (const key of STATE_KEYS) {
    const input = $('f-' + key);
    input.addEventListener('input', () => onFieldInput(key));
    input.addEventListener('keydown', (e) => onFieldKey(key, e));
  }
  $('f-liquid').addEventListener('change', (e) => {
    $('e-liquid').textContent = '';
    const next = copyState(page.state);
    next.liquid = LIQUIDS.includes(e.target.value) ? e.target.value : '';
    commit(next);
  });
  $('t-slider').addEventListener('input', (e) => {
    const T = Number(e.target.value);
    const next = copyState(page.state);
    next.T = T;
    setField('T', T);
    commit(next);
  });
  $('sample').addEventListener('click', () => {
    $('e-file').textContent = '';
    $('file-status').textContent = 'The sample set.';
    // The console program's set: two solids.
    setParameters(SAMPLE_PARAMETERS, '');
  });
  $('param-file').addEventListener('change', (e) => onFile(e.target));
  $('db-file').addEventListener('change', (e) => onDatabaseFile(e.target));
  for (const id of ['db-a', 'db-b']) $(id).addEventListener('change', () => loadDatabaseSystem(false));
  for (const p of PRESETS) $('preset').append(new Option(p.name, p.id));
  for (const script of ownDatabases()) $('db-menu').append(new Option(script.dataset.name, script.id));
  $('preset').addEventListener('change', onPreset);
  $('db-menu').addEventListener('change', onDatabaseMenu);
  $('hold-g').addEventListener('change', () => {
    page.gxHold = $('hold-g').checked && page.gxFrame ? page.gxFrame.yr.slice() : null;
    render();
  });
  watchSizes();
  $('db-close').addEventListener('click', closeDatabase);
  setDatabaseMode(false);

  const tx = $('tx');
  let dragging = false;
  tx.addEventListener('pointerdown', (e) => {
    if (!e.target.classList || !e.target.classList.contains('pointer-sheet')) return;
    dragging = true;
    tx.setPointerCapture(e.pointerId);
    onPointer(e);
  });
  tx.addEventListener('pointermove', (e) => { if (dragging) onPointer(e); });
  const stop = () => { dragging = false; };
  tx.addEventListener('pointerup', stop);
  tx.addEventListener('pointercancel', stop);

  wireDownloads();
  const search = location.search;
  render();
  writeUrl();
  openLinkDatabase(search);
}

engineModule($('engine-script').textContent).then((module) => {
  page.module = module;
  return createAlloyEngine(instantiatedFrom(module));
}).then(start).catch((e) => {
  $('fatal').textContent = 'The engine could not start: ' + (e && e.message ? e.message : String(e));
});
