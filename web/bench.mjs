// The page's speed in headless Chromium (`make bench-web`), reported, never
// asserted, for the regular solution (T moved on the slider: the G-X panel,
// the lines and the cooling path's marker drawn again on the page; a
// parameter changed: the whole diagram mapped again in the worker) and for
// Pb-Sn from its database (the range changed: a coarse diagram drawn first,
// then the whole one), as medians beside the one frame (16.67 ms at 60 Hz)
// the page aims at.  Each change is timed from the key press to the page
// redrawn and laid out; to the page painted, that is with the rendering of
// the frame that shows it (style, layout, paint) but without the wait for
// that frame to begin, which is the time the change takes of a frame; and to
// that frame painted, wait included.  Headless Chromium draws 60 frames a
// second, as a screen does, and the changes come at any moment of a frame,
// as a hand's do: a change that takes w ms of a frame is shown at the first
// frame after it only when it came at least w ms before that frame began.
// The machine's load average is printed with them: on a shared machine the
// figures hold waits for a core.
//
//   node bench.mjs [changes]
import { cpus, loadavg } from 'node:os';
import { join } from 'node:path';

import { TDB_DIR, launchBrowser, openPage, startServer } from './tests/support.mjs';

const changes = Number(process.argv[2] || 60);
const median = (xs) => xs.slice().sort((a, b) => a - b)[xs.length >> 1];
const percentile = (xs, p) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length * p)];

// Makes `count` changes one after another, each waited for until painted;
// returns the page's own timings of them and the page's main-thread CPU time
// per change as Chromium counts it (on a machine shared with other work the
// wall time also holds the waits for a core).
async function measure(page, count, change) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable', { timeDomain: 'threadTicks' });
  const cpu = async () => Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
  const before = await page.evaluate(() => window.alloyPage.timings.length);
  const cpuBefore = await cpu();
  for (let i = 0; i < count; i++) {
    // At a different moment of a frame each time.
    await new Promise((resolve) => setTimeout(resolve, (i * 7) % 16));
    await change(i);
    // Polled now and then, not at every frame, so as not to load the page.
    await page.waitForFunction((n) => window.alloyPage.timings.length >= n && window.alloyPage.idle(), before + i + 1, { polling: 50 });
  }
  const cpuAfter = await cpu();
  const timings = (await page.evaluate(() => window.alloyPage.timings)).slice(before);
  timings.cpuMs = ((cpuAfter.TaskDuration - cpuBefore.TaskDuration) / count) * 1000;
  return timings;
}

// Moves T on the slider `count` times, on the page itself: each change
// dispatched as the slider's input event, drawn at once (the regular
// solution at one temperature needs no worker) and laid out.  Returns the
// times and the main thread's CPU time per change.
async function measureSlider(page, count) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable', { timeDomain: 'threadTicks' });
  const cpu = async () => Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
  const cpuBefore = await cpu();
  const times = await page.evaluate(async (n) => {
    const slider = document.getElementById('t-slider');
    const out = [];
    // After the next frame is painted, by the page's own clock of it: that
    // time and the time the frame's rendering took.
    const painted = () => new Promise((resolve) => afterPaint((t, painting) => resolve([t, painting])));
    for (let i = 0; i < n; i++) {
      // A frame between changes, as a hand on the slider gives, and the
      // change at a different moment of the next one each time.
      await painted();
      await new Promise((resolve) => setTimeout(resolve, (i * 7) % 16));
      const t0 = performance.now();
      slider.value = String(Number(slider.min) + ((i * 37) % (Number(slider.max) - Number(slider.min))));
      slider.dispatchEvent(new Event('input'));
      void document.getElementById('tx').getBoundingClientRect();
      const totalMs = performance.now() - t0;
      const [t1, painting] = await painted();
      out.push({ totalMs, busyMs: totalMs + painting, paintMs: t1 - t0 });
    }
    return out;
  }, count);
  const cpuAfter = await cpu();
  const timings = times.map(({ totalMs, busyMs, paintMs }) =>
    ({ firstMs: totalMs, firstBusyMs: busyMs, firstPaintMs: paintMs, firstEngineMs: 0, totalMs, busyMs, paintMs, engineMs: 0 }));
  timings.cpuMs = ((cpuAfter.TaskDuration - cpuBefore.TaskDuration) / count) * 1000;
  return timings;
}

// One line for a change drawn at once, two for one drawn first coarse and
// then whole (a database's diagram): the first drawing and the finished one.
function report(what, timings) {
  const frame = (m) => `${m <= 1000 / 60 ? 'within' : 'over'} one 16.67 ms frame`;
  const inFrame = (xs) => `${Math.round((100 * xs.filter((x) => x <= 1000 / 60).length) / xs.length)} % of changes`;
  const line = (drawn, busy, painted, engine) => {
    const m = median(busy);
    return (engine.some((x) => x > 0) ? `engine (in the worker) median ${median(engine).toFixed(2)} ms; ` : '') +
      `change to redrawn and laid out page median ${median(drawn).toFixed(2)} ms; ` +
      `change to painted, without the wait for the screen's next frame, median ${m.toFixed(2)} ms (${frame(m)}; ${inFrame(busy)}), ` +
      `90th percentile ${percentile(busy, 0.9).toFixed(2)} ms; ` +
      `change to the frame that shows it, median ${median(painted).toFixed(2)} ms (${inFrame(painted)})`;
  };
  const cpu = `the page's main thread busy ${timings.cpuMs.toFixed(2)} ms per change (CPU time, waits included)`;
  const of = (name) => timings.map((x) => x[name]);
  if (timings.every((x) => x.firstMs === x.totalMs)) {
    console.log(`${what}: ${timings.length} changes; ${line(of('totalMs'), of('busyMs'), of('paintMs'), of('engineMs'))}; ${cpu}`);
    return;
  }
  console.log(`${what}: ${timings.length} changes;\n` +
    `  first drawing (coarse): ${line(of('firstMs'), of('firstBusyMs'), of('firstPaintMs'), of('firstEngineMs'))};\n` +
    `  whole diagram drawn: ${line(of('totalMs'), of('busyMs'), of('paintMs'), of('engineMs'))};\n  ${cpu}`);
}

console.log(`load average ${loadavg().map((x) => x.toFixed(2)).join(', ')} on ${cpus().length} cores`);

const browser = await launchBrowser();
const server = await startServer();
try {
  const page = await openPage(browser, server.url + '?T=1000');
  report('regular solution, T moved on the slider (the G-X panel and the lines drawn again)',
    await measureSlider(page, changes * 2));
  await page.focus('#f-L_alpha');
  report('regular solution, L_alpha stepped (700 temperatures mapped again)',
    await measure(page, changes, (i) => page.keyboard.press(i % 2 ? 'ArrowDown' : 'ArrowUp')));
  await page.context().close();

  const db = await openPage(browser, server.url + '?from=300&to=700&T=500&X=0.3');
  await db.setInputFiles('#db-file', join(TDB_DIR, 'pb_sn.tdb'));
  await db.waitForFunction(() => window.alloyPage.db !== null && window.alloyPage.idle());
  report('Pb-Sn from its database, the range changed (every 16th temperature mapped and drawn, then all 700)',
    await measure(db, Math.min(changes, 20), (i) => db.fill('#f-to', String(i % 2 ? 700 : 690 - i))));
  await db.context().close();
  console.log(`load average ${loadavg().map((x) => x.toFixed(2)).join(', ')} at the end`);
} finally {
  await browser.close();
  server.stop();
}
