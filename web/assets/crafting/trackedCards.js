// The tracked-recipe card: built from a catalogue recipe, read from the shared list
// text, rescaled to a new quantity, patched per material, and the raw amounts shown
// for each material at the current refinery yield.
import { DEFAULT_YIELD_PCT, haveRawValue, rawForRefined, refinedForRaw } from '../shared/refinery.js';
import { isRecord, listOf, textOf } from './values.js';

export const CRAFT_TRACKED_KEY = 'vdr.crafting.tracked.v1';

// The list text is whatever a page or the file last held. Real lists are a few
// kilobytes and cards a few levels deep; anything far beyond that is refused before
// it can stall a page or overflow the serialiser on the next save.
export const MAX_TRACKED_TEXT = 1 << 20;
export const MAX_CARD_DEPTH = 16;

const MAX_QTY = 99;

function roundTo3(x) {
  if (!Number.isFinite(x)) return 0;
  return Number((Math.round(x * 1000) / 1000).toFixed(3));
}

function craftQuantity(value) {
  const n = Number(value);
  return Math.min(MAX_QTY, Math.max(1, Math.floor(Number.isNaN(n) || n === 0 ? 1 : n)));
}

function randomBase36(length) {
  return Array.from({ length }, () => Math.floor(Math.random() * 36).toString(36)).join('');
}

function nestedWithin(value, limit) {
  const pending = [[value, 1]];
  while (pending.length > 0) {
    const [node, depth] = pending.pop();
    if (typeof node !== 'object' || node === null) continue;
    if (depth > limit) return false;
    for (const child of Object.values(node)) pending.push([child, depth + 1]);
  }
  return true;
}

function trackedMat(base, qty, done, haveRaw) {
  const mat = {
    name: base.name,
    amount: roundTo3(Number(base.amount) * qty),
    unit: base.unit,
    obtain: base.obtain,
    done,
  };
  if (haveRaw !== undefined) mat.haveRaw = haveRaw;
  return mat;
}

export function buildTrackedCard(recipe, quantity) {
  const r = isRecord(recipe) ? recipe : {};
  const qty = craftQuantity(quantity);
  const card = {
    trackId: `${textOf(r.id)}:${Date.now().toString(36)}:${randomBase36(5)}`,
    recipeId: r.id,
    name: r.name,
    craftTimeSec: r.craftTimeSec,
  };
  if (r.missions !== undefined) {
    card.missions = r.missions;
    if (r.missionNames !== undefined) card.missionNames = r.missionNames;
  }
  return {
    ...card,
    qty,
    overlayVisible: true,
    mats: listOf(r.ingredients).filter(isRecord).map((ing) => trackedMat(ing, qty, false)),
  };
}

export function loadTracked(text) {
  if (typeof text !== 'string' || text === '' || text.length > MAX_TRACKED_TEXT) return [];
  let value;
  try {
    value = JSON.parse(text);
  } catch {
    return [];
  }
  return listOf(value)
    .filter((card) => isRecord(card) && nestedWithin(card, MAX_CARD_DEPTH))
    .map((card) => ({ ...card, overlayVisible: card.overlayVisible !== false }));
}

export function serializeTracked(list) {
  return JSON.stringify(listOf(list));
}

export function isOnOverlay(card) {
  return isRecord(card) && card.overlayVisible !== false;
}

// A new quantity rebuilds the materials from the recipe (or, without one, from the
// card's own amounts per craft) and carries each material's done mark and raw amount
// over by name; of two rows with one name the later one's values win.
export function rescaleTrackedCard(card, recipe, quantity) {
  const c = isRecord(card) ? card : {};
  const qty = craftQuantity(quantity);
  const mats = listOf(c.mats).filter(isRecord);
  const kept = new Map(mats.map((m) => [m.name, m]));
  const ingredients = isRecord(recipe) ? listOf(recipe.ingredients).filter(isRecord) : [];
  const oldQty = Number(c.qty);
  const base = ingredients.length > 0
    ? ingredients
    : mats.map((m) => ({ ...m, amount: oldQty > 0 ? Number(m.amount) / oldQty : m.amount }));
  return {
    ...c,
    qty,
    overlayVisible: isOnOverlay(c),
    mats: base.map((b) => trackedMat(b, qty, kept.get(b.name)?.done === true, kept.get(b.name)?.haveRaw)),
  };
}

const isTrackId = (value) => typeof value === 'string' && value !== '';

// Whether the entry at `index` is the card an edit was made on: the card with the
// edit's trackId, or, for a card without one (only a hand-edited file holds such
// cards), the card at the edit's `place` in the list, so that an edit on one of
// them changes no other.
export function isEditedCard(entry, index, trackId, place) {
  if (!isRecord(entry)) return false;
  if (isTrackId(trackId)) return entry.trackId === trackId;
  return index === place && !isTrackId(entry.trackId);
}

// The patch's fields are merged into every material of the card equal in name and
// amount to the given one; a field set to undefined is removed. The card is the one
// with the trackId, or the card without one at `place`.
export function patchTrackedMat(list, trackId, material, patch, place) {
  const target = isRecord(material) ? material : {};
  const changes = Object.entries(isRecord(patch) ? patch : {});
  const patched = (mat) => {
    const out = { ...mat };
    for (const [key, value] of changes) {
      if (value === undefined) delete out[key];
      else out[key] = value;
    }
    return out;
  };
  return listOf(list).map((card, index) => {
    if (!isEditedCard(card, index, trackId, place)) return card;
    const mats = listOf(card.mats).map((m) =>
      isRecord(m) && m.name === target.name && m.amount === target.amount ? patched(m) : m,
    );
    return { ...card, mats };
  });
}

// The raw-amount field is read as a number, with a comma or a point: "+2", "1e3" and
// "0x10" count; an empty field, words, negative and endless numbers mean no amount.
export function parseHaveRaw(value) {
  const t = textOf(value).trim().replace(',', '.');
  if (t === '') return undefined;
  const n = Number(t);
  if (!Number.isFinite(n) || n < 0) return undefined;
  return n === 0 ? 0 : n; // "-0" is kept as 0
}

// The card as the list holds it now, found as isEditedCard finds it.
export function cardNow(list, trackId, place) {
  return listOf(list).find((card, index) => isEditedCard(card, index, trackId, place));
}

// A material as the card holds it now, found from the drawing of it at `index` among
// the card's materials: the one with its name and amount, else the row at its place
// when that still has its name (a new quantity has changed the amounts since).
export function materialNow(card, index, material) {
  const mats = listOf(isRecord(card) ? card.mats : undefined).filter(isRecord);
  const same = mats.find((m) => m.name === material.name && m.amount === material.amount);
  if (same) return same;
  const atPlace = mats[index];
  return atPlace && atPlace.name === material.name ? atPlace : material;
}

export function matNeedInfo(material, percent) {
  const m = isRecord(material) ? material : {};
  const amount = Number(m.amount);
  const refinedAmount = Number.isFinite(amount) ? amount : 0;
  const have = haveRawValue(m.haveRaw);
  const need = rawForRefined(refinedAmount, percent);
  const refined = refinedForRaw(have, percent);
  return {
    have,
    need,
    refined,
    line: `${textOf(m.name)}  ${have} / ${need} raw`,
    needLine: `Need ${need} raw → ${refinedAmount} refined (recipe)`,
    hint: `Your ${have} raw → ~${refined} refined at this yield`,
  };
}

// The HUD's raw need: the yield percent is clamped but not rounded, unlike the
// refinery table's arithmetic.
export function rawNeedFromRefined(amount, yieldPct) {
  const pct = Number(yieldPct);
  const y = Math.min(100, Math.max(5, Number.isNaN(pct) || pct === 0 ? DEFAULT_YIELD_PCT : pct)) / 100;
  const n = Number(amount) / y;
  if (!Number.isFinite(n) || n < 0) return 0;
  return Math.round(n * 1000) / 1000;
}
