// Hands a status to an overlay page: stores it in the page's global, then lets the
// page apply it once its apply function is defined. STATUS_TEXT is the status as a
// JSON text inside a string literal, so no status can close the script.
(function () {
  window.LAST_GLOBAL = JSON.parse(STATUS_TEXT);
  if (typeof window.APPLY_FUNCTION === 'function') {
    window.APPLY_FUNCTION(window.LAST_GLOBAL);
  }
})();
