// A local-storage stand-in for module tests; `refuseWrites` makes every write throw as
// a full storage does.
export function installMemoryStorage({ refuseWrites = false } = {}) {
  const data = new Map();
  const storage = {
    getItem: (k) => (data.has(k) ? data.get(k) : null),
    setItem: (k, v) => {
      if (storage.refuseWrites) throw new Error('QuotaExceededError');
      data.set(k, String(v));
    },
    removeItem: (k) => data.delete(k),
    clear: () => data.clear(),
    refuseWrites,
  };
  globalThis.localStorage = storage;
  return storage;
}
