'use strict';
// The extension's manifest points at files that exist and declares the settings the client
// reads and the commands it registers, and the language configuration's patterns indent and
// continue lines as meant.

const assert = require('node:assert/strict');
const fs = require('node:fs');
const { builtinModules } = require('node:module');
const path = require('node:path');
const { test } = require('node:test');

const root = path.join(__dirname, '..');
const manifest = JSON.parse(fs.readFileSync(path.join(root, 'package.json'), 'utf8'));
const configuration = JSON.parse(
    fs.readFileSync(path.join(root, 'language-configuration.json'), 'utf8'));

test('the manifest names existing files and the settings the client reads', () => {
    const { languages, grammars, configuration: settings } = manifest.contributes;
    for (const file of [manifest.main, languages[0].configuration, grammars[0].path]) {
        assert.ok(fs.existsSync(path.join(root, file)), file);
    }
    const grammar = JSON.parse(fs.readFileSync(path.join(root, grammars[0].path), 'utf8'));
    assert.equal(grammar.scopeName, grammars[0].scopeName);
    assert.deepEqual(languages[0].extensions, ['.vorn']);
    assert.deepEqual(manifest.activationEvents, ['onLanguage:vorn']);
    const controller = fs.readFileSync(path.join(root, 'src', 'server_controller.js'), 'utf8');
    const read = [...controller.matchAll(/settings\.get\('(\w+)'/g)].map((m) => `vorn.server.${m[1]}`);
    assert.deepEqual(read.sort(), Object.keys(settings.properties).sort());
    assert.equal(settings.properties['vorn.server.path'].default, 'vorn');
    assert.deepEqual(settings.properties['vorn.server.args'].default, ['lsp']);
    const extension = fs.readFileSync(path.join(root, 'src', 'extension.js'), 'utf8');
    assert.deepEqual([...extension.matchAll(/registerCommand\('([\w.]+)'/g)].map((m) => m[1]),
                     manifest.contributes.commands.map((command) => command.command));
});

test('indentation and doc comment continuation', () => {
    const { increaseIndentPattern, decreaseIndentPattern } = configuration.indentationRules;
    const increase = new RegExp(increaseIndentPattern);
    const decrease = new RegExp(decreaseIndentPattern);
    const rows = [
        // [line, indents the next line, outdents itself]
        ['char = _{', true, false],
        ['value = { // the values', true, false],
        ['    ("a" ~', true, false],
        ['a = { "{" }', false, false],
        ['a = { b{2} }', false, false],
        ['    | "b"', false, false],
        ['}', false, true],
        ['    ) ~ "c"', false, true],
    ];
    for (const [line, indents, outdents] of rows) {
        assert.equal(increase.test(line), indents, `indent after ${line}`);
        assert.equal(decrease.test(line), outdents, `outdent ${line}`);
    }
    const continued = configuration.onEnterRules.map((rule) => [rule.beforeText, rule.action.appendText]);
    const continuation = (line) => {
        const rule = continued.find(([before]) => new RegExp(before).test(line));
        return rule ? rule[1] : undefined;
    };
    assert.equal(continuation('/// A rule.'), '/// ');
    assert.equal(continuation('  //! The grammar.'), '//! ');
    assert.equal(continuation('// plain'), undefined);
    assert.equal(continuation('a = { "///" }'), undefined);
});

test('the package holds the bundle and what the manifest names, and its readme links nowhere local', () => {
    // .vscodeignore leaves everything out, then lets each packaged file back in.
    const kept = fs.readFileSync(path.join(root, '.vscodeignore'), 'utf8').split('\n')
        .filter((line) => line.startsWith('!')).map((line) => line.slice(1));
    const named = [manifest.main, manifest.icon, manifest.contributes.languages[0].configuration,
        manifest.contributes.grammars[0].path, 'package.json', 'README.md', 'LICENSE'];
    assert.deepEqual(kept.map((file) => path.normalize(file)).sort(),
                     named.map((file) => path.normalize(file)).sort());
    for (const file of kept) {
        assert.ok(fs.existsSync(path.join(root, file)), `${file} (npm run build writes the bundle)`);
    }
    // The bundle holds the language client: nothing it needs is left in node_modules.
    const bundle = fs.readFileSync(path.join(root, manifest.main), 'utf8');
    const required = [...bundle.matchAll(/require\("([^"]+)"\)/g)].map((m) => m[1])
        .filter((name) => !builtinModules.includes(name.replace(/^node:/, '')));
    assert.deepEqual([...new Set(required)], ['vscode']);
    const icon = fs.readFileSync(path.join(root, manifest.icon));
    assert.equal(icon.subarray(1, 4).toString(), 'PNG');
    assert.deepEqual([icon.readUInt32BE(16), icon.readUInt32BE(20)], [128, 128]);
    assert.equal(manifest.license, 'MIT');
    assert.match(fs.readFileSync(path.join(root, 'LICENSE'), 'utf8'), /^MIT License/);
    // An installed extension shows its readme outside the repository: every link is absolute.
    const readme = fs.readFileSync(path.join(root, 'README.md'), 'utf8');
    for (const [, target] of readme.matchAll(/\]\(([^)]*)\)/g)) {
        assert.match(target, /^https:\/\//, target);
    }
});
