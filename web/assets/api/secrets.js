// The layer's protected per-user storage (the desktop's Secret Service), granted to the
// control panel only. Without the facility nothing is stored outside this page's memory.
import { callPageApi } from './core.js';

function secretsPart(api) {
  const part = api.secrets;
  if (!part || typeof part.get !== 'function') throw new Error('protected storage unavailable');
  return part;
}

// The stored text, or null.
export function getSecret(name) {
  return callPageApi((api) => secretsPart(api).get(name));
}

// Resolves {protected: true} when the Secret Service holds it, {protected: false} when
// the layer keeps it in memory for this run only.
export function setSecret(name, value) {
  return callPageApi((api) => secretsPart(api).set(name, value));
}

export function deleteSecret(name) {
  return callPageApi((api) => secretsPart(api).delete(name));
}
