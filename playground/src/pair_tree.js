// The pair tree as collapsible DOM nodes: each node shows its rule and its (shortened) text.

/// Nodes rendered up front; deeper parts of a larger tree start collapsed and are built when
/// opened, so a tree of a large input does not stall the page.
const EAGER_NODES = 2000;

/// Children built at a time under one node.
const CHUNK = 500;

/// Texts longer than this are shortened to their start and end around an ellipsis.
const TEXT_LIMIT = 48;

/// Quotes a pair's text for display: control characters as escapes, long texts shortened.
export function shortText(text) {
  let shown = text;
  if (shown.length > TEXT_LIMIT) {
    shown = shown.slice(0, TEXT_LIMIT - 12) + '\u2026' + shown.slice(-8);
  }
  const escaped = shown.replace(/[\u0000-\u001f\u007f"\\]/g, (ch) => {
    switch (ch) {
      case '\n':
        return '\\n';
      case '\r':
        return '\\r';
      case '\t':
        return '\\t';
      case '"':
        return '\\"';
      case '\\':
        return '\\\\';
      default:
        return '\\u{' + ch.charCodeAt(0).toString(16) + '}';
    }
  });
  return '"' + escaped + '"';
}

// Returns a function that builds the nodes of `pairs` into `container` a chunk at a time: the
// first call the first chunk, with a button after it that builds the next.
function chunkedBuilder(container, pairs, budget, handlers) {
  let built = 0;
  let more = null;
  const buildChunk = () => {
    const end = Math.min(pairs.length, built + CHUNK);
    const fragment = document.createDocumentFragment();
    for (; built < end; built++) {
      fragment.append(nodeElement(pairs[built], budget, handlers));
    }
    if (more) {
      more.remove();
      more = null;
    }
    if (built < pairs.length) {
      more = document.createElement('button');
      more.className = 'more';
      const left = pairs.length - built;
      more.textContent = 'show ' + Math.min(left, CHUNK) + ' more of ' + left;
      more.addEventListener('click', buildChunk);
      fragment.append(more);
    }
    container.append(fragment);
  };
  return buildChunk;
}

function nodeElement(pair, budget, handlers) {
  const node = document.createElement('div');
  node.className = 'pair';
  const head = document.createElement('div');
  head.className = 'pair-head';
  const toggle = document.createElement('span');
  toggle.className = 'toggle';
  const label = document.createElement('span');
  label.className = 'pair-label';
  const rule = document.createElement('span');
  rule.className = 'pair-rule';
  rule.textContent = pair.rule;
  const text = document.createElement('span');
  text.className = 'pair-text';
  text.textContent = shortText(pair.text);
  label.append(rule, ' ', text);
  head.append(toggle, label);
  node.append(head);
  node.dataset.start = pair.start;
  node.dataset.end = pair.end;

  const span = { from: pair.start, to: pair.end };
  label.addEventListener('mouseenter', () => handlers.onHover(span));
  label.addEventListener('mouseleave', () => handlers.onHover(null));
  label.addEventListener('click', () => handlers.onSelect(span, node));

  if (pair.children.length === 0) {
    node.classList.add('leaf');
    return node;
  }
  const children = document.createElement('div');
  children.className = 'pair-children';
  node.append(children);
  const buildChunk = chunkedBuilder(children, pair.children, budget, handlers);
  let built = false;
  const setOpen = (open) => {
    if (open && !built) {
      built = true;
      buildChunk();
    }
    node.classList.toggle('collapsed', !open);
  };
  toggle.addEventListener('click', () => setOpen(node.classList.contains('collapsed')));
  const open = budget.left > 0;
  budget.left -= Math.min(pair.children.length, CHUNK);
  setOpen(open);
  return node;
}

/// Renders `pairs` into `container`, replacing what it held. `onHover(span | null)` follows the
/// pointer over the nodes, `onSelect(span, node)` a click on one; a span is `{ from, to }` in
/// UTF-16 offsets of the input.
export function renderPairs(container, pairs, handlers) {
  const budget = { left: EAGER_NODES - Math.min(pairs.length, CHUNK) };
  const root = document.createElement('div');
  root.className = 'pair-tree';
  if (pairs.length === 0) {
    root.textContent = 'The parse succeeded without pairs.';
    root.classList.add('empty');
  } else {
    chunkedBuilder(root, pairs, budget, handlers)();
  }
  container.replaceChildren(root);
}
