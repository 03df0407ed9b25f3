// Refinery methods and the yield arithmetic: recipes list refined amounts, the user
// gathers raw ones, raw = refined / (yield / 100).

export const REFINERY_METHODS = Object.freeze(
  [
    { id: 'harlow', name: 'Harlow Method', band: 'low', yieldPct: 55 },
    { id: 'ionofusion', name: 'Ionofusion', band: 'low', yieldPct: 55 },
    { id: 'qvt', name: 'QVT Reaction', band: 'low', yieldPct: 55 },
    { id: 'tallis', name: 'Tallis Exchange', band: 'moderate', yieldPct: 75 },
    { id: 'olund', name: 'Olund Winnowing', band: 'moderate', yieldPct: 75 },
    { id: 'calvane', name: 'Calvane Deposition', band: 'moderate', yieldPct: 75 },
    { id: 'proxa', name: 'Proxa Solventation', band: 'high', yieldPct: 95 },
    { id: 'wembury', name: 'Wembury Process', band: 'high', yieldPct: 95 },
    { id: 'sondral', name: 'Sondral Chromalysis', band: 'high', yieldPct: 95 },
    { id: 'custom', name: 'Custom %', band: 'custom', yieldPct: 75 },
  ].map((row) => Object.freeze(row)),
);

export const DEFAULT_REFINERY_METHOD = 'olund';
export const DEFAULT_YIELD_PCT = 75;

export function normalizeRefineryMethod(value) {
  const id = String(value ?? '').toLowerCase();
  return REFINERY_METHODS.some((row) => row.id === id) ? id : DEFAULT_REFINERY_METHOD;
}

export function clampYieldPct(value) {
  if (typeof value !== 'number' || !Number.isFinite(value)) return DEFAULT_YIELD_PCT;
  return Math.min(100, Math.max(5, Math.round(value)));
}

export function yieldPctFor(id, customPct) {
  if (id === 'custom') return clampYieldPct(Number(customPct));
  const row = REFINERY_METHODS.find((r) => r.id === id);
  return row ? row.yieldPct : DEFAULT_YIELD_PCT;
}

// Three decimals, halves upward, trailing zeros dropped; anything not above 0 is 0.
function roundPositiveTo3(x) {
  if (!Number.isFinite(x) || x <= 0) return 0;
  return Number((Math.round(x * 1000) / 1000).toFixed(3));
}

export function rawForRefined(amount, percent) {
  return roundPositiveTo3(amount / (clampYieldPct(percent) / 100));
}

export function refinedForRaw(raw, percent) {
  const n = Number(raw);
  return roundPositiveTo3((Math.max(0, Number.isNaN(n) ? 0 : n) * clampYieldPct(percent)) / 100);
}

export function haveRawValue(value) {
  const n = Number(value);
  if (!Number.isFinite(n) || n < 0) return 0;
  return roundPositiveTo3(n);
}
