// The trading-alert toast page. The control panel decides what it says and when it
// shows; the native side hands every status over by the event and by the page
// global, which also carries a status published before this script ran.
import { followDrawnArea } from '../api/drawnArea.js';
import { listen } from '../api/event.js';
import { MOX_TOAST } from '../api/events.js';

const FALLBACK_MESSAGE = 'MOX alert';

function isObject(value) {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

// The text a visible status shows; the service's words are set as text only.
export function toastMessage(status) {
  const message = isObject(status) ? status.message : undefined;
  return typeof message === 'string' && message.trim() !== '' ? message : FALLBACK_MESSAGE;
}

export function applyMoxToast(status) {
  const applied = isObject(status) ? status : {};
  window.__vdrMoxToastLast = applied;
  const visible = applied.visible === true;
  // A hidden toast keeps its words while it fades out.
  if (visible) document.getElementById('msg').textContent = toastMessage(applied);
  document.getElementById('toast').classList.toggle('on', visible);
}

window.__vdrApplyMoxToast = applyMoxToast;
if (window.__vdrMoxToastLast !== undefined) applyMoxToast(window.__vdrMoxToastLast);
else window.__vdrMoxToastLast = {};
listen(MOX_TOAST, (evt) => applyMoxToast(evt && evt.payload !== undefined ? evt.payload : {})).catch(() => {});
followDrawnArea();
