// The calling window's own opacity, which a compositor applies to the whole window
// without the page drawing a frame.
import { callPageApi } from './core.js';

// Whether the layer offers it (outside the layer it does not).
export function windowOpacityOffered() {
  return typeof globalThis.__VDR__?.setWindowOpacity === 'function';
}

export function setWindowOpacity(value) {
  return callPageApi((api) => api.setWindowOpacity(value));
}
