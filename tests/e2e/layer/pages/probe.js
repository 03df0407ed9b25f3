// Shared by the probe pages: outcomes of page calls, waiting, structural equality.
export const api = window.__VDR__;

export function outcome(promise) {
  return promise.then((value) => ({ value }), (error) => ({ error }));
}

export function same(a, b) {
  return JSON.stringify(sorted(a)) === JSON.stringify(sorted(b));
}

function sorted(v) {
  if (Array.isArray(v)) return v.map(sorted);
  if (v && typeof v === 'object') {
    return Object.fromEntries(Object.keys(v).sort().map((k) => [k, sorted(v[k])]));
  }
  return v;
}

export async function until(predicate, ms = 3000) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (predicate()) return true;
    await new Promise((r) => setTimeout(r, 20));
  }
  return predicate();
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
