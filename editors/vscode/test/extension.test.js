'use strict';
// Activating the extension under a stand-in `vscode` module: what it registers, and the message
// it shows when no vorn is on the PATH (no client is made then, so nothing is spawned).

const assert = require('node:assert/strict');
const Module = require('node:module');
const path = require('node:path');
const { test } = require('node:test');

/** An object whose members the test does not set are stand-ins themselves, to any depth. */
function standIn(members = {}) {
    const target = function () {};
    return new Proxy(target, {
        get: (self, key) => (key in members ? members[key] : standIn()),
        apply: () => standIn(),
        construct: () => standIn(),
    });
}

test('activation registers the restart command and reports a missing server', async () => {
    const registered = [];
    const shown = [];
    let configurationListener;
    const vscode = standIn({
        window: standIn({
            createOutputChannel: () => ({ dispose() {} }),
            showErrorMessage: async (message) => {
                shown.push(message);
                return undefined;
            },
        }),
        workspace: standIn({
            workspaceFolders: undefined,
            getConfiguration: () => ({ get: (key, fallback) => fallback }),
            createFileSystemWatcher: () => ({ dispose() {} }),
            onDidChangeConfiguration: (listener) => {
                configurationListener = listener;
                return { dispose() {} };
            },
        }),
        commands: standIn({
            registerCommand: (name, handler) => {
                registered.push([name, handler]);
                return { dispose() {} };
            },
        }),
    });
    const load = Module._load;
    const savedPath = process.env.PATH;
    Module._load = function (request, ...rest) {
        return request === 'vscode' ? vscode : load.call(this, request, ...rest);
    };
    process.env.PATH = '';
    try {
        const extension = require(path.join(__dirname, '..', 'src', 'extension.js'));
        const context = { subscriptions: [] };
        await extension.activate(context);
        assert.deepEqual(registered.map(([name]) => name), ['vorn.restartServer']);
        assert.equal(context.subscriptions.length, 4);
        assert.equal(shown.length, 1);
        assert.match(shown[0], /vorn is not on the PATH/);
        // the command and a change of the server's settings try again
        await registered[0][1]();
        await configurationListener({ affectsConfiguration: (s) => s === 'vorn.server' });
        await configurationListener({ affectsConfiguration: () => false });
        assert.equal(shown.length, 3);
        await extension.deactivate();
    } finally {
        Module._load = load;
        process.env.PATH = savedPath;
    }
});
