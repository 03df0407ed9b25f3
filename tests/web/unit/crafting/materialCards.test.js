import { describe, expect, it } from 'vitest';
import {
  availabilityText,
  buildMaterialMap,
  materialCardFor,
  materialKey,
} from '../../../../web/assets/crafting/materialCards.js';

const file = {
  source: 'test',
  materials: [
    { name: 'Vexox Ore', where: 'Belts.', how: 'Mine it.', tools: 'A laser.', availability: 'persistent' },
    { name: 'Tin Gas', where: 'Clouds.', how: 'Scoop it.', tools: 'A scoop.', availability: 'mixed', notes: 'Seasonal.' },
    { where: 'nowhere' },
    { name: '   ', where: 'blank' },
    null,
    'Lanox',
    { name: 'Odd', where: 7, how: ['x'], tools: null, availability: {}, notes: 3 },
  ],
};

describe('materialKey', () => {
  it.each([
    ['  Vexox   ORE ', 'vexox ore'],
    ['Tin\t\nGas', 'tin gas'],
    ['', ''],
    [undefined, ''],
    [12, ''],
  ])('materialKey(%j) = %j', (name, key) => {
    expect(materialKey(name)).toBe(key);
  });
});

describe('material cards', () => {
  const map = buildMaterialMap(file);

  it('keys the named entries and reads every field as text', () => {
    expect([...map.keys()]).toEqual(['vexox ore', 'tin gas', 'odd']);
    expect(map.get('odd')).toEqual({ name: 'Odd', where: '', how: '', tools: '', availability: '', notes: '' });
    expect(map.get('tin gas').notes).toBe('Seasonal.');
  });

  it('finds a card under extra blanks and capitals', () => {
    expect(materialCardFor(map, ' VEXOX  ore').where).toBe('Belts.');
  });

  it.each([
    ['  Lanox ', 'Lanox'],
    ['   ', 'Unknown'],
    [undefined, 'Unknown'],
  ])('gives %j the stand-in card named %j', (name, shown) => {
    expect(materialCardFor(map, name)).toEqual({
      name: shown,
      where: '-',
      how: '-',
      tools: '-',
      availability: 'mixed',
      notes: 'No bundled sourcing card for this name yet.',
    });
  });

  it.each([
    ['a materials list that is not a list', { materials: 'Vexox' }],
    ['a file that is not an object', 'Vexox'],
    ['no file', undefined],
  ])('builds an empty map from %s', (_, data) => {
    expect(buildMaterialMap(data).size).toBe(0);
  });

  it('falls back without a map', () => {
    expect(materialCardFor(undefined, 'Vexox Ore').name).toBe('Vexox Ore');
  });
});

describe('availabilityText', () => {
  it.each([
    ['persistent', 'Persistent — available any time'],
    ['event', 'Event only'],
    ['contract', 'Contract / mission only'],
    ['mixed', 'Mixed — persistent and contract/event sources'],
    ['toString', 'Mixed — persistent and contract/event sources'],
    [undefined, 'Mixed — persistent and contract/event sources'],
  ])('availabilityText(%j) = %j', (value, text) => {
    expect(availabilityText(value)).toBe(text);
  });
});
