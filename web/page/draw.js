// The two pictures, drawn as plain SVG: the G-X curves with the common
// tangents, and the T-X phase diagram with its fields labelled.  Colours and
// fonts are attributes, not style sheet rules, so that a picture serialised
// as it stands is a complete SVG file.  Each picture is redrawn layer by
// layer: a layer that did not change is left alone, and in one that did the
// elements already there take the new values (patchNode).
'use strict';

const SVG_NS = 'http://www.w3.org/2000/svg';
const FONT = 'DejaVu Sans, Verdana, sans-serif';
const COLOUR = {
  alpha: '#1f5fbf',
  beta: '#c0392b',
  'alpha+beta': '#2e8b57',
  tangent: '#2e8b57',
  'alpha+alpha': '#1f5fbf',
  'beta+beta': '#c0392b',
  newton: '#7d3c98',
  current: '#d35400',
  grid: '#e4e4e4',
  axis: '#333333',
};
const WIDTH = 600;
const HEIGHT = 420;
// Ten ticks across the whole width at the usual size.
const WIDTH_OF_TEN = WIDTH / 10;
// The cooling path's panel: as high as the diagram, with the same axis of T.
const PATH_WIDTH = 190;
// Text sizes grow when a picture is shown small (a phone), so that its text
// stays legible; the margins grow with them.  setTextScale sets both.
let TEXT = 1;
let MARGIN = { left: 78, right: 18, top: 54, bottom: 50 };
function textScale() { return TEXT; }

function setTextScale(scale) {
  TEXT = Math.min(2.2, Math.max(1, scale));
  MARGIN = { left: Math.round(56 + 22 * TEXT), right: 18, top: Math.round(36 + 18 * TEXT), bottom: Math.round(30 + 20 * TEXT) };
}
const GREEK = { alpha: '\u03b1', beta: '\u03b2' };

// A picture is built as a tree of plain nodes, {name, attrs, text, children},
// and handed to the browser through the DOM (createElementNS, setAttribute,
// textContent): names from a database or a link are always text, never
// markup.  Each node also carries `sig`, a string that tells two nodes apart,
// so that a layer whose nodes are the same as last time is left alone.

// <name a="1" ...> with an optional text; a number attribute that is not
// finite drops the whole element, so no picture ever holds a NaN.
function tag(name, attrs, text) {
  const list = [];
  let sig = name;
  for (const k in attrs) {
    const v = attrs[k];
    let s;
    if (typeof v === 'number') {
      if (!Number.isFinite(v)) return null;
      s = String(Math.round(v * 100) / 100);
    } else {
      s = String(v);
    }
    list.push(k, s);
    sig += '\u0001' + k + '\u0002' + s;
  }
  if (text !== undefined) sig += '\u0003' + text;
  return { name, attrs: list, text: text === undefined ? undefined : String(text), children: null, sig };
}

// An element holding others (nested arrays and nulls allowed).
function group(name, attrs, children) {
  const node = tag(name, attrs);
  node.children = flatNodes(children);
  node.sig += '\u0004' + node.children.map((c) => c.sig).join('\u0005') + '\u0006';
  return node;
}

function flatNodes(list) {
  const out = [];
  const walk = (x) => {
    if (Array.isArray(x)) x.forEach(walk);
    else if (x) out.push(x);
  };
  walk(list);
  return out;
}

function buildNode(node) {
  const e = document.createElementNS(SVG_NS, node.name);
  for (let i = 0; i < node.attrs.length; i += 2) e.setAttribute(node.attrs[i], node.attrs[i + 1]);
  if (node.text !== undefined) e.textContent = node.text;
  if (node.children) for (const c of node.children) e.appendChild(buildNode(c));
  e.node = node;
  return e;
}

// The same attribute names in the same order: an element that one node drew
// can be brought to the other by its values alone.
function sameShape(a, b) {
  if (a.name !== b.name || a.attrs.length !== b.attrs.length || (a.text === undefined) !== (b.text === undefined) ||
    (a.children === null) !== (b.children === null)) return false;
  for (let i = 0; i < a.attrs.length; i += 2) if (a.attrs[i] !== b.attrs[i]) return false;
  return true;
}

// Brings an element drawn from one node to another: the values that differ
// are written, the rest left alone, so that the browser styles and lays out
// again only what changed (a tick moved keeps its element and its text).
// An element of another shape is built anew.
function patchNode(e, node) {
  const old = e.node;
  if (old === undefined || !sameShape(old, node)) {
    const fresh = buildNode(node);
    e.replaceWith(fresh);
    return;
  }
  e.node = node;
  if (old.sig === node.sig) return;
  for (let i = 1; i < node.attrs.length; i += 2) if (old.attrs[i] !== node.attrs[i]) e.setAttribute(node.attrs[i - 1], node.attrs[i]);
  if (node.text !== undefined && old.text !== node.text) e.textContent = node.text;
  if (node.children) patchChildren(e, node.children);
}

function patchChildren(parent, nodes) {
  const kids = parent.children;
  const extra = kids.length - nodes.length;
  for (let i = 0; i < extra; i++) parent.lastElementChild.remove();
  const have = kids.length;
  for (let i = 0; i < have; i++) patchNode(kids[i], nodes[i]);
  for (let i = have; i < nodes.length; i++) parent.appendChild(buildNode(nodes[i]));
}

function label(text, attrs) {
  const a = Object.assign({ 'font-family': FONT, 'font-size': 13, fill: COLOUR.axis }, attrs);
  a['font-size'] *= TEXT;
  return tag('text', a, text);
}

// About how wide a text is drawn, in the picture's units.
function textWidth(text, size) {
  return String(text).length * size * TEXT * 0.62;
}

// A field by its two phases in composition order, the left one first, as
// the programs' tables and pictures name it: "beta+alpha" is beta on the left.
function fieldKind(left, right) {
  return left + '+' + right;
}

function fieldLabel(left, right) {
  if (left === right) return GREEK[left] + '\u2032 + ' + GREEK[left] + '\u2033';
  return `${GREEK[left]} + ${GREEK[right]}`;
}

// How the diagram names and colours its phases and fields: the regular
// solution's alpha and beta, or a database's phases (databaseStyle).
const REGULAR_STYLE = {
  fieldKind,
  fieldLabel,
  fieldColour: (left, right) => (left === right ? COLOUR[left] : COLOUR['alpha+beta']),
  phaseColour: (phase) => COLOUR[phase],
  regionLabel: (phase) => GREEK[phase],
};

// Colours of a database's phases, in the order the database lists them.
const PALETTE = ['#1f5fbf', '#c0392b', '#2e8b57', '#b9770e', '#7d3c98', '#117a65', '#a04000', '#5d6d7e'];

function mixColours(a, b) {
  const mix = (i) => Math.round((parseInt(a.slice(i, i + 2), 16) + parseInt(b.slice(i, i + 2), 16)) / 2)
    .toString(16).padStart(2, '0');
  return '#' + mix(1) + mix(3) + mix(5);
}

// The style of a database system whose phases are named `names`: each phase
// its own colour, a two-phase field the mixture of its two.  The names are
// the database's and may be anything ("__proto__", "A+B"): they are keys of
// a Map, and a field is always given by its two phases, never by a name.
function databaseStyle(names) {
  const colour = new Map();
  names.forEach((n, i) => { if (!colour.has(n)) colour.set(n, PALETTE[i % PALETTE.length]); });
  const of = (phase) => colour.get(phase) || COLOUR.axis;
  return {
    fieldKind: (left, right) => left + '+' + right,
    fieldLabel: (left, right) => (left === right ? `${left}\u2032 + ${left}\u2033` : `${left} + ${right}`),
    fieldColour: (left, right) => (left === right ? of(left) : mixColours(of(left), of(right))),
    phaseColour: of,
    regionLabel: (phase) => phase,
  };
}

// About n round-numbered ticks covering lo..hi; at most 2n, and just the two
// ends when the span is too small for round numbers between them.
function niceTicks(lo, hi, n) {
  const span = hi - lo;
  if (!(span > 0) || !Number.isFinite(span)) return { step: 1, ticks: [lo] };
  const raw = span / n;
  const mag = Math.pow(10, Math.floor(Math.log10(raw)));
  const norm = raw / mag;
  const step = (norm < 1.5 ? 1 : norm < 3 ? 2 : norm < 7 ? 5 : 10) * mag;
  const first = Math.ceil(lo / step);
  const ticks = [];
  for (let k = 0; k <= 2 * n; k++) {
    const v = (first + k) * step;
    if (v > hi + step * 1e-9) break;
    if (ticks.length > 0 && !(v > ticks[ticks.length - 1])) return { step: span, ticks: [lo, hi] };
    ticks.push(v);
  }
  return ticks.length > 0 ? { step, ticks } : { step: span, ticks: [lo, hi] };
}

function tickText(v, step) {
  if (Math.abs(v) < step * 1e-9) return '0';
  const text = Math.abs(v) >= 1e6 || Math.abs(v) < 1e-3
    ? v.toExponential(2)
    : v.toFixed(Math.max(0, -Math.floor(Math.log10(step) + 1e-9)));
  return text.replace(/-/g, '\u2212');
}

// A path through the finite points only (x, y in pixels), to a tenth of a
// pixel; a point within 0.9 pixel of the last one drawn is left out (the
// last point of a stretch is always drawn).
function pathOf(xs, ys) {
  let d = '';
  let pen = false;
  let px = 0;
  let py = 0;
  const n = xs.length;
  for (let i = 0; i < n; i++) {
    const x = xs[i];
    const y = ys[i];
    if (!Number.isFinite(x) || !Number.isFinite(y)) { pen = false; continue; }
    const last = i + 1 === n || !Number.isFinite(xs[i + 1]) || !Number.isFinite(ys[i + 1]);
    if (pen && !last && Math.abs(x - px) < 0.9 && Math.abs(y - py) < 0.9) continue;
    d += (pen ? 'L' : 'M') + Math.round(x * 10) / 10 + ' ' + Math.round(y * 10) / 10;
    px = x;
    py = y;
    pen = true;
  }
  return d;
}

function line(x1, y1, x2, y2, attrs) {
  return tag('line', Object.assign({ x1, y1, x2, y2 }, attrs));
}

function diamond(x, y, r, attrs) {
  if (!Number.isFinite(x) || !Number.isFinite(y)) return '';
  return tag('path', Object.assign({ d: pathOf([x, x + r, x, x - r], [y - r, y, y + r, y]) + 'Z' }, attrs));
}

// The picture's frame: scales, and the markup of the grid, the axes and the
// title.  The plot's own markup goes inside `clip`, drawn after the grid.
function frame(xr, yr, xlabel, ylabel, title, clipId, width = WIDTH) {
  const pw = width - MARGIN.left - MARGIN.right;
  const ph = HEIGHT - MARGIN.top - MARGIN.bottom;
  const sx = (x) => MARGIN.left + ((x - xr[0]) / (xr[1] - xr[0])) * pw;
  const sy = (y) => MARGIN.top + ph - ((y - yr[0]) / (yr[1] - yr[0])) * ph;
  const out = [tag('rect', { x: 0, y: 0, width, height: HEIGHT, fill: 'white' }),
    group('defs', {}, [group('clipPath', { id: clipId }, [tag('rect', { x: MARGIN.left, y: MARGIN.top, width: pw, height: ph })])])];
  const grid = [];
  const axes = [];
  const xt = niceTicks(xr[0], xr[1], Math.max(2, Math.round((width / WIDTH_OF_TEN) / TEXT)));
  for (const v of xt.ticks) {
    grid.push(line(sx(v), MARGIN.top, sx(v), MARGIN.top + ph, {}));
    axes.push(label(tickText(v, xt.step), { x: sx(v), y: MARGIN.top + ph + 6 + 11 * TEXT, 'text-anchor': 'middle', 'font-size': 11 }));
  }
  const yt = niceTicks(yr[0], yr[1], Math.max(3, Math.round(8 / TEXT)));
  for (const v of yt.ticks) {
    grid.push(line(MARGIN.left, sy(v), MARGIN.left + pw, sy(v), {}));
    axes.push(label(tickText(v, yt.step), { x: MARGIN.left - 6, y: sy(v) + 4 * TEXT, 'text-anchor': 'end', 'font-size': 11 }));
  }
  out.push(group('g', { stroke: COLOUR.grid, 'stroke-width': 1 }, grid));
  out.push(tag('rect', { x: MARGIN.left, y: MARGIN.top, width: pw, height: ph, fill: 'none', stroke: COLOUR.axis }));
  out.push(...axes);
  out.push(label(xlabel, { x: MARGIN.left + pw / 2, y: HEIGHT - 12, 'text-anchor': 'middle' }));
  const yl = 4 + 12 * TEXT;
  out.push(label(ylabel, { x: yl, y: MARGIN.top + ph / 2, 'text-anchor': 'middle', transform: `rotate(-90 ${yl} ${MARGIN.top + ph / 2})` }));
  // The title within the picture's width: smaller where it is long (a
  // case's or a file's name), and cut short with an ellipsis if still too
  // long (textWidth with a little to spare).
  const titleX = width < WIDTH ? 4 : Math.min(MARGIN.left, 8 + 60 * TEXT);
  const room = width - titleX - 4;
  const wide = (text, size) => 1.04 * textWidth(text, size);
  let titleSize = 14;
  let shown = title;
  if (wide(shown, titleSize) > room) titleSize = Math.max(11, titleSize * room / wide(shown, titleSize));
  while (shown.length > 2 && wide(shown, titleSize) > room + 0.5) shown = shown.slice(0, -2) + '\u2026';
  out.push(label(shown, { x: titleX, y: 4 + 14 * TEXT, 'font-size': titleSize, 'font-weight': 'bold' }));
  return { sx, sy, pw, ph, xr, yr, head: out, clipId, width };
}

// The picture as named layers, bottom to top, each given as a list of nodes:
// a layer whose nodes are the same as last time is left alone, and the others
// are patched, so that the browser lays out again only what changed (the
// frame and its text, mostly, stay; a tick that moved keeps its element).  Layers named in `clipped` are cut to the plot's area.
function paint(svg, f, layers, clipped) {
  const names = layers.map(([name]) => name).join(' ');
  if (svg.dataset.layers !== names) {
    svg.setAttribute('xmlns', SVG_NS);
    svg.setAttribute('viewBox', `0 0 ${f.width} ${HEIGHT}`);
    svg.setAttribute('width', f.width);
    svg.setAttribute('height', HEIGHT);
    svg.replaceChildren(...layers.map(([name]) => {
      const g = document.createElementNS(SVG_NS, 'g');
      g.setAttribute('class', name);
      if (clipped.includes(name)) g.setAttribute('clip-path', `url(#${f.clipId})`);
      return g;
    }));
    svg.dataset.layers = names;
  }
  if (svg.getAttribute('width') !== String(f.width)) {
    svg.setAttribute('viewBox', `0 0 ${f.width} ${HEIGHT}`);
    svg.setAttribute('width', f.width);
  }
  const groups = svg.children;
  layers.forEach(([, nodes], i) => {
    const g = groups[i];
    const list = flatNodes(nodes);
    const sig = list.map((n) => n.sig).join('\u0005');
    if (g.signature === sig) return;
    patchChildren(g, list);
    g.signature = sig;
  });
}

// The legend between the title and the plot, on as many lines as it needs
// (the lines further down lie on the plot, on a white ground).
function legend(entries) {
  const out = [];
  const step = 15 * TEXT;
  const x0 = MARGIN.left + 14;
  let x = x0;
  let y = MARGIN.top - 14 * TEXT + 2;
  const items = [];
  for (const e of entries) {
    const w = 16 + textWidth(e.text, 12) + 18;
    if (x > x0 && x + w > WIDTH - MARGIN.right) { x = x0; y += step; }
    items.push([e, x, y]);
    x += w;
  }
  if (items.length > 0 && y > MARGIN.top - 14 * TEXT + 2) {
    out.push(tag('rect', { x: MARGIN.left + 1, y: MARGIN.top + 1, width: WIDTH - MARGIN.left - MARGIN.right - 2, height: y - MARGIN.top + 8 * TEXT, fill: 'white', 'fill-opacity': 0.85 }));
  }
  for (const [e, ex, ey] of items) {
    out.push(e.mark(ex, ey));
    out.push(label(e.text, { x: ex + 16, y: ey + 4 * TEXT, 'font-size': 12, class: 'legend-text' }));
  }
  return out;
}

// The G-X panel of either model.  data: {at (the engine's `at`: curves,
// solutions, compounds, fields, g0, g1), style, relative, newton (the
// console's answer, or null), X, label (the temperature), elements [A, B],
// hold}.  A database system's energies differ by far less than they change
// from A to B, so they are drawn relative to the straight line between the
// hull at pure A and at pure B (`relative`, as binary-alloy-diagram --gx-at
// draws them); the regular solution's as they are.  The vertical range
// follows the lower envelope of the phases, where the tangents are, with
// room above it, unless held.
function drawGX(svg, data) {
  const at = data.at;
  const style = data.style;
  const rel = data.relative ? (x, g) => g - ((1 - x) * at.g0 + x * at.g1) : (x, g) => g;
  const c = at.curves;
  const k = at.solutions.length + 1;
  const n = c.length / k;
  let lo = Infinity;
  let hi = -Infinity;
  const take = (g) => { if (Number.isFinite(g)) { lo = Math.min(lo, g); hi = Math.max(hi, g); } };
  for (let i = 0; i < n; i++) {
    let g = Infinity;
    for (let p = 1; p < k; p++) g = Math.min(g, rel(c[i * k], c[i * k + p]));
    take(g);
  }
  for (const cp of at.compounds) take(rel(cp.x, cp.g));
  const nw = data.newton;
  if (nw && nw.solved) for (const x of [nw.x1, nw.x2]) take(rel(x, nw.a * x + nw.b));
  if (!(hi > lo)) { lo = (Number.isFinite(lo) ? lo : 0) - 1; hi = lo + 2; }
  const span = hi - lo;
  lo -= span * 0.08;
  hi += span * (data.relative ? 0.6 : 0.45);
  // Out to whole ticks, so that a small change of a parameter seldom moves
  // the axis (and the axis is then left as it is).
  const step = niceTicks(lo, hi, 8).step;
  lo = Math.floor(lo / step) * step;
  hi = Math.ceil(hi / step) * step;
  // A held axis stays as it was while T moves.
  if (data.hold) [lo, hi] = data.hold;
  const B = data.elements[1];
  const f = frame([0, 1], [lo, hi], `X(${B})`, data.relative ? 'G \u2212 pure-element line (J/mol)' : 'G (J/mol)',
    `G\u2013X curves at T = ${data.label} K`, 'gx-clip');
  const { sx, sy } = f;
  const plot = [];
  const xs = new Float64Array(n);
  for (let i = 0; i < n; i++) xs[i] = sx(c[i * k]);
  at.solutions.forEach((phase, j) => {
    const ys = new Float64Array(n);
    for (let i = 0; i < n; i++) ys[i] = sy(rel(c[i * k], c[i * k + j + 1]));
    plot.push(tag('path', { d: pathOf(xs, ys), fill: 'none', stroke: style.phaseColour(phase), 'stroke-width': 2, 'data-phase': phase }));
  });
  if (Number.isFinite(data.X)) {
    plot.push(line(sx(data.X), sy(f.yr[0]), sx(data.X), sy(f.yr[1]), { stroke: COLOUR.current, 'stroke-dasharray': '2 4', 'stroke-width': 1.5 }));
  }
  // The stable common tangents: the whole line thin, the tie-line thick.
  for (const t of at.fields) {
    const on = (x) => rel(x, t.gl + t.slope * (x - t.xl));
    plot.push(line(sx(0), sy(on(0)), sx(1), sy(on(1)), { stroke: '#555555', 'stroke-width': 1, 'stroke-dasharray': '6 4' }));
    plot.push(line(sx(t.xl), sy(rel(t.xl, t.gl)), sx(t.xr), sy(rel(t.xr, t.gr)), { stroke: COLOUR.tangent, 'stroke-width': 3.5, class: 'stable-tangent' }));
    plot.push(tag('circle', { cx: sx(t.xl), cy: sy(rel(t.xl, t.gl)), r: 5, fill: style.phaseColour(t.left), stroke: 'black', class: 'touching-point' }));
    plot.push(tag('circle', { cx: sx(t.xr), cy: sy(rel(t.xr, t.gr)), r: 5, fill: style.phaseColour(t.right), stroke: 'black', class: 'touching-point' }));
  }
  for (const cp of at.compounds) {
    plot.push(diamond(sx(cp.x), sy(rel(cp.x, cp.g)), 7, { fill: style.phaseColour(cp.name), stroke: 'black', class: 'compound-point', 'data-phase': cp.name }));
  }
  // The console program's Newton answer: its points, and its tangent dashed
  // in its own colour when it is not a stable one.
  if (nw && nw.solved) {
    const on = (x) => rel(x, nw.a * x + nw.b);
    if (!nw.stable) {
      plot.push(line(sx(0), sy(on(0)), sx(1), sy(on(1)), { stroke: COLOUR.newton, 'stroke-width': 1.5, 'stroke-dasharray': '3 3', class: 'newton-tangent' }));
    }
    for (const x of [nw.x1, nw.x2]) {
      plot.push(diamond(sx(x), sy(on(x)), 8, { fill: 'none', stroke: COLOUR.newton, 'stroke-width': 2, class: 'newton-point' }));
    }
  }
  const stroke = (colour, width) => (x, y) => line(x - 10, y, x + 10, y, { stroke: colour, 'stroke-width': width });
  const entries = at.solutions.map((p) => ({ text: style.regionLabel(p), mark: stroke(style.phaseColour(p), 2) }));
  for (const cp of at.compounds) entries.push({ text: style.regionLabel(cp.name), mark: (x, y) => diamond(x, y, 6, { fill: style.phaseColour(cp.name), stroke: 'black' }) });
  entries.push({ text: 'stable common tangent', mark: stroke(COLOUR.tangent, 3.5) });
  if (nw) {
    entries.push({ text: nw.solved && !nw.stable ? 'console Newton (not stable)' : 'console Newton answer', mark: (x, y) => diamond(x, y, 6, { fill: 'none', stroke: COLOUR.newton, 'stroke-width': 2 }) });
  }
  paint(svg, f, [['frame', f.head], ['plot', plot], ['legend', legend(entries)]], ['plot']);
  return f;
}

// The diagram's rows from the engine's packed numbers: per row T, the
// fields left to right, the single phase, and `key`, the assemblage.  Phases
// come as numbers: 0 alpha and 1 beta, or a database's phases by `names`.
function parseRows(packed, names = ['alpha', 'beta']) {
  const rows = [];
  const name = (code) => names[code];
  let i = 0;
  while (i + 2 < packed.length) {
    const start = i;
    const n = packed[i + 1];
    const row = { T: packed[i], fields: new Array(n), single: name(packed[i + 2]), key: '' };
    i += 3;
    for (let k = 0; k < n; k++, i += 4) {
      row.fields[k] = { left: name(packed[i]), right: name(packed[i + 1]), xl: packed[i + 2], xr: packed[i + 3] };
    }
    // The assemblage by the phases' numbers, not their names (which may hold
    // any character).
    let key = String(n === 0 ? packed[start + 2] : packed[start + 3]);
    for (let k = 0; k < n; k++) key += ',' + packed[start + 4 + 4 * k];
    row.key = key;
    rows.push(row);
  }
  return rows;
}

// The phases of the single-phase regions of a row, left to right.
function regionsOf(row) {
  return row.fields.length === 0 ? [row.single] : [row.fields[0].left, ...row.fields.map((f) => f.right)];
}

// Consecutive rows with one assemblage.
function runsOf(rows) {
  const runs = [];
  for (const row of rows) {
    const last = runs[runs.length - 1];
    if (last && last.key === row.key) last.rows.push(row);
    else runs.push({ key: row.key, rows: [row], regions: regionsOf(row) });
  }
  return runs;
}

// Where to write a region's name in a run: the middle of its stretch at the
// temperature of the area's centre of mass, with the run's area in pixels
// (the place of the biggest area wins).  lo(row), hi(row) give the region's
// stretch in a row.
function labelSpot(run, lo, hi, sx, sy) {
  const rows = run.rows;
  const height = Math.abs(sy(rows[0].T) - sy(rows[rows.length - 1].T));
  let area = 0;
  let cy = 0;
  for (const row of rows) {
    const w = hi(row) - lo(row);
    if (!(w > 0)) continue;
    area += w;
    cy += w * row.T;
  }
  if (!(area > 0)) return null;
  cy /= area;
  let best = rows[0];
  for (const row of rows) if (Math.abs(row.T - cy) < Math.abs(best.T - cy)) best = row;
  const at = (row) => ({ x: sx((lo(row) + hi(row)) / 2), y: sy(row.T), widthPx: sx(hi(row)) - sx(lo(row)) });
  // Other places to try when that one is taken or too narrow: the widest
  // row, and the rows a quarter and three quarters of the way up.
  let widest = rows[0];
  for (const row of rows) if (hi(row) - lo(row) > hi(widest) - lo(widest)) widest = row;
  const more = [widest, rows[rows.length >> 2], rows[(3 * rows.length) >> 2]].map(at);
  return Object.assign(at(best), { more, heightPx: height, areaPx: (area / rows.length) * (sx(1) - sx(0)) * height });
}

// The regions of a diagram as connected areas: each stretch of a run (a
// single-phase region or a field, `slot` j from the left) joined with the
// stretch of the next run that has the same phases and touches it.  Returns
// the stretches, each with `area`, its connected area's number.
function regionAreas(runs) {
  const parent = [];
  const find = (i) => { while (parent[i] !== i) { parent[i] = parent[parent[i]]; i = parent[i]; } return i; };
  const stretches = [];
  const byRun = runs.map((run, k) => {
    const n = run.rows[0].fields.length;
    const list = [];
    for (let j = 0; j <= n; j++) {
      list.push({
        run: k, single: true, phases: [run.regions[j]], lo: j === 0 ? () => 0 : (r) => r.fields[j - 1].xr,
        hi: j === n ? () => 1 : (r) => r.fields[j].xl,
      });
      if (j < n) {
        const f = run.rows[0].fields[j];
        list.push({ run: k, single: false, phases: [f.left, f.right], lo: (r) => r.fields[j].xl, hi: (r) => r.fields[j].xr });
      }
    }
    for (const st of list) { st.id = stretches.length; parent.push(st.id); stretches.push(st); }
    return list;
  });
  for (let k = 0; k + 1 < runs.length; k++) {
    const a = runs[k].rows[runs[k].rows.length - 1];
    const b = runs[k + 1].rows[0];
    for (const p of byRun[k]) {
      for (const q of byRun[k + 1]) {
        if (p.single !== q.single || p.phases.join('\u0000') !== q.phases.join('\u0000')) continue;
        if (Math.max(p.lo(a), q.lo(b)) <= Math.min(p.hi(a), q.hi(b))) parent[find(p.id)] = find(q.id);
      }
    }
  }
  for (const st of stretches) st.area = find(st.id);
  return stretches;
}

// What is at composition x in a row: {single: phase} or {field: index}.
function placeInRow(row, x) {
  for (let k = 0; k < row.fields.length; k++) {
    const f = row.fields[k];
    if (x < f.xl) return { single: k === 0 ? f.left : row.fields[k - 1].right };
    if (x <= f.xr) return { field: k };
  }
  return { single: row.fields.length === 0 ? row.single : row.fields[row.fields.length - 1].right };
}

// Three phases on one tie-line, drawn across its compositions.
function isThreePhase(e) {
  return e.three && e.compositions.length >= 2;
}

// The events of a diagram with lo < T <= hi.
function eventsBetween(events, lo, hi) {
  return events.filter((e) => e.t > lo && e.t <= hi);
}

// Where a field, last seen as `f`, goes before the neighbouring row `row`
// (the next run's first row above, or the previous run's last below): when
// the same field goes on there, to its edges in that row; when it ends,
// each edge to the nearest point of its phase among the events between (a
// critical point, the end of a three-phase line), the other edge, on an
// axis or meeting none, straight to that temperature.  {l, r} as {x, T}, or
// null when the field ends at no event.
function fieldEnd(f, row, events) {
  let same = null;
  for (const g of row.fields) {
    if (g.left !== f.left || g.right !== f.right || g.xl > f.xr || g.xr < f.xl) continue;
    if (!same || Math.abs(g.xl - f.xl) < Math.abs(same.xl - f.xl)) same = g;
  }
  if (same) return { l: { x: same.xl, T: row.T }, r: { x: same.xr, T: row.T } };
  const snap = (phase, x) => {
    if (x <= 0 || x >= 1) return null;
    let best = null;
    for (const e of events) {
      for (let k = 0; k < e.phases.length && k < e.compositions.length; k++) {
        if (e.phases[k] === phase && (!best || Math.abs(e.compositions[k] - x) < Math.abs(best.x - x))) best = { x: e.compositions[k], T: e.t };
      }
    }
    return best;
  };
  const l = snap(f.left, f.xl);
  const r = snap(f.right, f.xr);
  if (!l && !r) return null;
  return { l: l || { x: f.xl, T: r.T }, r: r || { x: f.xr, T: l.T } };
}

// The T-X panel.  d: {rows (parsed), events, from, to, key, and for a
// database system style and title}; mark: {T, X, parts, label}.  The fields,
// boundaries and labels are drawn again only for another diagram; the
// temperature line and the chosen point every time.
function drawTX(svg, d, mark) {
  const f = frame([0, 1], [d.from, d.to], d.xlabel || 'X(B)', 'T (K)',
    `${d.title || 'Phase diagram'}, ${d.rows.length} temperatures`, 'tx-clip');
  // A database's coarse diagram and its whole one share their key, so the
  // diagram itself tells them apart.
  if (svg.diagramFor !== d || svg.diagramText !== TEXT) {
    svg.diagramNodes = diagramBody(f, d);
    svg.diagramFor = d;
    svg.diagramText = TEXT;
  }
  // A transparent sheet over the plot takes the pointer.
  const sheet = tag('rect', { x: MARGIN.left, y: MARGIN.top, width: f.pw, height: f.ph, fill: 'transparent', class: 'pointer-sheet' });
  paint(svg, f, [['frame', f.head], ['fields', svg.diagramNodes], ['overlay', overlay(f, d, mark)], ['sheet', sheet]], ['fields']);
  return f;
}

// The fields, their boundaries, the three-phase lines and the critical
// points, and the names: one per region inside it, and every invariant and
// critical point with its kind and temperature.
function diagramBody(f, d) {
  const { sx, sy } = f;
  const style = d.style || REGULAR_STYLE;
  const fills = [];
  const bounds = [];
  const runs = runsOf(d.rows);
  runs.forEach((run, r) => {
    const rows = run.rows;
    const m = rows.length;
    const n = rows[0].fields.length;
    // Where each field ends, above its run and below it (fieldEnd).
    const next = runs[r + 1];
    const prev = runs[r - 1];
    const above = next ? eventsBetween(d.events, rows[m - 1].T, next.rows[0].T) : [];
    const below = prev ? eventsBetween(d.events, prev.rows[prev.rows.length - 1].T, rows[0].T) : [];
    for (let j = 0; j < n; j++) {
      const first = rows[0].fields[j];
      const top = next ? fieldEnd(rows[m - 1].fields[j], next.rows[0], above) : null;
      const bottom = prev ? fieldEnd(first, prev.rows[prev.rows.length - 1], below) : null;
      // The left boundary upwards, the right one downwards: with a Z they
      // close the field.
      const xl = [];
      const xr = [];
      const ts = [];
      if (bottom) { xl.push(bottom.l.x); xr.push(bottom.r.x); ts.push([bottom.l.T, bottom.r.T]); }
      for (const row of rows) { xl.push(row.fields[j].xl); xr.push(row.fields[j].xr); ts.push([row.T, row.T]); }
      if (top) { xl.push(top.l.x); xr.push(top.r.x); ts.push([top.l.T, top.r.T]); }
      const k = xl.length;
      const left = new Float64Array(k);
      const ys = new Float64Array(k);
      const right = new Float64Array(k);
      const down = new Float64Array(k);
      for (let i = 0; i < k; i++) {
        left[i] = sx(xl[i]);
        ys[i] = sy(ts[i][0]);
        right[k - 1 - i] = sx(xr[i]);
        down[k - 1 - i] = sy(ts[i][1]);
      }
      const up = pathOf(left, ys);
      const back = pathOf(right, down);
      if (!up || !back) continue;
      const colour = style.fieldColour(first.left, first.right);
      fills.push(tag('path', {
        d: up + 'L' + back.slice(1) + 'Z',
        fill: colour, 'fill-opacity': 0.2, stroke: 'none', class: 'two-phase-field', 'data-field': style.fieldKind(first.left, first.right),
      }));
      // Both edges as one line where they meet at a point above (a gap's
      // critical point, a congruent point), else each on its own.
      if (top && top.l.x === top.r.x && top.l.T === top.r.T) {
        bounds.push(tag('path', { d: up + 'L' + back.slice(1), stroke: colour, class: 'field-boundary' }));
      } else {
        bounds.push(tag('path', { d: up, stroke: colour, class: 'field-boundary' }));
        bounds.push(tag('path', { d: back, stroke: colour, class: 'field-boundary' }));
      }
    }
  });
  const plot = [fills, group('g', { fill: 'none', 'stroke-width': 1.6, 'stroke-linejoin': 'round' }, bounds)];

  // Boxes taken by lines and texts, so that no text covers another.
  const placed = [];
  const free = (b) => b.x0 >= MARGIN.left && b.x1 <= MARGIN.left + f.pw && b.y0 >= MARGIN.top && b.y1 <= MARGIN.top + f.ph &&
    !placed.some((o) => o.x0 < b.x1 && b.x0 < o.x1 && o.y0 < b.y1 && b.y0 < o.y1);
  const size = 12;
  const h = size * TEXT + 2;
  const eventTexts = [];
  for (const e of d.events) {
    const xs = e.compositions;
    // Named by the engine, as the programs name it ('' for none).
    const name = e.name;
    const text = name ? `${name} ${e.t.toFixed(2)} K` : '';
    if (isThreePhase(e)) {
      const x0 = sx(xs[0]);
      const x1 = sx(xs[xs.length - 1]);
      const y = sy(e.t);
      plot.push(line(x0, y, x1, y, { stroke: 'black', 'stroke-width': 1.6, class: 'three-phase' }));
      placed.push({ x0, x1, y0: y - 1, y1: y + 1 });
      // Below the line first: above it, a narrow field often ends there.
      if (text) eventTexts.push({ text, cands: [[x1 - 2, y + h, 'end'], [x0 + 2, y + h, 'start'], [x1 - 2, y - 4, 'end'], [x0 + 2, y - 4, 'start'], [x1 + 4, y + h / 2 - 2, 'start'], [x0 - 4, y + h / 2 - 2, 'end']] });
    } else if (name === 'critical point' && xs.length >= 1) {
      const x = sx(xs[0]);
      const y = sy(e.t);
      plot.push(tag('circle', { cx: x, cy: y, r: 3.5, fill: 'black', class: 'critical-point' }));
      placed.push({ x0: x - 4, x1: x + 4, y0: y - 4, y1: y + 4 });
      eventTexts.push({ text, cands: [[x, y - 7, 'middle'], [x + 7, y - 4, 'start'], [x - 7, y - 4, 'end'], [x, y + h + 4, 'middle']] });
    } else if (name.startsWith('pure')) {
      const x = sx(name === 'pure A' ? 0 : 1);
      const y = sy(e.t);
      eventTexts.push({ text, late: true, cands: [[x + (name === 'pure A' ? 4 : -4), y - 4, name === 'pure A' ? 'start' : 'end'], [x + (name === 'pure A' ? 4 : -4), y + h, name === 'pure A' ? 'start' : 'end']] });
    } else if (name.startsWith('congruent') && xs.length >= 1) {
      const x = sx(xs[0]);
      const y = sy(e.t);
      plot.push(tag('circle', { cx: x, cy: y, r: 3, fill: 'white', stroke: 'black', class: 'congruent-point' }));
      eventTexts.push({ text, cands: [[x, y + h + 4, 'middle'], [x, y - 7, 'middle'], [x + 7, y + h / 2, 'start'], [x - 7, y + h / 2, 'end']] });
    }
  }
  const texts = [];
  // The invariants and critical points first, the regions' names next, the
  // changes at the pure elements where room is left.
  const placeEvents = (late) => { for (const t of eventTexts) {
    if (Boolean(t.late) !== late) continue;
    const w = textWidth(t.text, size);
    for (const [x, y, anchor] of t.cands) {
      const left = anchor === 'start' ? x : anchor === 'end' ? x - w : x - w / 2;
      const box = { x0: left, x1: left + w, y0: y - h + 2, y1: y + 2 };
      if (!free(box)) continue;
      placed.push(box);
      texts.push(label(t.text, { x, y, 'text-anchor': anchor, 'font-size': size, class: 'event-label', stroke: 'white', 'stroke-width': 3, 'paint-order': 'stroke' }));
      break;
    }
  } };
  placeEvents(false);

  // One name per connected region, where its run is biggest; a phase with
  // several separate single-phase regions numbers them from the left
  // (alpha', alpha''), as the field between them is named.
  const best = new Map();
  for (const st of regionAreas(runs)) {
    const spot = labelSpot(runs[st.run], st.lo, st.hi, sx, sy);
    if (!spot) continue;
    const held = best.get(st.area);
    if (!held || spot.areaPx > held.spot.areaPx) best.set(st.area, { st, spot });
  }
  const regions = [...best.values()];
  const singles = new Map();
  for (const r of regions) {
    if (!r.st.single) continue;
    const list = singles.get(r.st.phases[0]) || [];
    list.push(r);
    singles.set(r.st.phases[0], list);
  }
  const PRIMES = ['\u2032', '\u2033', '\u2034'];
  for (const list of singles.values()) {
    list.sort((a, b) => a.spot.x - b.spot.x);
    list.forEach((r, i) => { r.text = style.regionLabel(r.st.phases[0]) + (list.length > 1 ? PRIMES[Math.min(i, 2)] : ''); });
  }
  for (const r of regions) if (!r.st.single) r.text = style.fieldLabel(r.st.phases[0], r.st.phases[1]);
  // The biggest regions first; a field name that two fields would share goes
  // to the bigger one.
  regions.sort((a, b) => b.spot.areaPx - a.spot.areaPx);
  const named = new Set();
  const top = MARGIN.top + 4;
  const bottom = MARGIN.top + f.ph - 4;
  for (const r of regions) {
    if (named.has(r.text)) continue;
    // The usual size first, then smaller, where only that fits (as the
    // programs' pictures do).
    // A narrow field's name, last, may reach over its edges (on a white
    // ground) where it covers no other text or line.
    const tries = [];
    for (const fs of r.st.single ? [15, 12] : [13, 10.5]) for (const spot of [r.spot, ...r.spot.more]) tries.push([fs, spot, 1]);
    if (!r.st.single) for (const spot of [r.spot, ...r.spot.more]) tries.push([10.5, spot, 0.5]);
    // Each place also a little higher and lower, off a line that runs there.
    for (const [fs, spot, part, shift] of tries.flatMap((t) => [[...t, 0], [...t, -0.6], [...t, 0.6]])) {
      const w = textWidth(r.text, fs) + 4;
      const th = fs * TEXT;
      if (spot.widthPx < w * part || r.spot.heightPx < th + 2) continue;
      const y = Math.min(Math.max(spot.y + th / 2 - 2 + shift * th, top + th), bottom);
      // Inside the frame, even where the region touches its edge.
      const x = Math.min(Math.max(spot.x, MARGIN.left + w / 2 + 1), MARGIN.left + f.pw - w / 2 - 1);
      const box = { x0: x - w / 2, x1: x + w / 2, y0: y - th, y1: y + 3 };
      if (!free(box)) continue;
      placed.push(box);
      named.add(r.text);
      texts.push(label(r.text, Object.assign({
        x, y, 'text-anchor': 'middle', 'font-size': fs,
        'font-weight': r.st.single ? 'bold' : 'normal', class: 'field-label',
      }, part < 1 ? { stroke: 'white', 'stroke-width': 3, 'paint-order': 'stroke' } : {})));
      break;
    }
  }
  placeEvents(true);
  plot.push(texts);
  return plot;
}

// The current temperature, the chosen point and its tie-line, and the
// vertical line of the chosen composition (the cooling path).
function overlay(f, d, mark) {
  const { sx, sy } = f;
  const style = d.style || REGULAR_STYLE;
  const plot = [];
  if (mark && Number.isFinite(mark.X)) {
    plot.push(line(sx(mark.X), sy(d.from), sx(mark.X), sy(d.to), { stroke: COLOUR.current, 'stroke-width': 1, 'stroke-dasharray': '2 3', class: 'cooling-path' }));
  }
  if (mark && Number.isFinite(mark.T) && mark.T >= d.from && mark.T <= d.to) {
    const y = sy(mark.T);
    plot.push(line(sx(0), y, sx(1), y, { stroke: COLOUR.current, 'stroke-width': 1.5, 'stroke-dasharray': '7 4', class: 'current-temperature' }));
    plot.push(label(`${mark.label} K`, { x: sx(0) + 4, y: y - 5, fill: COLOUR.current, 'font-size': 12, stroke: 'white', 'stroke-width': 3, 'paint-order': 'stroke' }));
    if (mark.parts && mark.parts.length === 2) {
      plot.push(line(sx(mark.parts[0].x), y, sx(mark.parts[1].x), y, { stroke: 'black', 'stroke-width': 2.5, class: 'tie-line' }));
      for (const p of mark.parts) plot.push(tag('circle', { cx: sx(p.x), cy: y, r: 4, fill: style.phaseColour(p.phase), stroke: 'black' }));
    }
    if (Number.isFinite(mark.X)) {
      plot.push(tag('circle', { cx: sx(mark.X), cy: y, r: 6, fill: 'white', stroke: COLOUR.current, 'stroke-width': 2.5, class: 'chosen-point' }));
    }
  }
  return plot;
}

// The phase amounts at overall composition X in every row of the diagram,
// by the lever rule on the row's tie-lines: [{T, parts: [{phase, fraction}]}]
// with the parts left to right in composition.
function coolingPath(rows, X) {
  return rows.map((row) => {
    const at = placeInRow(row, X);
    if (at.single !== undefined) return { T: row.T, parts: [{ phase: at.single, fraction: 1 }] };
    const f = row.fields[at.field];
    const w = f.xr - f.xl;
    return { T: row.T, parts: [{ phase: f.left, fraction: (f.xr - X) / w }, { phase: f.right, fraction: (X - f.xl) / w }] };
  });
}

// The cooling path's panel beside the diagram: at each temperature (the
// diagram's axis) the amounts of the phases as a bar from 0 to 1, the left
// phase first, each in its colour; the current temperature marked.
function drawPath(svg, d, path, mark) {
  const f = frame([0, 1], [d.from, d.to], 'amount', '', 'On cooling', 'path-clip', PATH_WIDTH);
  // The amounts are drawn again only for another diagram or composition.
  if (svg.pathFor !== path) {
    svg.pathNodes = pathBody(f, d, path);
    svg.pathFor = path;
  }
  const { sx, sy } = f;
  const over = [];
  if (mark && Number.isFinite(mark.T) && mark.T >= d.from && mark.T <= d.to) {
    const y = sy(mark.T);
    over.push(line(sx(0), y, sx(1), y, { stroke: COLOUR.current, 'stroke-width': 2, 'stroke-dasharray': '7 4', class: 'current-temperature' }));
    let x = sx(0);
    for (const p of (mark.parts || [])) {
      const w = p.fraction * (sx(1) - sx(0));
      if (w > textWidth('0.00', 11)) {
        over.push(label(p.fraction.toFixed(2), { x: x + w / 2, y: y - 5, 'text-anchor': 'middle', 'font-size': 11, stroke: 'white', 'stroke-width': 3, 'paint-order': 'stroke', class: 'path-amount' }));
      }
      x += w;
    }
  }
  paint(svg, f, [['frame', f.head], ['plot', svg.pathNodes], ['overlay', over]], ['plot']);
  return f;
}

function pathBody(f, d, path) {
  const style = d.style || REGULAR_STYLE;
  const { sx, sy } = f;
  const plot = [];
  // Stretches of rows with the same phases at X, each drawn as its left
  // part (0 to the left phase's fraction) and its right part.
  let i = 0;
  while (i < path.length) {
    let k = i;
    const key = path[i].parts.map((p) => p.phase).join('\u0000');
    while (k + 1 < path.length && path[k + 1].parts.map((p) => p.phase).join('\u0000') === key) k++;
    const m = k - i + 1;
    const ys = new Float64Array(m + 2);
    const split = new Float64Array(m + 2);
    // Half a row beyond the ends, so that the stretches meet.
    const half = path.length > 1 ? (path[1].T - path[0].T) / 2 : 0;
    for (let r = 0; r < m; r++) {
      ys[r + 1] = sy(path[i + r].T);
      split[r + 1] = sx(path[i + r].parts[0].fraction);
    }
    ys[0] = sy(Math.max(d.from, path[i].T - half));
    ys[m + 1] = sy(Math.min(d.to, path[k].T + half));
    split[0] = split[1];
    split[m + 1] = split[m];
    const rev = (a) => Float64Array.from(a).reverse();
    const x0 = new Float64Array(m + 2).fill(sx(0));
    const x1 = new Float64Array(m + 2).fill(sx(1));
    const parts = path[i].parts;
    const area = (xa, ya, xb, yb) => pathOf(xa, ya) + 'L' + pathOf(xb, yb).slice(1) + 'Z';
    plot.push(tag('path', { d: area(x0, ys, rev(split), rev(ys)), fill: style.phaseColour(parts[0].phase), 'fill-opacity': 0.55, stroke: 'none', class: 'path-part', 'data-phase': parts[0].phase }));
    if (parts.length === 2) {
      plot.push(tag('path', { d: area(split, ys, rev(x1), rev(ys)), fill: style.phaseColour(parts[1].phase), 'fill-opacity': 0.3, stroke: 'none', class: 'path-part', 'data-phase': parts[1].phase }));
      plot.push(tag('path', { d: pathOf(split, ys), fill: 'none', stroke: 'black', 'stroke-width': 1 }));
    }
    i = k + 1;
  }
  return plot;
}

if (typeof module !== 'undefined') {
  module.exports = { niceTicks, tickText, parseRows, runsOf, fieldKind, tag, pathOf, databaseStyle, coolingPath, fieldEnd };
}
