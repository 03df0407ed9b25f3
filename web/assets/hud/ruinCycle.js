// The Ruin Station vault door: open for a minute, closed for twenty, repeating from
// the opening the user marked on this shard.
import { pad2 } from './clock.js';

const OPEN_SEC = 60;
const CYCLE_SEC = 1260;
const CLOSING_SEC = 10;
const NOT_SYNCED = Object.freeze({ synced: false, openedAtMs: 0 });

// The stored state; anything but a synced record with a positive opening is not synced.
export function parseRuinState(text) {
  if (!text) return NOT_SYNCED;
  try {
    const stored = JSON.parse(text);
    const opened = stored ? Number(stored.openedAtMs) : NaN;
    if (stored && stored.synced === true && Number.isFinite(opened) && opened > 0) return { synced: true, openedAtMs: opened };
  } catch {
    // Unreadable: not synced.
  }
  return NOT_SYNCED;
}

export function ruinSlotUtc(ms) {
  const d = new Date(ms);
  return pad2(d.getUTCHours()) + ':' + pad2(d.getUTCMinutes());
}

export function ruinSnapshot(state, at) {
  if (!state.synced || !state.openedAtMs) {
    return { synced: false, phase: 'unknown', color: 'unknown', label: 'UNKNOWN', open: false, leftSec: 0, thisUtc: '--:--', nextUtc: '--:--', cycle: 0 };
  }
  const elapsed = Math.max(0, Math.floor((at - state.openedAtMs) / 1000));
  const inCycle = elapsed % CYCLE_SEC;
  const cycle = Math.floor(elapsed / CYCLE_SEC);
  const thisOpen = state.openedAtMs + cycle * CYCLE_SEC * 1000;
  const times = { synced: true, thisUtc: ruinSlotUtc(thisOpen), nextUtc: ruinSlotUtc(thisOpen + CYCLE_SEC * 1000), cycle };
  if (inCycle < OPEN_SEC) {
    const leftSec = OPEN_SEC - inCycle;
    const closing = leftSec <= CLOSING_SEC;
    return { ...times, phase: closing ? 'closing' : 'open', label: closing ? 'CLOSING' : 'OPEN', color: 'green', open: true, leftSec };
  }
  return { ...times, phase: 'closed', label: 'CLOSED', color: 'red', open: false, leftSec: CYCLE_SEC - inCycle };
}

// The countdown memory's key: open and closing count as one phase.
export function ruinCountdownKey(snap) {
  return (snap.phase === 'unknown' ? 'unknown' : snap.open ? 'open' : 'closed') + ':' + snap.cycle;
}
