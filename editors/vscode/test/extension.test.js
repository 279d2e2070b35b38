'use strict';
// The extension under a stand-in `vscode` module, with the real language client: what it
// registers, the message when no vorn is on the PATH, and the life of a server (a stand-in
// that logs what it is sent) through start, a change of settings and shutdown.

const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { test } = require('node:test');
const { fakeVscode, withExtension } = require('./vscode_stand_in');

test('activation registers the restart command and reports a missing server', async () => {
    const { vscode, record } = fakeVscode({});
    const savedPath = process.env.PATH;
    process.env.PATH = '';
    try {
        await withExtension(vscode, async (extension) => {
            const context = { subscriptions: [] };
            await extension.activate(context);
            assert.deepEqual(record.commands.map(([name]) => name), ['vorn.restartServer']);
            assert.equal(context.subscriptions.length, 4);
            assert.equal(record.shown.length, 1);
            assert.match(record.shown[0], /vorn is not on the PATH/);
            // the command and a change of the server's settings try again, other changes not
            await record.commands[0][1]();
            await record.listeners[0]({ affectsConfiguration: (s) => s === 'vorn.server' });
            await record.listeners[0]({ affectsConfiguration: () => false });
            assert.equal(record.shown.length, 3);
            await extension.deactivate();
        });
    } finally {
        process.env.PATH = savedPath;
    }
});

/** The lines the stand-in server logged, once `count` of them are there. */
async function logLines(file, count) {
    for (let waited = 0; waited < 10000; waited += 20) {
        const lines = fs.existsSync(file) ? fs.readFileSync(file, 'utf8').trim().split('\n') : [];
        if (lines.length >= count) {
            return lines;
        }
        await new Promise((resolve) => setTimeout(resolve, 20));
    }
    return fs.existsSync(file) ? fs.readFileSync(file, 'utf8').trim().split('\n') : [];
}

test('the client runs the server with its arguments, restarts it and shuts it down', async () => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vorn-vscode-'));
    const log = path.join(dir, 'server.log');
    const server = path.join(__dirname, 'fixtures', 'fake_server.js');
    const savedLog = process.env.VORN_FAKE_LOG;
    process.env.VORN_FAKE_LOG = log;
    const settings = { path: server };
    const { vscode, record } = fakeVscode(settings);
    try {
        await withExtension(vscode, async (extension) => {
            await extension.activate({ subscriptions: [] });
            settings.args = ['lsp', '--stdio'];
            await record.listeners[0]({ affectsConfiguration: (s) => s === 'vorn.server' });
            await extension.deactivate();
        });
        const session = ['method initialize', 'method initialized', 'method shutdown',
                         'method exit'];
        assert.deepEqual(await logLines(log, 10), [
            'args ["lsp"]', ...session,
            'args ["lsp","--stdio"]', ...session,
        ]);
        assert.deepEqual(record.shown, []);
    } finally {
        process.env.VORN_FAKE_LOG = savedLog;
        fs.rmSync(dir, { recursive: true });
    }
});
