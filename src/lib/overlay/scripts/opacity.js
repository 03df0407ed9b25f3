// Fades an overlay page. OPACITY is the fraction, a plain decimal number. Only the
// document element takes it: an opacity on the body as well would multiply with it.
(function () {
  var r = document.documentElement;
  if (r) r.style.opacity = 'OPACITY';
})();
