import { describe, expect, it } from 'vitest';
import {
  PAGE_SIZE,
  applyCraftFilters,
  emptyFilterDraft,
  formatCraftTime,
  fuzzyScore,
  pageSlice,
  recipeMatchesFilters,
  totalPages,
} from '../../../../web/assets/crafting/craftingTrackedUi.js';

describe('fuzzyScore', () => {
  it.each([
    ['', 'Vexox Plate', '', 0],
    ['   ', 'Vexox Plate', '', 0],
    [' VEXOX plate ', 'Vexox Plate', 'vexox plate', 1000],
    ['steel', 'Steel Helm Mk 2', '', 790], // ten characters longer than the query
    ['alt', 'Cobalt', 'cobalt', 497], // first found at position 3
    ['gel gel', 'Gel and gel cap', '', 160], // one word twice, each counted
    ['frame heavy', 'Heavy Armor Frame', '', 160],
    ['plate', 'Heavy Frame', '', 0],
    ['eavy', 'Heavy', '', 499],
    ['xyz', 'Abc', 'xyz', 1000], // the lower-case name is what is searched
    ['iron', ' Iron', '', 499], // the name is not trimmed
    ['iron', 42, null, 0], // a name that is not text matches nothing
  ])('fuzzyScore(%j, %j, %j) = %s', (query, name, lower, score) => {
    expect(fuzzyScore(query, name, lower)).toBe(score);
  });
});

const recipe = (fields) => ({
  id: 'bp_test',
  name: 'Test',
  contractors: [],
  missionTypes: [],
  locations: [],
  resources: ['Vexox'],
  lawful: null,
  hasLawful: false,
  hasUnlawful: false,
  ...fields,
});
const filters = (fields) => ({ ...emptyFilterDraft(), ...fields });

describe('recipeMatchesFilters', () => {
  const atRing = recipe({ locations: ['Chinde Station Inner Ring'] });
  const atStation = recipe({ locations: ['Wuzond Relay', 'Chinde Station'] });
  const nowhere = recipe({ locations: [] });
  const noList = recipe({ locations: undefined });

  it.each([
    ['the place itself', 'Chinde Station', [atRing, atStation], [nowhere, noList]],
    ['a part of its name', 'Station Inner', [atRing], [atStation, nowhere]],
    ['a name holding an entry', 'Wuzond Relay North', [atStation], [atRing, nowhere]],
    ['another case', 'chinde station', [], [atRing, atStation]],
    ['no value', '', [atRing, atStation, nowhere, noList], []],
  ])('location filter on %s', (_, location, kept, dropped) => {
    for (const r of kept) expect(recipeMatchesFilters(r, filters({ location }))).toBe(true);
    for (const r of dropped) expect(recipeMatchesFilters(r, filters({ location }))).toBe(false);
  });

  it.each([
    ['contractor', 'contractors'],
    ['missionType', 'missionTypes'],
    ['resource', 'resources'],
  ])('the %s filter reads %s the same way', (key, field) => {
    const r = recipe({ [field]: ['Vohepy Holdings'] });
    expect(recipeMatchesFilters(r, filters({ [key]: 'Vohepy' }))).toBe(true);
    expect(recipeMatchesFilters(r, filters({ [key]: 'vohepy' }))).toBe(false);
    expect(recipeMatchesFilters(recipe({ [field]: [] }), filters({ [key]: 'Vohepy' }))).toBe(false);
    expect(recipeMatchesFilters(recipe({ [field]: [7, null] }), filters({ [key]: 'Vohepy' }))).toBe(false);
  });

  const combos = {
    none: recipe({ lawful: null, hasLawful: false, hasUnlawful: false }),
    lawful: recipe({ lawful: true, hasLawful: true, hasUnlawful: false }),
    unlawful: recipe({ lawful: false, hasLawful: false, hasUnlawful: true }),
    both: recipe({ lawful: null, hasLawful: true, hasUnlawful: true }),
    falseOnly: recipe({ lawful: false, hasLawful: false, hasUnlawful: false }),
    trueOnly: recipe({ lawful: true, hasLawful: false, hasUnlawful: false }),
  };
  it.each([
    ['Lawful', ['lawful', 'both', 'trueOnly']],
    ['Unlawful', ['unlawful', 'both', 'falseOnly']],
    ['', Object.keys(combos)],
    ['Neutral', Object.keys(combos)],
  ])('legality %j keeps %j', (legality, kept) => {
    const got = Object.keys(combos).filter((k) => recipeMatchesFilters(combos[k], filters({ legality })));
    expect(got).toEqual(kept);
  });

  it('needs a score above 0 for a search and every filter to pass', () => {
    const r = recipe({ name: 'Vexox Plate', contractors: ['Rihu Survey'] });
    expect(recipeMatchesFilters(r, filters({ search: 'plate' }))).toBe(true);
    expect(recipeMatchesFilters(r, filters({ search: 'helm' }))).toBe(false);
    expect(recipeMatchesFilters(r, filters({ search: 'plate', contractor: 'Stici' }))).toBe(false);
    expect(recipeMatchesFilters(r, filters({ search: '   ' }))).toBe(true);
  });

  it('reads a missing filter draft as no constraint and refuses a recipe that is not an object', () => {
    expect(recipeMatchesFilters(recipe({}), undefined)).toBe(true);
    expect(recipeMatchesFilters(null, filters({}))).toBe(false);
    expect(recipeMatchesFilters('bp_x', filters({}))).toBe(false);
  });
});

describe('applyCraftFilters', () => {
  const catalogue = [
    { id: 'z', name: 'Zeta Ore' },
    { id: 'b1', name: 'Beta Ore' },
    { id: 'x', name: 'Xeno', contractors: ['Rihu Survey'] },
    { id: 'b2', name: 'Beta Ore', nameLower: '' },
    { id: 'o', name: 'Ore' },
  ];
  const ids = (list) => list.map((r) => r.id);

  it('keeps catalogue order without a query', () => {
    expect(ids(applyCraftFilters(catalogue, filters({ search: '  ' })))).toEqual(['z', 'b1', 'x', 'b2', 'o']);
    expect(ids(applyCraftFilters(catalogue, filters({ contractor: 'Rihu' })))).toEqual(['x']);
  });

  it('orders by score, then name, then catalogue order', () => {
    expect(ids(applyCraftFilters(catalogue, filters({ search: 'ore' })))).toEqual(['o', 'b1', 'b2', 'z']);
  });

  it('gives an empty list for no match or no catalogue', () => {
    expect(applyCraftFilters(catalogue, filters({ search: 'plate' }))).toEqual([]);
    expect(applyCraftFilters(undefined, filters({}))).toEqual([]);
  });
});

describe('paging', () => {
  it.each([
    [0, 1], [-3, 1], [12, 1], [13, 2], [25, 3], [NaN, 1],
  ])('totalPages(%s) = %s', (count, pages) => {
    expect(totalPages(count)).toBe(pages);
  });

  const items = Array.from({ length: 25 }, (_, i) => i);
  it.each([
    [1, items.slice(0, 12)],
    [0, items.slice(0, 12)],
    [2, items.slice(12, 24)],
    [3, [24]],
    [4, []],
  ])('page %s of 25 items', (page, slice) => {
    expect(pageSlice(items, page)).toEqual(slice);
  });

  it('pages twelve at a time unless told otherwise, and an empty list has one empty page', () => {
    expect(PAGE_SIZE).toBe(12);
    expect(pageSlice(items, 2, 10)).toEqual(items.slice(10, 20));
    expect(totalPages(25, 10)).toBe(3);
    expect(totalPages(0)).toBe(1);
    expect(pageSlice([], 1)).toEqual([]);
  });
});

describe('formatCraftTime', () => {
  it.each([
    [59, '59s'], [60, '1m'], [61, '1m 1s'], [90.7, '1m 30s'], [9060, '151m'],
    [0, '—'], [-5, '—'], [NaN, '—'], [Infinity, '—'], [undefined, '—'], [null, '—'], ['90', '—'],
  ])('formatCraftTime(%s) = %s', (seconds, text) => {
    expect(formatCraftTime(seconds)).toBe(text);
  });
});
