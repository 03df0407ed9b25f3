// The global page object that every page of the application's origin finds before
// its own scripts run: `window.__VDR__` with command calls, events between windows,
// the application's identity, the compositor, what the page draws, the URL opener
// and the protected storage.
//
// Calls leave the page through the relay (page_relay.js), which lives in a script
// world of its own, so that only this top frame can reach the native side. Both
// directions carry text only, the call's number, a colon and the JSON text of the
// message or of its answer: the JSON goes through untouched, never wrapped and
// parsed again on the way. The native side appends the call with its settings:
// `({ interceptLinks, storageUnread, screenPixelRatio })`: the second why the
// pages' storage could not be read at this start (null when it was).
(function (config) {
  'use strict';

  const CALL_EVENT = '__vdr-bridge-call';
  const ANSWER_EVENT = '__vdr-bridge-answer';

  const pending = new Map();
  let nextCallId = 1;
  const listeners = new Map();
  let nextListenerId = 1;

  function send(message) {
    return new Promise((resolve, reject) => {
      let text;
      try {
        text = JSON.stringify(message);
      } catch (err) {
        reject(String(err && err.message ? err.message : err));
        return;
      }
      const id = nextCallId++;
      pending.set(id, { resolve, reject });
      window.dispatchEvent(new CustomEvent(CALL_EVENT, { detail: id + ':' + text }));
    });
  }

  window.addEventListener(ANSWER_EVENT, (evt) => {
    const detail = evt.detail;
    if (typeof detail !== 'string') return;
    const colon = detail.indexOf(':');
    const id = Number(detail.slice(0, colon));
    const call = colon > 0 && pending.get(id);
    if (!call) return;
    pending.delete(id);
    let reply;
    try {
      reply = JSON.parse(detail.slice(colon + 1));
    } catch (_) {
      call.reject('malformed answer from the native side');
      return;
    }
    if (reply.ok) call.resolve(reply.value);
    else call.reject(reply.error);
  });

  // Called by the native side with an event name, its payload as JSON text and the
  // label of the window that sent it (null for the native side's own events). The
  // sender is the layer's word: what a page emits cannot choose it.
  function deliver(name, payloadJson, sender) {
    const handlers = listeners.get(name);
    if (!handlers || handlers.size === 0) return;
    let payload;
    try {
      payload = JSON.parse(payloadJson);
    } catch (_) {
      return;
    }
    for (const handler of [...handlers.values()]) {
      try {
        handler({ event: name, payload, sender: typeof sender === 'string' ? sender : null });
      } catch (err) {
        console.error(err);
      }
    }
  }

  function listen(name, handler) {
    if (typeof handler !== 'function') return Promise.reject('event handler must be a function');
    const key = String(name);
    const id = nextListenerId++;
    if (!listeners.has(key)) listeners.set(key, new Map());
    listeners.get(key).set(id, handler);
    return Promise.resolve(() => {
      const handlers = listeners.get(key);
      if (handlers) handlers.delete(id);
    });
  }

  const api = Object.freeze({
    // Screen pixels per CSS pixel of this window's view: devicePixelRatio leaves out
    // the zoom that WebKit applies for the font resolution.
    screenPixelRatio: config.screenPixelRatio,
    invoke: (cmd, args = {}) => send({ kind: 'invoke', cmd: String(cmd), args }),
    event: Object.freeze({
      listen,
      emit: (name, payload) => send({ kind: 'emit', event: String(name), payload }),
      emitTo: (label, name, payload) =>
        send({ kind: 'emitTo', label: String(label), event: String(name), payload }),
    }),
    app: Object.freeze({
      getVersion: () => send({ kind: 'app', call: 'version' }),
      getName: () => send({ kind: 'app', call: 'name' }),
      storageUnread: typeof config.storageUnread === 'string' ? config.storageUnread : null,
      // Whether a compositor blends the windows now (the "vdr-compositor" event
      // tells a change).
      isComposited: () => send({ kind: 'app', call: 'composited' }),
    }),
    // What this window's page draws now, boxes in CSS pixels {x, y, width, height,
    // rx, ry}: without a compositor a see-through window shows only those.
    setDrawnArea: (boxes) => send({ kind: 'drawn', boxes }),
    // The whole window's opacity, 0 to 1, which a compositor applies without the
    // page drawing a frame; without one it changes nothing.
    setWindowOpacity: (value) => send({ kind: 'opacity', value }),
    opener: Object.freeze({
      openUrl: (url) => send({ kind: 'openUrl', url: String(url) }),
    }),
    // Protected storage by name, for the control panel's page only: get resolves the
    // text or null; set resolves {protected} (false: kept in memory for this run only).
    secrets: Object.freeze({
      // Names and values go as given: the native side refuses anything but texts.
      get: (name) => send({ kind: 'secrets', call: 'get', name }),
      set: (name, value) => send({ kind: 'secrets', call: 'set', name, value }),
      delete: (name) => send({ kind: 'secrets', call: 'delete', name }),
    }),
  });

  Object.defineProperty(window, '__VDR__', { value: api, enumerable: true });
  Object.defineProperty(window, '__VDR_INTERNAL__', { value: Object.freeze({ deliver }) });

  if (!config.interceptLinks) return;

  // A link that the user clicks (a script's click is not the user's) to open it in
  // a new tab (target "_blank", or Ctrl or Shift held), and that points at the web,
  // a mail or a phone address, opens in the system's handler.
  const OPENER_PROTOCOLS = new Set(['http:', 'https:', 'mailto:', 'tel:']);
  window.addEventListener('click', (evt) => {
    if (!evt.isTrusted || evt.defaultPrevented || evt.button !== 0 || evt.metaKey || evt.altKey) return;
    const link = evt
      .composedPath()
      .find((node) => node instanceof HTMLAnchorElement && node.hasAttribute('href'));
    if (!link) return;
    if (link.target !== '_blank' && !evt.ctrlKey && !evt.shiftKey) return;
    let protocol;
    try {
      protocol = new URL(link.href).protocol;
    } catch (_) {
      return;
    }
    if (!OPENER_PROTOCOLS.has(protocol)) return;
    evt.preventDefault();
    api.opener.openUrl(link.href).catch(() => {});
  });
})
