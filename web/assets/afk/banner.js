// The AFK banner page: applies each status the native side hands it. The page global
// `__vdrAfkBannerLast` is the only store of the last status, so a page that loads
// after a publish shows what was published.
import { followCompositor } from '../api/compositor.js';
import { followDrawnArea } from '../api/drawnArea.js';
import { AFK_BANNER, fromItsSenders } from '../api/events.js';
import { setWindowOpacity, windowOpacityOffered } from '../api/windowOpacity.js';

const DEFAULT_MESSAGE = 'PLAYER IS CURRENTLY AFK';

// The sheet's pulse (banner.css), level by level: each change of the page's own
// opacity is a composited frame of the whole band with its blurred shadows drawn
// again, most of a core over software GL. Under a compositor the window's opacity
// pulses instead, which the compositor fades with no frame of the page.
const PULSE_LEVELS = [0.92, 0.96, 1, 1, 0.96, 0.92];
const PULSE_STEP_MS = 400;

const pulse = { known: false, composited: false, timer: null, step: 0 };

function followPulse() {
  const banner = document.getElementById('banner');
  const band = !!banner && banner.classList.contains('on') && !banner.classList.contains('subtle');
  const byWindow = band && pulse.composited && windowOpacityOffered();
  if (banner) {
    banner.classList.toggle('window-pulse', byWindow);
    banner.classList.toggle('no-compositor', pulse.known && !pulse.composited);
  }
  if (byWindow === (pulse.timer !== null)) return;
  if (byWindow) {
    pulse.step = 0;
    const next = () => {
      setWindowOpacity(PULSE_LEVELS[pulse.step]).catch(() => {});
      pulse.step = (pulse.step + 1) % PULSE_LEVELS.length;
    };
    next();
    pulse.timer = setInterval(next, PULSE_STEP_MS);
  } else {
    clearInterval(pulse.timer);
    pulse.timer = null;
    setWindowOpacity(1).catch(() => {});
  }
}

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
  followPulse();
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
if (windowOpacityOffered()) {
  followCompositor((now) => {
    pulse.known = true;
    pulse.composited = now;
    followPulse();
  });
}
