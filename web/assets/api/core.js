// Command calls into the native side. The native layer installs `window.__VDR__`
// before any page script runs; a page opened anywhere else has no such object, and
// every call then rejects like a failed command instead of throwing.

export function pageApi() {
  const api = globalThis.__VDR__;
  if (!api) throw new Error('page API unavailable');
  return api;
}

// Runs one call on the page API and always answers with a promise.
export function callPageApi(fn) {
  try {
    return Promise.resolve(fn(pageApi()));
  } catch (err) {
    return Promise.reject(err);
  }
}

// Resolves with the command's JSON answer; rejects with the failure text unchanged.
export function invoke(cmd, args = {}) {
  return callPageApi((api) => api.invoke(cmd, args));
}
