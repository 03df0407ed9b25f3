// The AFK banner page: applies each status the native side hands it. The page global
// `__vdrAfkBannerLast` is the only store of the last status, so a page that loads
// after a publish shows what was published.
import { followDrawnArea } from '../api/drawnArea.js';
import { AFK_BANNER, fromItsSenders } from '../api/events.js';

const DEFAULT_MESSAGE = 'PLAYER IS CURRENTLY AFK';

const text = (value, fallback) => (typeof value === 'string' && value !== '' ? value : fallback);

function applyAfkBanner(status) {
  const banner = document.getElementById('banner');
  if (!banner) return;
  window.__vdrAfkBannerLast = status === undefined || status === null ? {} : status;
  const s = status && typeof status === 'object' ? status : {};
  const style = text(s.style, 'banner').toLowerCase();
  const msg = document.getElementById('msg');
  if (msg) msg.textContent = text(s.message, DEFAULT_MESSAGE).toUpperCase();
  banner.classList.toggle('on', !!s.visible);
  banner.classList.toggle('subtle', style === 'subtle');
}

function listenForStatuses() {
  const events = window.__VDR__ && window.__VDR__.event;
  if (!events || typeof events.listen !== 'function') return;
  const onStatus = (event) => {
    const payload = event && event.payload !== undefined && event.payload !== null ? event.payload : {};
    applyAfkBanner(payload);
  };
  try {
    Promise.resolve(events.listen(AFK_BANNER, fromItsSenders(AFK_BANNER, onStatus))).catch(() => {});
  } catch {
    // Without the page API the page still shows what the native side stores.
  }
}

window.__vdrApplyAfkBanner = applyAfkBanner;
listenForStatuses();
if (window.__vdrAfkBannerLast) applyAfkBanner(window.__vdrAfkBannerLast);
followDrawnArea();
