// The playground in a real browser, opened from file://: the tree, parse and grammar errors,
// the examples, shared links and parses that run too long.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import {
  editorText,
  launch,
  open,
  pageUrl,
  screenshot,
  settled,
  statusMatches,
  treeLines,
  typeInto,
} from './page.mjs';

const LIST_GRAMMAR =
  'list = { SOI ~ item ~ ("," ~ item)* ~ EOI } item = @{ ASCII_ALPHA+ } WHITESPACE = _{ " " }';

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser.close();
});

async function withPage(name, body, url) {
  const page = await open(browser, url);
  try {
    await body(page);
    assert.deepEqual(page.pageErrors, []);
  } finally {
    await screenshot(page, name);
    await page.close();
  }
}

async function typeGrammarAndInput(page, grammar, input) {
  await typeInto(page, 'grammar', grammar);
  await typeInto(page, 'input', input);
  await settled(page);
}

describe('a parse', () => {
  test('shows the pair tree and the span of the node under the pointer', () =>
    withPage('tree', async (page) => {
      await typeGrammarAndInput(page, LIST_GRAMMAR, 'ab, cd');
      assert.equal(await page.$eval('#status', (e) => e.textContent), 'ok');
      assert.deepEqual(await treeLines(page), [
        'list "ab, cd"',
        '  item "ab"',
        '  item "cd"',
        '  EOI ""',
      ]);
      assert.match(await page.$eval('#time', (e) => e.textContent), /^parsed in [0-9.]+ ms$/);
      assert.equal(await page.$eval('#rule', (e) => e.value), 'list');

      const items = await page.$$('#result .pair-label');
      await items[2].hover();
      assert.equal(await page.$eval('#input .cm-pair-span', (e) => e.textContent), 'cd');
      await items[0].hover();
      assert.equal(await page.$eval('#input .cm-pair-span', (e) => e.textContent), 'ab, cd');

      // A click keeps the span marked after the pointer leaves; collapsing hides the children.
      await items[1].click();
      await page.mouse.move(5, 5);
      assert.equal(await page.$eval('#input .cm-pair-span', (e) => e.textContent), 'ab');
      await page.click('#result .pair .toggle');
      assert.equal(
        await page.$$eval(
          '#result .pair-label',
          (labels) => labels.filter((l) => l.offsetParent).length,
        ),
        1,
      );
    }));

  test('that fails shows the error as rendered and marks its position in the input', () =>
    withPage('parse-error', async (page) => {
      await typeGrammarAndInput(page, LIST_GRAMMAR, 'ab,, cd');
      assert.equal(
        await page.$eval('#result pre.parse-error', (e) => e.textContent),
        ' --> 1:4\n  |\n1 | ab,, cd\n  |    ^---\n  |\n  = expected item',
      );
      assert.equal(await page.$eval('#input .cm-error-pos', (e) => e.textContent), ',');
      assert.match(await page.$eval('#status', (e) => e.textContent), /parse error at 1:4/);

      // At the end of the input the mark is a block after the last character.
      await typeInto(page, 'input', 'ab,');
      await settled(page);
      assert.equal(await page.$$eval('#input .cm-error-end', (marks) => marks.length), 1);
    }));

  test('follows the error detail and call limit options', () =>
    withPage('options', async (page) => {
      await typeGrammarAndInput(page, LIST_GRAMMAR, 'ab,, cd');
      const rows = [
        {
          name: 'error detail on',
          change: () => page.click('#detail'),
          message: /= expected 'a'\.\.'z' or 'A'\.\.'Z'$/,
          detail: /^farthest position: 1:4\n[^]*call stacks:\n {2}item \(in list\)/,
        },
        {
          name: 'error detail off again',
          change: () => page.click('#detail'),
          message: /= expected item$/,
          detail: null,
        },
        {
          name: 'a call limit',
          change: () => page.type('#call-limit', '3'),
          message: /^ --> 1:1\n[^]*= call limit reached$/,
          detail: null,
        },
      ];
      for (const row of rows) {
        await row.change();
        await settled(page);
        assert.match(
          await page.$eval('#result pre.parse-error', (e) => e.textContent),
          row.message,
          row.name,
        );
        const detail = await page.$$eval('#result pre.error-detail', (e) =>
          e.map((d) => d.textContent),
        );
        if (row.detail) {
          assert.equal(detail.length, 1, row.name);
          assert.match(detail[0], row.detail, row.name);
        } else {
          assert.deepEqual(detail, [], row.name);
        }
      }
    }));

  test('of a broken grammar underlines the error in the grammar', () =>
    withPage('grammar-error', async (page) => {
      await typeGrammarAndInput(page, 'a = { b ~ "x" }', 'x');
      assert.equal(await page.$eval('#status', (e) => e.textContent), 'grammar error');
      assert.equal(await page.$eval('#grammar .cm-lintRange-error', (e) => e.textContent), 'b');
      assert.match(await page.$eval('#result pre.grammar-error', (e) => e.textContent), /\bb\b/);
      // The underline's tooltip holds the message.
      await page.hover('#grammar .cm-lintRange-error');
      await page.waitForSelector('.cm-tooltip-lint', { timeout: 5000 });
      assert.match(await page.$eval('.cm-tooltip-lint', (e) => e.textContent), /\bb\b/);

      // Fixing the grammar clears the underline.
      await typeInto(page, 'grammar', 'a = { "x" }');
      await settled(page);
      assert.equal(await page.$$eval('#grammar .cm-lintRange-error', (marks) => marks.length), 0);
      assert.deepEqual(await treeLines(page), ['a "x"']);
    }));
});

describe('a crash of the engine', () => {
  test('shows an error with a button that reloads the engine', () =>
    withPage('crash', async (page) => {
      const tree = await treeLines(page);
      await page.evaluate(() => window.vornPlayground.crashEngine());
      assert.match(
        await page.$eval('#result pre.error', (e) => e.textContent),
        /^The engine crashed: /,
      );
      assert.equal(await page.$eval('#status', (e) => e.textContent), 'engine crashed');
      await page.click('#reload-engine');
      await settled(page);
      assert.equal(await page.$eval('#status', (e) => e.textContent), 'ok');
      assert.deepEqual(await treeLines(page), tree);
    }));
});

describe('the examples menu', () => {
  const rows = [
    { name: 'calculator', rule: 'calculation', grammarHas: 'calculation =', firstPair: /^expr / },
    {
      name: 'raw_strings',
      rule: 'raw_strings',
      grammarHas: 'PUSH(hashes)',
      firstPair: /^raw_string "r\\"plain\\""$/,
    },
    { name: 'json', rule: 'json', grammarHas: 'object = {', firstPair: /^object / },
  ];
  test('loads each example with its rule and input', () =>
    withPage('examples', async (page) => {
      for (const row of rows) {
        await page.select('#examples', row.name);
        await settled(page);
        assert.equal(await page.$eval('#status', (e) => e.textContent), 'ok', row.name);
        assert.equal(await page.$eval('#rule', (e) => e.value), row.rule, row.name);
        assert.ok((await editorText(page, 'grammar')).includes(row.grammarHas), row.name);
        assert.match((await treeLines(page))[0], row.firstPair, row.name);
      }
    }));
});

describe('a shared link', () => {
  test('restores the grammar, input, rule and options', () =>
    withPage('shared', async (page) => {
      await typeGrammarAndInput(page, LIST_GRAMMAR + ' ', 'ab, cd');
      await page.select('#rule', 'item');
      await page.click('#detail');
      await page.type('#call-limit', '5000');
      await settled(page);
      const url = page.url();
      const tree = await treeLines(page);
      const reopened = await open(browser, url);
      try {
        assert.equal(await editorText(reopened, 'grammar'), LIST_GRAMMAR + ' ');
        assert.equal(await editorText(reopened, 'input'), 'ab, cd');
        assert.equal(await reopened.$eval('#rule', (e) => e.value), 'item');
        assert.equal(await reopened.$eval('#detail', (e) => e.checked), true);
        assert.equal(await reopened.$eval('#call-limit', (e) => e.value), '5000');
        assert.deepEqual(await treeLines(reopened), tree);
      } finally {
        await reopened.close();
      }
    }));

  test('that is damaged opens the default example', async () => {
    for (const fragment of ['#z.not-deflate', '#j.bm90IGpzb24', '#j.WzFd', '#unknown']) {
      await withPage(
        'damaged-link',
        async (page) => {
          assert.equal(await page.$eval('#examples', (e) => e.value), 'json', fragment);
          assert.equal(await page.$eval('#status', (e) => e.textContent), 'ok', fragment);
        },
        pageUrl + fragment,
      );
    }
  });
});

describe('a parse that runs long', () => {
  // Each level tries its rest twice before the last alternative: 2^40 steps on 40 x's.
  const grammar = 's = { SOI ~ a ~ EOI } a = { "x" ~ a ~ "z" | "x" ~ a ~ "y" | "x" }';
  const input = 'x'.repeat(40);

  test('leaves the page answering and stops at the time limit', () =>
    withPage('long-parse', async (page) => {
      await page.$eval('#time-limit', (e) => {
        e.value = '1.5';
      });
      await typeInto(page, 'grammar', grammar);
      await typeInto(page, 'input', input);
      await statusMatches(page, /still parsing/);
      // Typing still works while the worker is busy.
      await page.keyboard.type('x');
      assert.equal(await editorText(page, 'input'), input + 'x');
      await statusMatches(page, /stopped after [0-9.]+ s/);
      await statusMatches(page, /still parsing/);
      const stopped = await page.waitForSelector('#result pre.stopped', { timeout: 10000 });
      assert.match(await stopped.evaluate((e) => e.textContent), /^stopped after 1\.5 s/);

      // A new request replaces a running one, and the engine answers again afterwards.
      await typeInto(page, 'input', input);
      await statusMatches(page, /still parsing/);
      await typeInto(page, 'grammar', LIST_GRAMMAR);
      await typeInto(page, 'input', 'ab');
      await settled(page);
      assert.deepEqual(await treeLines(page), ['list "ab"', '  item "ab"', '  EOI ""']);
    }));

  test('of input nested deeper than the stack ends with an error, not a crash', () =>
    withPage('deep-input', async (page) => {
      await page.evaluate(() => {
        const view = window.vornPlayground.inputView;
        const text = '['.repeat(100000) + ']'.repeat(100000);
        view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: text } });
      });
      await settled(page, 60000);
      assert.match(await page.$eval('#status', (e) => e.textContent), /^parse error at 1:/);
      assert.match(await page.$eval('#result pre.parse-error', (e) => e.textContent), /depth/);
    }));

  test('of a 1 MB input shows a tree without freezing the page', () =>
    withPage('large-input', async (page) => {
      await page.$eval('#time-limit', (e) => {
        e.value = '60';
      });
      await page.evaluate(() => {
        const items = [];
        for (let i = 0; items.length * 10 < 1 << 20; i++) {
          items.push('{"n":' + (i % 1000) + '}');
        }
        const view = window.vornPlayground.inputView;
        view.dispatch({
          changes: { from: 0, to: view.state.doc.length, insert: '[' + items.join(',') + ']' },
        });
      });
      await settled(page, 60000);
      assert.equal(await page.$eval('#status', (e) => e.textContent), 'ok');
      const lines = await treeLines(page);
      assert.match(lines[0], /^array "\[\{\\"n\\":0\},/);
      assert.ok(lines.length < 5000, 'a large tree is built lazily');
      // The array's first elements show, and a button builds the next ones.
      const more = await page.$('#result button.more');
      assert.match(await more.evaluate((e) => e.textContent), /^show 500 more of [0-9]+$/);
      await more.click();
      assert.ok((await treeLines(page)).length > lines.length);
    }));
});
