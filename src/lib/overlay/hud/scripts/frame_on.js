// Shows the HUD page's frame (its element "shell"), which the page keeps hidden
// until the native side has placed the window.
(function () {
  var s = document.getElementById('shell');
  if (!s) return;
  s.classList.add('on');
  s.classList.remove('off');
})();
