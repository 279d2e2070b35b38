// The playground in a real browser, opened from file://: the tree, parse and grammar errors,
// the examples, shared links, parses that run too long and the page on a narrow screen.

import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import {
  editorText,
  launch,
  open,
  pageUrl,
  screenshot,
  setEditorText,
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

async function withPage(name, body, url, viewport) {
  const page = await open(browser, url, viewport);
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
      assert.deepEqual(await treeLines(page, { spans: true }), [
        'list ab, cd @1:1-1:7',
        '  item ab @1:1-1:3',
        '  item cd @1:5-1:7',
        '  EOI @1:7-1:7',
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
        " --> 1:4\n  |\n1 | ab,, cd\n  |    ^---\n  |\n  = expected 'a'..'z' or 'A'..'Z'",
      );
      assert.equal(await page.$eval('#input .cm-error-pos', (e) => e.textContent), ',');
      assert.match(await page.$eval('#status', (e) => e.textContent), /parse error at 1:4/);

      // At the end of the input the mark is a block after the last character.
      await typeInto(page, 'input', 'ab,');
      await settled(page);
      assert.equal(await page.$$eval('#input .cm-error-end', (marks) => marks.length), 1);

      // A character of two UTF-16 units is marked whole, in the input and in the grammar.
      await setEditorText(page, 'input', 'ab,\u{1F600}');
      await settled(page);
      assert.equal(await page.$eval('#input .cm-error-pos', (e) => e.textContent), '\u{1F600}');
      await setEditorText(page, 'grammar', LIST_GRAMMAR + ' \u{1F600}');
      await settled(page);
      assert.equal(
        await page.$eval('#grammar .cm-lintRange-error', (e) => e.textContent),
        '\u{1F600}',
      );
    }));

  test('shows texts once, escaping only control characters, and spans in characters', () =>
    withPage('texts', async (page) => {
      await setEditorText(
        page,
        'grammar',
        'lines = { line ~ ("\\n" ~ line)* } line = { (!"\\n" ~ ANY)* }',
      );
      await setEditorText(page, 'input', '"a\\"\t\u{1F600}x\n\u{1F600}y');
      await settled(page);
      assert.deepEqual(await treeLines(page, { spans: true }), [
        'lines "a\\"\\t\u{1F600}x\\n\u{1F600}y @1:1-2:3',
        '  line "a\\"\\t\u{1F600}x @1:1-1:8',
        '  line \u{1F600}y @2:1-2:3',
      ]);
      // The escapes are set apart from the text, which reads as it is.
      assert.deepEqual(
        await page.$eval('#result .pair-text', (e) =>
          Array.from(e.querySelectorAll('.escape'), (mark) => mark.textContent),
        ),
        ['\\t', '\\n'],
      );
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
          name: 'error detail off again: the same error, without the record',
          change: () => page.click('#detail'),
          message: /= expected 'a'\.\.'z' or 'A'\.\.'Z'$/,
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

      // The rule menu still holds the last sound grammar's rules, shown as stale.
      const rules = () =>
        page.$eval('#rule', (e) => [Array.from(e.options, (o) => o.value), e.className]);
      const [names, className] = await rules();
      assert.ok(names.includes('object'));
      assert.equal(className, 'stale');

      // Fixing the grammar clears the underline and the menu's mark.
      await typeInto(page, 'grammar', 'a = { "x" }');
      await settled(page);
      assert.equal(await page.$$eval('#grammar .cm-lintRange-error', (marks) => marks.length), 0);
      assert.deepEqual(await treeLines(page), ['a x']);
      assert.deepEqual(await rules(), [['a'], '']);
    }));

  test('in the grammar editor closes and matches brackets and quotes', () =>
    withPage('brackets', async (page) => {
      await typeInto(page, 'grammar', 'a = {');
      assert.equal(await editorText(page, 'grammar'), 'a = {}');
      // Typing the closing characters steps over the ones put in.
      await page.keyboard.type(" (\"x\" | 'a'..'z')* }");
      assert.equal(await editorText(page, 'grammar'), "a = { (\"x\" | 'a'..'z')* }");
      assert.deepEqual(
        await page.$$eval('#grammar .cm-matchingBracket', (marks) =>
          marks.map((m) => m.textContent),
        ),
        ['{', '}'],
      );
      await typeInto(page, 'input', 'xy');
      await settled(page);
      assert.deepEqual(await treeLines(page), ['a xy']);
    }));
});

describe('the pair tree', () => {
  test('is a tree of the keyboard, and a click in the input selects the pair there', () =>
    withPage('tree-keys', async (page) => {
      await typeGrammarAndInput(page, LIST_GRAMMAR, 'ab, cd');
      const focused = () =>
        page.evaluate(() => {
          const node = document.activeElement;
          const mark = document.querySelector('#input .cm-pair-span');
          return [
            node.getAttribute('role'),
            node.querySelector('.pair-label').textContent,
            node.getAttribute('aria-selected'),
            mark && mark.textContent,
          ];
        });
      assert.equal(
        await page.$$eval('#result [role="tree"] [role="treeitem"]', (n) => n.length),
        4,
      );
      // One node is in the tab order; the arrows move from there and select as they go.
      await page.focus('#result [role="treeitem"][tabindex="0"]');
      const steps = [
        ['ArrowDown', 'item ab', 'ab'],
        ['ArrowDown', 'item cd', 'cd'],
        ['End', 'EOI ', null],
        ['ArrowLeft', 'list ab, cd', 'ab, cd'],
        ['ArrowLeft', 'list ab, cd', 'ab, cd'],
        ['ArrowDown', 'list ab, cd', 'ab, cd'],
        ['ArrowRight', 'list ab, cd', 'ab, cd'],
        ['ArrowRight', 'item ab', 'ab'],
        ['ArrowUp', 'list ab, cd', 'ab, cd'],
      ];
      for (const [key, label, mark] of steps) {
        await page.keyboard.press(key);
        assert.deepEqual(await focused(), ['treeitem', label, 'true', mark], key + ' to ' + label);
      }
      assert.equal(
        await page.$eval('#result [role="treeitem"]', (e) => e.getAttribute('aria-expanded')),
        'true',
      );

      // A click on the 'd' of the input, with the list closed, opens it and selects item cd.
      await page.click('#result .pair .toggle');
      assert.equal(
        await page.$eval('#result [role="treeitem"]', (e) => e.getAttribute('aria-expanded')),
        'false',
      );
      const at = await page.evaluate(() => {
        const view = window.vornPlayground.inputView;
        const box = view.coordsAtPos(5);
        return { x: (box.left + box.right) / 2 + 2, y: (box.top + box.bottom) / 2 };
      });
      await page.mouse.click(at.x, at.y);
      assert.deepEqual(
        await page.$eval('#result .pair.selected > .pair-head > .pair-label', (e) => e.textContent),
        'item cd',
      );
      assert.equal(
        await page.$eval('#result [role="treeitem"]', (e) => e.getAttribute('aria-expanded')),
        'true',
      );
      assert.equal(await page.$eval('#input .cm-pair-span', (e) => e.textContent), 'cd');
      assert.equal(
        await page.evaluate(() => document.activeElement.closest('#input') !== null),
        true,
      );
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
      firstPair: /^raw_string r"plain"$/,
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

describe('the shape pane', () => {
  const shapeText = (page) => page.$eval('#shape', (pane) => pane.textContent);

  test("shows the selected rule's shape as vorn check --shape prints it", () =>
    withPage('shape', async (page) => {
      await typeGrammarAndInput(
        page,
        'pair = { #key = word ~ "=" ~ value ~ #t = "-"? } value = _{ word | number+ } ' +
          'word = @{ ASCII_ALPHA+ } number = @{ ASCII_DIGIT+ }',
        'a=b',
      );
      assert.equal(await page.$eval('#status', (e) => e.textContent), 'ok');
      assert.equal(
        await shapeText(page),
        'pair\n' +
          '  word         one or more\n' +
          '  #key = word  one, the 1st word\n' +
          '  number       many\n',
      );
      // The tag over a literal warns in the grammar.
      assert.match(
        await page.$eval('#grammar .cm-lintRange-warning', (e) => e.textContent),
        /^#t/,
      );

      // Another rule's shape comes with the menu, before its parse.
      await page.select('#rule', 'value');
      assert.equal(
        await shapeText(page),
        'value makes no pair of its own: what it makes goes to its caller',
      );
      await settled(page);
      await typeInto(page, 'grammar', 'v = { a | b ~ b | "-" } a = { "a" } b = { "b" }');
      await settled(page);
      await page.select('#rule', 'v');
      assert.equal(
        await shapeText(page),
        'v\n  a  optional\n  b  many\n  | a\n  | b+\n  | (no children)\n',
      );
      await page.select('#rule', 'a');
      assert.equal(await shapeText(page), 'a\n  (no children)\n');
      await settled(page);

      // While the grammar has errors, the last sound one's shapes stay.
      await typeInto(page, 'grammar', 'v = { a | b ~ b | "-" } a = { "a" } b = { c }');
      await settled(page);
      assert.equal(await page.$eval('#status', (e) => e.textContent), 'grammar error');
      assert.equal(await shapeText(page), 'a\n  (no children)\n');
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

  test('that is damaged opens the default example and says so', async () => {
    for (const fragment of ['#z.not-deflate', '#j.bm90IGpzb24', '#j.WzFd', '#unknown']) {
      await withPage(
        'damaged-link',
        async (page) => {
          assert.equal(await page.$eval('#examples', (e) => e.value), 'json', fragment);
          assert.equal(await page.$eval('#status', (e) => e.textContent), 'ok', fragment);
          assert.match(
            await page.$eval('#notice', (e) => e.textContent),
            /could not be read .* the JSON example is shown instead/,
            fragment,
          );
        },
        pageUrl + fragment,
      );
    }
  });

  test('too long for an address says so and leaves the address without one', () =>
    withPage('too-large-link', async (page) => {
      assert.equal(await page.$eval('#notice', (e) => e.textContent), '');
      // Random CJK characters barely deflate: 600,000 of them encode to well over the cap.
      await page.evaluate(() => {
        let seed = 1;
        const chars = [];
        for (let i = 0; i < 600000; i++) {
          // xorshift32
          seed ^= seed << 13;
          seed ^= seed >>> 17;
          seed ^= seed << 5;
          chars.push(String.fromCharCode(0x4e00 + ((seed >>> 0) % 20000)));
        }
        const view = window.vornPlayground.inputView;
        view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: chars.join('') } });
      });
      await settled(page, 60000);
      assert.equal(await page.evaluate(() => location.hash.length), 0);
      assert.match(await page.$eval('#notice', (e) => e.textContent), /too large for a link/);

      await setEditorText(page, 'input', '[]');
      await settled(page);
      assert.match(await page.evaluate(() => location.hash), /^#z\./);
      assert.equal(await page.$eval('#notice', (e) => e.textContent), '');
    }));

  test('is copied by the copy link button, or shown selected without a clipboard', () =>
    withPage('copy-link', async (page) => {
      await page.evaluate(() => {
        Object.defineProperty(navigator, 'clipboard', {
          configurable: true,
          value: { writeText: async (text) => (window.copiedLink = text) },
        });
      });
      // The link is brought up to date with an edit still waiting for its turn.
      await typeInto(page, 'input', '[1]');
      await page.click('#copy-link');
      await page.waitForFunction(() => window.copiedLink !== undefined);
      const link = await page.evaluate(() => window.copiedLink);
      assert.equal(link, await page.evaluate(() => location.href));
      assert.equal(await page.$eval('#notice', (e) => e.textContent), 'Link copied.');
      const reopened = await open(browser, link);
      try {
        assert.equal(await editorText(reopened, 'input'), '[1]');
      } finally {
        await reopened.close();
      }

      await page.evaluate(() => {
        Object.defineProperty(navigator, 'clipboard', { configurable: true, value: undefined });
      });
      await page.click('#copy-link');
      await page.waitForSelector('#share-link:not([hidden])');
      assert.deepEqual(
        await page.evaluate(() => {
          const field = document.getElementById('share-link');
          return [
            field.value === location.href,
            document.activeElement === field,
            field.selectionStart,
            field.selectionEnd === field.value.length,
          ];
        }),
        [true, true, 0, true],
      );
      assert.match(await page.$eval('#notice', (e) => e.textContent), /selected/);
    }));
});

describe('the page', () => {
  test('fits a narrow screen with every pane in view', () =>
    withPage(
      'narrow',
      async (page) => {
        const layout = await page.evaluate(() => ({
          width: window.innerWidth,
          scrollWidth: document.documentElement.scrollWidth,
          panes: Array.from(document.querySelectorAll('main > section'), (pane) => {
            const box = pane.getBoundingClientRect();
            return { id: pane.id, left: box.left, right: box.right, height: box.height };
          }),
        }));
        assert.ok(layout.scrollWidth <= layout.width, JSON.stringify(layout));
        assert.equal(layout.panes.length, 3);
        for (const pane of layout.panes) {
          assert.ok(pane.left >= 0 && pane.right <= layout.width, JSON.stringify(pane));
          assert.ok(pane.height >= 150, JSON.stringify(pane));
        }
      },
      pageUrl,
      { width: 390, height: 844 },
    ));

  test('links the grammar language and explains its options', () =>
    withPage('help', async (page) => {
      const docs = await page.$eval('#docs-link', (e) => e.href);
      assert.match(docs, /\/docs\/grammar\.md$/);
      assert.ok(existsSync(fileURLToPath(docs)), docs);
      for (const [id, pattern] of [
        ['detail', /vorn parse --detail/],
        ['call-limit', /call limit reached/],
        ['time-limit', /stopped/],
      ]) {
        const [hint, title] = await page.$eval('#' + id, (field) => [
          document.getElementById(field.getAttribute('aria-describedby')).textContent,
          field.closest('label').title,
        ]);
        assert.match(hint, pattern, id);
        assert.equal(title, hint, id);
      }
    }));
});

// Whether the result is marked stale: its pane's class and its aria-busy.
function stale(page) {
  return page.evaluate(() => [
    document.getElementById('result-pane').classList.contains('stale'),
    document.getElementById('result').getAttribute('aria-busy'),
  ]);
}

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
      // The last result, of an input since replaced, is marked stale until the new one comes.
      assert.deepEqual(await stale(page), [true, 'true']);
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
      assert.deepEqual(await treeLines(page), ['list ab', '  item ab', '  EOI']);
      assert.deepEqual(await stale(page), [false, 'false']);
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
      assert.match(lines[0], /^array \[\{"n":0\},/);
      assert.ok(lines.length < 5000, 'a large tree is built lazily');
      // The array's first elements show, and a button builds the next ones.
      const more = await page.$('#result button.more');
      assert.match(await more.evaluate((e) => e.textContent), /^show 500 more of [0-9]+$/);
      await more.click();
      assert.ok((await treeLines(page)).length > lines.length);
    }));
});
