// The grammar's colours: the tokens the tokenizer finds in lines of grammar.

import assert from 'node:assert/strict';
import { test } from 'node:test';
import { StringStream } from '@codemirror/language';
import { grammarStream } from '../src/grammar_language.js';

// Tokenizes lines in order (state carries over, as for block comments) into `text:token` words.
function tokens(lines) {
  const state = grammarStream.startState();
  const out = [];
  for (const line of lines) {
    const stream = new StringStream(line, 4, 2);
    while (!stream.eol()) {
      const token = grammarStream.token(stream, state);
      if (stream.pos === stream.start) {
        throw new Error('no progress at ' + stream.pos + ' in ' + line);
      }
      if (token) {
        out.push(stream.current() + ':' + token);
      }
      stream.start = stream.pos;
    }
  }
  return out;
}

const rows = [
  {
    name: 'a rule with a kind modifier',
    lines: ['number = @{ "-"? ~ ASCII_DIGIT+ }'],
    want: [
      'number:definition',
      '=:definitionOperator',
      '@:modifier',
      '{:brace',
      '"-":string',
      '?:operator',
      '~:operator',
      'ASCII_DIGIT:builtin',
      '+:operator',
      '}:brace',
    ],
  },
  {
    name: 'silent, compound-atomic and non-atomic bodies',
    lines: ['a = _{ b } c = ${ d } e = !{ f }'],
    want: [
      'a:definition',
      '=:definitionOperator',
      '_:modifier',
      '{:brace',
      'b:variableName',
      '}:brace',
      'c:definition',
      '=:definitionOperator',
      '$:modifier',
      '{:brace',
      'd:variableName',
      '}:brace',
      'e:definition',
      '=:definitionOperator',
      '!:modifier',
      '{:brace',
      'f:variableName',
      '}:brace',
    ],
  },
  {
    name: 'a negative predicate is an operator',
    lines: ['  !"x" ~ ANY'],
    want: ['!:operator', '"x":string', '~:operator', 'ANY:builtin'],
  },
  {
    name: 'insensitive strings, ranges and escapes',
    lines: [String.raw`k = { ^"e" | 'a'..'z' | "\"" | '\u{1f}' }`],
    want: [
      'k:definition',
      '=:definitionOperator',
      '{:brace',
      '^:modifier',
      '"e":string',
      '|:operator',
      "'a':character",
      '..:operator',
      "'z':character",
      '|:operator',
      String.raw`"\"":string`,
      '|:operator',
      String.raw`'\u{1f}':character`,
      '}:brace',
    ],
  },
  {
    name: 'stack operations, counted repetitions and slices',
    lines: ['s = { PUSH(x) ~ PEEK[0..-1] ~ y{2, 4} ~ POP_ALL ~ DROP }'],
    want: [
      's:definition',
      '=:definitionOperator',
      '{:brace',
      'PUSH:builtin',
      '(:paren',
      'x:variableName',
      '):paren',
      '~:operator',
      'PEEK:builtin',
      '[:paren',
      '0:number',
      '..:operator',
      '-1:number',
      ']:paren',
      '~:operator',
      'y:variableName',
      '{:brace',
      '2:number',
      ',:separator',
      '4:number',
      '}:brace',
      '~:operator',
      'POP_ALL:builtin',
      '~:operator',
      'DROP:builtin',
      '}:brace',
    ],
  },
  {
    name: 'implicit rules, Unicode properties and tags',
    lines: ['WHITESPACE = _{ " " | #gap = XID_START | COMMENT }'],
    want: [
      'WHITESPACE:definition',
      '=:definitionOperator',
      '_:modifier',
      '{:brace',
      '" ":string',
      '|:operator',
      '#gap:labelName',
      '=:definitionOperator',
      'XID_START:builtin',
      '|:operator',
      'COMMENT:special',
      '}:brace',
    ],
  },
  {
    name: 'doc comments, line comments and nested block comments across lines',
    lines: ['//! grammar', '/// rule', '// plain', 'a = /* x /* y */', ' still */ { "b" }'],
    want: [
      '//! grammar:docComment',
      '/// rule:docComment',
      '// plain:lineComment',
      'a:definition',
      '=:definitionOperator',
      '/* x /* y */:blockComment',
      ' still */:blockComment',
      '{:brace',
      '"b":string',
      '}:brace',
    ],
  },
  {
    name: 'an unterminated literal ends with its line',
    lines: ['a = { "open', 'b = { "c" }'],
    want: [
      'a:definition',
      '=:definitionOperator',
      '{:brace',
      '"open:string',
      'b:definition',
      '=:definitionOperator',
      '{:brace',
      '"c":string',
      '}:brace',
    ],
  },
];

test('the grammar tokenizer', () => {
  for (const row of rows) {
    assert.deepEqual(tokens(row.lines), row.want, row.name);
  }
});
