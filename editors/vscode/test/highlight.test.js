'use strict';
// The scopes the TextMate grammar gives the key tokens of sample grammars: one row per token,
// naming its line (from 1), its text (the `nth` occurrence on the line, from 0) and the scope
// every character of it must have innermost.

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');
const { tokenize, scopesAt } = require('./tokenize');

const repo = path.join(__dirname, '..', '..', '..');

async function checkRows(file, rows) {
    const text = fs.readFileSync(file, 'utf8');
    const lines = text.split(/\r?\n/);
    const tokens = await tokenize(text);
    const failures = [];
    for (const [line, needle, scope, nth = 0] of rows) {
        const found = scopesAt(lines[line - 1] ?? '', tokens[line - 1] ?? [], needle, nth);
        const name = `${path.basename(file)}:${line} ${JSON.stringify(needle)}#${nth}`;
        if (found === null) {
            failures.push(`${name}: not on the line`);
        } else if (found.some((s) => s !== scope)) {
            failures.push(`${name}: ${found.join(' + ')}, expected ${scope}`);
        }
    }
    assert.deepEqual(failures, []);
}

test('every construct', () => checkRows(path.join(__dirname, 'fixtures', 'constructs.vorn'), [
    // doc comments and comments
    [1, '//!', 'punctuation.definition.comment.vorn'],
    [1, ' Every construct', 'comment.line.documentation.grammar.vorn'],
    [4, '///', 'punctuation.definition.comment.vorn'],
    [4, ' A rule of each kind.', 'comment.line.documentation.rule.vorn'],
    [25, '//', 'punctuation.definition.comment.vorn'],
    [25, ' An ordinary comment.', 'comment.line.double-slash.vorn'],
    [22, ' a line comment', 'comment.line.double-slash.vorn'],
    [23, '/*', 'punctuation.definition.comment.begin.vorn', 0],
    [23, ' a ', 'comment.block.vorn'],
    [23, '/*', 'punctuation.definition.comment.begin.vorn', 1],
    [23, ' nested ', 'comment.block.vorn'],
    [23, ' comment ', 'comment.block.vorn'],
    [23, '*/', 'punctuation.definition.comment.end.vorn', 1],
    [23, 'second', 'string.quoted.double.vorn'],
    // rule definitions and kinds
    [5, 'normal', 'entity.name.function.vorn'],
    [5, '=', 'keyword.operator.assignment.vorn'],
    [5, '{', 'punctuation.section.block.begin.vorn'],
    [5, '}', 'punctuation.section.block.end.vorn'],
    [6, 'silent', 'entity.name.function.vorn'],
    [6, '_', 'storage.modifier.vorn'],
    [7, '@', 'storage.modifier.vorn'],
    [8, '$', 'storage.modifier.vorn'],
    [9, 'non_atomic', 'entity.name.function.vorn'],
    [9, '!', 'storage.modifier.vorn'],
    [21, 'multi', 'entity.name.function.vorn'],
    [21, '_', 'storage.modifier.vorn'],
    [26, 'WHITESPACE', 'entity.name.function.special.vorn'],
    [28, 'COMMENT', 'entity.name.function.special.vorn'],
    // references and operators
    [5, 'silent', 'variable.other.rule.vorn'],
    [5, 'atomic', 'variable.other.rule.vorn'],
    [5, '~', 'keyword.operator.sequence.vorn'],
    [5, '|', 'keyword.operator.choice.vorn'],
    [7, '+', 'keyword.operator.repetition.vorn'],
    [7, '*', 'keyword.operator.repetition.vorn'],
    [8, '?', 'keyword.operator.repetition.vorn'],
    [14, '&', 'keyword.operator.predicate.positive.vorn'],
    [14, '!', 'keyword.operator.predicate.negative.vorn'],
    [20, '|', 'keyword.operator.choice.vorn'],
    [23, '|', 'keyword.operator.choice.vorn'],
    [28, '!', 'keyword.operator.predicate.negative.vorn'],
    [28, '(', 'punctuation.section.parens.begin.vorn'],
    [28, ')', 'punctuation.section.parens.end.vorn'],
    // strings, escapes, case-insensitive strings, characters and ranges
    [5, '"', 'punctuation.definition.string.begin.vorn'],
    [5, 'a', 'string.quoted.double.vorn', 1],
    [10, '\\"', 'constant.character.escape.vorn'],
    [10, '\\\\', 'constant.character.escape.vorn'],
    [10, '\\n', 'constant.character.escape.vorn'],
    [10, '\\r', 'constant.character.escape.vorn'],
    [10, '\\t', 'constant.character.escape.vorn'],
    [10, '\\0', 'constant.character.escape.vorn'],
    [10, "\\'", 'constant.character.escape.vorn'],
    [10, '\\x41', 'constant.character.escape.vorn'],
    [10, '\\u{1F600}', 'constant.character.escape.vorn'],
    [10, 'plain', 'string.quoted.double.vorn'],
    [11, '^', 'keyword.operator.insensitive.vorn', 0],
    [11, 'select', 'string.quoted.double.insensitive.vorn'],
    [11, '^', 'keyword.operator.insensitive.vorn', 1],
    [11, 'from', 'string.quoted.double.insensitive.vorn'],
    [12, "'", 'punctuation.definition.string.begin.vorn', 0],
    [12, 'a', 'string.quoted.single.vorn', 1],
    [12, '..', 'keyword.operator.range.vorn', 0],
    [12, "'", 'punctuation.definition.string.end.vorn', 3],
    [12, '\\u{00}', 'constant.character.escape.vorn'],
    [12, '..', 'keyword.operator.range.vorn', 1],
    [12, '\\x7f', 'constant.character.escape.vorn'],
    [12, "\\'", 'constant.character.escape.vorn'],
    // counted repetitions and stack slices
    [13, '{', 'punctuation.section.repetition.begin.vorn', 1],
    [13, '2', 'constant.numeric.integer.vorn', 0],
    [13, '}', 'punctuation.section.repetition.end.vorn', 0],
    [13, ',', 'punctuation.separator.comma.vorn', 0],
    [13, '3', 'constant.numeric.integer.vorn', 0],
    [13, '2', 'constant.numeric.integer.vorn', 2],
    [13, '3', 'constant.numeric.integer.vorn', 1],
    [13, '}', 'punctuation.section.block.end.vorn', 4],
    [16, '[', 'punctuation.section.brackets.begin.vorn'],
    [16, '1', 'constant.numeric.integer.vorn'],
    [16, '..', 'keyword.operator.range.vorn'],
    [16, '-1', 'constant.numeric.integer.vorn'],
    [16, ']', 'punctuation.section.brackets.end.vorn'],
    [16, '2', 'constant.numeric.integer.vorn'],
    [16, '-2', 'constant.numeric.integer.vorn'],
    [16, '..', 'keyword.operator.range.vorn', 2],
    // tags
    [17, '#', 'punctuation.definition.tag.vorn', 0],
    [17, 'left', 'entity.name.tag.vorn'],
    [17, 'right_1', 'entity.name.tag.vorn'],
    [17, '=', 'keyword.operator.assignment.vorn', 2],
    [17, 'normal', 'variable.other.rule.vorn'],
    // built-ins
    [7, 'ASCII_DIGIT', 'support.constant.builtin.vorn'],
    [14, 'ANY', 'support.constant.builtin.vorn'],
    [15, 'PUSH', 'support.function.stack.vorn'],
    [15, 'PEEK', 'support.function.stack.vorn', 0],
    [15, 'PEEK_ALL', 'support.function.stack.vorn'],
    [15, 'POP', 'support.function.stack.vorn', 0],
    [15, 'POP_ALL', 'support.function.stack.vorn'],
    [15, 'DROP', 'support.function.stack.vorn'],
    [16, 'PEEK', 'support.function.stack.vorn', 1],
    [18, 'SOI', 'support.constant.builtin.vorn'],
    [18, 'NEWLINE', 'support.constant.builtin.vorn'],
    [18, 'EOI', 'support.constant.builtin.vorn'],
    [19, 'unicode', 'entity.name.function.vorn'],
    [19, 'XID_START', 'support.constant.unicode.vorn'],
    [19, 'XID_CONTINUE', 'support.constant.unicode.vorn'],
    [19, 'GREEK', 'support.constant.unicode.vorn'],
    [19, 'DECIMAL_NUMBER', 'support.constant.unicode.vorn'],
]));

test('the JSON example', () => checkRows(path.join(repo, 'examples', 'json', 'json.vorn'), [
    [1, ' JSON as RFC 8259', 'comment.line.documentation.grammar.vorn'],
    [3, ' A whole JSON text', 'comment.line.documentation.rule.vorn'],
    [4, 'json', 'entity.name.function.vorn'],
    [8, '`{}`', 'markup.inline.raw.vorn'],
    [8, ' or ', 'comment.line.documentation.rule.vorn'],
    [8, '`{ "key": value, ... }`', 'markup.inline.raw.vorn'],
    [4, '_', 'storage.modifier.vorn'],
    [4, 'SOI', 'support.constant.builtin.vorn'],
    [4, 'value', 'variable.other.rule.vorn'],
    [6, 'object', 'variable.other.rule.vorn'],
    [9, 'member', 'variable.other.rule.vorn', 1],
    [16, '$', 'storage.modifier.vorn'],
    [17, '@', 'storage.modifier.vorn'],
    [17, 'char', 'variable.other.rule.vorn'],
    // a rule body over several lines
    [19, 'char', 'entity.name.function.vorn'],
    [20, '!', 'keyword.operator.predicate.negative.vorn'],
    [20, '\\"', 'constant.character.escape.vorn'],
    [20, '\\u{00}', 'constant.character.escape.vorn'],
    [20, '..', 'keyword.operator.range.vorn'],
    [20, 'ANY', 'support.constant.builtin.vorn'],
    [21, '|', 'keyword.operator.choice.vorn'],
    [21, '/', 'string.quoted.double.vorn'],
    [22, 'ASCII_HEX_DIGIT', 'support.constant.builtin.vorn'],
    [22, '4', 'constant.numeric.integer.vorn'],
    [23, '}', 'punctuation.section.block.end.vorn'],
    [26, '^', 'keyword.operator.insensitive.vorn'],
    [26, 'e', 'string.quoted.double.insensitive.vorn', 1],
    [27, '1', 'string.quoted.single.vorn'],
    [29, 'true', 'entity.name.function.vorn'],
    [34, 'WHITESPACE', 'entity.name.function.special.vorn'],
    [34, '\\t', 'constant.character.escape.vorn'],
]));
