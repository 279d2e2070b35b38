'use strict';
// Starts, stops and restarts the vorn language server. The `vscode` API and the client
// factory come in from outside (extension.js passes the real ones), so the tests can run
// this under plain Node with stand-ins.

const os = require('node:os');
const { resolveServerCommand } = require('./server_command');

const settingsSection = 'vorn.server';

/** The language client's life: one client at most, started and stopped one step at a time. */
class ServerController {
    /**
     * `vscode` is the editor API; `createClient(command, args, cwd)` makes a client (not yet
     * started) for the server `command` run with `args` in the directory `cwd`.
     */
    constructor(vscode, createClient) {
        this.vscode = vscode;
        this.createClient = createClient;
        this.client = undefined;
        // Every start and stop runs after the one before it has finished.
        this.queue = Promise.resolve();
    }

    /** Starts the server as the settings say; shows an error message when it cannot. */
    start() {
        return this.enqueue(() => this.startNow());
    }

    /** Stops the server, if it runs. */
    stop() {
        return this.enqueue(() => this.stopNow());
    }

    /** Stops the server and starts it again, reading the settings anew. */
    restart() {
        return this.enqueue(async () => {
            await this.stopNow();
            await this.startNow();
        });
    }

    /** Restarts the server when `event` (a configuration change) touches its settings. */
    onConfigurationChanged(event) {
        if (event.affectsConfiguration(settingsSection)) {
            return this.restart();
        }
        return this.queue;
    }

    enqueue(step) {
        this.queue = this.queue.then(step, step);
        return this.queue;
    }

    async startNow() {
        const { workspace } = this.vscode;
        const settings = workspace.getConfiguration(settingsSection);
        const args = settings.get('args', ['lsp']);
        if (!Array.isArray(args) || !args.every((arg) => typeof arg === 'string')) {
            this.report(
                'vorn: the setting vorn.server.args must be a list of strings; ' +
                'the language server was not started.');
            return;
        }
        const folders = workspace.workspaceFolders;
        const folder = folders && folders.length > 0 ? folders[0].uri.fsPath : undefined;
        const resolved = resolveServerCommand(settings.get('path', 'vorn'), {
            env: process.env,
            platform: process.platform,
            home: os.homedir(),
            folder,
        });
        if (resolved.command === undefined) {
            this.reportMissing(resolved.problem);
            return;
        }
        try {
            this.client = this.createClient(resolved.command, args, folder);
            await this.client.start();
        } catch (error) {
            this.client = undefined;
            this.report(
                `vorn: the language server (${resolved.command} ${args.join(' ')}) did not ` +
                `start: ${error && error.message ? error.message : error}`);
        }
    }

    async stopNow() {
        const client = this.client;
        this.client = undefined;
        if (client !== undefined) {
            try {
                await client.stop();
            } catch {
                // A server that failed or already exited has nothing left to stop.
            }
        }
    }

    // A message resolves only once the user closes it: nothing waits for it, so a message left
    // open holds up no later restart.
    report(message, ...items) {
        return this.vscode.window.showErrorMessage(message, ...items);
    }

    reportMissing(problem) {
        const openSettings = 'Open Settings';
        this.report(
            `vorn: cannot start the language server: ${problem} Install vorn, or set ` +
                'vorn.server.path to the vorn executable. Highlighting works without it.',
            openSettings)
            .then((choice) => {
                if (choice === openSettings) {
                    return this.vscode.commands.executeCommand('workbench.action.openSettings',
                                                               settingsSection);
                }
                return undefined;
            })
            .catch(() => {});
    }
}

module.exports = { ServerController };
