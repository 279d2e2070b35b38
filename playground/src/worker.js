// The engine's worker: owns one engine and answers the page's requests in order.
//
// A request is `{ id, grammar, rule, input, options }`; the answer `{ id, check, parse, rule }`
// carries the grammar's check and, when the grammar is sound, the parse of the input with the
// requested rule (or the first rule, when the grammar has no rule of that name), its pairs
// flattened (see flat_pairs.js). A crash of the
// module is answered as `{ id, crash }`; the page then replaces the worker. A request
// `{ id, crashForTesting: true }` crashes the module on purpose, for tests of that path.

import { createEngine } from 'vorn-engine';
import { flatBuffers, flattenPairs } from './flat_pairs.js';

const ready = createEngine();
ready.then(
  () => self.postMessage({ ready: true }),
  // The first request hears of the failure.
  () => self.postMessage({ ready: true }),
);

function answer(engine, request) {
  if (request.crashForTesting) {
    return { id: request.id, crash: engine.crashForTesting().crash };
  }
  const check = engine.check(request.grammar);
  if (!check.ok || check.rules.length === 0) {
    return { id: request.id, check, parse: null, rule: null };
  }
  const names = check.rules.map((rule) => rule.name);
  const rule = names.includes(request.rule) ? request.rule : names[0];
  const parse = engine.parse(request.grammar, rule, request.input, request.options);
  if (parse.crash !== undefined) {
    return { id: request.id, crash: parse.crash };
  }
  return { id: request.id, check, parse, rule };
}

self.onmessage = async (event) => {
  const request = event.data;
  let engine;
  try {
    engine = await ready;
  } catch (error) {
    self.postMessage({ id: request.id, crash: 'the engine failed to load: ' + String(error) });
    return;
  }
  if (engine.dead) {
    self.postMessage({ id: request.id, crash: 'the engine stopped after an earlier crash' });
    return;
  }
  try {
    const reply = answer(engine, request);
    if (reply.parse && reply.parse.pairs) {
      reply.parse.flat = flattenPairs(reply.parse.pairs);
      delete reply.parse.pairs;
      self.postMessage(reply, flatBuffers(reply.parse.flat));
      return;
    }
    self.postMessage(reply);
  } catch (error) {
    self.postMessage({ id: request.id, crash: String(error && error.stack ? error.stack : error) });
  }
};
