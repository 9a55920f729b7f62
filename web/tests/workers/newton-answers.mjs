// A worker that answers newtonAnswer for each case it is sent, so that the
// test that sends them can end it when one takes too long.
import { parentPort } from 'node:worker_threads';

import { loadEngine } from '../support.mjs';

const engine = await loadEngine();
parentPort.on('message', ({ values, t }) => {
  const n = engine.newtonAnswer(values, t);
  parentPort.postMessage({ solved: n.solved, stable: n.stable, kind: n.solved ? n.fault.kind : null, text: n.solved ? n.fault.text : null });
});
parentPort.postMessage('ready');
