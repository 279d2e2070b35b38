// Tests of the playground's engine under Node.js: `node --test playground/engine/test/`, after
// `cmake --build --preset wasm`. VORN_ENGINE names the built vorn_engine.js (default: the wasm
// preset's); VORN_CLI the native `vorn` whose messages the engine's must equal (default: the
// default preset's, when built; else the expected texts below stand alone).

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../../..');
const enginePath =
  process.env.VORN_ENGINE ?? resolve(root, 'build/wasm/playground/engine/vorn_engine.js');
const cliPath = process.env.VORN_CLI ?? resolve(root, 'build/default/src/cli/vorn');
const { createEngine } = await import(pathToFileURL(enginePath).href);
const engine = await createEngine();

const listGrammar = [
  '//! Lists of numbers.',
  '/// A list: "[1, 2]".',
  '/// Numbers only.',
  'list = { "[" ~ (num ~ ("," ~ num)*)? ~ "]" }',
  'num = @{ ASCII_DIGIT+ }',
  'WHITESPACE = _{ " " }',
].join('\n');

// Every pair as `rule start..end`, children in brackets, for compact comparisons.
function shape(pairs) {
  return pairs
    .map((p) => `${p.rule} ${p.start}..${p.end}` + (p.children.length ? `[${shape(p.children)}]` : ''))
    .join(' ');
}

test('check lists every rule with its kind, doc lines and place in UTF-16', () => {
  const grammar = [
    '// é日本😀',
    '/// First line.',
    '/// Second line.',
    'a = { "x" }',
    'b = _{ "y" }',
    'c = @{ "z" }',
    'd = ${ a }',
    'e = !{ b }',
  ].join('\n');
  const result = engine.check(grammar);
  assert.equal(result.ok, true);
  assert.deepEqual(
    result.rules.map((r) => [r.name, r.kind, r.docs, r.line, r.column, r.offset]),
    [
      ['a', 'normal', ['First line.', 'Second line.'], 4, 1, grammar.indexOf('a = ')],
      ['b', 'silent', [], 5, 1, grammar.indexOf('b = ')],
      ['c', 'atomic', [], 6, 1, grammar.indexOf('c = ')],
      ['d', 'compound-atomic', [], 7, 1, grammar.indexOf('d = ')],
      ['e', 'non-atomic', [], 8, 1, grammar.indexOf('e = ')],
    ],
  );
});

test('check reports grammar errors with their places and the whole message', () => {
  const rows = [
    {
      name: 'a syntax error',
      grammar: 'a = { "é" ~ }',
      errors: [['expected term', 1, 13, 1, 13]],
      text: 'error: error parsing\n --> 1:13\n  |\n1 | a = { "é" ~ }\n  |             ^---\n  |\n  = expected term',
    },
    {
      name: 'an undefined rule after non-ASCII text',
      grammar: '// 日本😀\na = { "é" ~ bee }',
      errors: [['rule bee is undefined', 2, 13, 2, 16]],
      text: 'error: grammar error\n\n --> 2:13\n  |\n2 | a = { "é" ~ bee }\n  |             ^-^\n  |\n  = rule bee is undefined',
    },
    {
      name: 'several errors of one check',
      grammar: 'a = { b }\nc = { d }',
      errors: [['rule b is undefined', 1, 7, 1, 8], ['rule d is undefined', 2, 7, 2, 8]],
    },
  ];
  for (const row of rows) {
    const result = engine.check(row.grammar);
    assert.equal(result.ok, false, row.name);
    assert.deepEqual(
      result.errors.map((e) => [e.message, e.line, e.column, e.endLine, e.endColumn]),
      row.errors,
      row.name,
    );
    // The offsets are the columns' places in the JavaScript string.
    for (const error of result.errors) {
      const lineStart = row.grammar.split('\n').slice(0, error.line - 1).join('\n').length;
      const at = error.line === 1 ? 0 : lineStart + 1;
      const column = [...row.grammar.slice(at, error.offset)].length + 1;
      assert.equal(column, error.column, row.name);
      assert.ok(error.endOffset >= error.offset, row.name);
    }
    if (row.text) {
      assert.equal(result.text, row.text, row.name);
    }
  }
});

test('check gives the shapes of the pairs as vorn check --shape=json, and warns at tags', () => {
  const grammar = '// \u{1F600}\npair = { #key = word ~ "=" ~ #t = "x"? ~ word? }\nword = @{ ASCII_ALPHA+ }';
  const result = engine.check(grammar);
  assert.equal(result.ok, true);
  const child = (rule, cardinality, tag = null, index = null) => ({ rule, cardinality, tag, index });
  assert.deepEqual(result.shapes, {
    rules: [
      {
        rule: 'pair',
        children: [child('word', 'one_or_more'), child('word', 'one', 'key', 0)],
        alternatives: [],
      },
      { rule: 'word', children: [], alternatives: [] },
    ],
  });
  // Each rule with its shape as text, null for a rule without pairs of its own.
  assert.deepEqual(
    result.rules.map((r) => r.shape),
    [
      'pair\n  word         one or more\n  #key = word  one, the 1st word\n',
      'word\n  (no children)\n',
    ],
  );
  assert.equal(engine.check('s = _{ "s" }').rules[0].shape, null);
  // The tag's place counts UTF-16 units, after the emoji's two.
  const at = grammar.indexOf('#t');
  assert.deepEqual(
    result.warnings.map((w) => [w.message, w.line, w.column, w.offset, w.endOffset]),
    [['tag #t names no children: the expression it tags makes no pairs', 2, 30, at, at + 2]],
  );
  if (existsSync(cliPath)) {
    const run = spawnSync(cliPath, ['check', '--grammar-inline', grammar, '--shape=json'], {
      encoding: 'utf8',
    });
    assert.deepEqual(JSON.parse(run.stdout), result.shapes);
  }
});

test('a grammar large enough for the checks native builds run on threads checks', () => {
  const count = 2000;
  const rules = Array.from({ length: count }, (_, i) => `r${i} = { "${i}" ~ r${i + 1}? }`);
  const grammar = [...rules, `r${count} = { "end" }`].join('\n');
  const result = engine.check(grammar);
  assert.equal(result.ok, true);
  assert.equal(result.rules.length, count + 1);
  assert.equal(engine.parse(grammar, 'r1998', '19981999end').ok, true);
});

test('long flat choices and sequences check and parse', () => {
  const keywords = Array.from({ length: 300 }, (_, i) => `"k${i}_"`).join(' | ');
  const rows = [
    { name: 'a choice of 300 keywords', grammar: `top = { SOI ~ k ~ EOI }\nk = { ${keywords} }`,
      input: 'k299_', broken: 'k300_' },
    { name: 'a sequence of 100,000 terms',
      grammar: 'top = { SOI ~ ' + Array(100000).fill('"x"').join(' ~ ') + ' ~ EOI }',
      input: 'x'.repeat(100000), broken: 'x'.repeat(99999) },
  ];
  for (const row of rows) {
    assert.equal(engine.check(row.grammar).ok, true, row.name);
    assert.equal(engine.parse(row.grammar, 'top', row.input).ok, true, row.name);
    assert.equal(engine.parse(row.grammar, 'top', row.broken).ok, false, row.name);
  }
});

test('a grammar nested too deeply names its rule, at the rule, not a crash', () => {
  const grammar = 'a = { "a" }\nnested = { ' + '('.repeat(300) + '"b"' + ')'.repeat(300) + ' }';
  const result = engine.check(grammar);
  assert.equal(engine.dead, false);
  assert.equal(result.ok, false);
  assert.equal(result.errors[0].message,
    "rule nested is nested too deeply to process on this thread's stack");
  assert.deepEqual([result.errors[0].line, result.errors[0].column], [2, 1]);
});

test('parse gives the pair tree with UTF-16 and UTF-8 spans and the matched texts', () => {
  const grammar = 'items = { item ~ ("," ~ item)* }\nitem = { word ~ word? }\nword = @{ (!("," | " ") ~ ANY)+ }\nWHITESPACE = _{ " " }';
  const input = 'é 日本,😀 x,\uD800';  // ends with a lone surrogate, one UTF-16 unit
  const result = engine.parse(grammar, 'items', input);
  assert.equal(result.ok, true);
  assert.equal(
    shape(result.pairs),
    'items 0..11[item 0..4[word 0..1 word 2..4] item 5..9[word 5..7 word 8..9] item 10..11[word 10..11]]',
  );
  const [items] = result.pairs;
  assert.equal(items.text, input);
  assert.deepEqual(
    items.children.map((p) => [p.text, p.byteStart, p.byteEnd]),
    [['é 日本', 0, 9], ['😀 x', 10, 16], ['\uD800', 17, 20]],  // the surrogate as U+FFFD
  );
  assert.equal(typeof result.ms, 'number');
});

const iniGrammar = [
  'file = { SOI ~ (header | pair | NEWLINE)* ~ EOI }',
  'header = { "[" ~ key ~ "]" }',
  'pair = { key ~ "=" ~ value }',
  'key = @{ ASCII_ALPHA+ }',
  'value = @{ (!NEWLINE ~ ANY)* }',
  'WHITESPACE = _{ " " }',
].join('\n');

// The error messages of `vorn parse` by default (the token-level error, where the parse
// stopped) and, with error detail, of `vorn parse --detail`, which adds the record under it.
const errorRows = [
  { name: 'list, default', grammar: listGrammar, rule: 'list', input: '[1, x]', detail: false,
    message: " --> <stdin>:1:5\n  |\n1 | [1, x]\n  |     ^---\n  |\n  = expected '0'..'9'",
    line: 1, column: 5, offset: 4, positives: ["'0'..'9'"] },
  { name: 'list, detail', grammar: listGrammar, rule: 'list', input: '[1, x]', detail: true,
    message: " --> <stdin>:1:5\n  |\n1 | [1, x]\n  |     ^---\n  |\n  = expected '0'..'9'",
    line: 1, column: 5, offset: 4, positives: ["'0'..'9'"] },
  { name: 'a header left open: where the parse stopped, not where its rule began',
    grammar: iniGrammar, rule: 'file', input: 'name = vorn\n[broken', detail: false,
    message: ' --> <stdin>:2:8\n  |\n2 | [broken\n  |        ^---\n  |\n  = expected \'a\'..\'z\', \'A\'..\'Z\', or "]"',
    line: 2, column: 8, offset: 19, positives: ["'a'..'z'", "'A'..'Z'", '"]"'] },
  { name: 'non-ASCII input, detail', grammar: 'a = { "é日本😀" ~ "x" }', rule: 'a',
    input: 'é日本😀y', detail: true,
    message: ' --> <stdin>:1:5\n  |\n1 | é日本😀y\n  |     ^---\n  |\n  = expected "x"',
    line: 1, column: 5, offset: 5, positives: ['"x"'] },
  { name: 'non-ASCII input, default', grammar: listGrammar, rule: 'list', input: '[é]',
    detail: false,
    message: ' --> <stdin>:1:2\n  |\n1 | [é]\n  |  ^---\n  |\n  = expected \'0\'..\'9\' or "]"',
    line: 1, column: 2, offset: 1, positives: ["'0'..'9'", '"]"'] },
  { name: 'a negative predicate, default', grammar: 'a = { !"x" ~ ANY }', rule: 'a', input: 'x',
    detail: false,
    message: ' --> <stdin>:1:1\n  |\n1 | x\n  | ^---\n  |\n  = unexpected "x"; expected a',
    line: 1, column: 1, offset: 0, positives: ['a'], negatives: ['"x"'] },
  { name: 'a negative predicate, detail', grammar: 'a = { !"x" ~ ANY }', rule: 'a', input: 'x',
    detail: true,
    message: ' --> <stdin>:1:1\n  |\n1 | x\n  | ^---\n  |\n  = unexpected "x"; expected a',
    line: 1, column: 1, offset: 0, positives: ['a'], negatives: ['"x"'] },
];

test('a failed parse gives the error exactly as vorn parse prints it', () => {
  const native = existsSync(cliPath);
  for (const row of errorRows) {
    const result = engine.parse(row.grammar, row.rule, row.input,
      { errorDetail: row.detail, path: '<stdin>' });
    assert.equal(result.ok, false, row.name);
    const { error } = result;
    assert.equal(error.message, row.message, row.name);
    assert.deepEqual([error.line, error.column, error.offset], [row.line, row.column, row.offset],
      row.name);
    assert.deepEqual(error.positives, row.positives, row.name);
    assert.deepEqual(error.negatives, row.negatives ?? [], row.name);
    assert.equal(typeof error.detail, row.detail ? 'string' : 'undefined', row.name);
    if (native) {
      // `vorn parse` with its default error, and `--detail` printing the record after it.
      const run = spawnSync(cliPath, ['parse', '--grammar-inline', row.grammar, '--rule', row.rule,
        ...(row.detail ? ['--detail'] : [])], { input: row.input, encoding: 'utf8' });
      assert.equal(run.stderr, row.detail ? `${row.message}\n\n${error.detail}` : `${row.message}\n`,
        `${row.name}: vorn parse`);
    }
  }
});

test('without a path the location line shows the line and column alone', () => {
  const result = engine.parse(listGrammar, 'list', '[1, x]');
  assert.match(result.error.message, /^ --> 1:5\n/);
});

test('the detail lists what the parse tried where it stopped', () => {
  const { error } = engine.parse(listGrammar, 'list', '[1, x]', { errorDetail: true });
  assert.equal(error.detail, [
    'farthest position: 1:5',
    'expected tokens: " ", \'0\'..\'9\'',
    'unexpected tokens: none',
    'call stacks:',
    '  num (in list)',
    '',
  ].join('\n'));
});

test('the call limit stops an exponential parse with the runtime\'s error', () => {
  // Every level parses its inner text twice before it fails: 2^30 calls without a limit.
  const grammar = 'e = { "(" ~ e ~ ")" ~ "!" | "(" ~ e ~ ")" ~ "?" | "x" }';
  const input = '('.repeat(30) + 'x' + ')'.repeat(30);
  const result = engine.parse(grammar, 'e', input, { callLimit: 100000 });
  assert.equal(result.ok, false);
  assert.match(result.error.message, /call limit reached/);
  // The limit is the parse's own: the next parse has none.
  assert.equal(engine.parse(grammar, 'e', '((x)!)?').ok, true);
  for (const callLimit of [-1, 1.5, '10', Number.NaN]) {
    assert.throws(() => engine.parse(grammar, 'e', 'x', { callLimit }), RangeError, String(callLimit));
  }
});

test('a megabyte of input parses', () => {
  const grammar = 'file = { SOI ~ (line ~ "\\n")* ~ EOI }\nline = { field ~ ("," ~ field)* }\nfield = @{ (!("," | "\\n") ~ ANY)* }';
  const row = 'é日本😀,alpha,12345,' + 'x'.repeat(40) + '\n';
  const input = row.repeat(Math.ceil(1e6 / row.length));
  const result = engine.parse(grammar, 'file', input);
  assert.equal(result.ok, true);
  const [file] = result.pairs;
  const lines = file.children.filter((p) => p.rule === 'line');
  assert.equal(lines.length, input.length / row.length);
  const last = lines[lines.length - 1];
  assert.equal(last.end, input.length - 1);
  assert.equal(last.byteEnd, Buffer.byteLength(input) - 1);
  assert.equal(last.children[0].text, 'é日本😀');
});

test('deep nesting ends in the nesting depth limit, and the engine goes on', () => {
  const grammar = 'value = { array | "x" }\narray = { "[" ~ (value ~ ("," ~ value)*)? ~ "]" }';
  const rows = [
    ['100,000 brackets', 'value', '['.repeat(100000)],
    ['100,000 balanced brackets', 'value', '['.repeat(100000) + ']'.repeat(100000)],
  ];
  for (const [name, rule, input] of rows) {
    const result = engine.parse(grammar, rule, input);
    assert.equal(engine.dead, false, name);
    assert.equal(result.ok, false, name);
    assert.match(result.error.message, /nesting depth limit reached/, name);
  }
  assert.equal(engine.parse(grammar, 'value', '[[x],[]]').ok, true);
});

test('the checked grammar kept between calls is the one each call names', () => {
  const first = 'a = { "x" }';
  const second = 'a = { "y" }';
  const rows = [[first, 'x', true], [first, 'x', true], [second, 'x', false], [first, 'x', true]];
  for (const [grammar, input, ok] of rows) {
    assert.equal(engine.parse(grammar, 'a', input).ok, ok, `${grammar} on ${input}`);
  }
});

test('parse answers for a grammar that does not check and for an unknown rule', () => {
  const bad = engine.parse('a = { b }', 'a', 'x');
  assert.equal(bad.ok, false);
  assert.deepEqual(bad.grammarErrors.map((e) => e.message), ['rule b is undefined']);
  const unknown = engine.parse(listGrammar, 'nope', '[]');
  assert.equal(unknown.error.message, 'no rule nope in the grammar (rules: list, num, WHITESPACE)');
});

test('a crash marks the engine dead, and a new engine works', async () => {
  const doomed = await createEngine();
  const crashed = doomed.crashForTesting();
  assert.equal(crashed.ok, false);
  assert.equal(typeof crashed.crash, 'string');
  assert.equal(doomed.dead, true);
  assert.equal(typeof doomed.parse(listGrammar, 'list', '[]').crash, 'string');
  const fresh = await createEngine();
  assert.equal(fresh.parse(listGrammar, 'list', '[1]').ok, true);
});
