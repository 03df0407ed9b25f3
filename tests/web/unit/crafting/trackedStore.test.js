// The tracked list's two copies: the native answer wins and is mirrored into page
// storage; page storage stands in only when the native side cannot answer.
import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import {
  CRAFT_TRACKED_KEY,
  loadTrackedFromNative,
  loadTrackedLocal,
  saveTracked,
  storeTrackedLocal,
  trackedSaveFailureText,
} from '../../../../web/assets/crafting/craftingTrackedUi.js';
import { installMemoryStorage } from '../memoryStorage.js';

let storage;
let calls;
function nativeSide(answers) {
  calls = [];
  globalThis.__VDR__ = {
    invoke(cmd, args) {
      calls.push([cmd, args]);
      const a = answers[cmd];
      return a instanceof Error ? Promise.reject(a.message) : Promise.resolve(a);
    },
  };
}

beforeEach(() => {
  storage = installMemoryStorage();
});
afterEach(() => {
  delete globalThis.__VDR__;
});

describe('loading', () => {
  test.each([
    ['the native list', '[{"trackId":"n"}]', ['n']],
    ['an empty native list over a stored one', '[]', []],
    ['a native answer that is not a list', 12, []],
  ])('%s', async (_, answer, ids) => {
    storeTrackedLocal([{ trackId: 'local' }]);
    nativeSide({ vdr_crafting_tracked_get: answer });
    const list = await loadTrackedFromNative();
    expect(list.map((c) => c.trackId)).toEqual(ids);
    expect(loadTrackedLocal().map((c) => c.trackId)).toEqual(ids);
  });

  test('page storage when the command fails or there is no native side', async () => {
    storeTrackedLocal([{ trackId: 'local' }]);
    nativeSide({ vdr_crafting_tracked_get: new Error('boom') });
    expect((await loadTrackedFromNative()).map((c) => c.trackId)).toEqual(['local']);
    delete globalThis.__VDR__;
    expect((await loadTrackedFromNative()).map((c) => c.trackId)).toEqual(['local']);
  });

  test("the caller's fallback stands in for page storage only when the command fails", async () => {
    storeTrackedLocal([{ trackId: 'local' }]);
    const held = () => [{ trackId: 'held' }];
    nativeSide({ vdr_crafting_tracked_get: new Error('boom') });
    expect((await loadTrackedFromNative(held)).map((c) => c.trackId)).toEqual(['held']);
    expect(loadTrackedLocal().map((c) => c.trackId)).toEqual(['local']);
    nativeSide({ vdr_crafting_tracked_get: '[{"trackId":"n"}]' });
    expect((await loadTrackedFromNative(held)).map((c) => c.trackId)).toEqual(['n']);
  });
});

describe('saving', () => {
  test('page storage first, then the whole list to the native side; failures are ignored', async () => {
    nativeSide({ vdr_crafting_tracked_set: new Error('disk full') });
    storage.refuseWrites = true;
    await saveTracked([{ trackId: 'a', overlayVisible: true }]);
    expect(calls).toEqual([['vdr_crafting_tracked_set', { json: '[{"trackId":"a","overlayVisible":true}]' }]]);
    storage.refuseWrites = false;
    await saveTracked([]);
    expect(storage.getItem(CRAFT_TRACKED_KEY)).toBe('[]');
  });

  test.each([
    ['kept', { vdr_crafting_tracked_set: null }, null],
    ['refused by the native side', { vdr_crafting_tracked_set: new Error('No space left on device (os error 28)') },
      'No space left on device (os error 28)'],
  ])('answers whether the native side %s the list', async (_, answers, failure) => {
    nativeSide(answers);
    expect(await saveTracked([{ trackId: 'a' }])).toBe(failure);
  });

  test('without a native side the failure is answered too', async () => {
    expect(await saveTracked([{ trackId: 'a' }])).toBe('page API unavailable');
  });

  test('the failure line names why', () => {
    expect(trackedSaveFailureText('No space left on device (os error 28)')).toBe(
      'Could not save the change: No space left on device (os error 28). The list is shown as last saved.');
  });
});
