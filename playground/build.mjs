// Builds the playground: bundles the page and its worker (with the engine inside) into one
// classic script, and copies the page, its style and the examples' grammars and inputs.
//
//   node build.mjs --engine PATH/vorn_engine.js --out DIR [--docs URL]
//
// The page then opens from DIR/index.html, from a web server or straight from file://.
// `--docs` is where the page links the documentation (`grammar.md` and the others) to, ending
// in `/`: by default the repository's `docs/` folder as a path relative to DIR, which works
// wherever the built page sits beside the sources (from file:// or a server of the repository's
// folder); a page hosted on its own takes the documentation's address there.

import * as esbuild from 'esbuild';
import { copyFileSync, mkdirSync, readFileSync } from 'node:fs';
import { dirname, join, relative, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const examplesDir = join(here, '..', 'examples');
const docsDir = join(here, '..', 'docs');

/// The examples menu, in order; the first is the page's default.
const EXAMPLES = [
  {
    name: 'json',
    title: 'JSON',
    grammar: 'json/json.vorn',
    input: 'json/sample.json',
    rule: 'json',
  },
  {
    name: 'calculator',
    title: 'calculator',
    grammar: 'calculator/calculator.vorn',
    input: 'calculator/sample.txt',
    rule: 'calculation',
  },
  {
    name: 'raw_strings',
    title: 'raw strings',
    grammar: 'raw_strings/raw_strings.vorn',
    input: 'raw_strings/sample.txt',
    rule: 'raw_strings',
  },
];

const USAGE = 'usage: node build.mjs --engine PATH/vorn_engine.js --out DIR [--docs URL]';

function parseArgs(argv) {
  const args = {};
  for (let i = 0; i < argv.length; i += 2) {
    const key = argv[i];
    if (!['--engine', '--out', '--docs'].includes(key) || i + 1 >= argv.length) {
      throw new Error(USAGE);
    }
    args[key.slice(2)] = key === '--docs' ? argv[i + 1] : resolve(argv[i + 1]);
  }
  if (!args.engine || !args.out) {
    throw new Error(USAGE);
  }
  if (!args.docs) {
    args.docs = relative(args.out, docsDir).split(sep).join('/') + '/';
  } else if (!args.docs.endsWith('/')) {
    args.docs += '/';
  }
  return args;
}

function virtualModules(modules) {
  return {
    name: 'virtual',
    setup(build) {
      build.onResolve({ filter: /^virtual:/ }, (args) => ({
        path: args.path,
        namespace: 'virtual',
      }));
      build.onLoad({ filter: /.*/, namespace: 'virtual' }, (args) => ({
        contents: 'export default ' + JSON.stringify(modules[args.path]) + ';',
        loader: 'js',
      }));
    },
  };
}

const common = {
  bundle: true,
  minify: true,
  format: 'iife',
  platform: 'browser',
  target: 'es2020',
  logLevel: 'warning',
  write: false,
};

async function main() {
  const args = parseArgs(process.argv.slice(2));

  // The worker first, as one script with the engine in it: the page starts it from a Blob URL.
  const worker = await esbuild.build({
    ...common,
    entryPoints: [join(here, 'src', 'worker.js')],
    alias: { 'vorn-engine': args.engine },
    // An Emscripten module asks for its own URL to find its files; a single-file module has
    // none to find, and a worker from a Blob URL has no file URL to give.
    define: { 'import.meta.url': 'self.location.href' },
    external: ['fs', 'path', 'crypto', 'module', 'url', 'worker_threads', 'node:*'],
    outfile: 'worker.js',
  });

  const examples = EXAMPLES.map((example) => ({
    name: example.name,
    title: example.title,
    rule: example.rule,
    grammar: readFileSync(join(examplesDir, example.grammar), 'utf8'),
    input: readFileSync(join(examplesDir, example.input), 'utf8'),
  }));

  mkdirSync(args.out, { recursive: true });
  await esbuild.build({
    ...common,
    write: true,
    entryPoints: [join(here, 'src', 'main.js')],
    plugins: [
      virtualModules({
        'virtual:worker-source': worker.outputFiles[0].text,
        'virtual:examples': examples,
        'virtual:config': { docsBase: args.docs },
      }),
    ],
    outfile: join(args.out, 'playground.js'),
  });
  for (const file of ['index.html', 'playground.css']) {
    copyFileSync(join(here, file), join(args.out, file));
  }
}

main().catch((error) => {
  console.error(error.message);
  process.exit(1);
});
