import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  CRAFT_TRACKED_KEY,
  buildTrackedCard,
  isEditedCard,
  isOnOverlay,
  loadTracked,
  matNeedInfo,
  parseHaveRaw,
  patchTrackedMat,
  rawNeedFromRefined,
  rescaleTrackedCard,
  serializeTracked,
} from '../../../../web/assets/crafting/craftingTrackedUi.js';
import { MAX_CARD_DEPTH, MAX_TRACKED_TEXT } from '../../../../web/assets/crafting/trackedCards.js';

const plate = {
  id: 'bp_frame_vexox_plate',
  name: 'Vexox Plate',
  craftTimeSec: 90,
  ingredients: [
    { name: 'Vexox', amount: 1.25, unit: 'cSCU', obtain: 'Slot: FRAME · Min quality 0' },
    { name: 'Tin Gas', amount: 1.04, unit: 'SCU', obtain: 'Slot: CORE · Min quality 500' },
  ],
};

afterEach(() => {
  vi.useRealTimers();
});

describe('buildTrackedCard', () => {
  it.each([
    [0, 1], ['', 1], ['abc', 1], [-5, 1], [undefined, 1], [2.7, 2], [150, 99], ['3', 3], [0.4, 1],
  ])('quantity %j gives %s crafts', (quantity, qty) => {
    expect(buildTrackedCard(plate, quantity).qty).toBe(qty);
  });

  it.each([
    [3, [3.75, 3.12]],
    [7, [8.75, 7.28]],
  ])('scales the amounts to %s crafts in three decimals', (quantity, amounts) => {
    expect(buildTrackedCard(plate, quantity).mats.map((m) => m.amount)).toEqual(amounts);
  });

  it('keys the card by recipe id, creation time in base 36 and five random characters', () => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date('2026-12-16T10:00:00.000Z'));
    const stamp = Date.now().toString(36);
    const card = buildTrackedCard(plate, 1);
    expect(card.trackId).toMatch(new RegExp(`^bp_frame_vexox_plate:${stamp}:[0-9a-z]{5}$`));
    expect(card).toEqual({
      trackId: card.trackId,
      recipeId: 'bp_frame_vexox_plate',
      name: 'Vexox Plate',
      craftTimeSec: 90,
      qty: 1,
      overlayVisible: true,
      mats: [
        { name: 'Vexox', amount: 1.25, unit: 'cSCU', obtain: 'Slot: FRAME · Min quality 0', done: false },
        { name: 'Tin Gas', amount: 1.04, unit: 'SCU', obtain: 'Slot: CORE · Min quality 500', done: false },
      ],
    });
  });

  it('carries the missions only when the recipe has them', () => {
    const awarded = buildTrackedCard({ ...plate, missions: 3, missionNames: ['The Rosu Star'] }, 1);
    expect([awarded.missions, awarded.missionNames]).toEqual([3, ['The Rosu Star']]);
    expect('missions' in buildTrackedCard(plate, 1)).toBe(false);
    expect('missionNames' in buildTrackedCard(plate, 1)).toBe(false);
  });

  it('reads a recipe without ingredients, or with broken ones, as having no materials', () => {
    expect(buildTrackedCard({ ...plate, ingredients: 'Vexox' }, 1).mats).toEqual([]);
    expect(buildTrackedCard({ ...plate, ingredients: [null, 4] }, 1).mats).toEqual([]);
    expect(buildTrackedCard(undefined, 1).mats).toEqual([]);
  });
});

describe('loadTracked and serializeTracked', () => {
  it.each([
    ['no text', undefined],
    ['an empty text', ''],
    ['a JSON object', '{"trackId":"a"}'],
    ['the JSON null', 'null'],
    ['a text that does not parse', '[{"trackId":'],
    ['a number that is not text', 42],
  ])('%s gives an empty list', (_, text) => {
    expect(loadTracked(text)).toEqual([]);
  });

  it('reads an absent or odd overlay flag as shown and keeps false', () => {
    const text = JSON.stringify([{ trackId: 'a' }, { trackId: 'b', overlayVisible: false }, { trackId: 'c', overlayVisible: 'no' }]);
    expect(loadTracked(text).map((c) => c.overlayVisible)).toEqual([true, false, true]);
  });

  it('skips elements that are not card objects', () => {
    expect(loadTracked('[1, null, "card", [], {"trackId":"a","mats":"none"}]')).toEqual([
      { trackId: 'a', mats: 'none', overlayVisible: true },
    ]);
  });

  it('skips a card nested too deep to save again and keeps the others', () => {
    const deep = '{"trackId":"deep","extra":' + '['.repeat(100000) + ']'.repeat(100000) + '}';
    const list = loadTracked(`[${deep},{"trackId":"ok"}]`);
    expect(list.map((c) => c.trackId)).toEqual(['ok']);
    expect(serializeTracked(list)).toBe('[{"trackId":"ok","overlayVisible":true}]');
  }, 60000); // parsing a hundred thousand levels takes seconds on a busy machine

  it('keeps cards up to the depth limit with every unknown field', () => {
    const nested = (levels) => JSON.parse('{"a":'.repeat(levels) + '1' + '}'.repeat(levels));
    const card = { trackId: 'a', extra: nested(MAX_CARD_DEPTH - 1), overlayVisible: true };
    expect(loadTracked(JSON.stringify([card]))).toEqual([card]);
    expect(loadTracked(JSON.stringify([{ ...card, extra: nested(MAX_CARD_DEPTH) }]))).toEqual([]);
  });

  it('refuses a list text far longer than any real list', () => {
    const card = JSON.stringify({ trackId: 'a', note: 'x'.repeat(MAX_TRACKED_TEXT) });
    expect(loadTracked(`[${card}]`)).toEqual([]);
  });

  it('writes compact JSON and stores under one page-storage key', () => {
    expect(serializeTracked([{ trackId: 'a', qty: 2 }])).toBe('[{"trackId":"a","qty":2}]');
    expect(serializeTracked('not a list')).toBe('[]');
    expect(CRAFT_TRACKED_KEY).toBe('vdr.crafting.tracked.v1');
  });

  it.each([
    [{ overlayVisible: false }, false], [{}, true], [{ overlayVisible: 0 }, true], [null, false], ['card', false],
  ])('isOnOverlay(%j) = %s', (card, shown) => {
    expect(isOnOverlay(card)).toBe(shown);
  });
});

describe('rescaleTrackedCard', () => {
  const recipe = { id: 'bp_r', ingredients: [{ name: 'Vexox', amount: 3, unit: 'cSCU', obtain: 'Slot: A · Min quality 0' }] };
  const card = {
    trackId: 'bp_r:x:y',
    recipeId: 'bp_r',
    qty: 2,
    pinnedBy: 'another page',
    mats: [{ name: 'Vexox', amount: 6, unit: 'cSCU', obtain: 'Slot: A · Min quality 0', done: true, haveRaw: 4.5, note: 'x' }],
  };

  it.each([
    ['the recipe', recipe],
    ['the card alone when the recipe is missing', undefined],
    ['the card alone when the recipe has no ingredients', { id: 'bp_r', ingredients: [] }],
  ])('takes the amounts per craft from %s and keeps done and haveRaw', (_, source) => {
    expect(rescaleTrackedCard(card, source, 5)).toEqual({
      trackId: 'bp_r:x:y',
      recipeId: 'bp_r',
      qty: 5,
      pinnedBy: 'another page',
      overlayVisible: true,
      mats: [{ name: 'Vexox', amount: 15, unit: 'cSCU', obtain: 'Slot: A · Min quality 0', done: true, haveRaw: 4.5 }],
    });
  });

  it.each([[0, 1], ['abc', 1], [-5, 1], [2.7, 2], [150, 99]])('quantity %j gives %s crafts', (quantity, qty) => {
    expect(rescaleTrackedCard(card, recipe, quantity).qty).toBe(qty);
  });

  it('uses the card amount itself when its old quantity is not above 0', () => {
    expect(rescaleTrackedCard({ ...card, qty: 0 }, undefined, 2).mats[0].amount).toBe(12);
    expect(rescaleTrackedCard({ ...card, qty: 'two' }, undefined, 2).mats[0].amount).toBe(12);
  });

  it('gives both rows of a material listed twice the later row’s done mark and raw amount', () => {
    const twice = {
      qty: 1,
      mats: [
        { name: 'Vexox', amount: 2, unit: 'cSCU', obtain: 'Slot: A', done: false, haveRaw: 1 },
        { name: 'Tin Gas', amount: 1, unit: 'SCU', obtain: 'Slot: B', done: true, haveRaw: 9 },
        { name: 'Vexox', amount: 4, unit: 'cSCU', obtain: 'Slot: C', done: true, haveRaw: 7 },
      ],
    };
    const rows = rescaleTrackedCard(twice, undefined, 2).mats;
    expect(rows.map((m) => [m.name, m.amount, m.done, m.haveRaw])).toEqual([
      ['Vexox', 4, true, 7], ['Tin Gas', 2, true, 9], ['Vexox', 8, true, 7],
    ]);
    const laterWithout = { qty: 1, mats: [twice.mats[0], { ...twice.mats[2], haveRaw: undefined, done: false }] };
    expect(rescaleTrackedCard(laterWithout, undefined, 1).mats.map((m) => ['haveRaw' in m, m.done])).toEqual([
      [false, false], [false, false],
    ]);
  });

  it('reads a card that is not an object or whose mats are not a list as empty', () => {
    expect(rescaleTrackedCard(null, recipe, 2)).toEqual({
      qty: 2,
      overlayVisible: true,
      mats: [{ name: 'Vexox', amount: 6, unit: 'cSCU', obtain: 'Slot: A · Min quality 0', done: false }],
    });
    expect(rescaleTrackedCard({ ...card, mats: 'Vexox' }, undefined, 2).mats).toEqual([]);
    expect(rescaleTrackedCard({ ...card, mats: [null, 3] }, undefined, 2).mats).toEqual([]);
  });
});

describe('patchTrackedMat', () => {
  const twin = { name: 'Vexox', amount: 2, unit: 'cSCU', obtain: 'Slot: A', done: false };
  const list = [
    'not a card',
    { trackId: 'other', mats: [{ ...twin }] },
    { trackId: 't', extra: 1, mats: [{ ...twin }, { ...twin, obtain: 'Slot: B' }, { ...twin, amount: 4 }, null] },
    { trackId: 'broken', mats: 'Vexox' },
  ];

  it('ticks every row equal in name and amount on that card only', () => {
    const out = patchTrackedMat(list, 't', twin, { done: true });
    expect(out[2].mats.map((m) => m?.done)).toEqual([true, true, false, undefined]);
    expect(out[2].extra).toBe(1);
    expect(out[0]).toBe(list[0]);
    expect(out[1]).toBe(list[1]);
    expect(list[2].mats[0].done).toBe(false);
  });

  it('sets and removes the raw amount', () => {
    const withRaw = patchTrackedMat(list, 't', twin, { haveRaw: 1.5 });
    expect(withRaw[2].mats[0].haveRaw).toBe(1.5);
    const without = patchTrackedMat(withRaw, 't', twin, { haveRaw: undefined });
    expect('haveRaw' in without[2].mats[0]).toBe(false);
  });

  it('reads mats that are not a list as empty and a list that is not one as no cards', () => {
    expect(patchTrackedMat(list, 'broken', twin, { done: true })[3].mats).toEqual([]);
    expect(patchTrackedMat('[]', 't', twin, { done: true })).toEqual([]);
  });

  // Only a hand-edited file holds cards without a trackId: each is its own card.
  it.each([
    ['no trackId', undefined],
    ['an empty trackId', ''],
    ['a trackId that is not a text', 7],
  ])('finds a card with %s by its place in the list only', (_, trackId) => {
    const keyless = (extra) => ({ ...(trackId === undefined ? {} : { trackId }), ...extra, mats: [{ ...twin }] });
    const hand = [keyless({ name: 'A' }), { trackId: 'k', mats: [{ ...twin }] }, keyless({ name: 'B' })];
    const out = patchTrackedMat(hand, trackId, twin, { done: true }, 2);
    expect(out.map((c) => c.mats[0].done)).toEqual([false, false, true]);
    expect(patchTrackedMat(hand, trackId, twin, { done: true }, 1)).toEqual(hand);
    expect(patchTrackedMat(hand, trackId, twin, { done: true })).toEqual(hand);
    expect(hand.map((c, i) => isEditedCard(c, i, trackId, 0))).toEqual([true, false, false]);
  });
});

describe('raw amount field', () => {
  it.each([
    ['1,5', 1.5], [' 2.25 ', 2.25], ['0', 0], ['.5', 0.5], ['3.', 3], ['1.23456', 1.23456],
    ['+2', 2], ['1e3', 1000], ['0x10', 16], ['2,5e1', 25], [' -0 ', 0],
    ['-1', undefined], ['-0.5', undefined], ['abc', undefined], ['1.2.3', undefined],
    ['', undefined], ['   ', undefined], ['1,5,3', undefined], ['Infinity', undefined], ['NaN', undefined],
    ['9'.repeat(400), undefined], [7, undefined],
  ])('parseHaveRaw(%j) = %s', (text, value) => {
    expect(parseHaveRaw(text)).toBe(value);
  });
});

describe('matNeedInfo', () => {
  it.each([
    [{ name: 'Vexox', amount: 3, haveRaw: 1.23456 }, 75,
      { have: 1.235, need: 4, refined: 0.926, line: 'Vexox  1.235 / 4 raw',
        needLine: 'Need 4 raw → 3 refined (recipe)', hint: 'Your 1.235 raw → ~0.926 refined at this yield' }],
    [{ name: 'Tin Gas', amount: 1 }, 55,
      { have: 0, need: 1.818, refined: 0, line: 'Tin Gas  0 / 1.818 raw',
        needLine: 'Need 1.818 raw → 1 refined (recipe)', hint: 'Your 0 raw → ~0 refined at this yield' }],
    [{ name: 'Vexox', amount: 19, haveRaw: -2 }, 95,
      { have: 0, need: 20, refined: 0, line: 'Vexox  0 / 20 raw',
        needLine: 'Need 20 raw → 19 refined (recipe)', hint: 'Your 0 raw → ~0 refined at this yield' }],
    [null, 75,
      { have: 0, need: 0, refined: 0, line: '  0 / 0 raw',
        needLine: 'Need 0 raw → 0 refined (recipe)', hint: 'Your 0 raw → ~0 refined at this yield' }],
  ])('matNeedInfo(%j, %s)', (material, pct, info) => {
    expect(matNeedInfo(material, pct)).toEqual(info);
  });
});

describe('rawNeedFromRefined', () => {
  it.each([
    [3, 0, 4], // 0 reads as 75 %
    [3, 55, 5.455],
    [3, 4, 60], // clamped to 5 %
    [3, 55.5, 5.405], // the percent is not rounded
    [3, 'x', 4],
    [3, 250, 3],
    [-1, 75, 0],
    ['abc', 75, 0],
  ])('rawNeedFromRefined(%j) at %j %% = %s', (amount, pct, raw) => {
    expect(rawNeedFromRefined(amount, pct)).toBe(raw);
  });
});
