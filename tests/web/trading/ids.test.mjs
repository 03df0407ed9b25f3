// The stored id lists on their own.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { MAX_IDS, mergeMoxIds } from '../../../web/assets/trading/store.js';

test('merged id lists: new first, each once, numbers only, room for 16 chats of 20 messages and more', () => {
  assert.deepEqual(mergeMoxIds([3, '4', 3, 'x', null, Infinity], [4, 1, 2]), [3, 4, 1, 2]);
  const many = Array.from({ length: 1100 }, (_, i) => i);
  const merged = mergeMoxIds(many.slice(0, 320), many.slice(320));
  assert.equal(MAX_IDS, 1024);
  assert.equal(merged.length, 1024);
  assert.deepEqual(merged.slice(0, 2), [0, 1]);
  assert.equal(merged.at(-1), 1023);
});
