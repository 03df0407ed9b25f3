// The executive hangar's cycle: its configuration from the hangar site's script, and
// what the cycle shows at a given moment.
export const FALLBACK_CFG = Object.freeze({
  initialOpenTime: '2026-07-28T14:57:04.432-04:00',
  cycleDriftMs: 1027,
  designOnlineMin: 65,
  designOfflineMin: 120,
});
// An opening before this moment (November 2023) is no real configuration.
const MIN_START_MS = 1700000000000;
const LAMPS = 5;

// The configuration with its derived durations, or null when the raw record does not
// describe a usable cycle.
export function deriveHangarCfg(raw) {
  if (!raw || typeof raw !== 'object') return null;
  const online = Number(raw.designOnlineMin);
  const offline = Number(raw.designOfflineMin);
  const drift = Number(raw.cycleDriftMs);
  let start = Number(raw.initialOpenTimeMs);
  if (!Number.isFinite(start) && raw.initialOpenTime !== undefined && raw.initialOpenTime !== null && String(raw.initialOpenTime) !== '') {
    start = new Date(String(raw.initialOpenTime)).getTime();
  }
  if (!Number.isFinite(start) || start < MIN_START_MS) return null;
  if (!Number.isFinite(online) || online <= 0 || !Number.isFinite(offline) || offline <= 0) return null;
  if (!Number.isFinite(drift)) return null;
  const cycle = (online + offline) * 60000 + drift;
  const open = Math.floor((cycle * online) / (online + offline) + 0.5);
  const close = cycle - open;
  // A drift that eats a phase leaves nothing to count down: take the next source.
  if (!(cycle > 0) || !(open > 0) || !(close > 0)) return null;
  return {
    initialOpenTimeMs: Math.floor(start),
    cycleDriftMs: drift,
    designOnlineMin: online,
    designOfflineMin: offline,
    cycleDurationMs: cycle,
    openDurationMs: open,
    closeDurationMs: close,
  };
}

// The fetched script is only searched for its four constants; it is never run.
const SCRIPT_PATTERNS = {
  drift: /CYCLE_DRIFT_MS\s*=\s*(-?\d+)/,
  online: /DESIGN_ONLINE_MIN\s*=\s*(\d+)/,
  offline: /DESIGN_OFFLINE_MIN\s*=\s*(\d+)/,
  start: /INITIAL_OPEN_TIME\s*=\s*new Date\(\s*['"]([^'"]+)['"]\s*\)/,
};

export function parseZorvelAppJs(text) {
  const source = String(text === null || text === undefined ? '' : text);
  const found = {};
  for (const [name, pattern] of Object.entries(SCRIPT_PATTERNS)) {
    const m = pattern.exec(source);
    if (!m) return null;
    found[name] = m[1];
  }
  return deriveHangarCfg({
    initialOpenTime: found.start,
    cycleDriftMs: found.drift,
    designOnlineMin: found.online,
    designOfflineMin: found.offline,
  });
}

export const NO_SNAPSHOT = Object.freeze({
  phase: 'unknown',
  ledLit: 0,
  lightColors: Object.freeze(['black', 'black', 'black', 'black', 'black']),
  status: 'UNKNOWN',
  hangarOpen: false,
  phaseRemainingMs: 0,
  cycleProgress: 0,
  cycleIndex: 0,
});

const lamps = (lit, litColor, otherColor) => Array.from({ length: LAMPS }, (_, i) => (i < lit ? litColor : otherColor));

// The cycle at moment `at`: phase, lamps, status text, time left and progress.
export function hangarSnapshot(cfg, at) {
  if (!cfg || !cfg.initialOpenTimeMs) return NO_SNAPSHOT;
  const cycle = cfg.cycleDurationMs;
  const open = cfg.openDurationMs;
  const elapsed = at - cfg.initialOpenTimeMs;
  const tic = ((elapsed % cycle) + cycle) % cycle;
  const cycleIndex = Math.floor(elapsed / cycle);
  if (tic < open) {
    // One lamp goes out at each twelfth-of-65 of the open phase.
    const lit = LAMPS - Math.min(LAMPS, Math.floor((tic * 65) / (12 * open)));
    return {
      phase: 'green',
      ledLit: lit,
      lightColors: lamps(lit, 'green', 'black'),
      status: lit <= 1 ? 'CLOSING SOON' : 'Hangar Open',
      hangarOpen: true,
      phaseRemainingMs: open - tic,
      cycleProgress: tic / cycle,
      cycleIndex,
    };
  }
  const lit = Math.min(LAMPS - 1, Math.floor((LAMPS * (tic - open)) / cfg.closeDurationMs));
  const status = lit === 4 ? 'READY FOR INSERTION' : lit === 3 ? 'OPENING SOON' : lit >= 1 ? 'CHARGING' : 'Hangar Closed';
  return {
    phase: 'red',
    ledLit: lit,
    lightColors: lamps(lit, 'green', 'red'),
    status,
    hangarOpen: false,
    phaseRemainingMs: cycle - tic,
    cycleProgress: tic / cycle,
    cycleIndex,
  };
}

export function phaseLeftLabel(phase) {
  if (phase === 'green') return 'Closes in';
  if (phase === 'red') return 'Opens in';
  return 'Phase left';
}
