'use strict';
// Tokenizes text with the extension's TextMate grammar, as VS Code does: vscode-textmate
// with the Oniguruma regular expressions compiled to WebAssembly.

const fs = require('node:fs');
const path = require('node:path');
const textmate = require('vscode-textmate');
const oniguruma = require('vscode-oniguruma');

const grammarPath = path.join(__dirname, '..', 'syntaxes', 'vorn.tmLanguage.json');

let grammarPromise;

/** Loads the grammar once; later calls share it. */
function loadGrammar() {
    if (!grammarPromise) {
        const wasm = fs.readFileSync(
            path.join(path.dirname(require.resolve('vscode-oniguruma')), 'onig.wasm'));
        const onigLib = oniguruma.loadWASM(wasm.buffer).then(() => ({
            createOnigScanner: (patterns) => new oniguruma.OnigScanner(patterns),
            createOnigString: (text) => new oniguruma.OnigString(text),
        }));
        const registry = new textmate.Registry({
            onigLib,
            loadGrammar: async (scopeName) => {
                if (scopeName !== 'source.vorn') {
                    return null;
                }
                return textmate.parseRawGrammar(
                    fs.readFileSync(grammarPath, 'utf8'), grammarPath);
            },
        });
        grammarPromise = registry.loadGrammar('source.vorn');
    }
    return grammarPromise;
}

/**
 * Tokenizes `text`, carrying the state from line to line. Returns one array per line of
 * `{ start, end, text, scopes }`, `scopes` outermost first.
 */
async function tokenize(text) {
    const grammar = await loadGrammar();
    let state = textmate.INITIAL;
    return text.split(/\r?\n/).map((line) => {
        const result = grammar.tokenizeLine(line, state);
        state = result.ruleStack;
        return result.tokens.map((token) => ({
            start: token.startIndex,
            end: Math.min(token.endIndex, line.length),
            text: line.slice(token.startIndex, token.endIndex),
            scopes: token.scopes,
        }));
    });
}

/**
 * The innermost scopes of the characters of the `nth` (from 0) occurrence of `needle` in
 * `line`, one entry per token the occurrence overlaps; null when `line` has no such
 * occurrence.
 */
function scopesAt(lineText, tokens, needle, nth = 0) {
    let at = -1;
    for (let i = 0; i <= nth; ++i) {
        at = lineText.indexOf(needle, at + 1);
        if (at < 0) {
            return null;
        }
    }
    const end = at + needle.length;
    return tokens
        .filter((token) => token.start < end && token.end > at)
        .map((token) => token.scopes[token.scopes.length - 1]);
}

module.exports = { loadGrammar, tokenize, scopesAt };
