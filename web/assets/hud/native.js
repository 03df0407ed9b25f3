// The HUD's road to the native side: the global page object that the native layer
// installs before any page script. Without it (or without its command or event part)
// nothing is sent and the page still works on its own.
import { VERIFY_HUD_READY } from '../api/commands.js';
import { OPS_HUD_USER_ACTION, fromItsSenders } from '../api/events.js';

export const ignore = () => {};

function commandPart() {
  const api = window.__VDR__;
  return api && typeof api.invoke === 'function' ? api : null;
}

function eventPart() {
  const api = window.__VDR__;
  return api && api.event && typeof api.event.emit === 'function' ? api.event : null;
}

export const hasCommands = () => commandPart() !== null;

// The command's promise, or one resolved with nothing when there is nobody to ask.
export function invokeHud(command, args) {
  const api = commandPart();
  if (!api) return Promise.resolve();
  try {
    return Promise.resolve(api.invoke(command, args || {}));
  } catch {
    return Promise.resolve();
  }
}

export function emitUserAction(action, extra) {
  const events = eventPart();
  if (!events) return;
  const payload = { action, ...extra };
  try {
    Promise.resolve(events.emit(OPS_HUD_USER_ACTION, payload)).catch(ignore);
  } catch {
    // Nobody to tell.
  }
}

export function markHudReady(on) {
  if (!commandPart()) return;
  invokeHud(VERIFY_HUD_READY, {
    ready: !!on,
    href: String(window.location && window.location.href ? window.location.href : ''),
    title: String(document.title || ''),
  }).catch(ignore);
}

// The handler hears the event only from its own senders (api/events.js).
export function listenHud(name, handler) {
  const events = eventPart();
  if (!events || typeof events.listen !== 'function') return;
  try {
    Promise.resolve(events.listen(name, fromItsSenders(name, handler))).catch(ignore);
  } catch {
    // The page still works on its own.
  }
}
