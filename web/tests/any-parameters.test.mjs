// No parameter set and no temperature makes the page's engine loop: the
// console program's answer and its check on the table of interaction
// parameters from -1e6 to 1e6 J/mol and temperatures from 1 K to 1e4 K that
// the native tests use, each case in a worker that is ended when it takes
// more than a few seconds.  Every verdict is the console program's own
// warning, or its silence.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { Worker } from 'node:worker_threads';

import { SAMPLE, parameterFileText, runConsole } from './support.mjs';

const INTERACTIONS = [-1e6, -2e4, 0, 900, 2e4, 3e4, 1e5, 1e6];
// The page froze at 1000 K with L(alpha) = 30000, and from 945 K down with
// L(alpha) = 20000.
const TEMPERATURES = [1, 300, 945, 1000, 1400, 1e4];
const CASE_SECONDS = 5;

function startWorker() {
  const worker = new Worker(new URL('./workers/newton-answers.mjs', import.meta.url));
  return new Promise((resolve, reject) => {
    worker.once('message', () => resolve(worker));
    worker.once('error', reject);
  });
}

// The worker's answer, or an error when it takes longer than CASE_SECONDS.
function ask(worker, values, t) {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no answer after ${CASE_SECONDS} s`)), CASE_SECONDS * 1000);
    worker.once('message', (answer) => {
      clearTimeout(timer);
      resolve(answer);
    });
    worker.postMessage({ values, t });
  });
}

test('every case of the table ends, with the console program\'s verdict', async () => {
  const worker = await startWorker();
  let solved = 0;
  let warned = 0;
  try {
    for (const la of INTERACTIONS) {
      for (const lb of INTERACTIONS) {
        const values = [la, lb, ...SAMPLE.slice(2)];
        for (const t of TEMPERATURES) {
          const what = `L ${la}, ${lb} at ${t} K`;
          const n = await ask(worker, values, t).catch((error) => assert.fail(`${what}: ${error.message}`));
          if (!n.solved) continue;
          solved++;
          const run = runConsole(`3 1 ${t}\n`, parameterFileText(values));
          assert.equal(run.status, 0, what);
          if (n.stable) {
            assert.equal(run.err, '', what);
            continue;
          }
          warned++;
          const verdict = n.kind === 'undecided' ? 'the check could not decide whether the tangent is a stable equilibrium'
            : 'the tangent is not a stable equilibrium';
          assert.equal(run.err, `binary-alloy: warning: at ${t} K ${verdict} (${n.text}); ` +
            'binary-alloy-diagram maps the stable diagram\n', what);
        }
      }
    }
  } finally {
    await worker.terminate();
  }
  assert.ok(solved > 100 && warned > 10, `${solved} solved, ${warned} warned`);
});
