'use strict';
// Finding the server's executable, and the client's life: starting, the messages when it
// cannot start, restarting when the settings change.

const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { test } = require('node:test');
const { resolveServerCommand } = require('../src/server_command');
const { ServerController } = require('../src/server_controller');

/** A temporary directory with `bin/vorn` (executable), `bin/plain` (not) and `bin/dir/`. */
function makeTree() {
    const root = fs.mkdtempSync(path.join(os.tmpdir(), 'vorn-vscode-'));
    fs.mkdirSync(path.join(root, 'bin', 'dir'), { recursive: true });
    fs.writeFileSync(path.join(root, 'bin', 'vorn'), '#!/bin/sh\n', { mode: 0o755 });
    fs.writeFileSync(path.join(root, 'bin', 'plain'), 'text\n', { mode: 0o644 });
    return root;
}

test('the server command resolves as a shell would', () => {
    const root = makeTree();
    const bin = path.join(root, 'bin');
    const where = { env: { PATH: `/nonexistent::${bin}` }, platform: 'linux', home: root,
                    folder: root };
    const rows = [
        // [name, setting, the command found or the problem reported]
        ['default name on the PATH', 'vorn', { command: path.join(bin, 'vorn') }],
        ['empty setting means vorn', '  ', { command: path.join(bin, 'vorn') }],
        ['not a string means vorn', 42, { command: path.join(bin, 'vorn') }],
        ['absolute path', path.join(bin, 'vorn'), { command: path.join(bin, 'vorn') }],
        ['relative to the folder', 'bin/vorn', { command: path.join(bin, 'vorn') }],
        ['home directory', '~/bin/vorn', { command: path.join(bin, 'vorn') }],
        ['missing from the PATH', 'vorn-none', { problem: 'vorn-none is not on the PATH.' }],
        ['not executable on the PATH', 'plain', { problem: 'plain is not on the PATH.' }],
        ['a directory on the PATH', 'dir', { problem: 'dir is not on the PATH.' }],
        ['not executable by path', 'bin/plain',
         { problem: `${path.join(bin, 'plain')} is not an executable file.` }],
        ['missing by path', '/nonexistent/vorn',
         { problem: '/nonexistent/vorn is not an executable file.' }],
    ];
    for (const [name, setting, expected] of rows) {
        assert.deepEqual(resolveServerCommand(setting, where), expected, name);
    }
    assert.deepEqual(resolveServerCommand('vorn', { ...where, env: {} }),
                     { problem: 'vorn is not on the PATH.' }, 'no PATH');
    fs.rmSync(root, { recursive: true });
});

/** A stand-in for the `vscode` API that records what the controller shows and runs. */
function fakeVscode(settings, choice) {
    const shown = [];
    const executed = [];
    return {
        shown,
        executed,
        settings,
        workspace: {
            workspaceFolders: undefined,
            getConfiguration: (section) => {
                assert.equal(section, 'vorn.server');
                return { get: (key, fallback) => (key in settings ? settings[key] : fallback) };
            },
        },
        window: {
            // A message left open resolves only when it is closed: `choice` 'left open' never.
            showErrorMessage: (message, ...items) => {
                shown.push({ message, items });
                return choice === 'left open' ? new Promise(() => {}) : Promise.resolve(choice);
            },
        },
        commands: { executeCommand: async (...args) => executed.push(args) },
    };
}

/** A client factory whose clients log their life to `log`; `failStart` makes start reject. */
function fakeClients(log, failStart = false) {
    return (command, args) => ({
        start: async () => {
            log.push(`start ${path.basename(command)} ${args.join(' ')}`);
            if (failStart) {
                throw new Error('spawn failed');
            }
        },
        stop: async () => log.push(`stop ${path.basename(command)}`),
    });
}

test('the client starts, restarts on its settings and stops', async () => {
    const root = makeTree();
    const bin = path.join(root, 'bin');
    fs.copyFileSync(path.join(bin, 'vorn'), path.join(bin, 'vorn2'));
    const savedPath = process.env.PATH;
    process.env.PATH = bin;
    try {
        const vscode = fakeVscode({ path: 'vorn' });
        const log = [];
        const controller = new ServerController(vscode, fakeClients(log));
        await controller.start();
        await controller.onConfigurationChanged({ affectsConfiguration: (s) => s === 'editor' });
        vscode.settings.path = 'vorn2';
        vscode.settings.args = ['lsp', '--verbose'];
        await controller.onConfigurationChanged({
            affectsConfiguration: (s) => 'vorn.server.path'.startsWith(s) });
        await controller.stop();
        await controller.stop();
        assert.deepEqual(log, ['start vorn lsp', 'stop vorn', 'start vorn2 lsp --verbose',
                               'stop vorn2']);
        assert.deepEqual(vscode.shown, []);
    } finally {
        process.env.PATH = savedPath;
        fs.rmSync(root, { recursive: true });
    }
});

test('a message left open holds up no restart', async () => {
    const root = makeTree();
    const savedPath = process.env.PATH;
    process.env.PATH = path.join(root, 'bin');
    try {
        const vscode = fakeVscode({ path: 'vorn-none' }, 'left open');
        const log = [];
        const controller = new ServerController(vscode, fakeClients(log));
        await controller.start();
        vscode.settings.path = 'vorn';
        await controller.onConfigurationChanged({ affectsConfiguration: () => true });
        assert.deepEqual(log, ['start vorn lsp']);
        assert.equal(vscode.shown.length, 1);
    } finally {
        process.env.PATH = savedPath;
        fs.rmSync(root, { recursive: true });
    }
});

test('the client says why it cannot start', async () => {
    const root = makeTree();
    const savedPath = process.env.PATH;
    process.env.PATH = path.join(root, 'bin');
    try {
        const rows = [
            // [name, settings, choice in the message, client fails, message part, commands run]
            ['missing', { path: 'vorn-none' }, undefined, false,
             'vorn-none is not on the PATH.', []],
            ['missing, settings opened', { path: 'vorn-none' }, 'Open Settings', false,
             'set vorn.server.path', [['workbench.action.openSettings', 'vorn.server']]],
            ['bad arguments', { args: 'lsp' }, undefined, false,
             'vorn.server.args must be a list of strings', []],
            ['server fails', {}, undefined, true, 'did not start: spawn failed', []],
        ];
        for (const [name, settings, choice, failStart, part, commands] of rows) {
            const vscode = fakeVscode(settings, choice);
            const log = [];
            const controller = new ServerController(vscode, fakeClients(log, failStart));
            await controller.start();
            await controller.stop();
            assert.equal(vscode.shown.length, 1, name);
            assert.ok(vscode.shown[0].message.includes(part), `${name}: ${vscode.shown[0].message}`);
            assert.deepEqual(vscode.executed, commands, name);
            // a client that failed to start is not stopped
            assert.ok(!log.some((entry) => entry.startsWith('stop')), name);
        }
    } finally {
        process.env.PATH = savedPath;
        fs.rmSync(root, { recursive: true });
    }
});
