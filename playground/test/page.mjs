// Drives the built playground in headless Chromium for the browser tests.

import { mkdirSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

/// The built page's folder (build/wasm/playground unless VORN_PLAYGROUND_DIR says otherwise).
export const pageDir = resolve(
  process.env.VORN_PLAYGROUND_DIR ||
    new URL('../../build/wasm/playground', import.meta.url).pathname,
);

/// The page's file:// URL.
export const pageUrl = pathToFileURL(join(pageDir, 'index.html')).href;

/// Starts the system's Chromium.
export async function launch() {
  const args = ['--no-sandbox', '--disable-gpu', '--allow-file-access-from-files'];
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: process.getuid && process.getuid() === 0 ? args : args.slice(1),
  });
}

/// Opens the page at `url` (the plain page by default) in a viewport of `viewport` (a desktop's
/// by default) and waits for its first result. Errors in the page's scripts fail the test that
/// opened it.
export async function open(browser, url = pageUrl, viewport = { width: 1280, height: 800 }) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.pageErrors = errors;
  await page.setViewport(viewport);
  await page.goto(url);
  await settled(page);
  return page;
}

/// Waits until the page has shown the result of its last edit.
export async function settled(page, timeout = 20000) {
  await page.waitForFunction(() => window.vornPlayground && !window.vornPlayground.busy(), {
    timeout,
  });
}

/// Waits until the status line matches `pattern`.
export async function statusMatches(page, pattern, timeout = 20000) {
  await page.waitForFunction(
    (source) => new RegExp(source).test(document.getElementById('status').textContent),
    { timeout },
    pattern.source,
  );
  return page.$eval('#status', (e) => e.textContent);
}

/// Replaces the text of the editor in `#id` (`grammar` or `input`) by typing it.
export async function typeInto(page, id, text) {
  await page.click('#' + id + ' .cm-content');
  await page.keyboard.down('Control');
  await page.keyboard.press('a');
  await page.keyboard.up('Control');
  await page.keyboard.press('Backspace');
  await page.keyboard.type(text);
}

/// Replaces the text of the editor in `#id` at once, as a paste would (for texts too long to
/// type).
export async function setEditorText(page, id, text) {
  await page.evaluate(
    (which, insert) => {
      const view = window.vornPlayground[which + 'View'];
      view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert } });
    },
    id,
    text,
  );
}

/// The text of the editor in `#id`.
export async function editorText(page, id) {
  return page.evaluate((which) => window.vornPlayground[which + 'View'].state.doc.toString(), id);
}

/// The shown tree as lines of indented `rule text` (`rule` alone for an empty text), with
/// `{ spans: true }` followed by ` @` and the node's `line:column-line:column`.
export async function treeLines(page, { spans = false } = {}) {
  return page.evaluate((withSpans) => {
    const lines = [];
    const walk = (node, depth) => {
      for (const pair of node.children) {
        if (!pair.classList.contains('pair')) {
          continue;
        }
        const head = pair.querySelector(':scope > .pair-head');
        const text = head.querySelector('.pair-text').textContent;
        const rule = head.querySelector('.pair-rule').textContent;
        const span = withSpans ? ' @' + head.querySelector('.pair-span').textContent : '';
        lines.push('  '.repeat(depth) + rule + (text === '' ? '' : ' ' + text) + span);
        const children = pair.querySelector(':scope > .pair-children');
        if (children) {
          walk(children, depth + 1);
        }
      }
    };
    const root = document.querySelector('#result .pair-tree');
    if (root) {
      walk(root, 0);
    }
    return lines;
  }, spans);
}

/// Saves a screenshot of the page into the build's screenshots folder.
export async function screenshot(page, name) {
  const dir = join(pageDir, 'screenshots');
  mkdirSync(dir, { recursive: true });
  await page.screenshot({ path: join(dir, name + '.png') });
}
