import { beforeEach, describe, expect, it } from 'vitest';
import { PREFS_KEY, loadPrefs, savePrefs } from '../../../web/assets/panel/prefs.js';
import { installMemoryStorage } from './memoryStorage.js';

let storage;
beforeEach(() => {
  storage = installMemoryStorage();
});

const store = (obj) => storage.setItem(PREFS_KEY, typeof obj === 'string' ? obj : JSON.stringify(obj));
const stored = () => JSON.parse(storage.getItem(PREFS_KEY));

const DEFAULTS = {
  enabled: false,
  compact: false,
  interactive: true,
  position: 'right-middle',
  opacity: 92,
  scale: 1.2,
  craftingEnabled: true,
  craftingTrackedEnabled: true,
  craftingTrackedPosition: 'lower-right',
  craftingTrackedOpacity: 92,
  craftingTrackedScale: 1,
  craftingTrackedTextColor: 'white',
  craftingTrackedTextSize: 1.2,
  craftingWindowCustom: false,
  craftingWindowX: 0,
  craftingWindowY: 0,
  craftingOpacity: 92,
  craftingScale: 1,
  miniMapEnabled: false,
  miniMapOpacity: 92,
  miniMapScale: 1,
  afkStyle: 'banner',
  refineryMethod: 'olund',
  refineryCustomPct: 75,
  modules: { hangar: true, ruinVault: true, czMaps: true, czTools: true, guide: true, crafting: true },
};

describe('loadPrefs', () => {
  it.each([['nothing stored', null], ['empty text', ''], ['not JSON', '{bad'], ['an array', '[1,2]'], ['a number', '7'], ['null', 'null']])(
    '%s gives the defaults',
    (_what, text) => {
      if (text !== null) store(text);
      expect(loadPrefs()).toEqual(DEFAULTS);
    },
  );

  // [field, stored value, loaded value]
  it.each([
    ['opacity', 0, 92],
    ['opacity', 20, 40],
    ['opacity', 150, 100],
    ['opacity', '55', 55],
    ['opacity', ' 61.5 ', 61.5],
    ['opacity', '', 92],
    ['opacity', 'abc', 92],
    ['opacity', true, 40],
    ['scale', 0, 1.2],
    ['scale', 2, 1.6],
    ['scale', '0.9', 0.9],
    ['scale', 'big', 1.2],
    ['craftingTrackedScale', 0, 1],
    ['craftingTrackedTextSize', 0, 1.2],
    ['craftingTrackedTextSize', 3, 1.8],
    ['refineryCustomPct', 2, 5],
    ['refineryCustomPct', 62.4, 62.4],
    ['refineryCustomPct', null, 75],
    ['position', 'TOP-LEFT', 'top-left'],
    ['position', ' top-left', 'right-middle'],
    ['position', 'middle', 'right-middle'],
    ['craftingTrackedPosition', 'nowhere', 'right-middle'],
    ['craftingTrackedPosition', '', 'lower-right'],
    ['craftingTrackedPosition', 'Top-Right', 'top-right'],
    ['craftingTrackedTextColor', 'GREEN', 'green'],
    ['craftingTrackedTextColor', 'pink', 'white'],
    ['afkStyle', 'SUBTLE', 'subtle'],
    ['afkStyle', 'loud', 'banner'],
    ['refineryMethod', 'Proxa', 'proxa'],
    ['refineryMethod', 'alchemy', 'olund'],
    ['craftingWindowX', 12.6, 13],
    ['craftingWindowX', '-40', -40],
    ['craftingWindowX', 'left', 0],
    ['craftingWindowY', 1e12, 1e12],
    ['enabled', 'true', false],
    ['enabled', true, true],
    ['interactive', 0, true],
    ['interactive', false, false],
  ])('stored %s %j loads as %j', (field, value, expected) => {
    store({ [field]: value, prefsRev: 2 });
    expect(loadPrefs()[field]).toEqual(expected);
  });

  it.each([
    [undefined, true],
    [1, true],
    ['2', true],
    [2, false],
  ])('with revision %j a stored crafting switch false loads as %s', (rev, on) => {
    store({ craftingEnabled: false, craftingTrackedEnabled: false, prefsRev: rev });
    const prefs = loadPrefs();
    expect(prefs.craftingEnabled).toBe(on);
    expect(prefs.craftingTrackedEnabled).toBe(on);
    expect(prefs.modules.crafting).toBe(on);
  });

  it('reads module flags as off only when stored false', () => {
    store({ modules: { hangar: false, ruinVault: 0, czMaps: null, crafting: false }, craftingEnabled: true, prefsRev: 2 });
    expect(loadPrefs().modules).toEqual({ hangar: false, ruinVault: true, czMaps: true, czTools: true, guide: true, crafting: true });
  });
});

describe('savePrefs', () => {
  it('writes the whole record in field order with revision 2', () => {
    const result = savePrefs({});
    expect(result).toEqual(DEFAULTS);
    expect(Object.keys(stored())).toEqual([...Object.keys(DEFAULTS), 'prefsRev']);
    expect(stored().prefsRev).toBe(2);
  });

  it('stores the values forced by an older revision, so later choices persist', () => {
    store({ craftingEnabled: false });
    expect(savePrefs({}).craftingEnabled).toBe(true);
    savePrefs({ craftingEnabled: false });
    expect(loadPrefs().craftingEnabled).toBe(false);
  });

  // [change, expected fields of the result]
  it.each([
    [{ scale: 0 }, { scale: 0.7 }],
    [{ scale: 'x' }, { scale: 1 }],
    [{ scale: 1.35 }, { scale: 1.35 }],
    [{ craftingTrackedTextSize: 'x' }, { craftingTrackedTextSize: 1.2 }],
    [{ opacity: 0 }, { opacity: 92 }],
    [{ opacity: 10 }, { opacity: 40 }],
    [{ opacity: '70' }, { opacity: 70 }],
    [{ refineryCustomPct: 0 }, { refineryCustomPct: 75 }],
    [{ refineryCustomPct: 300 }, { refineryCustomPct: 100 }],
    [{ position: '' }, { position: 'right-middle' }],
    [{ position: 'LOWER-LEFT' }, { position: 'lower-left' }],
    [{ position: 'sideways' }, { position: 'right-middle' }],
    [{ craftingWindowX: 'x', craftingWindowY: 10.5 }, { craftingWindowX: 0, craftingWindowY: 11 }],
    [{ enabled: 1, compact: 'yes', interactive: 0 }, { enabled: true, compact: true, interactive: false }],
    [{ enabled: undefined }, { enabled: false }],
    [{ afkStyle: 'Subtle', craftingTrackedTextColor: 'BLACK', refineryMethod: 'CUSTOM' }, { afkStyle: 'subtle', craftingTrackedTextColor: 'black', refineryMethod: 'custom' }],
  ])('savePrefs(%j) gives %j', (change, expected) => {
    expect(savePrefs(change)).toMatchObject(expected);
    expect(loadPrefs()).toMatchObject(expected);
  });

  it('keeps unchanged fields and merges module flags; crafting follows craftingEnabled', () => {
    savePrefs({ opacity: 60, modules: { hangar: false } });
    const result = savePrefs({ craftingEnabled: false, modules: { guide: 0, crafting: true } });
    expect(result.opacity).toBe(60);
    expect(result.modules).toEqual({ hangar: false, ruinVault: true, czMaps: true, czTools: true, guide: false, crafting: false });
  });

  it('keeps the loaded value of an empty position and ignores unknown fields', () => {
    savePrefs({ position: 'top-left' });
    expect(savePrefs({ position: '', bogus: 1 })).not.toHaveProperty('bogus');
    expect(loadPrefs().position).toBe('top-left');
  });

  it('returns the change even when storage refuses the write', () => {
    savePrefs({ opacity: 50 });
    storage.refuseWrites = true;
    expect(savePrefs({ opacity: 80 }).opacity).toBe(80);
    expect(loadPrefs().opacity).toBe(50);
  });
});
