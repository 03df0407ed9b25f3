// Layout model shared by the control panel and the layout editor: overlay slots in
// percent of the screen (so a layout lands in the same place at any resolution), the
// named profiles that hold them and their store in local storage.

export const LAYOUT_KINDS = Object.freeze(['hud', 'crafting', 'tracker', 'minimap']);
export const LAYOUT_LABELS = Object.freeze({ hud: 'Ops HUD', crafting: 'Crafting', tracker: 'Tracker', minimap: 'Mini Map' });
export const EDITOR_BOXES = Object.freeze({
  hud: Object.freeze({ wPct: 22, hPct: 38 }),
  crafting: Object.freeze({ wPct: 36, hPct: 42 }),
  tracker: Object.freeze({ wPct: 16, hPct: 32 }),
  minimap: Object.freeze({ wPct: 18, hPct: 20 }),
});
export const ANCHOR_BOXES = Object.freeze({
  hud: Object.freeze({ wPct: 28, hPct: 62 }),
  crafting: Object.freeze({ wPct: 64, hPct: 78 }),
  tracker: Object.freeze({ wPct: 18, hPct: 50 }),
  minimap: Object.freeze({ wPct: 20, hPct: 20 }),
});
export const SNAP_PCT = 2;
export const LAYOUT_KEY = 'vdr.overlay.layout.v1';

const MAX_PCT = 92;
const ID_MAX = 48;
const NAME_MAX = 40;

// One decimal, halves towards positive infinity, within 0..92 (an overlay's corner
// never sits so far right or low that the overlay leaves the screen).
export function clampPct(v) {
  if (typeof v !== 'number' || !Number.isFinite(v)) return 0;
  return Math.min(MAX_PCT, Math.max(0, Math.round(v * 10) / 10));
}

export function snapPct(v, step = SNAP_PCT) {
  if (typeof v !== 'number' || !Number.isFinite(v) || !(step > 0)) return 0;
  return clampPct(Math.round(v / step) * step);
}

// The slot that puts a w x h box at an anchor, 1 % away from the screen edges it touches.
export function anchorSlot(anchor, w, h) {
  const right = clampPct(Math.max(0, 100 - w - 1));
  const bottom = clampPct(Math.max(0, 100 - h - 1));
  const centreX = clampPct((100 - w) / 2);
  const centreY = clampPct((100 - h) / 2);
  switch (anchor) {
    case 'top-left':
      return { xPct: 1, yPct: 1 };
    case 'top-right':
      return { xPct: right, yPct: 1 };
    case 'lower-right':
      return { xPct: right, yPct: bottom };
    case 'right-middle':
      return { xPct: right, yPct: centreY };
    case 'left-middle':
      return { xPct: 1, yPct: centreY };
    case 'lower-left':
      return { xPct: 1, yPct: bottom };
    default:
      return { xPct: centreX, yPct: 1 };
  }
}

function anchorSlotFor(kind, anchor) {
  return anchorSlot(anchor, ANCHOR_BOXES[kind].wPct, ANCHOR_BOXES[kind].hPct);
}

export function defaultLayoutProfile() {
  const crafting = ANCHOR_BOXES.crafting;
  return {
    id: 'default',
    name: 'Default',
    slots: {
      hud: anchorSlotFor('hud', 'right-middle'),
      crafting: { xPct: clampPct((100 - crafting.wPct) / 2), yPct: clampPct((100 - crafting.hPct) / 2) },
      tracker: anchorSlotFor('tracker', 'lower-right'),
      minimap: anchorSlotFor('minimap', 'lower-left'),
    },
  };
}

export function defaultLayoutStore() {
  return { activeId: 'default', profiles: [defaultLayoutProfile()], userPlaced: false };
}

// A numeric text counts as its number; every other non-number is no number.
function slotNumber(v) {
  if (typeof v === 'number') return v;
  if (typeof v === 'string' && v.trim() !== '') return Number(v);
  return NaN;
}

const present = (v) => v !== null && v !== undefined;
const isObject = (v) => v !== null && typeof v === 'object';

export function normalizeLayoutProfile(profile, fallback) {
  const p = isObject(profile) ? profile : {};
  const pSlots = isObject(p.slots) ? p.slots : {};
  const slots = {};
  for (const kind of LAYOUT_KINDS) {
    const own = isObject(pSlots[kind]) ? pSlots[kind] : {};
    const base = fallback.slots[kind];
    slots[kind] = {
      xPct: clampPct(slotNumber(present(own.xPct) ? own.xPct : base.xPct)),
      yPct: clampPct(slotNumber(present(own.yPct) ? own.yPct : base.yPct)),
    };
  }
  const id = present(p.id) ? String(p.id) : '';
  const name = present(p.name) ? String(p.name) : '';
  return { id: (id || fallback.id).slice(0, ID_MAX), name: (name || fallback.name).slice(0, NAME_MAX), slots };
}

function storage() {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

function storedLayoutText() {
  try {
    return storage()?.getItem(LAYOUT_KEY) ?? null;
  } catch {
    return null;
  }
}

export function loadLayoutStore(text) {
  const source = typeof text === 'string' ? text : storedLayoutText();
  if (!source) return defaultLayoutStore();
  try {
    const data = JSON.parse(source);
    if (!isObject(data)) return defaultLayoutStore();
    const fallback = defaultLayoutProfile();
    const profiles =
      Array.isArray(data.profiles) && data.profiles.length > 0
        ? data.profiles.map((p) => normalizeLayoutProfile(p, fallback))
        : [fallback];
    const stored = present(data.activeId) ? String(data.activeId) : '';
    const activeId = stored && profiles.some((p) => p.id === stored) ? stored : profiles[0].id;
    return { activeId, profiles, userPlaced: data.userPlaced === true };
  } catch {
    return defaultLayoutStore();
  }
}

export function saveLayoutStore(store) {
  try {
    storage()?.setItem(LAYOUT_KEY, JSON.stringify(store));
  } catch {
    // A full or unavailable storage keeps what it had; the next read returns that.
  }
}

export function activeLayoutProfile(store) {
  const profiles = store && Array.isArray(store.profiles) ? store.profiles : [];
  return profiles.find((p) => p.id === store.activeId) || profiles[0] || defaultLayoutProfile();
}

function copyProfile(p) {
  const slots = {};
  for (const [kind, slot] of Object.entries(p.slots)) slots[kind] = { ...slot };
  return { ...p, slots };
}

export function upsertLayoutProfile(store, profile) {
  const added = normalizeLayoutProfile(profile, defaultLayoutProfile());
  const profiles = store.profiles.filter((p) => p.id !== added.id).map(copyProfile);
  profiles.push(added);
  profiles.sort((a, b) => a.name.localeCompare(b.name));
  return { activeId: added.id, profiles, userPlaced: store.userPlaced };
}

export function deleteLayoutProfile(store, id) {
  const profiles = store.profiles.filter((p) => p.id !== id).map(copyProfile);
  if (profiles.length === 0) return defaultLayoutStore();
  const activeId = store.activeId === id ? profiles[0].id : store.activeId;
  return { activeId, profiles, userPlaced: store.userPlaced };
}

export function markUserPlaced(store) {
  return { ...store, profiles: store.profiles.map(copyProfile), userPlaced: true };
}

export function newLayoutProfileId() {
  return 'layout-' + Date.now().toString(36);
}

export function layoutStoreFromAnchors(hudAnchor, trackerAnchor) {
  const store = defaultLayoutStore();
  const slots = store.profiles[0].slots;
  slots.hud = anchorSlotFor('hud', hudAnchor);
  slots.tracker = anchorSlotFor('tracker', trackerAnchor);
  return store;
}
