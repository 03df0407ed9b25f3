// The application's identity as the native layer reports it.
import { callPageApi } from './core.js';

export function getVersion() {
  return callPageApi((api) => api.app.getVersion());
}

export function getName() {
  return callPageApi((api) => api.app.getName());
}
