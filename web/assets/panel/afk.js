// AFK mode as the rest of the control panel sees it: the flag and its two listener
// sets. The loop itself (banner, visor wipes, the AFK switch and status line) is not
// built yet; its entry points below are where it plugs in.

let afkOn = false;
const afkListeners = new Set();
const wipeListeners = new Set();

function register(set, listener) {
  set.add(listener);
  return () => set.delete(listener);
}

export function isAfkOn() {
  return afkOn;
}

export function onAfkChange(listener) {
  return register(afkListeners, listener);
}

export function onWipeResult(listener) {
  return register(wipeListeners, listener);
}

// HUD actions "afk-on" / "afk-off".
export function setAfk(_on) {}

// Publishes the banner again while AFK is on, so a new style shows at once.
export function refreshAfkBanner() {}

// "vdr-afk-force-off" from the native side at exit.
export function onAfkForceOff(_payload) {}

// The AFK switch `togAfk`.
export function bindAfkControls() {}

// The start-up subscriptions of the control panel.
export function showAfkState(_on) {}
export function showWipeResult(_result) {}
