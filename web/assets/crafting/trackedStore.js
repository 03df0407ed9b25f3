// Where the tracked list is kept: the native copy (shared by every window) first,
// mirrored in page storage for when the native side cannot answer.
import { CRAFTING_TRACKED_GET, CRAFTING_TRACKED_SET } from '../api/commands.js';
import { invoke } from '../api/core.js';
import { CRAFT_TRACKED_KEY, loadTracked, serializeTracked } from './trackedCards.js';

export function loadTrackedLocal() {
  try {
    return loadTracked(globalThis.localStorage.getItem(CRAFT_TRACKED_KEY));
  } catch {
    return [];
  }
}

export function storeTrackedLocal(list) {
  try {
    globalThis.localStorage.setItem(CRAFT_TRACKED_KEY, serializeTracked(list));
  } catch {
    // Full or unavailable storage: the native copy still holds the list.
  }
}

// Completes once both copies were written or failed.
export async function saveTracked(list) {
  storeTrackedLocal(list);
  try {
    await invoke(CRAFTING_TRACKED_SET, { json: serializeTracked(list) });
  } catch {
    // The other windows keep the previous list until the next successful save.
  }
}

// The native copy wins whenever the native side answers, also with "[]". Without an
// answer the fallback stands in: page storage, unless the caller already holds a
// newer copy of the native list.
export async function loadTrackedFromNative(fallback = loadTrackedLocal) {
  let text;
  try {
    text = await invoke(CRAFTING_TRACKED_GET);
  } catch {
    return fallback();
  }
  const list = loadTracked(text);
  storeTrackedLocal(list);
  return list;
}
