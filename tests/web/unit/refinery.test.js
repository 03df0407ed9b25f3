import { describe, expect, it } from 'vitest';
import {
  REFINERY_METHODS,
  clampYieldPct,
  haveRawValue,
  normalizeRefineryMethod,
  rawForRefined,
  refinedForRaw,
  yieldPctFor,
} from '../../../web/assets/shared/refinery.js';

describe('refinery table', () => {
  it('lists the methods in order with their yields', () => {
    expect(REFINERY_METHODS.map((r) => [r.id, r.yieldPct])).toEqual([
      ['harlow', 55], ['ionofusion', 55], ['qvt', 55],
      ['tallis', 75], ['olund', 75], ['calvane', 75],
      ['proxa', 95], ['wembury', 95], ['sondral', 95],
      ['custom', 75],
    ]);
  });
});

describe('yield arithmetic', () => {
  it.each([
    [3, 75, 4],
    [1, 75, 1.333],
    [1, 55, 1.818],
    [19, 95, 20],
    [1, 4, 20], // 4 % counts as 5 %
    [1, 100.4, 1],
    [3, 'x', 4], // a non-number yield counts as 75 %
    [0, 75, 0],
    [-2, 75, 0],
    [NaN, 75, 0],
  ])('rawForRefined(%s, %s) = %s', (amount, pct, raw) => {
    expect(rawForRefined(amount, pct)).toBe(raw);
  });

  it.each([
    [3, 75, 2.25],
    ['3', 75, 2.25],
    [-1, 75, 0],
    ['abc', 75, 0],
    [0.0015, 100, 0.002], // halves go up at the third decimal
  ])('refinedForRaw(%s, %s) = %s', (raw, pct, refined) => {
    expect(refinedForRaw(raw, pct)).toBe(refined);
  });

  it.each([
    [4, 5], [100.4, 100], [62.5, 63], [62.4, 62], ['80', 75], [NaN, 75], [Infinity, 75],
  ])('clampYieldPct(%s) = %s', (v, pct) => {
    expect(clampYieldPct(v)).toBe(pct);
  });

  it.each([
    ['custom', 62.4, 62], ['custom', 4, 5], ['custom', 'abc', 75], ['custom', '80', 80],
    ['proxa', 10, 95], ['harlow', undefined, 55], ['nope', 90, 75],
  ])('yieldPctFor(%s, %s) = %s', (id, custom, pct) => {
    expect(yieldPctFor(id, custom)).toBe(pct);
  });

  it.each([
    [2.5, 2.5], ['1.23456', 1.235], [-3, 0], ['x', 0], [Infinity, 0],
  ])('haveRawValue(%s) = %s', (v, have) => {
    expect(haveRawValue(v)).toBe(have);
  });
});

describe('normalizeRefineryMethod', () => {
  it.each([
    ['OLUND', 'olund'], ['custom', 'custom'], ['Proxa', 'proxa'],
    ['', 'olund'], [undefined, 'olund'], ['unknown', 'olund'], [' proxa', 'olund'],
  ])('%s reads as %s', (v, id) => {
    expect(normalizeRefineryMethod(v)).toBe(id);
  });
});
