// The pair tree as collapsible DOM nodes: each node shows its rule, its (shortened) text and its
// span as line:column. The tree is an ARIA tree: one node at a time is in the tab order, the
// arrow keys move between the nodes and open and close them, and the focused node is selected.

/// Nodes rendered up front; deeper parts of a larger tree start collapsed and are built when
/// opened, so a tree of a large input does not stall the page.
const EAGER_NODES = 2000;

/// Children built at a time under one node.
const CHUNK = 500;

/// Texts longer than this (in UTF-16 units) are shortened to their start and end around a cut.
const TEXT_LIMIT = 48;

// Moves `at` off the second half of a surrogate pair, so a cut there keeps the character whole.
function characterBoundary(text, at) {
  const unit = text.charCodeAt(at);
  const before = text.charCodeAt(at - 1);
  const inPair = unit >= 0xdc00 && unit <= 0xdfff && before >= 0xd800 && before <= 0xdbff;
  return inPair ? at - 1 : at;
}

const ESCAPES = { '\n': '\\n', '\r': '\\r', '\t': '\\t' };

/// Splits a pair's text for display into segments `{ kind, text }`: `'text'` as it is in the
/// input, `'escape'` a control character written as an escape (`\n`, `\u{1b}`) and `'cut'` the
/// ellipsis where a long text was shortened. Only control characters are escaped, and the
/// escapes are segments of their own (shown apart), so quotes and backslashes of the input read
/// as they are: a JSON string shows as `"name"`.
export function textSegments(text) {
  let parts = [text];
  if (text.length > TEXT_LIMIT) {
    const head = characterBoundary(text, TEXT_LIMIT - 12);
    const tail = characterBoundary(text, text.length - 8);
    parts = [text.slice(0, head), null, text.slice(tail)];
  }
  const segments = [];
  for (const part of parts) {
    if (part === null) {
      segments.push({ kind: 'cut', text: '\u2026' });
      continue;
    }
    let plain = 0;
    for (const { 0: ch, index } of part.matchAll(/[\u0000-\u001f\u007f]/g)) {
      if (index > plain) {
        segments.push({ kind: 'text', text: part.slice(plain, index) });
      }
      const code = '\\u{' + ch.charCodeAt(0).toString(16) + '}';
      segments.push({ kind: 'escape', text: ESCAPES[ch] || code });
      plain = index + 1;
    }
    if (plain < part.length) {
      segments.push({ kind: 'text', text: part.slice(plain) });
    }
  }
  return segments;
}

/// The text's element: the segments, escapes and cuts in spans of their own.
export function textElement(text) {
  const element = document.createElement('span');
  element.className = 'pair-text';
  for (const segment of textSegments(text)) {
    if (segment.kind === 'text') {
      element.append(segment.text);
    } else {
      const mark = document.createElement('span');
      mark.className = segment.kind;
      mark.textContent = segment.text;
      element.append(mark);
    }
  }
  if (text === '') {
    element.classList.add('empty');
  }
  return element;
}

// The last index of `pairs` (sorted, not overlapping) whose span holds the character at `at`,
// or -1.
function pairAt(pairs, at) {
  let low = 0;
  let high = pairs.length;
  while (low < high) {
    const mid = (low + high) >>> 1;
    if (pairs[mid].start <= at) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  // Empty pairs starting at `at` hold no character; one before them may.
  let i = low - 1;
  while (i >= 0 && pairs[i].start === at && pairs[i].end === at) {
    i--;
  }
  return i >= 0 && pairs[i].start <= at && at < pairs[i].end ? i : -1;
}

// Scrolls `container` (and nothing around it, so a click in the input does not move the page)
// until `element` is in its view.
function scrollWithin(container, element) {
  const box = element.getBoundingClientRect();
  const view = container.getBoundingClientRect();
  if (box.top < view.top) {
    container.scrollTop -= view.top - box.top;
  } else if (box.bottom > view.bottom) {
    container.scrollTop += Math.min(box.bottom - view.bottom, box.top - view.top);
  }
}

/// A rendered pair tree; see renderPairs.
class PairTree {
  constructor(container, pairs, lines, handlers) {
    this.container = container;
    this.lines = lines;
    this.handlers = handlers;
    this.budget = EAGER_NODES - Math.min(pairs.length, CHUNK);
    // The built nodes' entries `{ pair, node, span, setOpen, builder }`, by their pair and by
    // their element.
    this.nodes = new Map();
    this.entries = new WeakMap();
    this.selected = null;
    this.pairs = pairs;
    this.root = document.createElement('div');
    this.root.className = 'pair-tree';
    if (pairs.length === 0) {
      this.root.textContent = 'The parse succeeded without pairs.';
      this.root.classList.add('empty');
    } else {
      this.root.setAttribute('role', 'tree');
      this.root.setAttribute('aria-label', 'pairs');
      this.rootChildren = this.chunkedBuilder(this.root, pairs);
      this.rootChildren.next();
      this.focusable(this.root.querySelector('.pair'));
      this.root.addEventListener('keydown', (event) => this.key(event));
    }
    container.replaceChildren(this.root);
  }

  // Builds the nodes of `pairs` into `container` a chunk at a time: `next()` the next chunk,
  // with a button after it that builds the one after; `upTo(i)` as many as pair `i` needs.
  chunkedBuilder(container, pairs) {
    let built = 0;
    let more = null;
    const next = () => {
      const end = Math.min(pairs.length, built + CHUNK);
      const fragment = document.createDocumentFragment();
      for (; built < end; built++) {
        fragment.append(this.nodeElement(pairs[built]));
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
        more.addEventListener('click', next);
        fragment.append(more);
      }
      container.append(fragment);
    };
    const upTo = (i) => {
      while (built <= i) {
        next();
      }
    };
    return { next, upTo };
  }

  nodeElement(pair) {
    const node = document.createElement('div');
    node.className = 'pair';
    node.setAttribute('role', 'treeitem');
    node.tabIndex = -1;
    const head = document.createElement('div');
    head.className = 'pair-head';
    const toggle = document.createElement('span');
    toggle.className = 'toggle';
    const label = document.createElement('span');
    label.className = 'pair-label';
    const rule = document.createElement('span');
    rule.className = 'pair-rule';
    rule.textContent = pair.rule;
    const where = document.createElement('span');
    where.className = 'pair-span';
    where.textContent = this.lines.spanText(pair.start, pair.end);
    label.append(rule, ' ', textElement(pair.text));
    head.append(toggle, label, where);
    node.append(head);
    node.setAttribute('aria-label', label.textContent + ', ' + where.textContent);
    node.dataset.start = pair.start;
    node.dataset.end = pair.end;
    const entry = { pair, node, span: { from: pair.start, to: pair.end }, setOpen: null };
    this.nodes.set(pair, entry);
    this.entries.set(node, entry);

    label.addEventListener('mouseenter', () => this.handlers.onHover(entry.span));
    label.addEventListener('mouseleave', () => this.handlers.onHover(null));
    label.addEventListener('click', () => this.moveTo(node));

    if (pair.children.length === 0) {
      node.classList.add('leaf');
      return node;
    }
    const children = document.createElement('div');
    children.className = 'pair-children';
    children.setAttribute('role', 'group');
    node.append(children);
    const builder = this.chunkedBuilder(children, pair.children);
    let built = false;
    entry.builder = builder;
    entry.setOpen = (open) => {
      if (open && !built) {
        built = true;
        builder.next();
      }
      node.classList.toggle('collapsed', !open);
      node.setAttribute('aria-expanded', String(open));
    };
    toggle.addEventListener('click', () => entry.setOpen(node.classList.contains('collapsed')));
    const open = this.budget > 0;
    this.budget -= Math.min(pair.children.length, CHUNK);
    entry.setOpen(open);
    return node;
  }

  // Makes `node` the one node of the tree in the tab order.
  focusable(node) {
    for (const old of this.root.querySelectorAll('.pair[tabindex="0"]')) {
      old.tabIndex = -1;
    }
    node.tabIndex = 0;
  }

  /// Selects `node`: marks it, tells `onSelect` (with `fromInput`), and puts it in the tab order.
  select(node, fromInput = false) {
    if (this.selected) {
      this.selected.classList.remove('selected');
      this.selected.removeAttribute('aria-selected');
    }
    this.selected = node;
    node.classList.add('selected');
    node.setAttribute('aria-selected', 'true');
    this.focusable(node);
    this.handlers.onSelect(this.entries.get(node).span, fromInput);
  }

  // Focuses and selects `node`, as a click or a key does.
  moveTo(node) {
    this.select(node);
    node.focus({ preventScroll: true });
    scrollWithin(this.container, node.querySelector('.pair-head'));
  }

  // The nodes the tree shows (those under no closed node), in order.
  shownNodes() {
    return Array.from(this.root.querySelectorAll('.pair')).filter(
      (node) => !node.parentElement.closest('.pair.collapsed'),
    );
  }

  key(event) {
    const node = event.target.closest('.pair');
    if (!node || event.altKey || event.ctrlKey || event.metaKey) {
      return;
    }
    const entry = this.entries.get(node);
    const open = entry.setOpen !== null && !node.classList.contains('collapsed');
    let target = null;
    switch (event.key) {
      case 'ArrowDown':
      case 'ArrowUp': {
        const shown = this.shownNodes();
        const i = shown.indexOf(node) + (event.key === 'ArrowDown' ? 1 : -1);
        target = shown[Math.max(0, Math.min(shown.length - 1, i))];
        break;
      }
      case 'Home':
        target = this.shownNodes()[0];
        break;
      case 'End':
        target = this.shownNodes().pop();
        break;
      case 'ArrowRight':
        if (entry.setOpen !== null && !open) {
          entry.setOpen(true);
        } else if (open) {
          target = node.querySelector(':scope > .pair-children > .pair');
        }
        break;
      case 'ArrowLeft':
        if (open) {
          entry.setOpen(false);
        } else {
          target = node.parentElement.closest('.pair');
        }
        break;
      default:
        return;
    }
    event.preventDefault();
    if (target) {
      this.moveTo(target);
    }
  }

  /// Selects the innermost pair holding the character at UTF-16 offset `at`, opening and
  /// building the nodes above it, and scrolls it into view (without taking the focus). Returns
  /// whether a pair holds it.
  reveal(at) {
    let pairs = this.pairs;
    let parent = null;
    let found = null;
    for (let i = pairAt(pairs, at); i >= 0; i = pairAt(pairs, at)) {
      if (parent === null) {
        this.rootChildren.upTo(i);
      } else {
        parent.setOpen(true);
        parent.builder.upTo(i);
      }
      found = this.nodes.get(pairs[i]);
      parent = found;
      pairs = pairs[i].children;
    }
    if (found === null) {
      return false;
    }
    this.select(found.node, true);
    scrollWithin(this.container, found.node.querySelector('.pair-head'));
    return true;
  }
}

/// Renders `pairs` into `container`, replacing what it held, and returns the tree. `lines` is a
/// LineIndex of the input, for the spans' lines and columns. `onHover(span | null)` follows the
/// pointer over the nodes, `onSelect(span, fromInput)` the selected node (`fromInput` when a
/// place in the input chose it); a span is `{ from, to }` in UTF-16 offsets of the input.
export function renderPairs(container, pairs, lines, handlers) {
  return new PairTree(container, pairs, lines, handlers);
}
