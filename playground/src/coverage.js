// The grammar's parts that the current input never matched, dimmed in the grammar editor: the
// engine's coverage answer (see docs/playground.md) turned into marks.

import { StateEffect, StateField } from '@codemirror/state';
import { Decoration, EditorView } from '@codemirror/view';

/// Sets the dimmed ranges of the grammar editor: `[{ from, to }]`, an empty list for none.
export const setUnmatched = StateEffect.define();

/// The ranges to dim for the engine's `coverage` list over a grammar of `length` UTF-16 units:
/// the parts whose state is `never`, in order, each part inside an earlier one left out (it is
/// dimmed already, and dimming twice would darken it twice). Parts that are not tracked are not
/// dimmed: nothing says that they never matched.
export function unmatchedRanges(coverage, length) {
  const never = coverage
    .filter((part) => part.state === 'never')
    .map((part) => ({
      from: Math.max(0, Math.min(length, part.start)),
      to: Math.max(0, Math.min(length, part.end)),
    }))
    .filter((range) => range.to > range.from)
    .sort((a, b) => a.from - b.from || b.to - a.to);
  const ranges = [];
  for (const range of never) {
    const last = ranges[ranges.length - 1];
    if (last && range.to <= last.to) {
      continue;
    }
    if (last && range.from < last.to) {
      ranges.push({ from: last.to, to: range.to });
    } else {
      ranges.push(range);
    }
  }
  return ranges;
}

const dimmed = Decoration.mark({ class: 'cm-never-matched' });

/// The grammar editor's dimmed parts: set by `setUnmatched`, gone at the first edit (their
/// places belong to the text that was parsed; the next parse brings new ones).
export const unmatchedField = StateField.define({
  create: () => Decoration.none,
  update(value, tr) {
    for (const effect of tr.effects) {
      if (effect.is(setUnmatched)) {
        return Decoration.set(effect.value.map((range) => dimmed.range(range.from, range.to)));
      }
    }
    return tr.docChanged ? Decoration.none : value;
  },
  provide: (field) => EditorView.decorations.from(field),
});
