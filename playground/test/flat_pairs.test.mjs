// The pair tree's flat form: trees come back as they went, at any depth.

import assert from 'node:assert/strict';
import { test } from 'node:test';
import { flattenPairs, unflattenPairs } from '../src/flat_pairs.js';

function pair(rule, start, end, children = []) {
  return { rule, start, end, children };
}

// The pairs with their texts, as the page rebuilds them.
function withTexts(pairs, input) {
  return pairs.map((p) => ({
    rule: p.rule,
    start: p.start,
    end: p.end,
    text: input.slice(p.start, p.end),
    children: withTexts(p.children, input),
  }));
}

test('a flattened tree rebuilds as it was', () => {
  const input = '[a, [b], []] c';
  const rows = [
    { name: 'no pairs', pairs: [] },
    { name: 'one leaf', pairs: [pair('x', 1, 2)] },
    {
      name: 'siblings after a nested subtree, and several roots',
      pairs: [
        pair('list', 0, 12, [
          pair('item', 1, 2),
          pair('list', 4, 7, [pair('item', 5, 6)]),
          pair('list', 9, 11),
        ]),
        pair('item', 13, 14),
      ],
    },
  ];
  for (const row of rows) {
    const flat = flattenPairs(row.pairs);
    assert.deepEqual(unflattenPairs(flat, input), withTexts(row.pairs, input), row.name);
  }
});

test('a tree deeper than the call stack goes and comes back', () => {
  const depth = 200000;
  let inner = [];
  for (let i = depth - 1; i >= 0; i--) {
    inner = [pair('n', i, 2 * depth - i, inner)];
  }
  const back = unflattenPairs(flattenPairs(inner), '');
  let node = back[0];
  let levels = 1;
  while (node.children.length > 0) {
    node = node.children[0];
    levels++;
  }
  assert.equal(levels, depth);
  assert.deepEqual([node.start, node.end], [depth - 1, depth + 1]);
});
