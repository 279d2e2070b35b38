// Syntax highlighting for vorn grammars: a stream tokenizer and the colours of its tokens.

import { HighlightStyle, StreamLanguage, syntaxHighlighting } from '@codemirror/language';
import { tags } from '@lezer/highlight';

/// The rules skipped implicitly, coloured apart from ordinary rule names.
const IMPLICIT = new Set(['WHITESPACE', 'COMMENT']);

// Reads a quoted literal whose opening quote was consumed; ends at the closing quote or at the
// end of the line (an unterminated literal is the checks' business, not the colours').
function quoted(stream, quote) {
  let escaped = false;
  while (!stream.eol()) {
    const ch = stream.next();
    if (escaped) {
      escaped = false;
    } else if (ch === '\\') {
      escaped = true;
    } else if (ch === quote) {
      return;
    }
  }
}

// Continues a block comment; `state.depth` counts the open `/*` (they nest).
function blockComment(stream, state) {
  while (!stream.eol()) {
    if (stream.match('/*')) {
      state.depth++;
    } else if (stream.match('*/')) {
      state.depth--;
      if (state.depth === 0) {
        return 'blockComment';
      }
    } else {
      stream.next();
    }
  }
  return 'blockComment';
}

/// The tokenizer: one token per call, named after the tag it is coloured with.
export const grammarStream = {
  name: 'vorn',
  startState: () => ({ depth: 0 }),
  copyState: (state) => ({ depth: state.depth }),
  token(stream, state) {
    if (state.depth > 0) {
      return blockComment(stream, state);
    }
    if (stream.eatSpace()) {
      return null;
    }
    if (stream.match('///') || stream.match('//!')) {
      stream.skipToEnd();
      return 'docComment';
    }
    if (stream.match('//')) {
      stream.skipToEnd();
      return 'lineComment';
    }
    if (stream.match('/*')) {
      state.depth = 1;
      return blockComment(stream, state);
    }
    if (stream.match(/^\^(?=")/)) {
      return 'modifier';
    }
    const ch = stream.peek();
    if (ch === '"' || ch === "'") {
      stream.next();
      quoted(stream, ch);
      return ch === '"' ? 'string' : 'character';
    }
    if (stream.match(/^#[A-Za-z_][A-Za-z0-9_]*/)) {
      return 'labelName';
    }
    // A kind modifier stands right before the body's opening brace.
    if (stream.match(/^[_@$!](?=\s*\{)/)) {
      return 'modifier';
    }
    const word = stream.match(/^[A-Za-z_][A-Za-z0-9_]*/);
    if (word) {
      const name = word[0];
      // A rule's name: first on its line before `=`, or anywhere right before `= {` or `= _{`.
      const atLineStart = stream.string.slice(0, stream.start).trim() === '';
      if (stream.match(atLineStart ? /^\s*=/ : /^\s*=\s*[_@$!]?\s*\{/, false)) {
        return 'definition';
      }
      if (IMPLICIT.has(name)) {
        return 'special';
      }
      // The built-in rules (`ANY`, `ASCII_DIGIT`, `PUSH`, ...) and the Unicode properties are
      // all upper case: coloured as built-ins by their shape.
      if (/^[A-Z][A-Z0-9_]*$/.test(name)) {
        return 'builtin';
      }
      return 'variableName';
    }
    if (stream.match(/^-?[0-9]+/)) {
      return 'number';
    }
    if (stream.match('..')) {
      return 'operator';
    }
    stream.next();
    switch (ch) {
      case '=':
        return 'definitionOperator';
      case '{':
      case '}':
        return 'brace';
      case '(':
      case ')':
      case '[':
      case ']':
        return 'paren';
      case '~':
      case '|':
      case '*':
      case '+':
      case '?':
      case '&':
      case '!':
        return 'operator';
      case ',':
        return 'separator';
      default:
        return null;
    }
  },
  languageData: { commentTokens: { line: '//', block: { open: '/*', close: '*/' } } },
  tokenTable: {
    docComment: tags.docComment,
    lineComment: tags.lineComment,
    blockComment: tags.blockComment,
    modifier: tags.modifier,
    string: tags.string,
    character: tags.character,
    labelName: tags.labelName,
    definition: tags.definition(tags.variableName),
    special: tags.special(tags.variableName),
    builtin: tags.standard(tags.variableName),
    variableName: tags.variableName,
    number: tags.number,
    operator: tags.operator,
    definitionOperator: tags.definitionOperator,
    brace: tags.brace,
    paren: tags.paren,
    separator: tags.separator,
  },
};

/// The grammar language as a CodeMirror language.
export const grammarLanguage = StreamLanguage.define(grammarStream);

/// The colours of the grammar's tokens.
export const grammarHighlighting = syntaxHighlighting(
  HighlightStyle.define([
    { tag: tags.docComment, color: '#3b7d3b', fontStyle: 'italic' },
    { tag: [tags.lineComment, tags.blockComment], color: '#7a7a7a', fontStyle: 'italic' },
    { tag: tags.modifier, color: '#b5179e', fontWeight: 'bold' },
    { tag: [tags.string, tags.character], color: '#a0522d' },
    { tag: tags.labelName, color: '#6a5acd' },
    { tag: tags.definition(tags.variableName), color: '#1f4fbf', fontWeight: 'bold' },
    { tag: tags.special(tags.variableName), color: '#1f4fbf', fontStyle: 'italic' },
    { tag: tags.standard(tags.variableName), color: '#0f7b8a' },
    { tag: tags.number, color: '#a0522d' },
    { tag: [tags.operator, tags.definitionOperator], color: '#c2410c' },
    { tag: tags.brace, color: '#b5179e' },
  ]),
);
