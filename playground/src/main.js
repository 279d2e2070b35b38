// The playground page: a grammar and an input side by side, parsed live in a worker, the pair
// tree or the error below, and the whole state in the URL fragment.

import { closeBrackets, closeBracketsKeymap } from '@codemirror/autocomplete';
import { defaultKeymap, history, historyKeymap } from '@codemirror/commands';
import { bracketMatching } from '@codemirror/language';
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
import config from 'virtual:config';
import examples from 'virtual:examples';
import { EngineHost } from './engine_host.js';
import { grammarHighlighting, grammarLanguage } from './grammar_language.js';
import { unflattenPairs } from './flat_pairs.js';
import { LineIndex } from './line_index.js';
import { renderPairs } from './pair_tree.js';
import { renderShape } from './shape_view.js';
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

// Whether UTF-16 offset `at` of `doc` falls between the two halves of a surrogate pair.
function insidePair(doc, at) {
  const around = doc.sliceString(Math.max(0, at - 1), at + 1);
  return around.length === 2 && /^[\ud800-\udbff][\udc00-\udfff]$/.test(around);
}

/// The range `from`..`to` of `doc`, clamped to it and widened to whole characters, so a mark never
/// splits a surrogate pair (which draws each half as a box); an empty range becomes the
/// character at `from`, when there is one.
function wholeCharacters(doc, from, to) {
  const clamp = (n) => (typeof n === 'number' ? Math.max(0, Math.min(doc.length, n)) : 0);
  let a = clamp(from);
  let b = Math.max(a, clamp(to));
  if (insidePair(doc, a)) {
    a--;
  }
  if (b === a) {
    b = Math.min(doc.length, a + 1);
  }
  if (insidePair(doc, b)) {
    b++;
  }
  return { from: a, to: b };
}

function markDecorations(doc, marks) {
  const ranges = [];
  const span = marks.hover || marks.selected;
  if (span && span.to > span.from) {
    const { from, to } = wholeCharacters(doc, span.from, span.to);
    ranges.push(Decoration.mark({ class: 'cm-pair-span' }).range(from, to));
  }
  if (marks.error !== null) {
    const { from, to } = wholeCharacters(doc, marks.error, marks.error);
    if (from === to || doc.sliceString(from, to) === '\n') {
      ranges.push(Decoration.widget({ widget: new ErrorAtEnd(), side: 1 }).range(from));
    } else {
      ranges.push(Decoration.mark({ class: 'cm-error-pos' }).range(from, to));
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
        ...extensions,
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
      ],
    }),
  });
}

const grammarView = editor(
  $('grammar'),
  [
    grammarLanguage,
    grammarHighlighting,
    bracketMatching(),
    closeBrackets(),
    keymap.of(closeBracketsKeymap),
  ],
  () => schedule(),
  'grammar',
);

// A click in the input selects the innermost pair there in the tree (unless the tree is of an
// earlier text).
const selectOnClick = EditorView.updateListener.of((update) => {
  if (update.selectionSet && update.transactions.some((tr) => tr.isUserEvent('select.pointer'))) {
    const at = update.state.selection.main.head;
    if (tree && !resultStale && !tree.reveal(at) && at > 0) {
      // At the end of a line or of the input: the pair of the character before.
      tree.reveal(at - 1);
    }
  }
});
const inputView = editor($('input'), [inputMarks, selectOnClick], () => schedule(), 'input');

function setText(view, text) {
  view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: text } });
}

// ---- the controls ----

const ruleSelect = $('rule');
const detailBox = $('detail');
const callLimitField = $('call-limit');
const timeLimitField = $('time-limit');
const statusLine = $('status');
const resultPane = $('result-pane');
const result = $('result');
const notice = $('notice');

/// The shown pair tree (see pair_tree.js), or null while the result is no tree.
let tree = null;
/// Whether the shown result is of an earlier text than the editors': see setResultStale.
let resultStale = false;

// The documentation's links, from the folder or address the page was built with.
$('docs-link').href = config.docsBase + 'grammar.md';

// The controls' explanations, also as their tooltips.
for (const hint of document.querySelectorAll('.hint')) {
  hint.textContent = hint.textContent.replace(/\s+/g, ' ').trim();
  document.querySelector('[aria-describedby="' + hint.id + '"]').closest('label').title =
    hint.textContent;
}

for (const example of examples) {
  const option = document.createElement('option');
  option.value = example.name;
  option.textContent = example.title;
  exampleSelect.append(option);
}

/// The rule the user picked; kept when the grammar is being edited and has no such rule for a
/// while, so the choice comes back with the rule.
let wantedRule = '';

/// The rules of the last sound grammar, whose selected one's shape the pane under the grammar
/// shows; empty before the first.
let lastRules = [];

function showShape() {
  renderShape($('shape'), lastRules.find((entry) => entry.name === ruleSelect.value) || null);
}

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
  setRulesStale(false);
}

// While the grammar does not check, the menu keeps the rules of its last sound version, shown
// greyed, with the reason as its tooltip.
function setRulesStale(stale) {
  ruleSelect.classList.toggle('stale', stale);
  ruleSelect.title = stale
    ? 'The grammar has errors: these are the rules of its last version without any.'
    : '';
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
  setResultStale(true);
  scheduleShare();
}

// From an edit until its result arrives, the shown result is of text that may be gone: it is
// greyed (after a moment, so quick parses do not flicker) and busy for assistive technology.
function setResultStale(stale) {
  resultStale = stale;
  resultPane.classList.toggle('stale', stale);
  result.setAttribute('aria-busy', String(stale));
}

/// Shows `text` in the notice line under the controls (a polite live region), for `kind` of
/// news: 'damaged' for a link that could not be read, 'too-large' for a state that no link
/// holds, 'copy' for what the copy link button did. `clearNotice(kind)` takes it away if it is
/// still that kind's.
function setNotice(kind, text) {
  notice.textContent = text;
  notice.dataset.kind = kind;
}

function clearNotice(kind) {
  if (notice.dataset.kind === kind) {
    notice.textContent = '';
    delete notice.dataset.kind;
  }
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
  tree = null;
  return pre;
}

// Diagnostics for the grammar editor; an error without a place (`offset` null) marks the first
// character.
function grammarDiagnostics(errors, severity) {
  const doc = grammarView.state.doc;
  return errors.map((error) => ({
    ...wholeCharacters(doc, error.offset, error.endOffset),
    severity,
    message: error.message,
  }));
}

function showGrammarErrors(errors, text) {
  grammarView.dispatch(setDiagnostics(grammarView.state, grammarDiagnostics(errors, 'error')));
  showPre(text || errors.map((error) => error.message).join('\n'), 'error grammar-error');
  setStatus('grammar error', 'failed');
  setRulesStale(ruleSelect.options.length > 0);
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
  tree = null;
  setStatus('engine crashed', 'failed');
  setResultStale(false);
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
  if (timer === null) {
    setResultStale(false);
  }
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
  lastRules = check.rules;
  showShape();
  if (!parse) {
    showPre('The grammar has no rules.', 'note');
    setStatus('', '');
    return;
  }
  if (typeof parse.ms === 'number') {
    $('time').textContent = 'parsed in ' + parse.ms.toFixed(2) + ' ms';
  }
  if (parse.ok) {
    tree = renderPairs(result, unflattenPairs(parse.flat, input), new LineIndex(input), {
      onHover: (span) => markInput({ hover: span }),
      onSelect: (span, fromInput) => {
        markInput({ selected: span });
        if (!fromInput) {
          inputView.dispatch({
            effects: EditorView.scrollIntoView(Math.min(span.from, inputView.state.doc.length)),
          });
        }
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
  showShape();
  schedule();
});
for (const field of [detailBox, callLimitField, timeLimitField]) {
  field.addEventListener('input', schedule);
  field.addEventListener('change', schedule);
}
exampleSelect.addEventListener('change', () => {
  const example = examples.find((e) => e.name === exampleSelect.value);
  if (example) {
    clearNotice('damaged');
    load({ grammar: example.grammar, input: example.input, rule: example.rule });
  }
});

// ---- the URL fragment ----

const shareField = $('share-link');
let shareTimer = null;
let shareWrites = 0;
let shareGeneration = 0;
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
/// that silently lost its end would restore something else. The page's URL then has none, and
/// the notice says so.
const MAX_FRAGMENT = 1000000;

function scheduleShare() {
  // A link copied or shown before is of the state before this edit.
  clearNotice('copy');
  shareField.hidden = true;
  clearTimeout(shareTimer);
  shareTimer = setTimeout(() => {
    shareTimer = null;
    writeFragment();
  }, DEBOUNCE_MS);
}

// Puts the current state into the address; resolves to whether it fits. A write that a newer
// one overtook while it encoded leaves the address to that one.
async function writeFragment() {
  const mine = ++shareGeneration;
  shareWrites++;
  try {
    const fragment = '#' + (await encodeState(currentState()));
    if (mine !== shareGeneration) {
      return false;
    }
    const fits = fragment.length <= MAX_FRAGMENT;
    const wanted = fits ? fragment : '';
    if (wanted !== location.hash) {
      lastFragment = wanted;
      window.history.replaceState(null, '', wanted || location.pathname + location.search);
    }
    if (fits) {
      clearNotice('too-large');
    } else {
      setNotice(
        'too-large',
        'The grammar and input are too large for a link (' +
          fragment.length.toLocaleString('en') +
          ' characters encoded; a link holds up to ' +
          MAX_FRAGMENT.toLocaleString('en') +
          '): the address holds none of them.',
      );
    }
    return fits;
  } finally {
    shareWrites--;
  }
}

// Copies the page's link, brought up to date first, with the clipboard API where the browser
// has one; otherwise (or when it refuses) shows the link selected in a field, to copy by hand.
async function copyLink() {
  clearTimeout(shareTimer);
  shareTimer = null;
  if (!(await writeFragment())) {
    shareField.hidden = true;
    return;
  }
  const link = location.href;
  try {
    await navigator.clipboard.writeText(link);
    shareField.hidden = true;
    setNotice('copy', 'Link copied.');
  } catch {
    shareField.value = link;
    shareField.hidden = false;
    shareField.focus();
    shareField.select();
    setNotice('copy', 'The link is selected in the field above: copy it with Ctrl+C (\u2318C).');
  }
}

$('copy-link').addEventListener('click', copyLink);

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
    clearNotice('damaged');
    load(state);
  } else {
    if (location.hash.length > 1) {
      setNotice(
        'damaged',
        "This link's grammar and input could not be read (the link is damaged or cut short): " +
          'the ' +
          examples[0].title +
          ' example is shown instead.',
      );
    }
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
  busy: () => timer !== null || shareTimer !== null || shareWrites > 0 || host.current !== null,
};
