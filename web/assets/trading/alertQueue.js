// The alert queue behind the toast window: one text shows for 4 s; while it shows only
// the newest waiting text is kept for after it.
import { MOX_TOAST_PUBLISH } from '../api/commands.js';
import { invoke } from '../api/core.js';
import { cutUnits, TOAST_MAX_UNITS } from './text.js';

export const TOAST_SHOW_MS = 4000;

let waiting = [];
let showing = false;
let timer = null;

function publishToast(visible, message) {
  const status = { visible, message: cutUnits(message, TOAST_MAX_UNITS) || 'MOX' };
  invoke(MOX_TOAST_PUBLISH, { status }).catch(() => {});
}

function showNext() {
  if (showing) return;
  if (!waiting.length) {
    publishToast(false, '');
    return;
  }
  const text = waiting.shift();
  showing = true;
  publishToast(true, text);
  timer = setTimeout(() => {
    timer = null;
    showing = false;
    showNext();
  }, TOAST_SHOW_MS);
}

export function enqueueMoxToast(texts) {
  for (const raw of texts) {
    const text = typeof raw === 'string' ? raw.trim() : '';
    if (text && !waiting.includes(text)) waiting.push(text);
  }
  waiting = waiting.slice(-1);
  showNext();
}

export function clearMoxToasts() {
  waiting = [];
  if (timer !== null) clearTimeout(timer);
  timer = null;
  showing = false;
  publishToast(false, '');
}
