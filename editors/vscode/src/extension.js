'use strict';
// The extension's entry point: highlighting comes from the TextMate grammar alone; this starts
// `vorn lsp` for diagnostics, navigation, completion, rename and formatting.

const vscode = require('vscode');
const { LanguageClient } = require('vscode-languageclient/node');
const { ServerController } = require('./server_controller');

let controller;

/** Called by VS Code when a vorn grammar is first opened. */
function activate(context) {
    const outputChannel = vscode.window.createOutputChannel('vorn Language Server');
    const watcher = vscode.workspace.createFileSystemWatcher('**/*.vorn');
    // No transport is named, so the client adds no `--stdio` of its own: the server runs with
    // exactly the arguments of `vorn.server.args`, and speaks over stdin and stdout.
    const createClient = (command, args, cwd) => new LanguageClient(
        'vorn',
        'vorn Language Server',
        { command, args, options: { cwd } },
        {
            documentSelector: [{ language: 'vorn' }],
            outputChannel,
            synchronize: { fileEvents: watcher },
        });
    controller = new ServerController(vscode, createClient);
    context.subscriptions.push(
        outputChannel,
        watcher,
        vscode.commands.registerCommand('vorn.restartServer', () => controller.restart()),
        vscode.workspace.onDidChangeConfiguration((event) =>
            controller.onConfigurationChanged(event)));
    return controller.start();
}

/** Called by VS Code on shutdown: stops the server. */
function deactivate() {
    return controller ? controller.stop() : undefined;
}

module.exports = { activate, deactivate };
