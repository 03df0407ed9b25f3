// The application's identity as the native layer reports it.
import { callPageApi } from './core.js';

export function getVersion() {
  return callPageApi((api) => api.app.getVersion());
}

export function getName() {
  return callPageApi((api) => api.app.getName());
}

// Whether a compositor blends the overlays with the game now.
export function isComposited() {
  return callPageApi((api) => api.app.isComposited());
}

// Why the pages' storage could not be read at this start, as the layer tells it
// before any page script runs; null when it was read.
export function storageUnread() {
  const reason = globalThis.__VDR__?.app?.storageUnread;
  return typeof reason === 'string' && reason ? reason : null;
}
