// The relay between the page object (page_bridge.js) and the native side. It runs
// in a script world of its own, the only world where the native message handler
// exists, and only in a top frame of the application's origin: no subframe and no
// page script can post to the native side except through the page object.
//
// A call arrives as "<number>:<message JSON>"; the message goes on as it is and its
// answer comes back as "<number>:<answer JSON>". The number is the page object's
// own and only travels back with the answer.
(function () {
  'use strict';
  const handler = window.webkit.messageHandlers.vdr;

  function answer(number, reply) {
    window.dispatchEvent(new CustomEvent('__vdr-bridge-answer', { detail: number + reply }));
  }

  window.addEventListener('__vdr-bridge-call', (evt) => {
    const detail = evt.detail;
    if (typeof detail !== 'string') return;
    const colon = detail.indexOf(':');
    if (colon <= 0) return;
    const number = detail.slice(0, colon + 1);
    handler.postMessage(detail.slice(colon + 1)).then(
      (reply) => answer(number, typeof reply === 'string' ? reply : ''),
      (err) => answer(number, JSON.stringify({ ok: false, error: String(err && err.message ? err.message : err) })),
    );
  });
})();
