// The playground page: a grammar and an input side by side, parsed live in a worker, the pair
// tree or the error below, and the whole state in the URL fragment.

import { defaultKeymap, history, historyKeymap } from '@codemirror/commands';
import { setDiagnostics } from '@codemirror/lint';
import { EditorState, StateEffect, StateField } from '@codemirror/state';
import {
  Decoration,
  EditorView,
  WidgetType,
  drawSelection,
  highlightActiveLine,
  keymap,
  lineNumbers,
} from '@codemirror/view';
import examples from 'virtual:examples';
import { EngineHost } from './engine_host.js';
import { grammarHighlighting, grammarLanguage } from './grammar_language.js';
import { unflattenPairs } from './flat_pairs.js';
import { renderPairs } from './pair_tree.js';
import { decodeState, encodeState } from './share.js';

/// How long the page waits after an edit before it parses.
const DEBOUNCE_MS = 150;
/// The time limit of a parse when the page's field is empty or invalid, in seconds.
const DEFAULT_TIME_LIMIT_S = 5;

const $ = (id) => document.getElementById(id);

// ---- the input's marks: the span of the pair under the pointer or clicked, and the error ----

const setMarks = StateEffect.define();

class ErrorAtEnd extends WidgetType {
  toDOM() {
    const mark = document.createElement('span');
    mark.className = 'cm-error-end';
    mark.textContent = ' ';
    return mark;
  }
  eq() {
    return true;
  }
}

function markDecorations(doc, marks) {
  const ranges = [];
  const clamp = (n) => Math.max(0, Math.min(doc.length, n));
  const span = marks.hover || marks.selected;
  if (span && span.to > span.from) {
    ranges.push(Decoration.mark({ class: 'cm-pair-span' }).range(clamp(span.from), clamp(span.to)));
  }
  if (marks.error !== null) {
    const at = clamp(marks.error);
    const ch = doc.sliceString(at, at + 1);
    if (ch === '' || ch === '\n') {
      ranges.push(Decoration.widget({ widget: new ErrorAtEnd(), side: 1 }).range(at));
    } else {
      ranges.push(Decoration.mark({ class: 'cm-error-pos' }).range(at, at + 1));
    }
  }
  return Decoration.set(ranges, true);
}

const noMarks = { hover: null, selected: null, error: null };

const inputMarks = StateField.define({
  create: () => ({ marks: noMarks, decorations: Decoration.none }),
  update(value, tr) {
    let marks = value.marks;
    for (const effect of tr.effects) {
      if (effect.is(setMarks)) {
        marks = { ...marks, ...effect.value };
      }
    }
    if (tr.docChanged) {
      // Spans from the last parse no longer fit the text; the next parse brings new ones.
      marks = noMarks;
    }
    if (marks === value.marks) {
      return value;
    }
    return { marks, decorations: markDecorations(tr.state.doc, marks) };
  },
  provide: (field) => EditorView.decorations.from(field, (value) => value.decorations),
});

// ---- the editors ----

const exampleSelect = $('examples');

function editor(parent, extensions, onChange, label) {
  return new EditorView({
    parent,
    state: EditorState.create({
      doc: '',
      extensions: [
        lineNumbers(),
        history(),
        drawSelection(),
        highlightActiveLine(),
        keymap.of([...defaultKeymap, ...historyKeymap]),
        EditorView.lineWrapping,
        EditorView.contentAttributes.of({ 'aria-label': label }),
        EditorView.updateListener.of((update) => {
          if (update.docChanged) {
            // An edited example is the user's own (load() names the example after its edits).
            exampleSelect.value = '';
            onChange();
          }
        }),
        ...extensions,
      ],
    }),
  });
}

const grammarView = editor(
  $('grammar'),
  [grammarLanguage, grammarHighlighting],
  () => schedule(),
  'grammar',
);
const inputView = editor($('input'), [inputMarks], () => schedule(), 'input');

function setText(view, text) {
  view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: text } });
}

// ---- the controls ----

const ruleSelect = $('rule');
const detailBox = $('detail');
const callLimitField = $('call-limit');
const timeLimitField = $('time-limit');
const statusLine = $('status');
const result = $('result');

for (const example of examples) {
  const option = document.createElement('option');
  option.value = example.name;
  option.textContent = example.title;
  exampleSelect.append(option);
}

/// The rule the user picked; kept when the grammar is being edited and has no such rule for a
/// while, so the choice comes back with the rule.
let wantedRule = '';

function fillRules(rules, chosen) {
  const names = rules.map((rule) => rule.name);
  const current = Array.from(ruleSelect.options, (option) => option.value);
  if (names.join('\n') !== current.join('\n')) {
    ruleSelect.replaceChildren(
      ...rules.map((rule) => {
        const option = document.createElement('option');
        option.value = rule.name;
        option.textContent = rule.name;
        option.title = rule.docs && rule.docs.length ? rule.docs.join('\n') : rule.kind;
        return option;
      }),
    );
  }
  ruleSelect.value = chosen;
}

function positiveInteger(field) {
  const text = field.value.trim();
  if (!/^[0-9]+$/.test(text)) {
    return null;
  }
  const n = Number(text);
  return n >= 1 && Number.isSafeInteger(n) ? n : null;
}

function timeLimitMs() {
  const n = Number(timeLimitField.value);
  return (Number.isFinite(n) && n > 0 ? n : DEFAULT_TIME_LIMIT_S) * 1000;
}

// ---- parsing ----

const host = new EngineHost({ onSlow: () => setStatus('still parsing\u2026', 'busy') });

let timer = null;

function schedule() {
  clearTimeout(timer);
  timer = setTimeout(update, DEBOUNCE_MS);
  scheduleShare();
}

function setStatus(text, kind) {
  statusLine.textContent = text;
  statusLine.className = kind;
}

function showPre(text, className) {
  const pre = document.createElement('pre');
  pre.className = className;
  pre.textContent = text;
  result.replaceChildren(pre);
  return pre;
}

// Diagnostics for the grammar editor; an error without a place (`offset` null) marks the first
// character.
function grammarDiagnostics(errors, severity) {
  const doc = grammarView.state.doc;
  const clamp = (n) => (typeof n === 'number' ? Math.max(0, Math.min(doc.length, n)) : 0);
  return errors.map((error) => {
    const from = clamp(error.offset);
    let to = clamp(error.endOffset);
    if (to <= from) {
      to = Math.min(doc.length, from + 1);
    }
    return { from, to, severity, message: error.message };
  });
}

function showGrammarErrors(errors, text) {
  grammarView.dispatch(setDiagnostics(grammarView.state, grammarDiagnostics(errors, 'error')));
  showPre(text || errors.map((error) => error.message).join('\n'), 'error grammar-error');
  setStatus('grammar error', 'failed');
  markInput({ hover: null, selected: null, error: null });
}

function markInput(marks) {
  inputView.dispatch({ effects: setMarks.of(marks) });
}

function showCrash(message) {
  const box = document.createElement('div');
  box.className = 'crash';
  const pre = document.createElement('pre');
  pre.className = 'error';
  pre.textContent = 'The engine crashed: ' + message;
  if (/call stack/i.test(message)) {
    pre.textContent += "\n(the grammar or the input nests deeper than the browser's stack allows)";
  }
  const button = document.createElement('button');
  button.id = 'reload-engine';
  button.textContent = 'reload engine';
  button.addEventListener('click', () => {
    host.reload();
    update();
  });
  box.append(pre, button);
  result.replaceChildren(box);
  setStatus('engine crashed', 'failed');
}

async function update() {
  timer = null;
  const grammar = grammarView.state.doc.toString();
  const input = inputView.state.doc.toString();
  const options = { errorDetail: detailBox.checked, callLimit: positiveInteger(callLimitField) };
  setStatus('parsing\u2026', 'busy');
  const outcome = await host.run(
    { grammar, rule: wantedRule || ruleSelect.value, input, options },
    timeLimitMs(),
  );
  if (outcome.kind === 'superseded') {
    if (outcome.seconds > 0) {
      setStatus('stopped after ' + outcome.seconds.toFixed(1) + ' s', 'stopped');
    }
    return;
  }
  $('time').textContent = '';
  if (outcome.kind === 'stopped') {
    showPre(
      'stopped after ' + outcome.seconds + ' s (the time limit); the engine was restarted',
      'stopped',
    );
    setStatus('stopped after ' + outcome.seconds + ' s', 'stopped');
    markInput({ hover: null, selected: null, error: null });
    return;
  }
  if (outcome.kind === 'crash') {
    showCrash(outcome.message);
    return;
  }
  show(outcome.answer, input);
}

function show({ check, parse, rule }, input) {
  if (!check.ok) {
    showGrammarErrors(check.errors, check.text);
    return;
  }
  const warnings = grammarDiagnostics(check.warnings || [], 'warning');
  grammarView.dispatch(setDiagnostics(grammarView.state, warnings));
  fillRules(check.rules, rule || '');
  if (!parse) {
    showPre('The grammar has no rules.', 'note');
    setStatus('', '');
    return;
  }
  if (typeof parse.ms === 'number') {
    $('time').textContent = 'parsed in ' + parse.ms.toFixed(2) + ' ms';
  }
  if (parse.ok) {
    renderPairs(result, unflattenPairs(parse.flat, input), {
      onHover: (span) => markInput({ hover: span }),
      onSelect: (span, node) => {
        for (const old of result.querySelectorAll('.pair.selected')) {
          old.classList.remove('selected');
        }
        node.classList.add('selected');
        markInput({ selected: span });
        inputView.dispatch({
          effects: EditorView.scrollIntoView(Math.min(span.from, inputView.state.doc.length)),
        });
      },
    });
    setStatus('ok', 'ok');
    markInput({ hover: null, selected: null, error: null });
  } else if (parse.grammarErrors) {
    showGrammarErrors(parse.grammarErrors, parse.text);
  } else {
    showPre(parse.error.message, 'error parse-error');
    if (typeof parse.error.detail === 'string' && parse.error.detail !== '') {
      // What error detail recorded at the farthest position, under the message.
      const detail = document.createElement('pre');
      detail.className = 'error-detail';
      detail.textContent = parse.error.detail;
      result.append(detail);
    }
    setStatus('parse error at ' + parse.error.line + ':' + parse.error.column, 'failed');
    markInput({ hover: null, selected: null, error: parse.error.offset });
  }
}

ruleSelect.addEventListener('change', () => {
  wantedRule = ruleSelect.value;
  schedule();
});
for (const field of [detailBox, callLimitField, timeLimitField]) {
  field.addEventListener('input', schedule);
  field.addEventListener('change', schedule);
}
exampleSelect.addEventListener('change', () => {
  const example = examples.find((e) => e.name === exampleSelect.value);
  if (example) {
    load({ grammar: example.grammar, input: example.input, rule: example.rule });
  }
});

// ---- the URL fragment ----

let shareTimer = null;
let lastFragment = '';

function currentState() {
  return {
    grammar: grammarView.state.doc.toString(),
    input: inputView.state.doc.toString(),
    rule: wantedRule || ruleSelect.value,
    detail: detailBox.checked,
    callLimit: callLimitField.value,
    timeLimit: timeLimitField.value,
  };
}

/// Fragments longer than this are not written: browsers cap the length of a URL, and a link
/// that silently lost its end would restore something else. The page's URL then has none.
const MAX_FRAGMENT = 1000000;

function scheduleShare() {
  clearTimeout(shareTimer);
  const mine = setTimeout(async () => {
    let fragment = '#' + (await encodeState(currentState()));
    if (fragment.length > MAX_FRAGMENT) {
      fragment = '';
    }
    if (shareTimer === mine) {
      if (fragment !== location.hash) {
        lastFragment = fragment;
        window.history.replaceState(null, '', fragment || location.pathname + location.search);
      }
      shareTimer = null;
    }
  }, DEBOUNCE_MS);
  shareTimer = mine;
}

function load(state) {
  const text = (value) => (typeof value === 'string' ? value : '');
  wantedRule = text(state.rule);
  detailBox.checked = state.detail === true;
  callLimitField.value = text(state.callLimit);
  if (typeof state.timeLimit === 'string' && state.timeLimit !== '') {
    timeLimitField.value = state.timeLimit;
  }
  setText(grammarView, text(state.grammar));
  setText(inputView, text(state.input));
  const example = examples.find((e) => e.grammar === state.grammar && e.input === state.input);
  exampleSelect.value = example ? example.name : '';
  schedule();
}

async function loadFragment() {
  const state = await decodeState(location.hash);
  if (state) {
    load(state);
  } else {
    load(examples[0]);
  }
}

window.addEventListener('hashchange', () => {
  if (location.hash !== lastFragment) {
    loadFragment();
  }
});

loadFragment();

/// For scripts driving the page (the browser tests): the two editors, whether an edit is still
/// waiting for its parse, its result or its place in the URL, and a crash of the engine on
/// purpose, as a fault inside the module would end it.
window.vornPlayground = {
  grammarView,
  inputView,
  crashEngine: async () => {
    const outcome = await host.run({ crashForTesting: true }, timeLimitMs());
    if (outcome.kind === 'crash') {
      showCrash(outcome.message);
    }
  },
  busy: () => timer !== null || shareTimer !== null || host.current !== null,
};
