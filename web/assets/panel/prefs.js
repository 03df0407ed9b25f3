// The control panel's settings (`OverlayPrefs`), kept in local storage. Readers default
// and clamp every field by its kind in the field table; writers merge a partial change
// over what is stored and write the whole record at once.
import { ANCHORS, MODULE_FIELDS, PREF_FIELDS } from './prefFields.js';

export const PREFS_KEY = 'vdr.overlay.prefs.v1';
export const PREFS_REV = 2;

// Converts as the page's own arithmetic does: numeric text (blanks allowed) to its
// number, blank text, null and false to 0, true to 1, anything else to NaN.
export function toNumber(v) {
  if (typeof v === 'number') return v;
  if (typeof v === 'string') return Number(v);
  if (v === null || v === false) return 0;
  if (v === true) return 1;
  return NaN;
}

const clamp = (n, [min, max]) => Math.min(max, Math.max(min, n));
const missing = (n) => n === 0 || Number.isNaN(n);
const blank = (v) => v === undefined || v === null || v === '';

// A size factor: a finite number clamped to the field's range, anything else its
// fallback (1 for the scales, 1.2 for the text size).
function clampSize(field, n) {
  return Number.isFinite(n) ? clamp(n, field.range) : field.otherwise;
}

export function normalizePrefAnchor(value) {
  const text = String(value ?? '').toLowerCase();
  return ANCHORS.includes(text) ? text : 'right-middle';
}

function normalizeChoice(field, value) {
  const text = String(value ?? '').toLowerCase();
  return field.choices.includes(text) ? text : field.default;
}

function pixels(value) {
  const n = toNumber(value);
  return Number.isFinite(n) ? Math.round(n) : 0;
}

// Per kind: the value a stored value loads as, and the value a present field of a
// change gives over the loaded one.
const KINDS = {
  flag: {
    load: (f, v, currentRev) => (f.perRevision && !currentRev) || typeof v !== 'boolean' ? f.default : v,
    merge: (f, v) => Boolean(v),
  },
  anchor: {
    load: (f, v) => (blank(v) ? f.default : normalizePrefAnchor(v)),
    merge: (f, v, loaded) => (v === null || v === '' ? loaded : normalizePrefAnchor(v)),
  },
  percent: {
    load: (f, v) => clamp(missing(toNumber(v)) ? f.default : toNumber(v), f.range),
    merge: (f, v, loaded) => (missing(toNumber(v)) ? loaded : clamp(toNumber(v), f.range)),
  },
  size: {
    load: (f, v) => clampSize(f, missing(toNumber(v)) ? f.default : toNumber(v)),
    merge: (f, v) => clampSize(f, toNumber(v)),
  },
  choice: {
    load: normalizeChoice,
    merge: normalizeChoice,
  },
  pixels: {
    load: (f, v) => pixels(v),
    merge: (f, v) => pixels(v),
  },
};

export const normalizePrefValue = (field, value) => KINDS[field.kind].merge(field, value, field.default);

const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

// The record in the stored field order, `modules.crafting` following `craftingEnabled`.
function withModules(values, modules) {
  return { ...values, modules: { ...modules, crafting: values.craftingEnabled } };
}

// The settings that a stored object reads as.
export function normalizePrefs(stored) {
  const s = isObject(stored) ? stored : {};
  const currentRev = s.prefsRev === PREFS_REV;
  const m = isObject(s.modules) ? s.modules : {};
  const values = {};
  for (const f of PREF_FIELDS) values[f.key] = KINDS[f.kind].load(f, s[f.key], currentRev);
  const modules = {};
  for (const { key } of MODULE_FIELDS) modules[key] = m[key] !== false;
  return withModules(values, modules);
}

function storage() {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

export function loadPrefs() {
  let stored = null;
  try {
    const text = storage()?.getItem(PREFS_KEY);
    if (text) stored = JSON.parse(text);
  } catch {
    stored = null;
  }
  return normalizePrefs(stored);
}

export function savePrefs(change = {}) {
  const loaded = loadPrefs();
  const c = isObject(change) ? change : {};
  const values = {};
  for (const f of PREF_FIELDS) {
    const value = c[f.key];
    values[f.key] = value === undefined ? loaded[f.key] : KINDS[f.kind].merge(f, value, loaded[f.key]);
  }
  const modules = {};
  const cm = isObject(c.modules) ? c.modules : {};
  for (const { key } of MODULE_FIELDS) modules[key] = cm[key] === undefined ? loaded.modules[key] : Boolean(cm[key]);
  const result = withModules(values, modules);
  try {
    storage()?.setItem(PREFS_KEY, JSON.stringify({ ...result, prefsRev: PREFS_REV }));
  } catch {
    // A refused write is not fatal: the change is still published, and the next read
    // returns what was stored before.
  }
  return result;
}
