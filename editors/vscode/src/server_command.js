'use strict';
// Finds the executable the `vorn.server.path` setting names, as a shell would: a bare name on
// the PATH (with the PATHEXT extensions on Windows), a path relative to the workspace folder,
// or `~` for the home directory. Kept free of the `vscode` module so it runs under plain Node.

const fs = require('node:fs');
const path = require('node:path');

function isExecutableFile(file, platform) {
    try {
        if (!fs.statSync(file).isFile()) {
            return false;
        }
        if (platform !== 'win32') {
            fs.accessSync(file, fs.constants.X_OK);
        }
        return true;
    } catch {
        return false;
    }
}

/**
 * Resolves the server command `setting` (the `vorn.server.path` value) to an executable.
 *
 * `where` holds `env` (the environment, for PATH and PATHEXT), `platform` (as
 * `process.platform`), `home` (the home directory) and `folder` (the first workspace
 * folder's path, or undefined). Returns `{ command }`, the path to run, or `{ problem }`, a
 * sentence saying why there is none.
 */
function resolveServerCommand(setting, where) {
    const { env, platform, home, folder } = where;
    const pathApi = platform === 'win32' ? path.win32 : path.posix;
    let name = typeof setting === 'string' ? setting.trim() : '';
    if (name === '') {
        name = 'vorn';
    }
    if (name === '~' || name.startsWith('~/') || (platform === 'win32' && name.startsWith('~\\'))) {
        name = pathApi.join(home, name.slice(1));
    }
    const extensions = platform === 'win32' && pathApi.extname(name) === ''
        ? (env.PATHEXT || '.COM;.EXE;.BAT;.CMD').split(';').filter((ext) => ext !== '')
        : [''];
    const candidates = (base) => extensions.map((ext) => base + ext);
    const hasSeparator = name.includes('/') || (platform === 'win32' && name.includes('\\'));
    if (hasSeparator || pathApi.isAbsolute(name)) {
        const base = pathApi.isAbsolute(name) || folder === undefined
            ? name : pathApi.join(folder, name);
        const found = candidates(base).find((file) => isExecutableFile(file, platform));
        return found !== undefined
            ? { command: found }
            : { problem: `${base} is not an executable file.` };
    }
    const searchPath = env.PATH ?? env.Path ?? '';
    for (const dir of searchPath.split(pathApi.delimiter)) {
        if (dir === '') {
            continue;
        }
        const found = candidates(pathApi.join(dir, name))
            .find((file) => isExecutableFile(file, platform));
        if (found !== undefined) {
            return { command: found };
        }
    }
    return { problem: `${name} is not on the PATH.` };
}

module.exports = { resolveServerCommand };
