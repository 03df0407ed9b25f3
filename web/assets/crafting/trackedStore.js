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

function failureText(err) {
  if (typeof err === 'string') return err;
  return err instanceof Error ? err.message : String(err);
}

// Page storage first, then the native copy. Resolves to null once the native side
// has kept the list, else to why it could not: it takes no list it could not
// write, so every other window keeps the list as saved, and so must the caller.
export async function saveTracked(list) {
  storeTrackedLocal(list);
  try {
    await invoke(CRAFTING_TRACKED_SET, { json: serializeTracked(list) });
  } catch (err) {
    return failureText(err);
  }
  return null;
}

// The one line a page shows after an edit that could not be saved, given why.
export function trackedSaveFailureText(failure) {
  return `Could not save the change: ${failureText(failure)}. The list is shown as last saved.`;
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
