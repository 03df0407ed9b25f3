// Screen pixels per CSS pixel. WebKitGTK zooms a page by the font resolution
// (Xft.dpi / 96) and leaves devicePixelRatio at GDK's scale, so the layer gives the
// page the real figure; a page outside the layer has only devicePixelRatio.
export function screenPixelRatio() {
  const api = window.__VDR__;
  const given = api && typeof api === 'object' ? api.screenPixelRatio : undefined;
  if (typeof given === 'number' && Number.isFinite(given) && given > 0 && given <= 16) return given;
  return window.devicePixelRatio || 1;
}
