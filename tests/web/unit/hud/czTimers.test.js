import { describe, expect, test } from 'vitest';
import { advanceCzTimers, loadCzTimers, timerStartText, timerStateText, toolRemainSec } from '../../../../web/assets/hud/czTimers.js';

const NOW = Date.UTC(2026, 2, 3, 10, 15, 0);
const running = (timers) => timers.filter((t) => t.running).map((t) => [t.id, t.endsAt]);

describe('loadCzTimers', () => {
  test('seventeen idle timers when nothing is stored', () => {
    const timers = loadCzTimers(null, NOW);
    expect(timers).toHaveLength(17);
    expect(timers[0]).toEqual({ id: 'cz0', zone: 'Checkmate', category: 'Blue Keycards', label: 'Terminal 1', durationMs: 900000, remainMs: 900000, running: false, endsAt: 0 });
    expect(running(timers)).toEqual([]);
  });

  const later = NOW + 600000;
  test.each([
    ['matched by id', [{ id: 'cz3', zone: 'Checkmate', running: true, endsAt: later }], [['cz3', later]]],
    ['matched by zone, category and label', [{ id: 'old', zone: 'Ruin Station', category: 'Keycards', label: 'The Last Resort', running: true, endsAt: later }], [['cz7', later]]],
    ['ended before now', [{ id: 'cz0', zone: 'Checkmate', running: true, endsAt: NOW }], []],
    ['running as text', [{ id: 'cz0', zone: 'Checkmate', running: 'yes', endsAt: later }], []],
    ['an end that is no number', [{ id: 'cz0', zone: 'Checkmate', running: true, endsAt: 'later' }], []],
    ['matching nothing', [{ id: 'cz99', zone: 'Gone', category: 'Gone', label: 'Gone', running: true, endsAt: later }], []],
    ['a first record without a zone', [{ id: 'cz1' }, { id: 'cz0', zone: 'Checkmate', running: true, endsAt: later }], []],
    ['a record that is no object', [{ id: 'cz5', zone: 'Checkmate' }, null, { id: 'cz0', zone: 'Checkmate', running: true, endsAt: later }], []],
  ])('stored records %s', (_name, records, expected) => {
    expect(running(loadCzTimers(JSON.stringify(records), NOW))).toEqual(expected);
  });

  test.each([['[{"id":'], ['{"cz0":{"running":true}}'], ['[]']])('unreadable text %s loads all idle', (text) => {
    expect(running(loadCzTimers(text, NOW))).toEqual([]);
  });

  test('keeps the catalogue texts and durations and takes the remaining time from the end', () => {
    const [t] = loadCzTimers(JSON.stringify([{ id: 'cz0', zone: 'Checkmate', label: 'Renamed', durationMs: 5, remainMs: 1, running: true, endsAt: NOW + 1500 }]), NOW);
    expect([t.label, t.durationMs, t.remainMs]).toEqual(['Terminal 1', 900000, 1500]);
  });
});

describe('advanceCzTimers', () => {
  test('ends the timers whose end has come and leaves the others running', () => {
    const timers = loadCzTimers(JSON.stringify([{ id: 'cz0', zone: 'Checkmate', running: true, endsAt: NOW + 1000 }, { id: 'cz3', zone: 'Checkmate', running: true, endsAt: NOW + 5000 }]), NOW);
    expect(advanceCzTimers(timers, NOW + 999)).toEqual([]);
    expect(timers[0].remainMs).toBe(1);
    const finished = advanceCzTimers(timers, NOW + 1000);
    expect(finished.map((t) => t.id)).toEqual(['cz0']);
    expect([finished[0].running, finished[0].endsAt, finished[0].remainMs]).toEqual([false, 0, 900000]);
    expect(running(timers)).toEqual([['cz3', NOW + 5000]]);
    expect(toolRemainSec(timers[3], NOW + 1001)).toBe(3);
    expect(toolRemainSec(timers[0], NOW + 1001)).toBe(900);
  });

  test('cards read Running or Ready with the cycle, and Restart or Start', () => {
    const [idle] = loadCzTimers(null, NOW);
    expect([timerStateText(idle), timerStartText(idle)]).toEqual(['Ready | 00:15:00 cycle', 'Start']);
    const busy = { ...idle, running: true, endsAt: NOW + 1 };
    expect([timerStateText(busy), timerStartText(busy)]).toEqual(['Running | 00:15:00 cycle', 'Restart']);
  });
});
