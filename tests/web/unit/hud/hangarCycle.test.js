import { describe, expect, test } from 'vitest';
import { FALLBACK_CFG, NO_SNAPSHOT, deriveHangarCfg, hangarSnapshot, parseZorvelAppJs, phaseLeftLabel } from '../../../../web/assets/hud/hangarCycle.js';

const T0 = Date.parse(FALLBACK_CFG.initialOpenTime);
const cfg = deriveHangarCfg(FALLBACK_CFG);
const OPEN = cfg.openDurationMs;
const CLOSE = cfg.closeDurationMs;
const CYCLE = cfg.cycleDurationMs;

describe('deriveHangarCfg', () => {
  test('splits the drifted cycle by the design minutes', () => {
    expect(cfg).toEqual({
      initialOpenTimeMs: T0,
      cycleDriftMs: 1027,
      designOnlineMin: 65,
      designOfflineMin: 120,
      cycleDurationMs: 11101027,
      openDurationMs: 3900361,
      closeDurationMs: 7200666,
    });
  });

  const base = { initialOpenTimeMs: T0, cycleDriftMs: 0, designOnlineMin: 60, designOfflineMin: 120 };
  test.each([
    ['no object', null],
    ['a text', 'cfg'],
    ['a start before late 2023', { ...base, initialOpenTimeMs: 1600000000000 }],
    ['a start that is no date', { ...base, initialOpenTimeMs: undefined, initialOpenTime: 'soon' }],
    ['zero open minutes', { ...base, designOnlineMin: 0 }],
    ['negative closed minutes', { ...base, designOfflineMin: -1 }],
    ['minutes as words', { ...base, designOnlineMin: 'many' }],
    ['a drift that is no number', { ...base, cycleDriftMs: 'x' }],
    ['a drift that eats the cycle', { ...base, cycleDriftMs: -10800000 }],
    ['a drift that leaves a closed phase of no length', { ...base, designOfflineMin: 1, cycleDriftMs: -3659999 }],
  ])('rejects %s', (_name, raw) => {
    expect(deriveHangarCfg(raw)).toBeNull();
  });

  test('takes the opening as a date text when no number is given, and numbers as text', () => {
    expect(deriveHangarCfg({ initialOpenTime: '2026-07-28T18:57:04.432Z', cycleDriftMs: '0', designOnlineMin: '60', designOfflineMin: 120 })).toMatchObject({
      initialOpenTimeMs: T0,
      openDurationMs: 3600000,
      closeDurationMs: 7200000,
    });
  });
});

describe('parseZorvelAppJs', () => {
  const script = [
    'const INITIAL_OPEN_TIME = new Date("2026-07-28T14:57:04.432-04:00");',
    'const CYCLE_DRIFT_MS = -250;',
    'const DESIGN_ONLINE_MIN = 70;',
    "const DESIGN_OFFLINE_MIN=120; alert('never run');",
  ].join('\n');

  test('reads the four constants out of the text', () => {
    expect(parseZorvelAppJs(script)).toMatchObject({ initialOpenTimeMs: T0, cycleDriftMs: -250, designOnlineMin: 70, designOfflineMin: 120 });
  });

  test.each([
    ['without the opening', script.replace(/INITIAL_OPEN_TIME.*\n/, '')],
    ['without the drift', script.replace('CYCLE_DRIFT_MS', 'DRIFT')],
    ['with negative minutes only', script.replace('ONLINE_MIN = 70', 'ONLINE_MIN = -70')],
    ['empty', ''],
    ['null', null],
  ])('gives nothing for a script %s', (_name, text) => {
    expect(parseZorvelAppJs(text)).toBeNull();
  });
});

describe('hangarSnapshot', () => {
  const G = 'green';
  const K = 'black';
  const R = 'red';
  test.each([
    ['start of the open phase', 0, 'green', 'Hangar Open', [G, G, G, G, G], OPEN],
    ['a lamp out at each twelfth of 65', Math.ceil((12 * OPEN) / 65), 'green', 'Hangar Open', [G, G, G, G, K], null],
    ['one lamp left', Math.ceil((48 * OPEN) / 65), 'green', 'CLOSING SOON', [G, K, K, K, K], null],
    ['last minutes of the open phase', OPEN - 100000, 'green', 'CLOSING SOON', [K, K, K, K, K], 100000],
    ['start of the closed phase', OPEN, 'red', 'Hangar Closed', [R, R, R, R, R], CLOSE],
    ['a fifth charged', OPEN + Math.ceil(CLOSE / 5), 'red', 'CHARGING', [G, R, R, R, R], null],
    ['three fifths charged', OPEN + Math.ceil((3 * CLOSE) / 5), 'red', 'OPENING SOON', [G, G, G, R, R], null],
    ['four fifths charged', OPEN + Math.ceil((4 * CLOSE) / 5), 'red', 'READY FOR INSERTION', [G, G, G, G, R], null],
    ['one second before the next opening', CYCLE - 1000, 'red', 'READY FOR INSERTION', [G, G, G, G, R], 1000],
    ['one second before the configured start', -1000, 'red', 'READY FOR INSERTION', [G, G, G, G, R], 1000],
  ])('%s', (_name, offset, phase, status, lights, left) => {
    const snap = hangarSnapshot(cfg, T0 + offset);
    expect([snap.phase, snap.status, snap.lightColors, snap.hangarOpen]).toEqual([phase, status, lights, phase === 'green']);
    if (left !== null) expect(snap.phaseRemainingMs).toBe(left);
  });

  test('counts cycles from the start, before it too', () => {
    expect(hangarSnapshot(cfg, T0 + 2 * CYCLE + 5).cycleIndex).toBe(2);
    expect(hangarSnapshot(cfg, T0 - 1).cycleIndex).toBe(-1);
    expect(hangarSnapshot(cfg, T0 + CYCLE / 2).cycleProgress).toBeCloseTo(0.5);
  });

  test('without a configuration the clock is unknown', () => {
    expect(hangarSnapshot(null, T0)).toBe(NO_SNAPSHOT);
    expect(phaseLeftLabel(NO_SNAPSHOT.phase)).toBe('Phase left');
    expect([phaseLeftLabel('green'), phaseLeftLabel('red')]).toEqual(['Closes in', 'Opens in']);
  });
});
