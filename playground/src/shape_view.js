// The shape of the selected rule's pairs, under the grammar: the text the engine's check gives
// for the rule, as `vorn check --shape` prints it (docs/cli.md), or what stands in for it.

/// Shows in `container` the shape of `rule` (an entry of the check's `rules`): its `shape`
/// text, or for a rule without pairs of its own (`shape` null) that it has none; nothing but a
/// note while there is no sound grammar (`rule` null).
export function renderShape(container, rule) {
  if (!rule) {
    const note = document.createElement('p');
    note.textContent = 'no rule selected';
    container.replaceChildren(note);
    return;
  }
  if (rule.shape === null) {
    const note = document.createElement('p');
    const name = document.createElement('code');
    name.textContent = rule.name;
    note.append(name, ' makes no pair of its own: what it makes goes to its caller');
    container.replaceChildren(note);
    return;
  }
  const text = document.createElement('pre');
  text.textContent = rule.shape;
  container.replaceChildren(text);
}
