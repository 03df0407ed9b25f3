// The HUD page check's last step: frame on, a see-through page, the stored status
// applied, and a report of what the window holds. FRAME_REQUIRED: a page without
// the frame (its element "shell") is left as it is and reports nothing.
// LAST_GLOBAL and APPLY_FUNCTION: the HUD's page global and apply function.
(function () {
  var s = document.getElementById('shell');
  if (!s && FRAME_REQUIRED) return;
  if (s) {
    s.classList.add('on');
    s.classList.remove('off');
  }
  document.documentElement.style.background = 'transparent';
  document.body.style.background = 'transparent';
  if (window.LAST_GLOBAL && typeof window.APPLY_FUNCTION === 'function') {
    window.APPLY_FUNCTION(window.LAST_GLOBAL);
  }
  try {
    window.__VDR__.invoke('vdr_verify_hud_ready', {
      ready: !!s,
      href: String(location.href || ''),
      title: String(document.title || '')
    });
  } catch (e) {}
})();
