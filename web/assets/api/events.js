// The events between windows, one constant each, and who may send each one. Any page
// can emit an event of any name, and the native layer delivers it to every window
// with the sender's label stamped on it; an event counts only from its own senders.
import { LAYOUT_EDITOR_WINDOW, MAIN_WINDOW, NATIVE_SIDE, OPS_HUD_WINDOW } from './windows.js';

export const OPS_HUD = 'vdr-ops-hud';
export const OPS_HUD_USER_ACTION = 'vdr-ops-hud-user-action';
export const OPS_HUD_INTERACTIVE = 'vdr-ops-hud-interactive';
export const MAP = 'vdr-map';
export const CRAFTING = 'vdr-crafting';
export const CRAFTING_TRACKED = 'vdr-crafting-tracked';
export const CRAFTING_TRACKED_DATA = 'vdr-crafting-tracked-data';
export const REFINERY = 'vdr-refinery';
export const AFK_BANNER = 'vdr-afk-banner';
export const AFK_FORCE_OFF = 'vdr-afk-force-off';
export const MOX_TOAST = 'vdr-mox-toast';
export const LAYOUT_EDIT = 'vdr-layout-edit';
export const LAYOUT_COMMIT = 'vdr-layout-commit';
export const LAYOUT_CANCEL = 'vdr-layout-cancel';
export const UPDATE_FAILED = 'vdr-update-failed';
export const COMPOSITOR = 'vdr-compositor';

// The HUD's status comes from the native side's publish and from the control panel's
// partial statuses (trading view, reply outcome, AFK state).
const SENDERS = new Map([
  [OPS_HUD, [NATIVE_SIDE, MAIN_WINDOW]],
  [OPS_HUD_USER_ACTION, [OPS_HUD_WINDOW]],
  [OPS_HUD_INTERACTIVE, [NATIVE_SIDE]],
  [MAP, [NATIVE_SIDE]],
  [CRAFTING, [NATIVE_SIDE]],
  [CRAFTING_TRACKED, [NATIVE_SIDE]],
  [CRAFTING_TRACKED_DATA, [NATIVE_SIDE]],
  [REFINERY, [MAIN_WINDOW]],
  [AFK_BANNER, [NATIVE_SIDE]],
  [AFK_FORCE_OFF, [NATIVE_SIDE]],
  [MOX_TOAST, [NATIVE_SIDE]],
  [LAYOUT_EDIT, [NATIVE_SIDE]],
  [LAYOUT_COMMIT, [LAYOUT_EDITOR_WINDOW]],
  [LAYOUT_CANCEL, [LAYOUT_EDITOR_WINDOW]],
  [UPDATE_FAILED, [NATIVE_SIDE]],
  [COMPOSITOR, [NATIVE_SIDE]],
]);

// The senders of an event: window labels, NATIVE_SIDE for the native side.
export function sendersOf(name) {
  const senders = SENDERS.get(name);
  if (!senders) throw new Error(`unknown event ${String(name)}`);
  return [...senders];
}

// The handler, run only for the event's own senders; an unknown name throws here, so
// a listener of a misspelt event fails at its installation.
export function fromItsSenders(name, handler) {
  const senders = sendersOf(name);
  return (evt) => {
    if (evt && senders.includes(evt.sender)) handler(evt);
  };
}
