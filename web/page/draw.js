// The two pictures, drawn as plain SVG: the G-X curves with the common
// tangents, and the T-X phase diagram with its fields labelled.  Colours and
// fonts are attributes, not style sheet rules, so that a picture serialised
// as it stands is a complete SVG file.  Each picture is redrawn layer by
// layer, and only the layers that changed are built again.
'use strict';

const SVG_NS = 'http://www.w3.org/2000/svg';
const FONT = 'DejaVu Sans, Verdana, sans-serif';
const COLOUR = {
  alpha: '#1f5fbf',
  beta: '#c0392b',
  'alpha+beta': '#2e8b57',
  'alpha+alpha': '#1f5fbf',
  'beta+beta': '#c0392b',
  newton: '#7d3c98',
  current: '#d35400',
  grid: '#e4e4e4',
  axis: '#333333',
};
const WIDTH = 600;
const HEIGHT = 420;
const MARGIN = { left: 78, right: 18, top: 54, bottom: 50 };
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
  return e;
}

function label(text, attrs) {
  return tag('text', Object.assign({ 'font-family': FONT, 'font-size': 13, fill: COLOUR.axis }, attrs), text);
}

// "alpha+beta" and "beta+alpha" are one kind of field.
function fieldKind(left, right) {
  return left === right ? left + '+' + right : 'alpha+beta';
}

function fieldLabel(left, right) {
  if (left === right) return GREEK[left] + '\u2032 + ' + GREEK[left] + '\u2033';
  return '\u03b1 + \u03b2';
}

// How the diagram names and colours its phases and fields: the regular
// solution's alpha and beta, or a database's phases (databaseStyle).
const REGULAR_STYLE = {
  fieldKind,
  fieldLabel,
  fieldColour: (left, right) => COLOUR[fieldKind(left, right)],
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
function frame(xr, yr, xlabel, ylabel, title, clipId) {
  const pw = WIDTH - MARGIN.left - MARGIN.right;
  const ph = HEIGHT - MARGIN.top - MARGIN.bottom;
  const sx = (x) => MARGIN.left + ((x - xr[0]) / (xr[1] - xr[0])) * pw;
  const sy = (y) => MARGIN.top + ph - ((y - yr[0]) / (yr[1] - yr[0])) * ph;
  const out = [tag('rect', { x: 0, y: 0, width: WIDTH, height: HEIGHT, fill: 'white' }),
    group('defs', {}, [group('clipPath', { id: clipId }, [tag('rect', { x: MARGIN.left, y: MARGIN.top, width: pw, height: ph })])])];
  const grid = [];
  const axes = [];
  const xt = niceTicks(xr[0], xr[1], 10);
  for (const v of xt.ticks) {
    grid.push(line(sx(v), MARGIN.top, sx(v), MARGIN.top + ph, {}));
    axes.push(label(tickText(v, xt.step), { x: sx(v), y: MARGIN.top + ph + 17, 'text-anchor': 'middle', 'font-size': 11 }));
  }
  const yt = niceTicks(yr[0], yr[1], 8);
  for (const v of yt.ticks) {
    grid.push(line(MARGIN.left, sy(v), MARGIN.left + pw, sy(v), {}));
    axes.push(label(tickText(v, yt.step), { x: MARGIN.left - 6, y: sy(v) + 4, 'text-anchor': 'end', 'font-size': 11 }));
  }
  out.push(group('g', { stroke: COLOUR.grid, 'stroke-width': 1 }, grid));
  out.push(tag('rect', { x: MARGIN.left, y: MARGIN.top, width: pw, height: ph, fill: 'none', stroke: COLOUR.axis }));
  out.push(...axes);
  out.push(label(xlabel, { x: MARGIN.left + pw / 2, y: HEIGHT - 12, 'text-anchor': 'middle' }));
  out.push(label(ylabel, { x: 16, y: MARGIN.top + ph / 2, 'text-anchor': 'middle', transform: `rotate(-90 16 ${MARGIN.top + ph / 2})` }));
  out.push(label(title, { x: MARGIN.left, y: 20, 'font-size': 14, 'font-weight': 'bold' }));
  return { sx, sy, pw, ph, xr, yr, head: out, clipId };
}

// The picture as named layers, bottom to top, each given as a list of nodes:
// a layer whose nodes are the same as last time is left alone, so that the
// browser lays out again only what changed (the frame and its text, mostly,
// stay).  Layers named in `clipped` are cut to the plot's area.
function paint(svg, f, layers, clipped) {
  const names = layers.map(([name]) => name).join(' ');
  if (svg.dataset.layers !== names) {
    svg.setAttribute('xmlns', SVG_NS);
    svg.setAttribute('viewBox', `0 0 ${WIDTH} ${HEIGHT}`);
    svg.setAttribute('width', WIDTH);
    svg.setAttribute('height', HEIGHT);
    svg.replaceChildren(...layers.map(([name]) => {
      const g = document.createElementNS(SVG_NS, 'g');
      g.setAttribute('class', name);
      if (clipped.includes(name)) g.setAttribute('clip-path', `url(#${f.clipId})`);
      return g;
    }));
    svg.dataset.layers = names;
  }
  const groups = svg.children;
  layers.forEach(([, nodes], i) => {
    const g = groups[i];
    const list = flatNodes(nodes);
    const sig = list.map((n) => n.sig).join('\u0005');
    if (g.signature === sig) return;
    g.replaceChildren(...list.map(buildNode));
    g.signature = sig;
  });
}

// A one-line legend between the title and the plot.
function legend(entries) {
  const out = [];
  let x = MARGIN.left + 14;
  const y = MARGIN.top - 14;
  for (const e of entries) {
    out.push(e.mark(x, y));
    out.push(label(e.text, { x: x + 16, y: y + 4, 'font-size': 12 }));
    x += 16 + e.text.length * 6.6 + 22;
  }
  return out;
}

// The G-X panel.  data: {curves (x, G_alpha, G_beta for each grid point),
// fields (the stable tie-lines), newton, X, label (the temperature)}.
function drawGX(svg, data) {
  // The vertical range follows the lower envelope min(G_alpha, G_beta), where
  // the tangents are, with room above it; the rest of the curves is cut off.
  const c = data.curves;
  let lo = Infinity;
  let hi = -Infinity;
  for (let i = 0; i < c.length; i += 3) {
    const g = Math.min(c[i + 1], c[i + 2]);
    if (Number.isFinite(g)) { lo = Math.min(lo, g); hi = Math.max(hi, g); }
  }
  if (data.newton.solved) {
    for (const x of [data.newton.x1, data.newton.x2]) {
      const g = data.newton.a * x + data.newton.b;
      if (Number.isFinite(g)) { lo = Math.min(lo, g); hi = Math.max(hi, g); }
    }
  }
  if (!(hi > lo)) { lo = (Number.isFinite(lo) ? lo : 0) - 1; hi = lo + 2; }
  const span = hi - lo;
  lo -= span * 0.08;
  hi += span * 0.45;
  // Out to whole ticks, so that a small change of a parameter seldom moves
  // the axis (and the axis is then left as it is).
  const step = niceTicks(lo, hi, 8).step;
  lo = Math.floor(lo / step) * step;
  hi = Math.ceil(hi / step) * step;
  const f = frame([0, 1], [lo, hi], 'X(B)', 'G (J/mol)', `G\u2013X curves at T = ${data.label} K`, 'gx-clip');
  const { sx, sy } = f;
  const plot = [];

  const n = c.length / 3;
  const xs = new Float64Array(n);
  for (let i = 0; i < n; i++) xs[i] = sx(c[3 * i]);
  for (const [phase, col] of [['alpha', 1], ['beta', 2]]) {
    const ys = new Float64Array(n);
    for (let i = 0; i < n; i++) ys[i] = sy(c[3 * i + col]);
    plot.push(tag('path', { d: pathOf(xs, ys), fill: 'none', stroke: COLOUR[phase], 'stroke-width': 2, 'data-phase': phase }));
  }

  if (Number.isFinite(data.X)) {
    plot.push(line(sx(data.X), sy(f.yr[0]), sx(data.X), sy(f.yr[1]), { stroke: COLOUR.current, 'stroke-dasharray': '2 4', 'stroke-width': 1.5 }));
  }

  // The stable common tangents: the whole line thin, the tie-line thick.
  for (const t of data.fields) {
    const at = (x) => t.gl + t.slope * (x - t.xl);
    plot.push(line(sx(0), sy(at(0)), sx(1), sy(at(1)), { stroke: '#555555', 'stroke-width': 1, 'stroke-dasharray': '6 4' }));
    plot.push(line(sx(t.xl), sy(t.gl), sx(t.xr), sy(t.gr), { stroke: COLOUR[fieldKind(t.left, t.right)], 'stroke-width': 3.5, class: 'stable-tangent' }));
    plot.push(tag('circle', { cx: sx(t.xl), cy: sy(t.gl), r: 5, fill: COLOUR[t.left], stroke: 'black', class: 'touching-point' }));
    plot.push(tag('circle', { cx: sx(t.xr), cy: sy(t.gr), r: 5, fill: COLOUR[t.right], stroke: 'black', class: 'touching-point' }));
  }

  // The console program's Newton answer: its points, and its tangent dashed
  // in its own colour when it is not a stable one.
  const nw = data.newton;
  if (nw.solved) {
    const on = (x) => nw.a * x + nw.b;
    if (!nw.stable) {
      plot.push(line(sx(0), sy(on(0)), sx(1), sy(on(1)), { stroke: COLOUR.newton, 'stroke-width': 1.5, 'stroke-dasharray': '3 3', class: 'newton-tangent' }));
    }
    for (const x of [nw.x1, nw.x2]) {
      plot.push(diamond(sx(x), sy(on(x)), 8, { fill: 'none', stroke: COLOUR.newton, 'stroke-width': 2, class: 'newton-point' }));
    }
  }

  const stroke = (colour, width) => (x, y) => line(x - 10, y, x + 10, y, { stroke: colour, 'stroke-width': width });
  const over = [legend([
    { text: '\u03b1', mark: stroke(COLOUR.alpha, 2) },
    { text: '\u03b2', mark: stroke(COLOUR.beta, 2) },
    { text: 'stable common tangent', mark: stroke(COLOUR['alpha+beta'], 3.5) },
    { text: nw.solved && !nw.stable ? 'console Newton (not stable)' : 'console Newton answer', mark: (x, y) => diamond(x, y, 6, { fill: 'none', stroke: COLOUR.newton, 'stroke-width': 2 }) },
  ])];
  paint(svg, f, [['frame', f.head], ['plot', plot], ['legend', over]], ['plot']);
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

// Where to write a region's name: the middle of its stretch at the
// temperature of the area's centre of mass.  interval(row) gives the
// region's [lo, hi] in a row.
function labelSpot(run, lo, hi, sx, sy) {
  const rows = run.rows;
  // A run a few pixels high (a temperature or two at an event) gets none.
  if (Math.abs(sy(rows[0].T) - sy(rows[rows.length - 1].T)) < 18) return null;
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
  const a = lo(best);
  const b = hi(best);
  return { x: sx((a + b) / 2), y: sy(best.T), widthPx: sx(b) - sx(a) };
}

// The T-X panel.  d: {rows (parsed), events, from, to, key, and for a
// database system style and title}; mark: {T, X, parts, label}.  The fields, boundaries and labels are drawn again only when
// d.key changes; the temperature line and the chosen point every time.
function drawTX(svg, d, mark) {
  const f = frame([0, 1], [d.from, d.to], d.xlabel || 'X(B)', 'T (K)',
    `${d.title || 'Phase diagram'}, ${d.rows.length} temperatures`, 'tx-clip');
  if (svg.dataset.diagram !== d.key) {
    svg.diagramNodes = diagramBody(f, d);
    svg.dataset.diagram = d.key;
  }
  // A transparent sheet over the plot takes the pointer.
  const sheet = tag('rect', { x: MARGIN.left, y: MARGIN.top, width: f.pw, height: f.ph, fill: 'transparent', class: 'pointer-sheet' });
  paint(svg, f, [['frame', f.head], ['fields', svg.diagramNodes], ['overlay', overlay(f, d, mark)], ['sheet', sheet]], ['fields']);
  return f;
}

// The fields, their boundaries and names, the three-phase lines and the
// critical points.
function diagramBody(f, d) {
  const { sx, sy } = f;
  const style = d.style || REGULAR_STYLE;
  const fills = [];
  const bounds = [];
  const labels = [];
  for (const run of runsOf(d.rows)) {
    const rows = run.rows;
    const m = rows.length;
    const ys = new Float64Array(m);
    const down = new Float64Array(m);  // the same, from the top
    for (let i = 0; i < m; i++) ys[i] = down[m - 1 - i] = sy(rows[i].T);
    const n = rows[0].fields.length;
    for (let j = 0; j < n; j++) {
      const first = rows[0].fields[j];
      const kind = style.fieldKind(first.left, first.right);
      // The left boundary upwards, the right one downwards: with a Z they
      // close the field.
      const left = new Float64Array(m);
      const right = new Float64Array(m);
      for (let i = 0; i < m; i++) {
        left[i] = sx(rows[i].fields[j].xl);
        right[m - 1 - i] = sx(rows[i].fields[j].xr);
      }
      const up = pathOf(left, ys);
      const back = pathOf(right, down);
      if (!up || !back) continue;
      fills.push(tag('path', {
        d: up + 'L' + back.slice(1) + 'Z',
        fill: style.fieldColour(first.left, first.right), 'fill-opacity': 0.2, stroke: 'none', class: 'two-phase-field', 'data-field': kind,
      }));
      bounds.push(tag('path', { d: up, stroke: style.fieldColour(first.left, first.right) }));
      bounds.push(tag('path', { d: back, stroke: style.fieldColour(first.left, first.right) }));
      const spot = labelSpot(run, (r) => r.fields[j].xl, (r) => r.fields[j].xr, sx, sy);
      if (spot) labels.push(Object.assign(spot, { text: style.fieldLabel(first.left, first.right) }));
    }
    for (let j = 0; j <= n; j++) {
      const lo = j === 0 ? () => 0 : (r) => r.fields[j - 1].xr;
      const hi = j === n ? () => 1 : (r) => r.fields[j].xl;
      const spot = labelSpot(run, lo, hi, sx, sy);
      if (spot) labels.push(Object.assign(spot, { text: style.regionLabel(run.regions[j]), single: true }));
    }
  }
  const plot = [fills, group('g', { fill: 'none', 'stroke-width': 1.6 }, bounds)];

  for (const e of d.events) {
    const xs = e.compositions;
    // A database system's events are named by kind (eutectic, ...) and
    // marked `three` when three phases meet.
    if ((e.kind === 'three-phase' || e.three) && xs.length >= 2) {
      plot.push(line(sx(xs[0]), sy(e.t), sx(xs[xs.length - 1]), sy(e.t), { stroke: 'black', 'stroke-width': 1.6, class: 'three-phase' }));
    } else if ((e.kind === 'critical' || e.kind === 'critical point') && xs.length >= 1) {
      plot.push(tag('circle', { cx: sx(xs[0]), cy: sy(e.t), r: 3.5, fill: 'black', class: 'critical-point' }));
    }
  }

  // Labels where they fit, widest regions first, none on top of another.
  const placed = [];
  labels.sort((a, b) => b.widthPx - a.widthPx);
  const top = MARGIN.top + 16;
  const bottom = MARGIN.top + f.ph - 6;
  for (const l of labels) {
    const w = l.text.length * 8 + 6;
    if (l.widthPx < w) continue;
    const y = Math.min(Math.max(l.y + 5, top), bottom);
    const box = { x0: l.x - w / 2, x1: l.x + w / 2, y0: y - 14, y1: y + 4 };
    if (placed.some((b) => b.x0 < box.x1 && box.x0 < b.x1 && b.y0 < box.y1 && box.y0 < b.y1)) continue;
    placed.push(box);
    plot.push(label(l.text, {
      x: l.x, y, 'text-anchor': 'middle', 'font-size': l.single ? 16 : 14,
      'font-weight': l.single ? 'bold' : 'normal', class: 'field-label',
    }));
  }

  return plot;
}

// The current temperature, the chosen point and its tie-line.
function overlay(f, d, mark) {
  const { sx, sy } = f;
  const style = d.style || REGULAR_STYLE;
  const plot = [];
  if (mark && Number.isFinite(mark.T) && mark.T >= d.from && mark.T <= d.to) {
    const y = sy(mark.T);
    plot.push(line(sx(0), y, sx(1), y, { stroke: COLOUR.current, 'stroke-width': 1.5, 'stroke-dasharray': '7 4', class: 'current-temperature' }));
    plot.push(label(`${mark.label} K`, { x: sx(0) + 4, y: y - 5, fill: COLOUR.current, 'font-size': 12 }));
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

// The G-X panel of a database system.  data: {at (databaseAt's answer),
// style, X, label (the temperature), elements [A, B]}.  The energies of a
// real system differ by far less than they change from A to B, so the curves
// are drawn relative to the straight line between the hull at pure A and at
// pure B (as binary-alloy-diagram --gx-at draws them).
function drawDatabaseGX(svg, data) {
  const at = data.at;
  const style = data.style;
  const rel = (x, g) => g - ((1 - x) * at.g0 + x * at.g1);
  const c = at.curves;
  const k = at.solutions.length + 1;
  const n = c.length / k;
  // The range follows the lower envelope of all phases, with room above it.
  let lo = Infinity;
  let hi = -Infinity;
  const take = (g) => { if (Number.isFinite(g)) { lo = Math.min(lo, g); hi = Math.max(hi, g); } };
  for (let i = 0; i < n; i++) {
    let g = Infinity;
    for (let p = 1; p < k; p++) g = Math.min(g, rel(c[i * k], c[i * k + p]));
    take(g);
  }
  for (const cp of at.compounds) take(rel(cp.x, cp.g));
  if (!(hi > lo)) { lo = (Number.isFinite(lo) ? lo : 0) - 1; hi = lo + 2; }
  const span = hi - lo;
  lo -= span * 0.08;
  hi += span * 0.6;
  const step = niceTicks(lo, hi, 8).step;
  lo = Math.floor(lo / step) * step;
  hi = Math.ceil(hi / step) * step;
  const [A, B] = data.elements;
  const f = frame([0, 1], [lo, hi], `X(${B})`, `G \u2212 pure-element line (J/mol)`,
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
  for (const t of at.fields) {
    const on = (x) => rel(x, t.gl + t.slope * (x - t.xl));
    const colour = style.fieldColour(t.left, t.right);
    plot.push(line(sx(0), sy(on(0)), sx(1), sy(on(1)), { stroke: '#555555', 'stroke-width': 1, 'stroke-dasharray': '6 4' }));
    plot.push(line(sx(t.xl), sy(rel(t.xl, t.gl)), sx(t.xr), sy(rel(t.xr, t.gr)), { stroke: colour, 'stroke-width': 3.5, class: 'stable-tangent' }));
    plot.push(tag('circle', { cx: sx(t.xl), cy: sy(rel(t.xl, t.gl)), r: 5, fill: style.phaseColour(t.left), stroke: 'black', class: 'touching-point' }));
    plot.push(tag('circle', { cx: sx(t.xr), cy: sy(rel(t.xr, t.gr)), r: 5, fill: style.phaseColour(t.right), stroke: 'black', class: 'touching-point' }));
  }
  for (const cp of at.compounds) {
    plot.push(diamond(sx(cp.x), sy(rel(cp.x, cp.g)), 7, { fill: style.phaseColour(cp.name), stroke: 'black', class: 'compound-point', 'data-phase': cp.name }));
  }
  const stroke = (colour, width) => (x, y) => line(x - 10, y, x + 10, y, { stroke: colour, 'stroke-width': width });
  const entries = at.solutions.map((p) => ({ text: p, mark: stroke(style.phaseColour(p), 2) }));
  for (const cp of at.compounds) entries.push({ text: cp.name, mark: (x, y) => diamond(x, y, 6, { fill: style.phaseColour(cp.name), stroke: 'black' }) });
  entries.push({ text: 'common tangent', mark: stroke('#555555', 3.5) });
  paint(svg, f, [['frame', f.head], ['plot', plot], ['legend', legend(entries)]], ['plot']);
  return f;
}

if (typeof module !== 'undefined') {
  module.exports = { niceTicks, tickText, parseRows, runsOf, fieldKind, tag, pathOf, databaseStyle };
}
