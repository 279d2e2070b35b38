// The texts of the pair tree's nodes: shown as they are, control characters escaped apart, long
// texts cut around whole characters.

import assert from 'node:assert/strict';
import { test } from 'node:test';
import { textSegments } from '../src/pair_tree.js';

const show = (text) =>
  textSegments(text)
    .map((s) => (s.kind === 'text' ? s.text : '[' + s.kind + ' ' + s.text + ']'))
    .join('');

test('shows quotes and backslashes as they are and escapes control characters apart', () => {
  const rows = [
    ['"name"', '"name"'],
    ['"a\\"b"', '"a\\"b"'],
    ['', ''],
    ['a\nb\r\t', 'a[escape \\n]b[escape \\r][escape \\t]'],
    ['\u001b[0m\u007f', '[escape \\u{1b}][0m[escape \\u{7f}]'],
  ];
  for (const [text, want] of rows) {
    assert.equal(show(text), want, JSON.stringify(text));
  }
});

test('cuts a long text to its start and end without splitting a character', () => {
  const plain = 'x'.repeat(100);
  assert.equal(show(plain), 'x'.repeat(36) + '[cut \u2026]' + 'x'.repeat(8));
  // Emoji from offset 35 and up to the tail's start: each cut falls inside one.
  const text = 'x'.repeat(35) + '\u{1F600}'.repeat(20) + 'y'.repeat(7);
  const segments = textSegments(text);
  assert.deepEqual(
    segments.map((s) => s.kind),
    ['text', 'cut', 'text'],
  );
  for (const segment of segments) {
    assert.equal(segment.text.isWellFormed(), true, JSON.stringify(segment.text));
  }
});
