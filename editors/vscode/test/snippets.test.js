'use strict';
// The scopes of built-in names, kept in step with the front end's tables, and of snippets
// that the sample grammars do not hold: edge cases of the tokens and text the front end
// rejects.

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');
const { tokenize, scopesAt } = require('./tokenize');

const repo = path.join(__dirname, '..', '..', '..');

/** The innermost scopes of `needle` (its `nth` occurrence) in a one-line `snippet`. */
async function scopesIn(snippet, needle, nth = 0) {
    const [tokens] = await tokenize(snippet);
    return scopesAt(snippet, tokens, needle, nth);
}

async function checkRows(rows) {
    const failures = [];
    for (const [snippet, needle, scope, nth = 0] of rows) {
        const found = await scopesIn(snippet, needle, nth);
        if (found === null || found.some((s) => s !== scope)) {
            failures.push(`${snippet} ${JSON.stringify(needle)}#${nth}: ` +
                          `${found ? found.join(' + ') : 'not found'}, expected ${scope}`);
        }
    }
    assert.deepEqual(failures, []);
}

/** The built-in rules the front end knows, from its C++ tables. */
function builtinNames() {
    const fixed = fs.readFileSync(path.join(repo, 'src', 'meta', 'builtins.hpp'), 'utf8');
    const table = fixed.slice(fixed.indexOf('fixed_builtins'));
    const fixedNames = [...table.slice(0, table.indexOf('\n};')).matchAll(/\{"([A-Z_]+)"/g)]
        .map((m) => m[1]);
    const unicode = fs.readFileSync(path.join(repo, 'include', 'vorn', 'unicode.hpp'), 'utf8');
    const unicodeNames = [...new Set(
        [...unicode.matchAll(/inline bool ([A-Z][A-Z0-9_]*)\(char32_t/g)].map((m) => m[1]))];
    return { fixedNames, unicodeNames };
}

test('every built-in the front end knows is highlighted as one', async () => {
    const { fixedNames, unicodeNames } = builtinNames();
    // Guards against the tables' layout changing under the patterns above.
    assert.ok(fixedNames.length >= 19, `fixed built-ins: ${fixedNames.join(' ')}`);
    assert.ok(unicodeNames.length >= 259, `Unicode properties: ${unicodeNames.length}`);
    const stack = new Set(['PEEK', 'PEEK_ALL', 'POP', 'POP_ALL', 'DROP']);
    const rows = [
        ...fixedNames.map((name) => [`a = { ${name} }`, name,
            stack.has(name) ? 'support.function.stack.vorn' : 'support.constant.builtin.vorn']),
        ...unicodeNames.map((name) => [`a = { ${name} }`, name, 'support.constant.unicode.vorn']),
    ];
    await checkRows(rows);
});

test('edge cases', () => checkRows([
    // names that only start or end like a built-in are rules
    ['a = { ASCII_DIGITS ~ GREEKS ~ XANY ~ PEEKS }', 'ASCII_DIGITS', 'variable.other.rule.vorn'],
    ['a = { ASCII_DIGITS ~ GREEKS ~ XANY ~ PEEKS }', 'GREEKS', 'variable.other.rule.vorn'],
    ['a = { ASCII_DIGITS ~ GREEKS ~ XANY ~ PEEKS }', 'XANY', 'variable.other.rule.vorn'],
    ['a = { ASCII_DIGITS ~ GREEKS ~ XANY ~ PEEKS }', 'PEEKS', 'variable.other.rule.vorn'],
    ['a = { WHITESPACE ~ COMMENT }', 'WHITESPACE', 'support.function.special.vorn'],
    ['a = { WHITESPACE ~ COMMENT }', 'COMMENT', 'support.function.special.vorn'],
    // a rule may take a built-in's name
    ['NEWLINE = { "\\n" }', 'NEWLINE', 'entity.name.function.vorn'],
    // names may not start with PUSH
    ['a = { PUSHED ~ PUSH_LITERAL("x") }', 'PUSHED', 'invalid.illegal.name.vorn'],
    ['a = { PUSHED ~ PUSH_LITERAL("x") }', 'PUSH_LITERAL', 'invalid.illegal.name.vorn'],
    // an underscore that ends a name is no modifier
    ['a = { b_{2} }', 'b_', 'variable.other.rule.vorn'],
    ['a = { b_{2} }', '{', 'punctuation.section.repetition.begin.vorn', 1],
    // a modifier with space before its brace, a definition with no space before `=`
    ['a=@ { "x" }', 'a', 'entity.name.function.vorn'],
    ['a=@ { "x" }', '@', 'storage.modifier.vorn'],
    // the body's brace is no repetition, nor a counted repetition with spaces a body
    ['a = {"x"}', '{', 'punctuation.section.block.begin.vorn'],
    ['a = { "x"{ 2 , 3 } }', '{', 'punctuation.section.repetition.begin.vorn', 1],
    ['a = { "x"{ 2 , 3 } }', '3', 'constant.numeric.integer.vorn'],
    ['a = { PEEK [ ..-3] }', 'PEEK', 'support.function.stack.vorn'],
    ['a = { PEEK [ ..-3] }', '-3', 'constant.numeric.integer.vorn'],
    // escapes the front end does not know, and ends of strings
    ['a = { "\\q" ~ "\\x4" ~ "\\u{}" }', '\\q', 'invalid.illegal.escape.vorn'],
    ['a = { "\\q" ~ "\\x4" ~ "\\u{}" }', '\\x', 'invalid.illegal.escape.vorn'],
    ['a = { "\\q" ~ "\\x4" ~ "\\u{}" }', '\\u', 'invalid.illegal.escape.vorn'],
    ['a = { "\\\\" ~ b }', 'b', 'variable.other.rule.vorn'],
    ['a = { "//" ~ "/*" ~ b }', '//', 'string.quoted.double.vorn'],
    ['a = { "//" ~ "/*" ~ b }', 'b', 'variable.other.rule.vorn'],
    ["a = { '\"'..'~' ~ b }", '"', 'string.quoted.single.vorn'],
    ["a = { '\"'..'~' ~ b }", 'b', 'variable.other.rule.vorn'],
    // operators and tags next to each other
    ['a = { !&b* ~ #t=c }', '!', 'keyword.operator.predicate.negative.vorn'],
    ['a = { !&b* ~ #t=c }', '&', 'keyword.operator.predicate.positive.vorn'],
    ['a = { !&b* ~ #t=c }', 't', 'entity.name.tag.vorn'],
    ['a = { !&b* ~ #t=c }', 'c', 'variable.other.rule.vorn'],
    // `////` is a doc comment, `/*` in a line comment opens nothing
    ['//// four', '/ four', 'comment.line.documentation.rule.vorn'],
    ['// a /* b', ' a /* b', 'comment.line.double-slash.vorn'],
    // code in doc comments, not in ordinary ones; a lone backtick is text
    ['//! Parses `a` and ``b`c`` and ` c', '`a`', 'markup.inline.raw.vorn'],
    ['//! Parses `a` and ``b`c`` and ` c', '``b`c``', 'markup.inline.raw.vorn'],
    ['//! Parses `a` and ``b`c`` and ` c', ' and ` c', 'comment.line.documentation.grammar.vorn'],
    ['// `a`', '`a`', 'comment.line.double-slash.vorn'],
]));

test('state carries over lines', async () => {
    const text = [
        'a = { "multi',     // a string over two lines
        'line" ~ b }',
        '/* a /* nested',   // a nested block comment over three lines
        '*/ still */ c = { d }',
        'e = { f{2,',       // a counted repetition over two lines
        '3} }',
    ].join('\n');
    const tokens = await tokenize(text);
    const lines = text.split('\n');
    const at = (line, needle) => scopesAt(lines[line], tokens[line], needle);
    assert.deepEqual(at(1, 'line'), ['string.quoted.double.vorn']);
    assert.deepEqual(at(1, 'b'), ['variable.other.rule.vorn']);
    assert.deepEqual(at(3, ' still '), ['comment.block.vorn']);
    assert.deepEqual(at(3, 'c'), ['entity.name.function.vorn']);
    assert.deepEqual(at(3, 'd'), ['variable.other.rule.vorn']);
    assert.deepEqual(at(5, '3'), ['constant.numeric.integer.vorn']);
    assert.deepEqual(at(5, '}'), ['punctuation.section.repetition.end.vorn']);
});

test("every character of the repository's grammars has a scope", async () => {
    const dirs = ['examples', 'tests', 'src', 'editors/vscode/test/fixtures'];
    const files = dirs.flatMap((dir) => fs.readdirSync(path.join(repo, dir), { recursive: true })
        .filter((name) => name.endsWith('.vorn'))
        .map((name) => path.join(repo, dir, name)));
    assert.ok(files.length > 10, files.join(' '));
    const failures = [];
    for (const file of files) {
        const text = fs.readFileSync(file, 'utf8');
        (await tokenize(text)).forEach((tokens, index) => {
            for (const token of tokens) {
                if (token.scopes.length === 1 && token.text.trim() !== '') {
                    failures.push(`${path.relative(repo, file)}:${index + 1} ${token.text}`);
                }
            }
        });
    }
    assert.deepEqual(failures, []);
});
