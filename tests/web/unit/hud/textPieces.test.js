import { expect, test } from 'vitest';
import { PIECE_MAX, textPieces } from '../../../../web/assets/hud/textPieces.js';

const MAX = 16;

// Each case: the text, and the pieces it is cut into at most MAX characters long.
test.each([
  ['short', ['short']],
  ['', []],
  // After the last line break of a piece's second half, else after its last space.
  ['alpha beta\ngamma delta epsilon', ['alpha beta\n', 'gamma delta ', 'epsilon']],
  ['one two three four five six', ['one two three ', 'four five six']],
  // A break in the first half would leave short pieces: the limit then.
  ['a bcdefghijklmnopqrstuvwxyz', ['a bcdefghijklmno', 'pqrstuvwxyz']],
  // Never between the two halves of a character beyond the basic plane.
  ['abcdefghijklmno\u{1F680}pq', ['abcdefghijklmno', '\u{1F680}pq']],
])('%j', (text, pieces) => {
  expect(textPieces(text, MAX)).toEqual(pieces);
});

test('a megabyte of one line comes back whole, in bounded pieces', () => {
  const text = 'offer '.repeat(200000) + '\nlast line';
  const pieces = textPieces(text);
  expect(pieces.join('')).toBe(text);
  expect(Math.max(...pieces.map((p) => p.length))).toBeLessThanOrEqual(PIECE_MAX);
  expect(pieces.slice(0, -1).every((p) => p.endsWith(' ') || p.endsWith('\n'))).toBe(true);
});
