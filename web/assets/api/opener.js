// Hands an address to the system's default handler (the native layer accepts
// http, https, mailto and tel only).
import { callPageApi } from './core.js';

export function openUrl(url) {
  return callPageApi((api) => api.opener.openUrl(url));
}
