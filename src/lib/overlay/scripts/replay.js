// After a page load: the status stored before the page defined its apply function
// is applied now.
(function () {
  if (window.LAST_GLOBAL && typeof window.APPLY_FUNCTION === 'function') {
    window.APPLY_FUNCTION(window.LAST_GLOBAL);
  }
})();
