// The contested-zone support timers: the catalogue, how stored records merge with it,
// and how running timers advance.
import { formatClock } from './clock.js';

const MS15 = 900000;
const MS30 = 1800000;
// [zone, category, label, duration]
const CZ_CATALOG = [
  ['Checkmate', 'Blue Keycards', 'Terminal 1', MS15],
  ['Checkmate', 'Blue Keycards', 'Terminal 2', MS15],
  ['Checkmate', 'Blue Keycards', 'Terminal 3', MS15],
  ['Checkmate', 'Compboards', 'Tablet 1', MS30],
  ['Checkmate', 'Compboards', 'Tablet 2', MS30],
  ['Checkmate', 'Compboards', 'Tablet 3', MS30],
  ['Ruin Station', 'Keycards', 'The Crypt', MS30],
  ['Ruin Station', 'Keycards', 'The Last Resort', MS30],
  ['Ruin Station', 'Keycards', 'The Wasteland', MS30],
  ['Ruin Station', 'Compboards', 'Tablet 5', MS30],
  ['Ruin Station', 'Compboards', 'Tablet 6', MS30],
  ['Obituary', 'Blue Keycards', 'Terminal 1', MS15],
  ['Obituary', 'Blue Keycards', 'Terminal 2', MS15],
  ['Obituary', 'Compboards', 'Tablet 4', MS30],
  ['Obituary', 'Compboards', 'Tablet 7', MS30],
  ['TOLV-WARDNEX', 'Red Keycards', '-3-4', MS30],
  ['TOLV-WARDNEX', 'Red Keycards', '-3-5', MS30],
];

export function idleTimer(t) {
  t.running = false;
  t.endsAt = 0;
  t.remainMs = t.durationMs;
}

export function startTimer(t, now) {
  t.running = true;
  t.endsAt = now + t.durationMs;
  t.remainMs = t.durationMs;
}

export function defaultCzTimers() {
  return CZ_CATALOG.map(([zone, category, label, durationMs], i) => ({
    id: 'cz' + i,
    zone,
    category,
    label,
    durationMs,
    remainMs: durationMs,
    running: false,
    endsAt: 0,
  }));
}

// Catalogue timers with the running ends of the stored records that match them by id
// or by zone, category and label. Texts and durations always come from the catalogue.
function mergeStored(stored) {
  return defaultCzTimers().map((t) => {
    let match = null;
    for (const el of stored) {
      if (!el || typeof el !== 'object') throw new Error('stored timer is no object');
      if (el.id === t.id || (el.zone === t.zone && el.category === t.category && el.label === t.label)) {
        match = el;
        break;
      }
    }
    const endsAt = match ? Number(match.endsAt) : 0;
    if (match && match.running === true && endsAt > 0) {
      t.running = true;
      t.endsAt = endsAt;
    }
    return t;
  });
}

// The timers from their stored text at moment `now`; anything unreadable loads all idle.
export function loadCzTimers(text, now) {
  let timers = defaultCzTimers();
  try {
    const stored = text ? JSON.parse(text) : null;
    if (Array.isArray(stored) && stored.length && stored[0] && stored[0].zone) timers = mergeStored(stored);
  } catch {
    timers = defaultCzTimers();
  }
  for (const t of timers) {
    if (!t.running || !t.endsAt || t.endsAt <= now) idleTimer(t);
    else t.remainMs = t.endsAt - now;
  }
  return timers;
}

export function toolRemainSec(t, now) {
  if (!t.running) return Math.floor(t.durationMs / 1000);
  return Math.max(0, Math.floor((t.endsAt - now) / 1000));
}

// Advances the running timers to `now`; the ones that reached their end become idle
// and are returned.
export function advanceCzTimers(timers, now) {
  const finished = [];
  for (const t of timers) {
    if (!t.running || !t.endsAt) continue;
    t.remainMs = Math.max(0, t.endsAt - now);
    if (t.remainMs === 0) {
      idleTimer(t);
      finished.push(t);
    }
  }
  return finished;
}

export const timerStateText = (t) => (t.running ? 'Running' : 'Ready') + ' | ' + formatClock(t.durationMs) + ' cycle';
export const timerStartText = (t) => (t.running ? 'Restart' : 'Start');
