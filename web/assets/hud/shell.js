// The HUD's frame: lock, Lite form, module switches, tabs and the apply function that
// takes a whole or partial status.
import { OVERLAY_SET_INTERACTIVE } from '../api/commands.js';
import { setAfkUi } from './afk.js';
import { $, setClassFlag, setClassIfChanged, setTextIfChanged } from './display.js';
import { emitUserAction, ignore, invokeHud, markHudReady } from './native.js';
import { paintVisible } from './view.js';
import { applyMox, onMoxTabOpened } from './moxView.js';
import { applyMoxReply, closeMoxReply, releaseMoxReply } from './moxReply.js';

let interactive = false;
let compact = false;
const modules = { hangar: true, czMaps: true, czTools: true, guide: true, crafting: true, ruinVault: true };
const MODULE_KEYS = Object.keys(modules);
// Whether the trading tab shows; the trading view sets it from its snapshot.
let moxEnabled = false;

export const isInteractive = () => interactive;

export function setInteractive(on) {
  interactive = !!on;
  if (!interactive) releaseMoxReply();
  setClassIfChanged(document.body, interactive ? 'interactive' : 'locked');
  const pill = $('lockPill');
  setTextIfChanged(pill, interactive ? 'UNLOCKED' : 'LOCKED');
  setClassIfChanged(pill, interactive ? 'pill open' : 'pill lock');
  setTextIfChanged($('btnLock'), interactive ? 'Lock' : 'Unlock');
}

export function setCompact(on) {
  compact = !!on;
  if (compact) releaseMoxReply();
  setClassFlag($('shell'), 'compact', compact);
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
  if (name === 'mox') onMoxTabOpened();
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
  if (!next) closeMoxReply();
  setInteractive(next);
  invokeHud(OVERLAY_SET_INTERACTIVE, { interactive: next }).catch(ignore);
}

export function goLite() {
  if (!interactive) return;
  closeMoxReply();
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

export function applyOpsHud(status) {
  const shell = $('shell');
  if (!shell) return;
  const s = status && typeof status === 'object' ? status : {};

  if (typeof s.visible === 'boolean') {
    setClassFlag(shell, 'on', s.visible);
    setClassFlag(shell, 'off', !s.visible);
  }
  if (s.opacity !== undefined && s.opacity !== null) {
    const opacity = Number(s.opacity) / 100;
    if (Number.isFinite(opacity)) {
      const value = String(Math.min(1, Math.max(0.4, opacity)));
      if (shell.style.opacity !== value) shell.style.opacity = value;
    }
  }
  if (s.modules) {
    for (const k of MODULE_KEYS) modules[k] = s.modules[k] !== false;
    applyModules();
  }
  if (typeof s.compact === 'boolean') setCompact(s.compact);
  if (typeof s.interactive === 'boolean') {
    setInteractive(s.interactive);
  } else if (typeof s.visible === 'boolean' && shell.classList.contains('on') && !compact) {
    // A whole status without a lock state: the native side then lets the HUD take
    // clicks, so the page shows it unlocked. Partial statuses (trading view, AFK)
    // leave the lock as it is, since they say nothing about the window.
    setInteractive(true);
  }
  if (s.mox !== undefined) applyMox(s.mox);
  if (s.moxReply !== undefined) applyMoxReply(s.moxReply);
  if (typeof s.afk === 'boolean') setAfkUi(s.afk);

  paintVisible();
  markHudReady(shell.classList.contains('on'));
}
