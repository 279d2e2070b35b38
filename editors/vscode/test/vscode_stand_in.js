'use strict';
// A stand-in for the `vscode` module, for loading the extension under plain Node: the members a
// test gives are used, every other member is a stand-in itself, to any depth, that can be
// called or constructed and returns a stand-in.

const Module = require('node:module');

/** A stand-in whose `members` are the given values. */
function standIn(members = {}) {
    const target = function () {};
    return new Proxy(target, {
        get: (self, key) => (key in members ? members[key] : standIn()),
        apply: () => standIn(),
        construct: () => standIn(),
    });
}

/**
 * The `vscode` API with the settings `settings` (read live: a test may change them), recording
 * the error messages shown in `shown`, the commands registered in `commands` and the
 * configuration listener in `listeners`.
 */
function fakeVscode(settings) {
    const record = { shown: [], commands: [], listeners: [] };
    const vscode = standIn({
        version: '1.90.0',
        env: standIn({ language: 'en' }),
        window: standIn({
            createOutputChannel: () => standIn({ dispose() {} }),
            showErrorMessage: async (message) => {
                record.shown.push(message);
                return undefined;
            },
        }),
        workspace: standIn({
            workspaceFolders: undefined,
            getConfiguration: (section) => (section === 'vorn.server'
                ? { get: (key, fallback) => (key in settings ? settings[key] : fallback) }
                : standIn()),
            createFileSystemWatcher: () => standIn({ dispose() {} }),
            onDidChangeConfiguration: (listener) => {
                record.listeners.push(listener);
                return { dispose() {} };
            },
        }),
        commands: standIn({
            registerCommand: (name, handler) => {
                record.commands.push([name, handler]);
                return { dispose() {} };
            },
        }),
    });
    return { vscode, record };
}

const path = require('node:path');

const root = path.join(__dirname, '..');
// What VS Code loads: the bundle the manifest names (`npm run build` writes it).
const main = path.join(root, require('../package.json').main);

/** Drops the extension's modules and its packages from the module cache. */
function forgetModules() {
    for (const file of Object.keys(require.cache)) {
        if (file.startsWith(root) && !file.startsWith(__dirname)) {
            delete require.cache[file];
        }
    }
}

/**
 * Runs `body` (async) with `require('vscode')` giving `vscode` and the extension's bundle (its
 * modules and packages) loaded afresh (the language client keeps the `vscode` it loaded with); `body` gets
 * the extension module.
 */
async function withExtension(vscode, body) {
    const load = Module._load;
    Module._load = function (request, ...rest) {
        return request === 'vscode' ? vscode : load.call(this, request, ...rest);
    };
    forgetModules();
    try {
        await body(require(main));
    } finally {
        Module._load = load;
        forgetModules();
    }
}

module.exports = { standIn, fakeVscode, withExtension };
