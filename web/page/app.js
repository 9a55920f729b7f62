// The page: fields, slider, file, pointer and downloads feed one state; every
// change is checked, and only a good one replaces the state and is drawn.
// All numbers come from the engine (WebAssembly): the number reader, the
// parameter file reader, the model, the Newton solver, the mapper, the
// formatter and the table writers are the programs' own.
'use strict';

const DIAGRAM_TEMPERATURES = 700;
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
  state: null,
  diagram: null,   // {rows, events, from, to, key}
  db: null,        // the database system shown instead of the parameters' model:
                   // {file, elementA, elementB, phases, names, style, serial}
  dbFile: null,    // the last database file picked: {name, bytes}
  timings: [],     // every full recompute of the diagram: {engineMs, totalMs}
  ready: false,
};
window.alloyPage = page;

function $(id) { return document.getElementById(id); }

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
  if (page.db && (key === 'T' || key === 'from' || key === 'to')) {
    // A database's functions are defined over a range of temperatures.
    const why = key === 'T' ? page.engine.databaseRangeError(v, v) : page.engine.databaseRangeError(next.from, next.to);
    if (why) return { error: why };
  }
  return { state: next };
}

function setField(key, value) {
  $('f-' + key).value = String(value);
  showError(key, '');
}

function fillFields(s) {
  for (const key of STATE_KEYS) setField(key, stateValue(s, key));
}

// --------------------------------------------------------------------------
// Drawing

function diagramKey(s) {
  return s.params.join(',') + '|' + s.from + '|' + s.to;
}

function render() {
  if (page.db) { renderDatabase(); return; }
  const s = page.state;
  const engine = page.engine;
  const start = performance.now();
  let engineMs = null;
  if (!page.diagram || page.diagram.key !== diagramKey(s)) {
    const t0 = performance.now();
    const d = engine.mapDiagram(s.params, s.from, s.to, DIAGRAM_TEMPERATURES);
    engineMs = performance.now() - t0;
    page.diagram = { rows: parseRows(d.rows), events: d.events, from: s.from, to: s.to, key: diagramKey(s) };
  }

  const here = engine.mapAt(s.params, s.T);
  const newton = engine.newtonAnswer(s.params, s.T);
  const lever = engine.phasesAt(s.params, s.T, s.X);
  drawGX($('gx'), { curves: engine.gxCurves(s.params, s.T), fields: here.fields, newton, X: s.X, label: kelvin(s.T) });
  page.txFrame = drawTX($('tx'), page.diagram, { T: s.T, X: s.X, parts: lever.phases, label: kelvin(s.T) });
  writeTangents(here);
  writeNewton(newton);
  writePhases(lever);
  finishRender(s, engineMs, start);
}

// What both kinds of system do after their panels: the slider and its note,
// the frame's time when the diagram was mapped again, the URL.
function finishRender(s, engineMs, start) {
  const slider = $('t-slider');
  slider.min = String(s.from);
  slider.max = String(s.to);
  slider.value = String(s.T);
  $('range-note').textContent = s.T < s.from || s.T > s.to
    ? `T = ${kelvin(s.T)} K lies outside the diagram's range.` : '';

  if (engineMs !== null) {
    // Style and layout now rather than at the next frame, so that the time
    // below includes them (painting is left to the browser's other threads).
    void $('tx').getBoundingClientRect();
    writeTiming(engineMs, performance.now() - start);
  }
  scheduleUrl();
}

function writeTiming(engineMs, totalMs) {
  page.timings.push({ engineMs, totalMs });
  if (page.timings.length > 500) page.timings.shift();
  const recent = page.timings.slice(-30).map((x) => x.totalMs).sort((a, b) => a - b);
  $('timing').textContent = `Diagram of ${DIAGRAM_TEMPERATURES} temperatures: mapped in ${engineMs.toFixed(1)} ms, ` +
    `page redrawn in ${totalMs.toFixed(1)} ms` +
    (recent.length >= 5 ? ` (median of the last ${recent.length}: ${recent[recent.length >> 1].toFixed(1)} ms).` : '.');
}

// The database system: the same panels from the general mapper.  Every
// temperature here was checked against the functions' ranges before it
// entered the state; a failure of the mapper itself is shown beside the
// database's control.
function renderDatabase() {
  const s = page.state;
  const db = page.db;
  const engine = page.engine;
  const start = performance.now();
  let engineMs = null;
  const key = `database ${db.serial}|${s.from}|${s.to}`;
  if (!page.diagram || page.diagram.key !== key) {
    const t0 = performance.now();
    const d = engine.databaseDiagram(s.from, s.to, DIAGRAM_TEMPERATURES);
    engineMs = performance.now() - t0;
    if (!d.ok) { $('e-db').textContent = d.error; return; }
    page.diagram = {
      rows: parseRows(d.rows, db.names), events: d.events, from: s.from, to: s.to, key,
      style: db.style, title: `${db.elementA}\u2013${db.elementB} from ${db.file}`, xlabel: `X(${db.elementB})`,
    };
  }
  const at = engine.databaseAt(s.T);
  const lever = engine.databasePhasesAt(s.T, s.X);
  if (!at.ok || !lever.ok) { $('e-db').textContent = at.ok ? lever.error : at.error; return; }
  drawDatabaseGX($('gx'), { at, style: db.style, X: s.X, label: kelvin(s.T), elements: [db.elementA, db.elementB] });
  page.txFrame = drawTX($('tx'), page.diagram, { T: s.T, X: s.X, parts: lever.phases, label: kelvin(s.T) });
  writeDatabaseTangents(at);
  writeEvents(page.diagram.events);
  writePhases(lever, (p) => p);
  finishRender(s, engineMs, start);
}

function writeDatabaseTangents(at) {
  const box = $('tangents');
  if (at.fields.length === 0) {
    box.textContent = `One phase, ${at.regions[0]}, is stable at every composition.`;
    return;
  }
  const lines = at.fields.map((f) =>
    `${f.left} + ${f.right}: X(B) = ${fixed(f.xl, 6)} and ${fixed(f.xr, 6)}, ` +
    `tangent slope ${fixed(f.slope, 2)} J/mol`);
  box.textContent = 'Stable common tangent' + (lines.length > 1 ? 's' : '') + ' (lower convex hull):\n' + lines.join('\n');
}

// The invariants and critical points of the diagram's range, as
// binary-alloy-diagram names them.
function writeEvents(events) {
  const named = events.filter((e) => e.kind !== 'other' && e.kind !== 'pure A' && e.kind !== 'pure B');
  $('events').textContent = named.length === 0 ? 'No invariant in this range of temperatures.'
    : 'In this range:\n' + named.map((e) => `${e.kind} at ${fixed(e.t, 2)} K: ` + (e.phases.length === e.compositions.length
      ? e.phases.map((p, i) => `${p} ${fixed(e.compositions[i], 6)}`).join(', ')
      : `${e.phases.join(', ')}, X(B) = ${e.compositions.map((x) => fixed(x, 6)).join(', ')}`)).join('\n');
}

function phaseWord(p) { return p === 'alpha' ? 'α' : 'β'; }

function writeTangents(here) {
  const box = $('tangents');
  if (here.fields.length === 0) {
    box.textContent = `One phase, ${phaseWord(here.regions[0])}, is stable at every composition.`;
    return;
  }
  const lines = here.fields.map((f) =>
    `${phaseWord(f.left)} + ${phaseWord(f.right)}: X(B) = ${fixed(f.xl, 6)} and ${fixed(f.xr, 6)}, ` +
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

function writePhases(lever, word = phaseWord) {
  const s = page.state;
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
  const query = stateToQuery(page.state);
  $('link').href = query;
  try {
    history.replaceState(null, '', query);
  } catch (e) {
    // A page opened from disk may not rewrite its address; the link still works.
  }
}

// --------------------------------------------------------------------------
// Changes

function commit(next) {
  page.state = next;
  render();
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

function setParameters(values) {
  const next = copyState(page.state);
  next.params = values.slice();
  for (const key of PARAMETER_KEYS) setField(key, stateValue(next, key));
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

// The elements a TDB text declares, for the fields' suggestions.
function declaredElements(bytes) {
  const text = new TextDecoder('latin1').decode(bytes);
  const names = [];
  for (const m of text.matchAll(/^\s*ELEM[A-Z]*\s+(\S+)/gim)) {
    const name = m[1].toUpperCase();
    if (name !== '/-' && name !== 'VA' && !names.includes(name)) names.push(name);
  }
  return names;
}

// Selects the system from the last file picked; on failure the error stands
// beside the control and the page keeps what it shows.
function loadDatabaseSystem() {
  const file = page.dbFile;
  if (!file) return;
  const engine = page.engine;
  // The diagram's range and the temperature must lie within every function's.
  const s = page.state;
  const r = engine.loadDatabase(file.name, file.bytes, $('db-a').value, $('db-b').value, $('db-phases').value,
    Math.min(s.from, s.T), Math.max(s.to, s.T));
  if (!r.ok) {
    $('e-db').textContent = r.error + (r.range ? ` (the diagram runs from ${kelvin(s.from)} to ${kelvin(s.to)} K, T = ${kelvin(s.T)} K)` : '');
    $('db-status').textContent = page.db ? `Still showing ${page.db.elementA}\u2013${page.db.elementB} from ${page.db.file}.`
      : 'The regular solution stays.';
    return;
  }
  const names = r.phases.map((p) => p.name);
  page.db = {
    file: file.name, elementA: r.elementA, elementB: r.elementB, phases: r.phases, names, style: databaseStyle(names), serial: (page.db ? page.db.serial : 0) + 1,
  };
  page.diagram = null;
  $('e-db').textContent = '';
  $('db-status').textContent = `${r.elementA}\u2013${r.elementB} from ${file.name}: ` +
    r.phases.map((p) => p.compound ? `${p.name} (X = ${fixed(p.x, 4)})` : p.name).join(', ') + '.';
  setDatabaseMode(true);
  render();
}

async function onDatabaseFile(input) {
  const file = input.files && input.files[0];
  input.value = '';
  if (!file) return;
  if (file.size > MAX_FILE_BYTES) {
    $('e-db').textContent = `${file.name}: too large for a database file (over 64 MiB)`;
    return;
  }
  const bytes = new Uint8Array(await file.arrayBuffer());
  const elements = declaredElements(bytes);
  $('db-elements').innerHTML = elements.map((e) => `<option value="${e}">`).join('');
  // Two elements: nothing to choose.
  if (elements.length === 2 && !$('db-a').value.trim() && !$('db-b').value.trim()) {
    $('db-a').value = elements[0];
    $('db-b').value = elements[1];
  }
  page.dbFile = { name: file.name, bytes };
  if (!$('db-a').value.trim() || !$('db-b').value.trim()) {
    $('e-db').textContent = `${file.name}: choose the two elements (the file declares ${elements.join(', ') || 'none'})`;
    return;
  }
  loadDatabaseSystem();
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

function closeDatabase() {
  page.db = null;
  page.diagram = null;
  $('e-db').textContent = '';
  $('db-status').textContent = '';
  setDatabaseMode(false);
  // The temperatures refused against the database may be right again.
  page.state = retryRefused(page.state);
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
    if (page.db) {
      // binary-alloy-diagram --tdb's table of the system shown.
      const r = page.engine.databaseTable(s().from, s().to, DIAGRAM_TEMPERATURES);
      if (!r.ok) { status.textContent = r.error; return; }
      download('PhaseDiagram.txt', r.table, 'text/plain');
      return;
    }
    download('PhaseDiagram.txt', page.engine.diagramTable(s().params, s().from, s().to, DIAGRAM_TEMPERATURES), 'text/plain');
  });
  $('dl-gx-svg').addEventListener('click', () => download(`G-X_${kelvin(s().T)}K.svg`, svgFile($('gx')), 'image/svg+xml'));
  $('dl-tx-svg').addEventListener('click', () => download('phase-diagram.svg', svgFile($('tx')), 'image/svg+xml'));
}

// --------------------------------------------------------------------------
// Start: the sample set, then whatever the URL says, field by field.

function start(engine) {
  page.engine = engine;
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
  // A value refused against the defaults may fit the values that came after
  // it (from=1e11 before to=1e12).
  page.state = retryRefused(s);

  for (const key of STATE_KEYS) {
    const input = $('f-' + key);
    input.addEventListener('input', () => onFieldInput(key));
    input.addEventListener('keydown', (e) => onFieldKey(key, e));
  }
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
    setParameters(SAMPLE_PARAMETERS);
  });
  $('param-file').addEventListener('change', (e) => onFile(e.target));
  $('db-file').addEventListener('change', (e) => onDatabaseFile(e.target));
  for (const id of ['db-a', 'db-b', 'db-phases']) $(id).addEventListener('change', loadDatabaseSystem);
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
  render();
  writeUrl();
  page.ready = true;
  document.body.dataset.ready = 'true';
}

createAlloyEngine().then(start).catch((e) => {
  $('fatal').textContent = 'The engine could not start: ' + (e && e.message ? e.message : String(e));
});
