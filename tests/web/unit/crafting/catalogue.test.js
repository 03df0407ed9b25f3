// The bundled catalogue and material cards, as the generator wrote them: every count,
// range and field shape the recipe window and the tracked cards rely on.
import { readFileSync, statSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';

const folder = resolve(dirname(fileURLToPath(import.meta.url)), '../../../../web/crafting');
const read = (name) => JSON.parse(readFileSync(resolve(folder, name), 'utf8'));
const catalogue = read('recipes.json');
const { recipes } = catalogue;
const materialsFile = read('materials.json');
const ingredients = recipes.flatMap((r) => r.ingredients);

const tally = (values) => {
  const out = {};
  for (const v of values) out[String(v)] = (out[String(v)] ?? 0) + 1;
  return out;
};
const span = (values) => [Math.min(...values), Math.max(...values)];
const distinct = (values) => [...new Set(values)];
const byCodeUnits = (a, b) => (a < b ? -1 : a > b ? 1 : 0);
const isTextList = (v) => Array.isArray(v) && v.every((s) => typeof s === 'string' && s.length > 0);

describe('recipes.json', () => {
  it('has its header fields', () => {
    expect(Object.keys(catalogue)).toEqual(['source', 'gameVersion', 'extractedAt', 'count', 'obtainHintsPresent', 'filters', 'recipes']);
    expect(typeof catalogue.source).toBe('string');
    expect(catalogue.gameVersion).toMatch(/\S/);
    expect(catalogue.extractedAt).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    expect(new Date(catalogue.extractedAt).toISOString()).toBe(catalogue.extractedAt);
    expect(catalogue.count).toBe(1589);
    expect(catalogue.obtainHintsPresent).toBe(true);
    const bytes = statSync(resolve(folder, 'recipes.json')).size;
    expect(bytes).toBeGreaterThan(1.0e6);
    expect(bytes).toBeLessThan(1.2e6);
  });

  it('holds 1,589 recipes ordered by name, 1,576 names, 58 categories of 1 to 4 levels', () => {
    expect(recipes).toHaveLength(1589);
    for (let i = 1; i < recipes.length; i += 1) {
      expect(byCodeUnits(recipes[i - 1].nameLower, recipes[i].nameLower)).toBeLessThanOrEqual(0);
    }
    expect(distinct(recipes.map((r) => r.name))).toHaveLength(1576);
    const categories = distinct(recipes.map((r) => r.category));
    expect(categories).toHaveLength(58);
    const levels = categories.map((c) => c.split(' / '));
    expect(levels.every((parts) => parts.every((p) => p.trim() === p && p.length > 0))).toBe(true);
    expect(span(levels.map((parts) => parts.length))).toEqual([1, 4]);
  });

  it('gives every recipe the fields and ranges of its schema', () => {
    const required = ['id', 'name', 'nameLower', 'category', 'craftTimeSec', 'contractors', 'missionTypes',
      'locations', 'lawful', 'hasLawful', 'hasUnlawful', 'resources', 'ingredients'];
    for (const r of recipes) {
      const extra = Object.keys(r).filter((k) => !required.includes(k));
      expect(extra).toEqual('missions' in r ? ['missions', 'missionNames'] : []);
      expect(r.id).toMatch(/^bp_[a-z0-9]+(_[a-z0-9]+)*$/);
      expect(r.nameLower).toBe(r.name.toLowerCase());
      expect(Number.isInteger(r.craftTimeSec)).toBe(true);
      expect([r.contractors, r.missionTypes, r.locations, r.resources].every(isTextList)).toBe(true);
      expect(r.missionTypes.length > 0).toBe('missions' in r);
      expect(r.resources).toEqual(distinct(r.ingredients.map((i) => i.name)).sort(byCodeUnits));
    }
    expect(distinct(recipes.map((r) => r.id))).toHaveLength(1589);
    expect(span(recipes.map((r) => r.id.length))).toEqual([26, 54]);
    expect(span(recipes.map((r) => r.name.length))).toEqual([3, 50]);
    expect(span(recipes.map((r) => r.craftTimeSec))).toEqual([10, 9060]);
    expect(span(recipes.map((r) => r.contractors.length))).toEqual([0, 9]);
    expect(span(recipes.map((r) => r.missionTypes.length))).toEqual([0, 5]);
    expect(span(recipes.map((r) => r.locations.length))).toEqual([0, 12]);
    expect(span(recipes.map((r) => r.resources.length))).toEqual([1, 4]);
  });

  it('awards 702 recipes through missions', () => {
    const awarded = recipes.filter((r) => 'missions' in r);
    expect(awarded).toHaveLength(702);
    expect(awarded.every((r) => Number.isInteger(r.missions) && isTextList(r.missionNames))).toBe(true);
    expect(span(awarded.map((r) => r.missions))).toEqual([1, 30]);
    expect(span(awarded.map((r) => r.missionNames.length))).toEqual([1, 8]);
  });

  it('has the four legality combinations', () => {
    expect(tally(recipes.map((r) => [r.lawful, r.hasLawful, r.hasUnlawful].join('/')))).toEqual({
      '/false/false': 887, 'true/true/false': 547, 'false/false/true': 135, '/true/true': 20,
    });
    expect(tally(recipes.map((r) => r.lawful))).toEqual({ null: 907, true: 547, false: 135 });
  });

  it('lists 4,254 ingredients: one to four per recipe, 66 recipes with a material in two slots', () => {
    expect(ingredients).toHaveLength(4254);
    expect(tally(recipes.map((r) => r.ingredients.length))).toEqual({ 1: 56, 2: 432, 3: 1070, 4: 31 });
    expect(recipes.filter((r) => r.resources.length < r.ingredients.length)).toHaveLength(66);
    expect(recipes.every((r) => r.ingredients.length - r.resources.length <= 1)).toBe(true);
  });

  it.each([
    ['cSCU', 3596, [1, 85]],
    ['SCU', 362, [1, 15]],
    ['unit', 296, [1, 495]],
  ])('has %s on %s ingredients with amounts %j', (unit, count, range) => {
    const amounts = ingredients.filter((i) => i.unit === unit).map((i) => i.amount);
    expect(amounts).toHaveLength(count);
    expect(span(amounts)).toEqual(range);
    expect(amounts.every((a) => a > 0 && /^\d+(\.\d{1,2})?$/.test(String(a)))).toBe(true);
  });

  it('gives every ingredient its four fields and a slot hint', () => {
    for (const i of ingredients) {
      expect(Object.keys(i)).toEqual(['name', 'amount', 'unit', 'obtain']);
      expect(i.obtain).toMatch(/^Slot: [A-Z0-9 ]+ · Min quality (0|1|500)$/);
    }
    expect(distinct(ingredients.map((i) => i.obtain.split(' ').at(-1))).sort()).toEqual(['0', '1', '500']);
  });

  it('offers filter lists of exactly the values the recipes use', () => {
    const used = (field) => distinct(recipes.flatMap((r) => r[field])).sort(byCodeUnits);
    const { filters } = catalogue;
    expect(Object.keys(filters)).toEqual(['contractor', 'missionType', 'location', 'resource', 'legality']);
    const caseless = (a, b) => byCodeUnits(a.toLowerCase(), b.toLowerCase());
    expect(filters.contractor).toEqual(used('contractors').sort(caseless));
    expect(filters.contractor).not.toEqual(used('contractors')); // case matters to the order
    expect(filters.missionType).toEqual(used('missionTypes'));
    expect(filters.location).toEqual(used('locations'));
    expect(filters.resource).toEqual(used('resources'));
    expect(filters.legality).toEqual(['Lawful', 'Unlawful']);
    expect([filters.contractor, filters.missionType, filters.location, filters.resource].map((l) => l.length))
      .toEqual([21, 16, 15, 36]);
    // One place name holds another, so the location filter's loose match shows.
    expect(filters.location.some((a) => filters.location.some((b) => a !== b && a.includes(b)))).toBe(true);
  });
});

describe('materials.json', () => {
  const cards = materialsFile.materials;

  it('holds one card for each of the 36 ingredient names', () => {
    expect(Object.keys(materialsFile)).toEqual(['source', 'disclaimer', 'materials']);
    expect(typeof materialsFile.disclaimer).toBe('string');
    expect(cards.map((c) => c.name).sort(byCodeUnits)).toEqual(catalogue.filters.resource);
    expect(distinct(ingredients.map((i) => i.name))).toHaveLength(36);
    expect(span(cards.map((c) => c.name.length))).toEqual([3, 15]);
  });

  it('has one sentence for where, how and tools, and its availability and notes', () => {
    for (const c of cards) {
      expect(Object.keys(c)).toEqual(['name', 'where', 'how', 'tools', 'availability', ...('notes' in c ? ['notes'] : [])]);
      for (const text of [c.where, c.how, c.tools]) expect(text).toMatch(/^[A-Z][^.]*\.$/);
    }
    expect(tally(cards.map((c) => c.availability))).toEqual({ persistent: 28, mixed: 8 });
    expect(cards.filter((c) => typeof c.notes === 'string' && c.notes.length > 0)).toHaveLength(2);
  });
});
