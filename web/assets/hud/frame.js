// The HUD's frame: lock, Lite form, module switches and tabs. The status router sets
// them from a status; the parts inside the frame hook themselves in.
import { OVERLAY_SET_INTERACTIVE } from '../api/commands.js';
import { $, setClassFlag, setClassIfChanged, setTextIfChanged } from './display.js';
import { emitUserAction, ignore, invokeHud } from './native.js';
import { paintVisible } from './view.js';

// The frame's element keeps the id the native page scripts look for.
export const frameElement = () => $('shell');

let interactive = false;
let compact = false;
const modules = { hangar: true, czMaps: true, czTools: true, guide: true, crafting: true, ruinVault: true };
const MODULE_KEYS = Object.keys(modules);
// Whether the trading tab shows; the trading view sets it from its snapshot.
let moxEnabled = false;
// Called with false when a status locks the HUD or turns it to the Lite form, so that
// whatever holds the keyboard gives it up; with true when the user presses Lock or
// Lite, which hand the keyboard back to the game even when nothing seems to hold it.
let release = ignore;

export const isInteractive = () => interactive;
export const isCompact = () => compact;
export const isFrameOn = () => !!frameElement()?.classList.contains('on');

export function onRelease(hook) {
  release = hook;
}

export function setInteractive(on) {
  interactive = !!on;
  if (!interactive) release(false);
  setClassIfChanged(document.body, interactive ? 'interactive' : 'locked');
  const pill = $('lockPill');
  setTextIfChanged(pill, interactive ? 'UNLOCKED' : 'LOCKED');
  setClassIfChanged(pill, interactive ? 'pill open' : 'pill lock');
  setTextIfChanged($('btnLock'), interactive ? 'Lock' : 'Unlock');
}

export function setCompact(on) {
  compact = !!on;
  if (compact) release(false);
  setClassFlag(frameElement(), 'compact', compact);
}

export function showFrame(on) {
  const frame = frameElement();
  setClassFlag(frame, 'on', on);
  setClassFlag(frame, 'off', !on);
}

// A percentage, held to 40..100; a value that is no number leaves the opacity as it was.
export function setFrameOpacity(percent) {
  const frame = frameElement();
  const opacity = Number(percent) / 100;
  if (!frame || !Number.isFinite(opacity)) return;
  const value = String(Math.min(1, Math.max(0.4, opacity)));
  if (frame.style.opacity !== value) frame.style.opacity = value;
}

// A flag the object lacks counts as on.
export function setModules(flags) {
  for (const k of MODULE_KEYS) modules[k] = flags[k] !== false;
  applyModules();
}

// A state button's handler that acts only while the HUD is unlocked.
export function onlyUnlocked(fn) {
  return (event) => {
    if (interactive) fn(event);
  };
}

export const tabButtons = () => [...document.querySelectorAll('#tabs .tab')];

function tabShown(name) {
  switch (name) {
    case 'mox':
      return moxEnabled;
    case 'hangar':
      return modules.hangar || modules.ruinVault;
    case 'maps':
      return modules.czMaps;
    case 'tools':
      return modules.czTools;
    case 'crafting':
      return modules.crafting;
    case 'guide':
      return modules.guide;
    default:
      return true;
  }
}

export function selectTab(button) {
  const name = button.getAttribute('data-tab');
  for (const b of tabButtons()) setClassFlag(b, 'active', b === button);
  for (const p of document.querySelectorAll('#fullPanel .panel')) setClassFlag(p, 'active', p.id === 'panel-' + name);
  paintVisible();
}

export function setMoxTabShown(on) {
  if (moxEnabled === !!on) return;
  moxEnabled = !!on;
  applyModules();
}

function applyModules() {
  const buttons = tabButtons();
  let activeHidden = false;
  for (const b of buttons) {
    const name = b.getAttribute('data-tab');
    const hidden = !tabShown(name);
    setClassFlag(b, 'hidden-mod', hidden);
    setClassFlag($('panel-' + name), 'hidden-mod', hidden);
    if (hidden && b.classList.contains('active')) activeHidden = true;
  }
  if (activeHidden) {
    const next = buttons.find((b) => !b.classList.contains('hidden-mod'));
    if (next) next.click();
  }
  // The vault door keeps its state and its clock while its blocks are hidden.
  const vaultShown = modules.ruinVault !== false;
  setClassFlag($('ruinVaultBlock'), 'hidden-mod', !vaultShown);
  setClassFlag($('liteRuin'), 'hidden-mod', !vaultShown);
}

// Lock and Lite always hand the keyboard back to the game first, open box or not: a
// HUD left holding it (by a reload, for one) would keep it over the game.
export function toggleLock() {
  const next = !interactive;
  if (!next) release(true);
  setInteractive(next);
  invokeHud(OVERLAY_SET_INTERACTIVE, { interactive: next }).catch(ignore);
}

export function goLite() {
  if (!interactive) return;
  release(true);
  setCompact(true);
  paintVisible();
  emitUserAction('compact');
}

export function expandLite() {
  setCompact(false);
  setInteractive(true);
  paintVisible();
  emitUserAction('expand');
}
