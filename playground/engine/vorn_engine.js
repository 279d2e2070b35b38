// The playground's engine: vorn's grammar front end and interpreter in WebAssembly, behind a
// JavaScript API of plain objects. See docs/playground.md, "JavaScript API".

import createVornModule from './vorn_module.js';

const encoder = new TextEncoder();
const decoder = new TextDecoder();

/** What every call answers once the module has died. */
const deadAnswer = Object.freeze({
  ok: false,
  crash: 'the engine stopped after an earlier crash; create a new engine',
});

/**
 * Loads the module and returns an engine over it. `options.factory` replaces the Emscripten
 * factory (for tests); `options.moduleArguments` are handed to it.
 */
export async function createEngine(options = {}) {
  const factory = options.factory ?? createVornModule;
  let lastError = '';
  const module = await factory({
    print: () => {},
    printErr: (text) => {
      lastError = text;
    },
    ...options.moduleArguments,
  });
  return new Engine(module, () => lastError);
}

/** A count option (`callLimit`, `trace`) as the module takes it: 0 for none. */
function countOf(name, value, what) {
  if (value === null || value === undefined || value === false) {
    return 0;
  }
  if (!Number.isSafeInteger(value) || value < 0) {
    throw new RangeError(`${name} must be null or a whole number of ${what}, not ${value}`);
  }
  return value;
}

/**
 * The pair tree of a parse from the module's numbers (six a pair in pre-order: rule index,
 * UTF-16 start and end, byte start and end, pairs inside), each pair with the text it matched.
 * Builds it without recursion: trees can be as deep as the input nests.
 */
function buildPairs(ruleNames, numbers, input) {
  const top = [];
  const open = [];  // the pairs enclosing the next one, each with the index of its last pair
  for (let at = 0, index = 0; at < numbers.length; at += 6, index += 1) {
    const start = numbers[at + 1];
    const end = numbers[at + 2];
    const pair = {
      rule: ruleNames[numbers[at]],
      start,
      end,
      byteStart: numbers[at + 3],
      byteEnd: numbers[at + 4],
      text: input.slice(start, end),
      children: [],
    };
    while (open.length > 0 && open[open.length - 1].last < index) {
      open.pop();
    }
    (open.length > 0 ? open[open.length - 1].pair.children : top).push(pair);
    open.push({ pair, last: index + numbers[at + 5] });
  }
  return top;
}

/**
 * One loaded module, used by the thread (the page or a worker) that created it; its calls
 * run one at a time, each to its end.
 */
class Engine {
  #module;
  #lastError;

  constructor(module, lastError) {
    this.#module = module;
    this.#lastError = lastError;
    /**
     * True once the module has crashed: every later call answers `{ ok: false, crash }`, and
     * the caller makes a new engine with `createEngine`.
     */
    this.dead = false;
  }

  /** Checks `grammarText`: `{ ok: true, rules, warnings }` or `{ ok: false, errors, text }`. */
  check(grammarText) {
    return this.#call((text) => {
      const grammar = text(grammarText);
      return this.#module._vorn_check(grammar.pointer, grammar.size);
    });
  }

  /**
   * Parses `inputText` from the rule `ruleName` of `grammarText`: `{ ok: true, pairs, ms }`,
   * `{ ok: false, error, ms }`, `{ ok: false, grammarErrors, text }` or `{ ok: false, crash }`.
   * Options: `errorDetail` (false), `callLimit` (null: none), `path` (null: none), `trace`
   * (null: none; else the most events of the parse's trace the answer's `trace` holds),
   * `coverage` (false: with it, a parse's answer also lists every part of the grammar coverage
   * counts, `coverage: [{ kind, rule, start, end, state }]`, offsets in the grammar's UTF-16
   * units).
   */
  parse(grammarText, ruleName, inputText, options = {}) {
    const errorDetail = options.errorDetail ? 1 : 0;
    const coverage = options.coverage ? 1 : 0;
    const callLimit = countOf('callLimit', options.callLimit, 'calls');
    const traceLimit = countOf('trace', options.trace, 'events');
    const path = options.path ?? null;
    const started = performance.now();
    const answer = this.#call((text) => {
      const grammar = text(grammarText);
      const rule = text(String(ruleName));
      const input = text(inputText);
      const named = path === null ? { pointer: 0, size: 0 } : text(String(path));
      return this.#module._vorn_parse(
        grammar.pointer, grammar.size, rule.pointer, rule.size, input.pointer, input.size,
        errorDetail, callLimit, named.pointer, named.size, traceLimit, coverage);
    });
    if (answer.pairs !== undefined) {
      answer.pairs = buildPairs(answer.ruleNames, answer.pairs, inputText);
      delete answer.ruleNames;
    }
    if (answer.pairs !== undefined || answer.error !== undefined) {
      answer.ms = performance.now() - started;
    }
    return answer;
  }

  /**
   * Aborts the module, as a fault inside it would, and answers as `check` and `parse` then
   * do. For tests of a caller's crash handling.
   */
  crashForTesting() {
    return this.#call(() => this.#module._vorn_abort_for_testing());
  }

  // Runs `work(text)`, where `text(string)` copies a string into the module's memory as UTF-8
  // (a lone surrogate as U+FFFD, one UTF-16 unit still, so offsets keep to the string) and
  // `work` returns the pointer of the module's JSON answer. Frees what it copied.
  #call(work) {
    if (this.dead) {
      return { ...deadAnswer };
    }
    const module = this.#module;
    const copies = [];
    const text = (string) => {
      const bytes = encoder.encode(string);
      const pointer = module._malloc(Math.max(bytes.length, 1));
      if (pointer === 0) {
        throw new Error('out of memory');
      }
      copies.push(pointer);
      module.HEAPU8.set(bytes, pointer);
      return { pointer, size: bytes.length };
    };
    try {
      const pointer = work(text);
      const size = module._vorn_answer_size();
      const answer = JSON.parse(decoder.decode(module.HEAPU8.subarray(pointer, pointer + size)));
      module._vorn_release_answer();
      if (answer.crash !== undefined) {
        this.dead = true;
      }
      return answer;
    } catch (error) {
      this.dead = true;
      const logged = this.#lastError();
      const crash = `${error instanceof Error ? error.message : String(error)}`;
      return { ok: false, crash: logged && !crash.includes(logged) ? `${logged}\n${crash}` : crash };
    } finally {
      if (!this.dead) {
        for (const pointer of copies) {
          module._free(pointer);
        }
      }
    }
  }
}
