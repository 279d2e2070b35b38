// The pair tree as flat typed arrays, to cross from the worker to the page: posting the tree
// of objects would copy it recursively, which fails on deeply nested input, and costs far more
// on large input than moving four buffers.

/// Flattens `pairs` (`{ rule, start, end, children }`) in preorder into
/// `{ names, rule, start, end, count }`: the rule names once each, and per pair the index of its
/// rule's name, its span and its number of children. Iterative, for trees of any depth.
export function flattenPairs(pairs) {
  const names = [];
  const nameIndex = new Map();
  const rule = [];
  const start = [];
  const end = [];
  const count = [];
  const pending = [];
  for (let i = pairs.length - 1; i >= 0; i--) {
    pending.push(pairs[i]);
  }
  while (pending.length > 0) {
    const pair = pending.pop();
    let index = nameIndex.get(pair.rule);
    if (index === undefined) {
      index = names.length;
      names.push(pair.rule);
      nameIndex.set(pair.rule, index);
    }
    rule.push(index);
    start.push(pair.start);
    end.push(pair.end);
    count.push(pair.children.length);
    for (let i = pair.children.length - 1; i >= 0; i--) {
      pending.push(pair.children[i]);
    }
  }
  return {
    roots: pairs.length,
    names,
    rule: Uint32Array.from(rule),
    start: Uint32Array.from(start),
    end: Uint32Array.from(end),
    count: Uint32Array.from(count),
  };
}

/// The buffers of a flattened tree, to transfer rather than copy.
export function flatBuffers(flat) {
  return [flat.rule.buffer, flat.start.buffer, flat.end.buffer, flat.count.buffer];
}

/// Rebuilds the pairs of a flattened tree, each with its `text` sliced from `input`.
export function unflattenPairs(flat, input) {
  const roots = [];
  // Each entry: the list that takes the next pairs, and how many it still takes.
  const open = [{ list: roots, left: flat.roots }];
  for (let i = 0; i < flat.rule.length; i++) {
    while (open[open.length - 1].left === 0) {
      open.pop();
    }
    const top = open[open.length - 1];
    const pair = {
      rule: flat.names[flat.rule[i]],
      start: flat.start[i],
      end: flat.end[i],
      text: input.slice(flat.start[i], flat.end[i]),
      children: [],
    };
    top.list.push(pair);
    top.left--;
    if (flat.count[i] > 0) {
      open.push({ list: pair.children, left: flat.count[i] });
    }
  }
  return roots;
}
