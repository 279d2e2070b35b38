// The trace view: the first events of the current parse's trace (see docs/playground.md,
// "Trace"), one row an event, indented by depth; clicking a row marks the span of the attempt
// in the input and the rule's name in the grammar. The grammar editor's mark is this module's
// own extension, `traceRuleMarks`.

import { StateEffect, StateField } from '@codemirror/state';
import { Decoration, EditorView } from '@codemirror/view';
import { textElement } from './pair_tree.js';

/// The events a parse's trace brings to the page at most.
export const TRACE_EVENTS = 500;

/// Characters of the input a row shows at most.
const SHOWN_CHARS = 24;

const setRuleMark = StateEffect.define();
const ruleMark = Decoration.mark({ class: 'cm-trace-rule' });

/// The grammar editor's extension that draws the marked rule name (`markRule`).
export const traceRuleMarks = StateField.define({
  create: () => Decoration.none,
  update(marks, tr) {
    for (const effect of tr.effects) {
      if (effect.is(setRuleMark)) {
        const range = effect.value;
        return range === null
          ? Decoration.none
          : Decoration.set([ruleMark.range(range.from, range.to)]);
      }
    }
    // An edit moves the name; the next parse brings a new trace.
    return tr.docChanged ? Decoration.none : marks;
  },
  provide: (field) => EditorView.decorations.from(field),
});

/// Marks `range` (`{ from, to }`, or null for none) in the grammar editor `view` and scrolls
/// it into view.
export function markRule(view, range) {
  const length = view.state.doc.length;
  const fits = range !== null && range.from < range.to && range.to <= length;
  view.dispatch({
    effects: fits
      ? [setRuleMark.of(range), EditorView.scrollIntoView(range.from, { y: 'nearest' })]
      : [setRuleMark.of(null)],
  });
}

// What a row says after the rule's name.
function verb(event) {
  if (event.event === 'match') {
    return 'matched';
  }
  return event.event === 'fail' ? 'failed at' : 'at';
}

// A span of class `className` holding `text`.
function span(className, text) {
  const element = document.createElement('span');
  element.className = className;
  element.textContent = text;
  return element;
}

// The input a row shows: what the attempt matched, or what follows where it started, cut to its
// first characters.
function shownText(event, input) {
  const text =
    event.event === 'match' ? input.slice(event.start, event.end) : input.slice(event.start);
  const characters = Array.from(text);
  if (characters.length <= SHOWN_CHARS) {
    return textElement(text);
  }
  const element = textElement(characters.slice(0, SHOWN_CHARS).join(''));
  element.append(span('cut', '\u2026'));
  return element;
}

/// A note on what the trace shows, or '' when there is nothing to say: a parse that ran more
/// than once, and events left out.
export function traceNote(trace) {
  const notes = [];
  if (trace.runs > 1) {
    notes.push(
      'The parse ran ' + trace.runs + ' times; this is the last run (' + trace.run + '), whose ' +
        'outcome is the result.',
    );
  }
  if (trace.depthLimit) {
    notes.push(
      'The traced parse met the nesting depth limit at ' + trace.depthLimit.line + ':' +
        trace.depthLimit.column + ' (tracing takes more stack per level); the result is that of ' +
        'the parse run again without tracing.',
    );
  }
  if (trace.omitted > 0) {
    notes.push(
      trace.omitted.toLocaleString('en') +
        (trace.omitted === 1 ? ' more event' : ' more events') +
        ' not shown.',
    );
  }
  return notes.join(' ');
}

/// Shows `trace` (the engine's answer's `trace`) of a parse of `input` in `container`, one row
/// an event. `rulePlace(name)` gives a rule's `{ from, to }` in the grammar, or null;
/// `onSelect(span, ruleRange)` is called with the clicked event's span in the input and its
/// rule's place.
export function renderTrace(container, trace, input, { rulePlace, onSelect }) {
  const heading = document.createElement('h3');
  heading.textContent = 'Trace';
  const list = document.createElement('ol');
  list.className = 'trace';
  list.setAttribute('aria-label', 'trace of the parse');
  let selected = null;
  for (const event of trace.events) {
    const row = document.createElement('li');
    row.className = 'trace-event ' + event.event;
    row.style.paddingLeft = Math.min(event.depth, 40) * 12 + 'px';
    const button = document.createElement('button');
    button.type = 'button';
    button.append(
      span('trace-rule', event.rule),
      ' ' + verb(event) + ' ',
      span('trace-place', event.line + ':' + event.column),
      ' ',
      shownText(event, input),
    );
    button.addEventListener('click', () => {
      if (selected) {
        selected.classList.remove('selected');
      }
      selected = row;
      row.classList.add('selected');
      onSelect({ from: event.start, to: event.end }, rulePlace(event.rule));
    });
    row.append(button);
    list.append(row);
  }
  const parts = [heading, list];
  const note = traceNote(trace);
  if (note !== '') {
    const footer = document.createElement('p');
    footer.className = 'note trace-note';
    footer.textContent = note;
    parts.push(footer);
  }
  container.replaceChildren(...parts);
}
