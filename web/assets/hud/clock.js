// Clock texts and the countdown memory that every HUD countdown shares.
export function pad2(n) {
  return n < 10 ? '0' + n : String(n);
}

// HH:MM:SS of a duration; hours are not wrapped at 24.
export function formatClock(ms) {
  const n = Number(ms);
  const total = Math.max(0, Math.floor((Number.isNaN(n) ? 0 : n) / 1000));
  const h = Math.floor(total / 3600);
  const m = Math.floor((total % 3600) / 60);
  return pad2(h) + ':' + pad2(m) + ':' + pad2(total % 60);
}

export function utcClockText(now = Date.now()) {
  const d = new Date(now);
  return pad2(d.getUTCHours()) + ':' + pad2(d.getUTCMinutes()) + ':' + pad2(d.getUTCSeconds());
}

export const newCountdown = () => ({ key: null, sec: null });

// A countdown never shows a greater whole second than it showed last for the same
// key. The key names the phase and the cycle it belongs to, so a page that missed a
// phase (sleep, hidden window) starts afresh instead of sticking to an old value.
export function holdCountdown(memory, key, sec) {
  const shown = memory.key === key && memory.sec !== null && sec > memory.sec ? memory.sec : sec;
  memory.key = key;
  memory.sec = shown;
  return shown;
}

export function clearCountdown(memory) {
  memory.key = null;
  memory.sec = null;
}
