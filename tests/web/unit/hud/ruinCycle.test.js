import { describe, expect, test } from 'vitest';
import { parseRuinState, ruinCountdownKey, ruinSnapshot } from '../../../../web/assets/hud/ruinCycle.js';

const OPENED = Date.UTC(2026, 2, 3, 10, 15, 30);

describe('parseRuinState', () => {
  test.each([
    [null, false],
    ['', false],
    ['{"synced":true,', false],
    ['null', false],
    ['{"synced":true,"openedAtMs":0}', false],
    ['{"synced":"true","openedAtMs":5}', false],
    ['{"synced":true,"openedAtMs":-5}', false],
    ['{"synced":true,"openedAtMs":"12"}', true],
    [`{"synced":true,"openedAtMs":${OPENED}}`, true],
  ])('%j synced: %s', (text, synced) => {
    expect(parseRuinState(text).synced).toBe(synced);
  });
});

describe('ruinSnapshot', () => {
  const state = { synced: true, openedAtMs: OPENED };
  test.each([
    ['the marked opening', 0, 'open', 'OPEN', 60, '10:15', '10:36'],
    ['ten seconds before closing', 50000, 'closing', 'CLOSING', 10, '10:15', '10:36'],
    ['the door closes', 60000, 'closed', 'CLOSED', 1200, '10:15', '10:36'],
    ['one second before the next opening', 1259000, 'closed', 'CLOSED', 1, '10:15', '10:36'],
    ['the next opening', 1260000, 'open', 'OPEN', 60, '10:36', '10:57'],
    ['a marked opening still to come', -3600000, 'open', 'OPEN', 60, '10:15', '10:36'],
  ])('%s', (_name, offset, phase, label, leftSec, thisUtc, nextUtc) => {
    expect(ruinSnapshot(state, OPENED + offset)).toMatchObject({ phase, label, leftSec, thisUtc, nextUtc, open: phase !== 'closed' });
  });

  test('open and closing share one countdown key per cycle; not synced is unknown', () => {
    const at = (ms) => ruinCountdownKey(ruinSnapshot(state, OPENED + ms));
    expect([at(0), at(55000), at(60000), at(1260000)]).toEqual(['open:0', 'open:0', 'closed:0', 'open:1']);
    const none = ruinSnapshot({ synced: false, openedAtMs: 0 }, OPENED);
    expect([none.label, none.leftSec, none.thisUtc, ruinCountdownKey(none)]).toEqual(['UNKNOWN', 0, '--:--', 'unknown:0']);
  });
});
