// The shape of the selected rule's pairs, from the engine's check (the JSON that
// `vorn check --shape=json` prints): the rule's child rules with how many pairs of each its
// pairs hold, the tags that name some of them, and the children of its alternatives where they
// differ. Read as `vorn check --shape` prints it; see docs/cli.md.

const WORDS = { one: 'one', optional: 'optional', many: 'many', one_or_more: 'one or more' };
const SUFFIXES = { one: '', optional: '?', many: '*', one_or_more: '+' };

// `1st`, `2nd`, `3rd`, `4th`, ..., `11th`, ..., `21st`.
function ordinal(n) {
  const tens = n % 100;
  const suffix = tens >= 11 && tens <= 13 ? 'th' : { 1: 'st', 2: 'nd', 3: 'rd' }[n % 10] || 'th';
  return n + suffix;
}

/// The lines of the shape `shape` (one entry of the check's `shapes.rules`): `children` as
/// `{ label, cardinality, position }` (`label` the rule, or `#tag = rule`; `position` which of
/// the rule's pairs a tag names, empty when untagged) and `alternatives` as the children of
/// each, written as a grammar writes them (`word number*`, `(no children)`).
export function shapeLines(shape) {
  const children = shape.children.map((child) => {
    if (child.tag === null) {
      return { label: child.rule, cardinality: WORDS[child.cardinality], position: '' };
    }
    const nth = ordinal(child.index + 1);
    const single = child.cardinality === 'one' || child.cardinality === 'optional';
    return {
      label: '#' + child.tag + ' = ' + child.rule,
      cardinality: WORDS[child.cardinality],
      position: single
        ? 'the ' + nth + ' ' + child.rule
        : 'the ' + child.rule + ' pairs from the ' + nth + ' on',
    };
  });
  const alternatives = shape.alternatives.map((alternative) =>
    alternative.length === 0
      ? '(no children)'
      : alternative
          .map(
            (child) =>
              (child.tag === null ? child.rule : '#' + child.tag + '=' + child.rule) +
              SUFFIXES[child.cardinality],
          )
          .join(' '),
  );
  return { children, alternatives };
}

function code(text) {
  const element = document.createElement('code');
  element.textContent = text;
  return element;
}

/// Shows in `container` the shape of `rule` (an entry of the check's `rules`) from `shapes`
/// (the check's `shapes`), or what stands in for it: a rule that makes no pairs of its own,
/// none while there is no sound grammar (`rule` null).
export function renderShape(container, shapes, rule) {
  const title = document.createElement('p');
  title.className = 'shape-title';
  container.replaceChildren(title);
  if (!rule || !shapes) {
    title.textContent = 'no rule selected';
    return;
  }
  const shape = shapes.rules.find((entry) => entry.rule === rule.name);
  if (!shape) {
    title.append(code(rule.name), ' makes no pair of its own: what it makes goes to its caller');
    return;
  }
  title.append('pairs of ', code(rule.name));
  const { children, alternatives } = shapeLines(shape);
  if (children.length === 0) {
    title.append(': no children');
  }
  if (children.length > 0) {
    const table = document.createElement('table');
    table.className = 'shape-children';
    for (const child of children) {
      const row = table.insertRow();
      row.insertCell().append(code(child.label));
      row.insertCell().textContent = child.cardinality;
      row.insertCell().textContent = child.position;
    }
    container.append(table);
  }
  if (alternatives.length > 0) {
    const list = document.createElement('ul');
    list.className = 'shape-alternatives';
    list.setAttribute('aria-label', 'alternatives');
    for (const alternative of alternatives) {
      const item = document.createElement('li');
      item.append('| ', code(alternative));
      list.append(item);
    }
    container.append(list);
  }
}
