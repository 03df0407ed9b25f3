// Browser side of the page-test harness: a stand-in for the `__VDR__` object that the
// native layer installs. It is injected before any page script with the test's answer
// table in `window.__vdrHarnessConfig`, records every call in order and lets the test
// (through `window.__vdrHarness`) settle held calls and fire events into the page.
(() => {
  const config = window.__vdrHarnessConfig || {};
  const answers = Object.assign({}, config.answers || {});
  const failListen = Object.assign({}, config.failListen || {});
  const label = config.label || 'main';
  const log = [];
  const held = [];
  const listeners = new Map();
  let nextListenerId = 1;
  // The protected storage: values stay here and never enter the log.
  const secrets = new Map(Object.entries(config.secrets || {}));
  const secretsProtected = config.secretsProtected !== false;

  const clone = (value) => (value === undefined ? undefined : JSON.parse(JSON.stringify(value)));
  const record = (entry) => {
    // `at` is the page's clock (the fake one when the test installed it).
    log.push(Object.assign({ seq: log.length + 1, at: Date.now() }, entry));
  };

  // A plan is a plain value (resolve with it), {$reject: text} or {$pending: true}.
  function settleWith(plan, resolve, reject, key) {
    if (plan && typeof plan === 'object' && '$reject' in plan) reject(plan.$reject);
    else if (plan && typeof plan === 'object' && plan.$pending === true) held.push({ key, resolve, reject });
    else resolve(clone(plan === undefined ? null : plan));
  }

  function answerFor(key, plan) {
    return new Promise((resolve, reject) => settleWith(plan, resolve, reject, key));
  }

  // {$by: argument name, cases: {value: plan}, otherwise: plan} picks the plan by one
  // argument of the call.
  function planFor(plan, args) {
    if (!plan || typeof plan !== 'object' || typeof plan.$by !== 'string') return plan;
    const value = String(args ? args[plan.$by] : '');
    return Object.prototype.hasOwnProperty.call(plan.cases, value) ? plan.cases[value] : plan.otherwise;
  }

  // `sender` as the native layer names it: the emitting window's label, null for the
  // native side's own events.
  function deliver(name, payload, sender) {
    const handlers = listeners.get(name);
    if (!handlers) return 0;
    const evt = { event: name, payload: clone(payload), sender: sender === undefined ? null : sender };
    for (const handler of [...handlers.values()]) {
      try {
        handler(evt);
      } catch (err) {
        console.error('[harness] listener failed', name, String(err && err.stack ? err.stack : err));
      }
    }
    return handlers.size;
  }

  const later = (fn) => Promise.resolve().then(fn);

  window.__VDR__ = {
    // Screen pixels per CSS pixel as the layer measures them; absent where the test
    // gives none (Chromium's devicePixelRatio is already the screen's).
    ...(config.screenPixelRatio === undefined ? {} : { screenPixelRatio: config.screenPixelRatio }),
    invoke(cmd, args = {}) {
      record({ kind: 'invoke', cmd, args: clone(args) });
      return answerFor('invoke:' + cmd, planFor(answers[cmd], args));
    },
    event: {
      listen(name, handler) {
        record({ kind: 'listen', name });
        if (name in failListen) return Promise.reject(failListen[name]);
        const id = nextListenerId++;
        if (!listeners.has(name)) listeners.set(name, new Map());
        listeners.get(name).set(id, handler);
        return Promise.resolve(() => {
          const set = listeners.get(name);
          if (set) set.delete(id);
        });
      },
      emit(name, payload) {
        record({ kind: 'emit', name, payload: clone(payload) });
        return later(() => {
          deliver(name, payload, label);
          return null;
        });
      },
      emitTo(target, name, payload) {
        record({ kind: 'emitTo', label: target, name, payload: clone(payload) });
        return later(() => {
          if (target === label) deliver(name, payload, label);
          return null;
        });
      },
    },
    app: {
      getVersion() {
        record({ kind: 'app', call: 'getVersion' });
        return answerFor('app:getVersion', config.version === undefined ? '1.3.2' : config.version);
      },
      getName() {
        record({ kind: 'app', call: 'getName' });
        return answerFor('app:getName', config.name === undefined ? 'Voidreach Divirura' : config.name);
      },
      // Why the layer could not read the pages' storage at start; null when it could.
      storageUnread: config.storageUnread === undefined ? null : config.storageUnread,
      isComposited() {
        record({ kind: 'app', call: 'isComposited' });
        return answerFor('app:isComposited', config.composited === undefined ? true : config.composited);
      },
    },
    // What the page reports drawing, boxes in CSS pixels.
    setDrawnArea(boxes) {
      record({ kind: 'drawn', boxes: clone(boxes) });
      return Promise.resolve(null);
    },
    setWindowOpacity(value) {
      record({ kind: 'opacity', value });
      return Promise.resolve(null);
    },
    opener: {
      openUrl(url) {
        record({ kind: 'openUrl', url });
        return answerFor('openUrl', config.openUrl);
      },
    },
    secrets: {
      get(name) {
        record({ kind: 'secret', call: 'get', name });
        return Promise.resolve(secrets.has(name) ? secrets.get(name) : null);
      },
      set(name, value) {
        record({ kind: 'secret', call: 'set', name });
        secrets.set(name, String(value));
        return Promise.resolve({ protected: secretsProtected });
      },
      delete(name) {
        record({ kind: 'secret', call: 'delete', name });
        secrets.delete(name);
        return Promise.resolve(null);
      },
    },
  };

  window.__vdrHarness = {
    log,
    answer(cmd, plan) {
      answers[cmd] = plan;
    },
    heldCount(key) {
      return held.filter((h) => h.key === key).length;
    },
    // Settles the oldest held call under this key; false when none is held.
    settle(key, plan) {
      const index = held.findIndex((h) => h.key === key);
      if (index < 0) return false;
      const [h] = held.splice(index, 1);
      settleWith(plan, h.resolve, h.reject, key);
      return true;
    },
    listenerCount(name) {
      const set = listeners.get(name);
      return set ? set.size : 0;
    },
    fire(name, payload, sender) {
      return deliver(name, payload, sender);
    },
    secrets() {
      return Object.fromEntries(secrets);
    },
  };
})();
