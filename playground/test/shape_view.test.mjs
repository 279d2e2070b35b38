// The lines of a rule's shape, as the shape pane shows them: cardinalities in words, tags with
// the pairs they name, alternatives as a grammar writes them.

import assert from 'node:assert/strict';
import { test } from 'node:test';
import { shapeLines } from '../src/shape_view.js';

const child = (rule, cardinality, tag = null, index = null) => ({ rule, cardinality, tag, index });

test('names each cardinality and which pairs a tag names', () => {
  const lines = shapeLines({
    rule: 'pair',
    children: [
      child('word', 'one_or_more'),
      child('word', 'one', 'key', 0),
      child('word', 'optional', 'second', 1),
      child('word', 'many', 'rest', 2),
      child('word', 'one_or_more', 'tail', 10),
      child('end', 'one'),
      child('more', 'many'),
      child('maybe', 'optional'),
    ],
    alternatives: [],
  });
  assert.deepEqual(lines.children, [
    { label: 'word', cardinality: 'one or more', position: '' },
    { label: '#key = word', cardinality: 'one', position: 'the 1st word' },
    { label: '#second = word', cardinality: 'optional', position: 'the 2nd word' },
    { label: '#rest = word', cardinality: 'many', position: 'the word pairs from the 3rd on' },
    {
      label: '#tail = word',
      cardinality: 'one or more',
      position: 'the word pairs from the 11th on',
    },
    { label: 'end', cardinality: 'one', position: '' },
    { label: 'more', cardinality: 'many', position: '' },
    { label: 'maybe', cardinality: 'optional', position: '' },
  ]);
  assert.deepEqual(lines.alternatives, []);
});

test('writes alternatives with suffixes, and an empty one as no children', () => {
  const lines = shapeLines({
    rule: 'v',
    children: [],
    alternatives: [
      [child('a', 'one'), child('b', 'optional'), child('c', 'many'), child('d', 'one_or_more')],
      [child('a', 'one', 'x', 0)],
      [],
    ],
  });
  assert.deepEqual(lines.alternatives, ['a b? c* d+', '#x=a', '(no children)']);
});
