// AFK mode: while on, the banner is shown over the game and the game's visor is wiped
// once at the start and then every ten minutes counted from the start. The state
// lives in this page only, so every start of the program begins with AFK off.
import { AFK_BANNER_PUBLISH, SEND_WIPE_VISOR } from '../api/commands.js';
import { invoke } from '../api/core.js';
import { emitTo } from '../api/event.js';
import { OPS_HUD } from '../api/events.js';
import { OPS_HUD_WINDOW } from '../api/windows.js';
import { byId, failureText, hideLine, showLine } from '../shared/dom.js';
import { loadPrefs } from './prefs.js';

export const WIPE_PERIOD_MS = 600000;
export const AFK_MESSAGE = 'PLAYER IS CURRENTLY AFK';
const WIPE_SENT = 'AFK wipe sent.';
const WIPE_SENT_SHOWN_MS = 4000;

let afkOn = false;
let repeatTimer = null;
let wipeInFlight = false;
// Counts the switches on and off: a start whose banner publish answers after a later
// switch has nothing left to do.
let switchCount = 0;
const afkListeners = new Set();
const wipeListeners = new Set();

function register(set, listener) {
  set.add(listener);
  return () => set.delete(listener);
}

function notify(set, value) {
  for (const listener of [...set]) {
    try {
      listener(value);
    } catch (err) {
      console.error('[vdr] AFK listener failed', err);
    }
  }
}

// The rejection's text, or the fallback when it has none.
function reasonOf(err, fallback) {
  const text = err === undefined || err === null ? '' : failureText(err);
  return text || fallback;
}

function stopRepeat() {
  if (repeatTimer !== null) clearInterval(repeatTimer);
  repeatTimer = null;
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

// The style is read from the saved settings at every publish; a rejection passes on.
export function publishAfkBanner(visible, message = AFK_MESSAGE) {
  const style = loadPrefs().afkStyle || 'banner';
  return invoke(AFK_BANNER_PUBLISH, { status: { visible, message, style } });
}

export async function wipeVisorOnce() {
  if (wipeInFlight) return { ok: false, reason: 'busy' };
  wipeInFlight = true;
  let result;
  try {
    await invoke(SEND_WIPE_VISOR);
    result = { ok: true };
  } catch (err) {
    result = { ok: false, reason: reasonOf(err, 'failed') };
  }
  notify(wipeListeners, result);
  wipeInFlight = false;
  return result;
}

export async function startAfk() {
  if (afkOn) return;
  afkOn = true;
  const mine = ++switchCount;
  notify(afkListeners, true);
  try {
    await publishAfkBanner(true);
  } catch (err) {
    if (mine !== switchCount) return;
    afkOn = false;
    notify(afkListeners, false);
    notify(wipeListeners, { ok: false, reason: reasonOf(err, 'banner_failed') });
    return;
  }
  // Switched off (or off and on again) while the banner was on its way: that switch
  // owns the loop now, and no keystroke may reach the game for this one.
  if (mine !== switchCount) return;
  wipeVisorOnce();
  stopRepeat();
  repeatTimer = setInterval(() => {
    if (afkOn) wipeVisorOnce();
  }, WIPE_PERIOD_MS);
}

export async function stopAfk() {
  if (!afkOn) {
    await publishAfkBanner(false).catch(() => {});
    return;
  }
  afkOn = false;
  switchCount += 1;
  stopRepeat();
  await publishAfkBanner(false).catch(() => {});
  // A start while the hidden status was on its way has told the listeners already.
  if (!afkOn) notify(afkListeners, false);
}

export function setAfk(on) {
  return on === true ? startAfk() : stopAfk();
}

// Publishes the banner again while AFK is on, so a new style shows at once.
export function refreshAfkBanner() {
  if (afkOn) publishAfkBanner(true).catch(() => {});
}

// "vdr-afk-force-off" from the native side at exit.
export function onAfkForceOff() {
  setAfk(false);
}

export function afkErrorText(text) {
  const reason = String(text);
  if (reason.toLowerCase().includes('voidreach_not')) return 'Could not find or focus Voidreach for wipe.';
  return 'Wipe failed: ' + reason;
}

// The AFK switch `togAfk`.
export function bindAfkControls() {
  const toggle = byId('togAfk');
  if (toggle) toggle.addEventListener('change', () => setAfk(toggle.checked));
}

// The control panel's AFK-state listener: the switch, the result line and the HUD's
// AFK button follow the state.
export function showAfkState(on) {
  const toggle = byId('togAfk');
  if (toggle) toggle.checked = on;
  if (!on) hideLine('afkStatus');
  emitTo(OPS_HUD_WINDOW, OPS_HUD, { afk: on }).catch(() => {});
}

// The control panel's wipe-result listener.
export function showWipeResult(result) {
  if (result.ok) {
    showLine('afkStatus', WIPE_SENT, 'afk-status ok');
    setTimeout(() => {
      if (byId('afkStatus')?.textContent === WIPE_SENT) hideLine('afkStatus');
    }, WIPE_SENT_SHOWN_MS);
    return;
  }
  showLine('afkStatus', afkErrorText(result.reason || 'failed'), 'afk-status err');
}
