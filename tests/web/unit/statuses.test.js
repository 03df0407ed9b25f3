import { beforeEach, describe, expect, it } from 'vitest';
import { LAYOUT_KEY, defaultLayoutStore } from '../../../web/assets/shared/overlayLayout.js';
import { normalizePrefs } from '../../../web/assets/panel/prefs.js';
import { buildHudStatus, buildMiniMapStatus, buildTrackerStatus } from '../../../web/assets/panel/statuses.js';
import { installMemoryStorage } from './memoryStorage.js';

let storage;
beforeEach(() => {
  storage = installMemoryStorage();
});

const prefs = (over = {}) => ({ ...normalizePrefs({ prefsRev: 2 }), ...over });
const placedStore = () => {
  const store = defaultLayoutStore();
  store.profiles.push({ id: 'p2', name: 'Second', slots: { hud: { xPct: 10, yPct: 20 }, crafting: { xPct: 1, yPct: 2 }, tracker: { xPct: 30, yPct: 40 }, minimap: { xPct: 50, yPct: 60 } } });
  store.activeId = 'p2';
  store.userPlaced = true;
  return store;
};

describe('status builders', () => {
  it('sends compact only while the HUD is on', () => {
    expect(buildHudStatus(prefs({ enabled: false, compact: true })).compact).toBe(false);
    expect(buildHudStatus(prefs({ enabled: true, compact: true })).compact).toBe(true);
  });

  it('copies craftingEnabled into the HUD modules', () => {
    const p = prefs({ craftingEnabled: false });
    expect(buildHudStatus(p).modules.crafting).toBe(false);
  });

  it('carries no layout until the overlays are user-placed', () => {
    storage.setItem(LAYOUT_KEY, JSON.stringify({ ...placedStore(), userPlaced: false }));
    expect(buildHudStatus(prefs())).not.toHaveProperty('layout');
    expect(buildTrackerStatus(prefs())).not.toHaveProperty('layout');
    expect(buildMiniMapStatus(prefs())).not.toHaveProperty('layout');
  });

  it('carries the active profile slots once user-placed', () => {
    storage.setItem(LAYOUT_KEY, JSON.stringify(placedStore()));
    expect(buildHudStatus(prefs()).layout).toEqual({ xPct: 10, yPct: 20 });
    expect(buildTrackerStatus(prefs()).layout).toEqual({ xPct: 30, yPct: 40 });
    expect(buildMiniMapStatus(prefs()).layout).toEqual({ xPct: 50, yPct: 60 });
  });

  it.each([
    ['olund', 75, 75],
    ['custom', 62.4, 62],
    ['sondral', 10, 95],
    ['harlow', 10, 55],
  ])('tracker yield for %s with custom %s is %s', (method, custom, pct) => {
    const status = buildTrackerStatus(prefs({ refineryMethod: method, refineryCustomPct: custom }));
    expect(status).toMatchObject({ yieldPct: pct, refineryMethod: method });
  });
});
