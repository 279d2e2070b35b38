// Runs the engine in a Web Worker the page can stop: a request that runs past its time limit, or
// that a newer request overtakes, ends with the worker's termination and a fresh worker.
//
// The worker's source is bundled into the page and started from a Blob URL, so the page needs
// no server and runs from file:// as well.

import workerSource from 'virtual:worker-source';

/// How long a request runs before the page says it is still parsing.
const SLOW_MS = 300;

/// Owns the engine's worker and the one request it runs at a time.
export class EngineHost {
  /// `onSlow()` is called when a request has run for a while without an answer.
  constructor({ onSlow }) {
    this.onSlow = onSlow;
    this.url = URL.createObjectURL(new Blob([workerSource], { type: 'text/javascript' }));
    this.nextId = 1;
    this.current = null;
    this.start();
  }

  /// Starts a new worker, dropping the old one with whatever it was doing.
  start() {
    if (this.worker) {
      this.worker.terminate();
    }
    const worker = new Worker(this.url);
    this.worker = worker;
    this.ready = false;
    worker.onmessage = (event) => {
      if (worker !== this.worker) {
        return;
      }
      if (event.data.ready) {
        this.ready = true;
        if (this.current) {
          this.send(this.current);
        }
      } else {
        this.received(event.data);
      }
    };
    worker.onerror = (event) => {
      event.preventDefault();
      if (worker === this.worker) {
        this.received({
          id: this.current && this.current.id,
          crash: event.message || 'the engine failed',
        });
      }
    };
  }

  /// Runs one request `{ grammar, rule, input, options }` with a time limit in milliseconds.
  /// Resolves to `{ kind: 'answer', answer }`, `{ kind: 'crash', message }`,
  /// `{ kind: 'stopped', seconds }` (time limit) or `{ kind: 'superseded', seconds }` (a newer
  /// request came while this one ran); it never rejects.
  run(request, timeLimitMs) {
    if (this.current) {
      // A request still waiting for the engine to load is replaced; one that runs is stopped.
      const sent = this.current.sent;
      const seconds = sent ? (performance.now() - this.current.started) / 1000 : 0;
      this.finish({ kind: 'superseded', seconds });
      if (sent) {
        this.start();
      }
    }
    return new Promise((resolve) => {
      const current = {
        id: this.nextId++,
        request,
        timeLimitMs,
        resolve,
        started: performance.now(),
      };
      this.current = current;
      if (this.ready) {
        this.send(current);
      }
    });
  }

  // Posts a request to a worker whose engine has loaded: its time runs from here, so a slow
  // start of the module does not count against the parse.
  send(current) {
    current.sent = true;
    current.started = performance.now();
    current.slowTimer = setTimeout(() => this.onSlow(), SLOW_MS);
    current.limitTimer = setTimeout(() => {
      if (this.current === current) {
        this.finish({ kind: 'stopped', seconds: current.timeLimitMs / 1000 });
        this.start();
      }
    }, current.timeLimitMs);
    this.worker.postMessage({ id: current.id, ...current.request });
  }

  /// Drops the worker after a crash, so the next request gets a fresh engine.
  reload() {
    if (this.current) {
      this.finish({ kind: 'superseded', seconds: 0 });
    }
    this.start();
  }

  received(message) {
    if (!this.current || message.id !== this.current.id) {
      return;
    }
    if (message.crash !== undefined) {
      this.finish({ kind: 'crash', message: message.crash });
      // The module is unusable after a crash; the next request must not reach it.
      this.start();
    } else {
      this.finish({ kind: 'answer', answer: message });
    }
  }

  finish(outcome) {
    const current = this.current;
    this.current = null;
    clearTimeout(current.slowTimer);
    clearTimeout(current.limitTimer);
    current.resolve(outcome);
  }
}
