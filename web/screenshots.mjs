// Pictures of the page for the README and docs/page.md, taken in headless Chromium:
//
//   node screenshots.mjs <site/index.html> <docs folder>
//
// On a projector (1280x720): docs/web-1000K.png, the sample set at 1000 K;
// docs/web-eutectic-1000K.png, a gap in alpha with beta coming in between its
// edges, where the console's Newton answer is not the stable tangent;
// docs/web-peritectic.png, a textbook case from the menu; docs/web-pb-sn.png,
// Pb-Sn from the page's own database.  On a phone (400x860):
// docs/web-phone.png.
import { mkdirSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

import { launchBrowser, openPage, settle } from './tests/support.mjs';

const [site, docs] = process.argv.slice(2);
if (!site || !docs) {
  console.error('usage: node screenshots.mjs <site/index.html> <docs folder>');
  process.exit(2);
}
const page = pathToFileURL(resolve(site)).href;
const eutectic = 'L_alpha=20000&L_beta=0&G_alpha_A_g0=0&G_alpha_A_g1=0&G_alpha_B_g0=0&G_alpha_B_g1=0' +
  '&G_beta_A_g0=9800&G_beta_A_g1=-5&G_beta_B_g0=9800&G_beta_B_g1=-5';
const PROJECTOR = { width: 1280, height: 720 };
const PHONE = { width: 400, height: 860 };
// [file, address, viewport, what to do first]
const shots = [
  ['web-1000K.png', '?T=1000&X=0.3', PROJECTOR, null],
  ['web-eutectic-1000K.png', `?T=1000&X=0.35&from=600&to=1300&${eutectic}`, PROJECTOR, null],
  ['web-peritectic.png', '?T=1000', PROJECTOR, (p) => p.selectOption('#preset', 'peritectic')],
  ['web-pb-sn.png', '?T=1000', PROJECTOR, async (p) => {
    await p.selectOption('#db-menu', 'tdb-pb_sn');
    await p.waitForFunction(() => window.alloyPage.db !== null);
  }],
  ['web-phone.png', '?T=1100&X=0.3', PHONE, (p) => p.selectOption('#preset', 'eutectic')],
];

mkdirSync(docs, { recursive: true });
const browser = await launchBrowser();
try {
  for (const [name, query, viewport, first] of shots) {
    const p = await openPage(browser, page + query, viewport, true);
    if (first) await first(p);
    await settle(p);
    await p.screenshot({ path: join(docs, name), fullPage: viewport === PHONE });
    if (p.problems.length > 0) throw new Error(`${name}: ${p.problems.join('; ')}`);
    await p.context().close();
    console.log(join(docs, name));
  }
} finally {
  await browser.close();
}
