import { describe, expect, test } from 'vitest';
import { clearCountdown, formatClock, holdCountdown, newCountdown, utcClockText } from '../../../../web/assets/hud/clock.js';

describe('formatClock', () => {
  test.each([
    [0, '00:00:00'],
    [999, '00:00:00'],
    [1000, '00:00:01'],
    [3599999, '00:59:59'],
    [86400000, '24:00:00'],
    [360000000, '100:00:00'],
    [-5000, '00:00:00'],
    ['61000', '00:01:01'],
    ['soon', '00:00:00'],
    [undefined, '00:00:00'],
  ])('%j reads %s', (ms, text) => {
    expect(formatClock(ms)).toBe(text);
  });
});

test('utcClockText gives the UTC time of day', () => {
  expect(utcClockText(Date.UTC(2026, 0, 2, 3, 4, 5, 999))).toBe('03:04:05');
  expect(utcClockText(Date.UTC(2026, 0, 2, 23, 59, 59))).toBe('23:59:59');
});

describe('holdCountdown', () => {
  test('never rises under one key, follows a new key and starts afresh once cleared', () => {
    const memory = newCountdown();
    const steps = [
      ['open:1', 30, 30],
      ['open:1', 29, 29],
      ['open:1', 35, 29],
      ['open:1', 10, 10],
      ['closed:1', 120, 120],
      ['open:2', 60, 60],
    ];
    for (const [key, sec, shown] of steps) expect(holdCountdown(memory, key, sec)).toBe(shown);
    clearCountdown(memory);
    expect(holdCountdown(memory, 'open:2', 75)).toBe(75);
  });
});
