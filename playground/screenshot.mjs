// Takes the documentation's picture of the playground: the built page with the JSON example,
// a node of the tree selected.
//
//   node screenshot.mjs [PAGE_DIR] [OUT]   (defaults: build/wasm/playground, docs/playground.png)

import { launch, open, settled } from './test/page.mjs';
import { pathToFileURL } from 'node:url';
import { join, resolve } from 'node:path';

const dir = resolve(
  process.argv[2] || new URL('../build/wasm/playground', import.meta.url).pathname,
);
const out = resolve(process.argv[3] || new URL('../docs/playground.png', import.meta.url).pathname);

const browser = await launch();
try {
  const page = await open(browser, pathToFileURL(join(dir, 'index.html')).href);
  await page.setViewport({ width: 1200, height: 760 });
  await settled(page);
  const labels = await page.$$('#result .pair-label');
  // The second member's key: a small span, marked in the input.
  await labels[Math.min(4, labels.length - 1)].click();
  await page.mouse.move(0, 0);
  await page.screenshot({ path: out });
  console.log('wrote ' + out);
} finally {
  await browser.close();
}
