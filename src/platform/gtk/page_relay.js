// The relay between the page object (page_bridge.js) and the native side. It runs
// in a script world of its own, the only world where the native message handler
// exists, and only in a top frame of the application's origin: no subframe and no
// page script can post to the native side except through the page object.
(function () {
  'use strict';
  const handler = window.webkit.messageHandlers.vdr;

  function answer(id, reply) {
    window.dispatchEvent(
      new CustomEvent('__vdr-bridge-answer', { detail: JSON.stringify({ id, reply }) }),
    );
  }

  window.addEventListener('__vdr-bridge-call', (evt) => {
    if (typeof evt.detail !== 'string') return;
    let call;
    try {
      call = JSON.parse(evt.detail);
    } catch (_) {
      return;
    }
    if (typeof call.id !== 'number' || typeof call.text !== 'string') return;
    handler.postMessage(call.text).then(
      (reply) => answer(call.id, reply),
      (err) => answer(call.id, JSON.stringify({ ok: false, error: String(err && err.message ? err.message : err) })),
    );
  });
})();
