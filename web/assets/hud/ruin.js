// The vault door on the page: its stored state, its buttons and how it is drawn on
// the Hangar tab and in the Lite strip.
import { clearCountdown, formatClock, holdCountdown, newCountdown } from './clock.js';
import { $, setClassIfChanged, setHidden, setTextIfChanged } from './display.js';
import { parseRuinState, ruinCountdownKey, ruinSnapshot } from './ruinCycle.js';
import { readStore, writeStore } from './store.js';
import { paintVisible } from './view.js';

const RUIN_KEY = 'vdr.czDoor.ruinVault.v3';

let ruinState = parseRuinState(null);
const memory = newCountdown();

export function loadRuinState() {
  ruinState = parseRuinState(readStore(RUIN_KEY));
}

function setRuinState(state) {
  ruinState = state;
  clearCountdown(memory);
  writeStore(RUIN_KEY, JSON.stringify({ synced: state.synced, openedAtMs: state.openedAtMs }));
  paintVisible();
}

export const markRuinOpened = () => setRuinState({ synced: true, openedAtMs: Date.now() });
export const clearRuinSync = () => setRuinState({ synced: false, openedAtMs: 0 });

export function paintRuin(regions) {
  if (!regions.vault && !regions.liteVault) return;
  const snap = ruinSnapshot(ruinState, Date.now());
  const sec = holdCountdown(memory, ruinCountdownKey(snap), snap.leftSec);
  const clock = snap.synced ? formatClock(sec * 1000) : '--:--:--';
  if (regions.vault) {
    setHidden($('ruinUnsynced'), snap.synced);
    setHidden($('ruinSyncedStats'), !snap.synced);
    const badge = $('ruinBadge');
    setTextIfChanged(badge, snap.label);
    setClassIfChanged(badge, 'ruin-badge ' + snap.color);
    const phaseVal = $('ruinPhaseVal');
    setTextIfChanged(phaseVal, snap.label);
    setClassIfChanged(phaseVal, 'val ' + snap.color);
    setTextIfChanged($('ruinLeftLbl'), snap.open ? 'Open for' : 'Opens in');
    setTextIfChanged($('ruinLeftVal'), clock);
    setTextIfChanged($('ruinNextLbl'), snap.open ? 'Opened UTC' : 'Next open UTC');
    setTextIfChanged($('ruinNextVal'), snap.synced ? (snap.open ? snap.thisUtc : snap.nextUtc) : '--:--');
  }
  if (regions.liteVault) {
    setTextIfChanged($('liteRuinTimer'), clock);
    const litePhase = $('liteRuinPhase');
    setTextIfChanged(litePhase, snap.label);
    setClassIfChanged(litePhase, 'phase ' + snap.color);
  }
}
