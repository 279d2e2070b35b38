// Lines and columns of offsets, in characters as the engine's messages count them.

import assert from 'node:assert/strict';
import { test } from 'node:test';
import { LineIndex } from '../src/line_index.js';

test('places offsets by line and by character, not by UTF-16 unit', () => {
  // a at 0, the emoji at 1, 5 and 7 (two units each), b at 3, the line breaks at 4, 9 and 10.
  const text = 'a\u{1F600}b\n\u{1F600}\u{1F600}\n\n';
  const lines = new LineIndex(text);
  const rows = [
    [0, '1:1'],
    [1, '1:2'],
    [3, '1:3'],
    [4, '1:4'],
    [5, '2:1'],
    [7, '2:2'],
    [9, '2:3'],
    [10, '3:1'],
    [11, '4:1'],
  ];
  for (const [offset, want] of rows) {
    const { line, column } = lines.position(offset);
    assert.equal(line + ':' + column, want, 'offset ' + offset);
  }
  assert.equal(lines.spanText(1, 9), '1:2-2:3');
});

test('counts a lone surrogate as a character of its own', () => {
  const lines = new LineIndex('\ud800x\udc00y');
  assert.deepEqual(
    [1, 2, 3, 4].map((at) => lines.position(at).column),
    [2, 3, 4, 5],
  );
});
