// Local storage as the HUD uses it: a refused read is no record, a refused write
// leaves the state living on in the page.
export function readStore(key) {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}

export function writeStore(key, text) {
  try {
    window.localStorage.setItem(key, text);
  } catch {
    // The state lives on in the page until it loads again.
  }
}
