import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  LAYOUT_KEY,
  activeLayoutProfile,
  anchorSlot,
  clampPct,
  defaultLayoutProfile,
  defaultLayoutStore,
  deleteLayoutProfile,
  layoutStoreFromAnchors,
  loadLayoutStore,
  markUserPlaced,
  newLayoutProfileId,
  normalizeLayoutProfile,
  saveLayoutStore,
  snapPct,
  upsertLayoutProfile,
} from '../../../web/assets/shared/overlayLayout.js';
import { installMemoryStorage } from './memoryStorage.js';

const DEFAULT_SLOTS = {
  hud: { xPct: 71, yPct: 19 },
  crafting: { xPct: 18, yPct: 11 },
  tracker: { xPct: 81, yPct: 49 },
  minimap: { xPct: 1, yPct: 79 },
};

describe('clampPct and snapPct', () => {
  it.each([
    [91.96, 92], [93, 92], [-0.04, 0], [12.345, 12.3], [12.35, 12.4], [0.05, 0.1],
    [NaN, 0], [Infinity, 0], ['50', 0], [null, 0],
  ])('clampPct(%s) = %s', (v, out) => {
    expect(clampPct(v)).toBe(out);
  });

  it.each([
    [73, undefined, 74], [91, undefined, 92], [-1, undefined, 0], [72.2, undefined, 72], [95, undefined, 92],
    [12, 5, 10], [12.5, 5, 15], [10, 0, 0], [10, -2, 0], [NaN, 2, 0],
  ])('snapPct(%s, %s) = %s', (v, step, out) => {
    expect(snapPct(v, step)).toBe(out);
  });
});

describe('anchorSlot', () => {
  it.each([
    ['top-left', 28, 62, [1, 1]],
    ['top-center', 28, 62, [36, 1]],
    ['top-right', 28, 62, [71, 1]],
    ['left-middle', 28, 62, [1, 19]],
    ['right-middle', 28, 62, [71, 19]],
    ['lower-left', 28, 62, [1, 37]],
    ['lower-right', 28, 62, [71, 37]],
    ['top-center', 18, 50, [41, 1]],
    ['right-middle', 18, 50, [81, 25]],
    ['lower-left', 18, 50, [1, 49]],
    ['nowhere', 18, 50, [41, 1]],
    ['Right-Middle', 28, 62, [36, 1]], // compared as given: not normalised here
    ['lower-right', 120, 120, [0, 0]], // a box larger than the screen stays on it
  ])('%s with %sx%s sits at %j', (anchor, w, h, [x, y]) => {
    expect(anchorSlot(anchor, w, h)).toEqual({ xPct: x, yPct: y });
  });
});

describe('profiles', () => {
  it('builds the default profile and store afresh each time', () => {
    expect(defaultLayoutProfile()).toEqual({ id: 'default', name: 'Default', slots: DEFAULT_SLOTS });
    const a = defaultLayoutStore();
    a.profiles[0].slots.hud.xPct = 5;
    expect(defaultLayoutStore()).toEqual({ activeId: 'default', profiles: [defaultLayoutProfile()], userPlaced: false });
  });

  it('normalises a profile against the fallback', () => {
    const fallback = defaultLayoutProfile();
    const p = normalizeLayoutProfile(
      { id: 'x'.repeat(60), name: 'n'.repeat(50), slots: { hud: { xPct: '12.36', yPct: null }, crafting: { xPct: 'abc', yPct: 150 }, other: { xPct: 1, yPct: 1 } } },
      fallback,
    );
    expect(p.id).toBe('x'.repeat(48));
    expect(p.name).toBe('n'.repeat(40));
    expect(p.slots).toEqual({ ...DEFAULT_SLOTS, hud: { xPct: 12.4, yPct: 19 }, crafting: { xPct: 0, yPct: 92 } });
    expect(normalizeLayoutProfile(null, fallback)).toEqual(fallback);
    expect(normalizeLayoutProfile({ id: 7, name: '' }, fallback)).toMatchObject({ id: '7', name: 'Default' });
  });

  it('builds the first store from the anchors', () => {
    const store = layoutStoreFromAnchors('top-left', 'right-middle');
    expect(store.userPlaced).toBe(false);
    expect(store.profiles[0].slots).toEqual({ ...DEFAULT_SLOTS, hud: { xPct: 1, yPct: 1 }, tracker: { xPct: 81, yPct: 25 } });
    expect(layoutStoreFromAnchors('right-middle', 'lower-right')).toEqual(defaultLayoutStore());
  });

  it('makes ids from the clock in base 36', () => {
    vi.spyOn(Date, 'now').mockReturnValue(1735689600000);
    expect(newLayoutProfileId()).toBe('layout-' + (1735689600000).toString(36));
    expect(newLayoutProfileId()).toMatch(/^layout-[0-9a-z]{8}$/);
    vi.restoreAllMocks();
  });
});

describe('loadLayoutStore', () => {
  const stored = (obj) => JSON.stringify(obj);
  it.each([
    ['no text', undefined],
    ['empty text', ''],
    ['not JSON', '{oops'],
    ['JSON null', 'null'],
    ['a number', '5'],
  ])('%s reads as the default store', (_what, text) => {
    installMemoryStorage();
    expect(loadLayoutStore(text)).toEqual(defaultLayoutStore());
  });

  it('keeps userPlaced when the profiles are empty', () => {
    expect(loadLayoutStore(stored({ activeId: 'gone', profiles: [], userPlaced: true }))).toEqual({
      ...defaultLayoutStore(),
      userPlaced: true,
    });
  });

  it('falls back to the first profile when the active id names none', () => {
    const text = stored({ activeId: 'gone', profiles: [{ id: 'a', name: 'A' }, { id: 'b', name: 'B' }] });
    expect(loadLayoutStore(text).activeId).toBe('a');
    expect(loadLayoutStore(stored({ profiles: [{ id: 'b' }] })).activeId).toBe('b');
  });

  it('keeps duplicate ids and normalises empty entries', () => {
    const store = loadLayoutStore(stored({ activeId: 'a', profiles: [{ id: 'a', name: 'One' }, null, { id: 'a', name: 'Two' }], userPlaced: 'yes' }));
    expect(store.profiles.map((p) => [p.id, p.name])).toEqual([['a', 'One'], ['default', 'Default'], ['a', 'Two']]);
    expect(store.userPlaced).toBe(false);
  });

  it('reads the stored text and survives a refused write', () => {
    const storage = installMemoryStorage();
    const store = upsertLayoutProfile(defaultLayoutStore(), { id: 'p1', name: 'Mine', slots: DEFAULT_SLOTS });
    saveLayoutStore(store);
    expect(loadLayoutStore()).toEqual(store);
    storage.refuseWrites = true;
    expect(() => saveLayoutStore(defaultLayoutStore())).not.toThrow();
    expect(JSON.parse(storage.getItem(LAYOUT_KEY))).toEqual(store);
  });
});

describe('store operations', () => {
  const profile = (id, name) => ({ id, name, slots: DEFAULT_SLOTS });

  it('upserts by id, makes the profile active and sorts by name, stably', () => {
    let store = { activeId: 'default', profiles: [], userPlaced: true };
    store = upsertLayoutProfile(store, profile('a1', 'Alpha'));
    store = upsertLayoutProfile(store, profile('b1', 'beta'));
    const before = JSON.stringify(store);
    const next = upsertLayoutProfile(store, profile('a2', 'Alpha'));
    expect(next.profiles.map((p) => p.id)).toEqual(['a1', 'a2', 'b1']);
    expect(next.activeId).toBe('a2');
    expect(next.userPlaced).toBe(true);
    expect(JSON.stringify(store)).toBe(before);
    const replaced = upsertLayoutProfile(next, { id: 'a1', name: 'Alpha', slots: { hud: { xPct: 200, yPct: 3.14159 } } });
    expect(replaced.profiles.filter((p) => p.id === 'a1')).toHaveLength(1);
    expect(replaced.profiles.find((p) => p.id === 'a1').slots.hud).toEqual({ xPct: 92, yPct: 3.1 });
  });

  it('deletes profiles and picks the next active one', () => {
    const three = { activeId: 'b', profiles: [profile('a', 'A'), profile('b', 'B'), profile('c', 'C')], userPlaced: true };
    expect(deleteLayoutProfile(three, 'b')).toMatchObject({ activeId: 'a', userPlaced: true });
    expect(deleteLayoutProfile(three, 'c').activeId).toBe('b');
    expect(deleteLayoutProfile({ activeId: 'a', profiles: [profile('a', 'A')], userPlaced: true }, 'a')).toEqual(defaultLayoutStore());
    expect(three.profiles).toHaveLength(3);
  });

  it('marks a copy as user-placed', () => {
    const store = defaultLayoutStore();
    const placed = markUserPlaced(store);
    expect(placed.userPlaced).toBe(true);
    expect(store.userPlaced).toBe(false);
  });

  it('finds the active profile, else the first, else the default', () => {
    const a = profile('a', 'A');
    const b = profile('b', 'B');
    expect(activeLayoutProfile({ activeId: 'b', profiles: [a, b] })).toBe(b);
    expect(activeLayoutProfile({ activeId: 'x', profiles: [a, b] })).toBe(a);
    expect(activeLayoutProfile({ activeId: 'x', profiles: [] })).toEqual(defaultLayoutProfile());
  });
});

beforeEach(() => installMemoryStorage());
afterEach(() => {
  delete globalThis.localStorage;
});
