// What the grammar editor dims for the engine's coverage answer: the parts never matched,
// each dimmed once however deep it lies, nothing for parts not tracked.

import assert from 'node:assert/strict';
import { test } from 'node:test';
import { unmatchedRanges } from '../src/coverage.js';

const part = (start, end, state) => ({ kind: 'alternative', rule: 'r', start, end, state });

test('dims the parts never matched, in order, each inside another left out', () => {
  const rows = [
    { name: 'none never matched', coverage: [part(0, 3, 'matched')], want: [] },
    {
      name: 'side by side, given out of order',
      coverage: [part(8, 9, 'never'), part(2, 4, 'never'), part(5, 6, 'matched')],
      want: [
        { from: 2, to: 4 },
        { from: 8, to: 9 },
      ],
    },
    {
      name: 'nested: the outer part alone',
      coverage: [part(4, 6, 'never'), part(2, 10, 'never'), part(7, 8, 'matched')],
      want: [{ from: 2, to: 10 }],
    },
    {
      name: 'one place twice (an alternative that is an optional)',
      coverage: [part(2, 5, 'never'), part(2, 5, 'never')],
      want: [{ from: 2, to: 5 }],
    },
    { name: 'not tracked is not dimmed', coverage: [part(1, 2, 'untracked')], want: [] },
    {
      name: 'clamped to the text, empty ones dropped',
      coverage: [part(3, 3, 'never'), part(8, 40, 'never')],
      want: [{ from: 8, to: 10 }],
    },
  ];
  for (const row of rows) {
    assert.deepEqual(unmatchedRanges(row.coverage, 10), row.want, row.name);
  }
});
