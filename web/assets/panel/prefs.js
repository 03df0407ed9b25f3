// The control panel's settings (`OverlayPrefs`), kept in local storage. Readers default
// and clamp every field; writers merge a partial change over what is stored and write
// the whole record at once.
import { normalizeRefineryMethod } from '../shared/refinery.js';

export const PREFS_KEY = 'vdr.overlay.prefs.v1';
export const PREFS_REV = 2;

export const ANCHORS = Object.freeze([
  'top-left',
  'top-center',
  'top-right',
  'left-middle',
  'right-middle',
  'lower-left',
  'lower-right',
]);
const TEXT_COLORS = ['white', 'black', 'green'];
const MODULE_FLAGS = ['hangar', 'ruinVault', 'czMaps', 'czTools', 'guide'];
const BOOLEAN_FIELDS = [
  'enabled',
  'compact',
  'interactive',
  'craftingEnabled',
  'craftingTrackedEnabled',
  'craftingWindowCustom',
  'miniMapEnabled',
];
const OPACITY_FIELDS = ['opacity', 'craftingTrackedOpacity', 'craftingOpacity', 'miniMapOpacity'];
const SCALE_FIELDS = { scale: 1.2, craftingTrackedScale: 1, craftingScale: 1, miniMapScale: 1 };

// Converts as the page's own arithmetic does: numeric text (blanks allowed) to its
// number, blank text, null and false to 0, true to 1, anything else to NaN.
export function toNumber(v) {
  if (typeof v === 'number') return v;
  if (typeof v === 'string') return Number(v);
  if (v === null || v === false) return 0;
  if (v === true) return 1;
  return NaN;
}

const clamp = (n, min, max) => Math.min(max, Math.max(min, n));
const missing = (n) => n === 0 || Number.isNaN(n);

export function clampScale(n) {
  return Number.isFinite(n) ? clamp(n, 0.7, 1.6) : 1;
}

export function clampTextSize(n) {
  return Number.isFinite(n) ? clamp(n, 0.8, 1.8) : 1.2;
}

export function normalizePrefAnchor(value) {
  const text = String(value ?? '').toLowerCase();
  return ANCHORS.includes(text) ? text : 'right-middle';
}

export function normalizeTextColor(value) {
  const text = String(value ?? '').toLowerCase();
  return TEXT_COLORS.includes(text) ? text : 'white';
}

export function normalizeAfkStyle(value) {
  return String(value ?? '').toLowerCase() === 'subtle' ? 'subtle' : 'banner';
}

function percent(value, fallback, min, max) {
  const n = toNumber(value);
  return clamp(missing(n) ? fallback : n, min, max);
}

// Size factors read a zero or no number as the field's default before clamping.
function sizeWithDefault(value, fallback, clampFn = clampScale) {
  const n = toNumber(value);
  return clampFn(missing(n) ? fallback : n);
}

function pixels(value) {
  const n = toNumber(value);
  return Number.isFinite(n) ? Math.round(n) : 0;
}

const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

// Fixes the field order of the stored record.
function ordered(p) {
  return {
    enabled: p.enabled,
    compact: p.compact,
    interactive: p.interactive,
    position: p.position,
    opacity: p.opacity,
    scale: p.scale,
    craftingEnabled: p.craftingEnabled,
    craftingTrackedEnabled: p.craftingTrackedEnabled,
    craftingTrackedPosition: p.craftingTrackedPosition,
    craftingTrackedOpacity: p.craftingTrackedOpacity,
    craftingTrackedScale: p.craftingTrackedScale,
    craftingTrackedTextColor: p.craftingTrackedTextColor,
    craftingTrackedTextSize: p.craftingTrackedTextSize,
    craftingWindowCustom: p.craftingWindowCustom,
    craftingWindowX: p.craftingWindowX,
    craftingWindowY: p.craftingWindowY,
    craftingOpacity: p.craftingOpacity,
    craftingScale: p.craftingScale,
    miniMapEnabled: p.miniMapEnabled,
    miniMapOpacity: p.miniMapOpacity,
    miniMapScale: p.miniMapScale,
    afkStyle: p.afkStyle,
    refineryMethod: p.refineryMethod,
    refineryCustomPct: p.refineryCustomPct,
    modules: {
      hangar: p.modules.hangar,
      ruinVault: p.modules.ruinVault,
      czMaps: p.modules.czMaps,
      czTools: p.modules.czTools,
      guide: p.modules.guide,
      crafting: p.craftingEnabled,
    },
  };
}

// The settings that a stored object reads as. Older revisions get the crafting windows
// switched on, whatever they held.
export function normalizePrefs(stored) {
  const s = isObject(stored) ? stored : {};
  const currentRev = s.prefsRev === PREFS_REV;
  const onUnlessOff = (v) => (currentRev && typeof v === 'boolean' ? v : true);
  const m = isObject(s.modules) ? s.modules : {};
  const modules = {};
  for (const flag of MODULE_FLAGS) modules[flag] = m[flag] !== false;
  const trackerAnchor = s.craftingTrackedPosition;
  return ordered({
    enabled: s.enabled === true,
    compact: s.compact === true,
    interactive: s.interactive !== false,
    position: normalizePrefAnchor(s.position),
    opacity: percent(s.opacity, 92, 40, 100),
    scale: sizeWithDefault(s.scale, SCALE_FIELDS.scale),
    craftingEnabled: onUnlessOff(s.craftingEnabled),
    craftingTrackedEnabled: onUnlessOff(s.craftingTrackedEnabled),
    craftingTrackedPosition:
      trackerAnchor === undefined || trackerAnchor === null || trackerAnchor === ''
        ? 'lower-right'
        : normalizePrefAnchor(trackerAnchor),
    craftingTrackedOpacity: percent(s.craftingTrackedOpacity, 92, 40, 100),
    craftingTrackedScale: sizeWithDefault(s.craftingTrackedScale, SCALE_FIELDS.craftingTrackedScale),
    craftingTrackedTextColor: normalizeTextColor(s.craftingTrackedTextColor),
    craftingTrackedTextSize: sizeWithDefault(s.craftingTrackedTextSize, 1.2, clampTextSize),
    craftingWindowCustom: s.craftingWindowCustom === true,
    craftingWindowX: pixels(s.craftingWindowX),
    craftingWindowY: pixels(s.craftingWindowY),
    craftingOpacity: percent(s.craftingOpacity, 92, 40, 100),
    craftingScale: sizeWithDefault(s.craftingScale, SCALE_FIELDS.craftingScale),
    miniMapEnabled: s.miniMapEnabled === true,
    miniMapOpacity: percent(s.miniMapOpacity, 92, 40, 100),
    miniMapScale: sizeWithDefault(s.miniMapScale, SCALE_FIELDS.miniMapScale),
    afkStyle: normalizeAfkStyle(s.afkStyle),
    refineryMethod: normalizeRefineryMethod(s.refineryMethod),
    refineryCustomPct: percent(s.refineryCustomPct, 75, 5, 100),
    modules,
  });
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

// Applies one present field of a change over the loaded value.
function merged(field, value, loaded) {
  if (BOOLEAN_FIELDS.includes(field)) return Boolean(value);
  if (OPACITY_FIELDS.includes(field)) {
    const n = toNumber(value);
    return missing(n) ? loaded : clamp(n, 40, 100);
  }
  if (field in SCALE_FIELDS) return clampScale(toNumber(value));
  switch (field) {
    case 'position':
    case 'craftingTrackedPosition':
      return value === null || value === '' ? loaded : normalizePrefAnchor(value);
    case 'craftingTrackedTextSize':
      return clampTextSize(toNumber(value));
    case 'craftingTrackedTextColor':
      return normalizeTextColor(value);
    case 'afkStyle':
      return normalizeAfkStyle(value);
    case 'refineryMethod':
      return normalizeRefineryMethod(value);
    case 'craftingWindowX':
    case 'craftingWindowY': {
      const n = toNumber(value);
      return Number.isFinite(n) ? Math.round(n) : 0;
    }
    case 'refineryCustomPct': {
      const n = toNumber(value);
      return missing(n) ? loaded : clamp(n, 5, 100);
    }
    default:
      return loaded;
  }
}

export function savePrefs(change = {}) {
  const loaded = loadPrefs();
  const next = { ...loaded, modules: { ...loaded.modules } };
  const c = isObject(change) ? change : {};
  for (const [field, value] of Object.entries(c)) {
    if (value === undefined || field === 'modules' || !(field in loaded)) continue;
    next[field] = merged(field, value, loaded[field]);
  }
  if (isObject(c.modules)) {
    for (const flag of MODULE_FLAGS) {
      if (c.modules[flag] !== undefined) next.modules[flag] = Boolean(c.modules[flag]);
    }
  }
  const result = ordered(next);
  try {
    storage()?.setItem(PREFS_KEY, JSON.stringify({ ...result, prefsRev: PREFS_REV }));
  } catch {
    // A refused write is not fatal: the change is still published, and the next read
    // returns what was stored before.
  }
  return result;
}
