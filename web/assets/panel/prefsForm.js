// The settings form of the control panel: fills it from the settings, reads it back,
// and saves and publishes on every change.
import { isAfkOn, refreshAfkBanner } from './afk.js';
import { byId, hideLine, showLine } from '../shared/dom.js';
import { paintHudPill } from './hudPill.js';
import { renderLayoutProfiles } from './layoutPanel.js';
import { loadPrefs, savePrefs } from './prefs.js';
import { publishAll } from './publish.js';
import { normalizeRefineryMethod } from '../shared/refinery.js';

const CHECKBOXES = [
  ['togEnabled', 'enabled'],
  ['togInteractive', 'interactive'],
  ['togCompact', 'compact'],
  ['togCrafting', 'craftingEnabled'],
  ['togCraftTracked', 'craftingTrackedEnabled'],
  ['togMiniMap', 'miniMapEnabled'],
];
const MODULE_BOXES = [
  ['modHangar', 'hangar'],
  ['modRuinVault', 'ruinVault'],
  ['modMaps', 'czMaps'],
  ['modTools', 'czTools'],
  ['modGuide', 'guide'],
];
// [slider, value label, setting, factor]: factor settings are stored as value / 100.
const SLIDERS = [
  ['rngOpacity', 'opacityVal', 'opacity', false],
  ['rngScale', 'scaleVal', 'scale', true],
  ['rngCraftOpacity', 'craftOpacityVal', 'craftingOpacity', false],
  ['rngCraftScale', 'craftScaleVal', 'craftingScale', true],
  ['rngCraftTrackedOpacity', 'craftTrackedOpacityVal', 'craftingTrackedOpacity', false],
  ['rngCraftTrackedScale', 'craftTrackedScaleVal', 'craftingTrackedScale', true],
  ['rngCraftTrackedTextSize', 'craftTrackedTextSizeVal', 'craftingTrackedTextSize', true],
  ['rngCustomYield', 'customYieldVal', 'refineryCustomPct', false],
  ['rngMiniMapOpacity', 'miniMapOpacityVal', 'miniMapOpacity', false],
  ['rngMiniMapScale', 'miniMapScaleVal', 'miniMapScale', true],
];
const SELECTS = [
  ['selCraftTrackedTextColor', 'craftingTrackedTextColor'],
  ['selRefinery', 'refineryMethod'],
  ['selAfkStyle', 'afkStyle'],
];
const LOCK_TIP = 'HUD locked (click-through). Use Unlock HUD or Expand HUD here — overlay clicks will not register.';

export function toggleCustomYieldField() {
  const field = byId('customYieldField');
  const select = byId('selRefinery');
  if (field && select) field.hidden = select.value !== 'custom';
}

export function fillPrefsForm(prefs = loadPrefs()) {
  for (const [id, field] of CHECKBOXES) {
    const el = byId(id);
    if (el) el.checked = prefs[field];
  }
  for (const [id, flag] of MODULE_BOXES) {
    const el = byId(id);
    if (el) el.checked = prefs.modules[flag];
  }
  for (const [id, labelId, field, factor] of SLIDERS) {
    const shown = factor ? Math.round(prefs[field] * 100) : prefs[field];
    const el = byId(id);
    if (el) el.value = String(shown);
    const label = byId(labelId);
    if (label) label.textContent = `${shown}%`;
  }
  for (const [id, field] of SELECTS) {
    const el = byId(id);
    if (el) el.value = field === 'refineryMethod' ? normalizeRefineryMethod(prefs[field]) : prefs[field];
  }
  toggleCustomYieldField();
  const afk = byId('togAfk');
  if (afk) afk.checked = isAfkOn();
  renderLayoutProfiles();
  paintHudPill(prefs);
}

// Saves every control of the form; the anchors and the recipe window's position are
// not in the form and keep their stored values.
export function readPrefsForm() {
  const change = { modules: {} };
  for (const [id, field] of CHECKBOXES) {
    const el = byId(id);
    if (el) change[field] = el.checked;
  }
  for (const [id, flag] of MODULE_BOXES) {
    const el = byId(id);
    if (el) change.modules[flag] = el.checked;
  }
  for (const [id, , field, factor] of SLIDERS) {
    const el = byId(id);
    if (el) change[field] = factor ? Number(el.value) / 100 : Number(el.value);
  }
  for (const [id, field] of SELECTS) {
    const el = byId(id);
    if (el) change[field] = el.value;
  }
  return savePrefs(change);
}

function onFormChange(after) {
  return () => {
    publishAll(readPrefsForm());
    if (after) after();
  };
}

// A button's settings change: saved, published (not awaited) and shown at once.
function applyChange(change) {
  const saved = savePrefs(change);
  publishAll(saved);
  fillPrefsForm(loadPrefs());
}

export function bindPrefsControls() {
  for (const [id] of [...CHECKBOXES, ...MODULE_BOXES]) byId(id)?.addEventListener('change', onFormChange());
  for (const [id, labelId] of SLIDERS) {
    const el = byId(id);
    if (!el) continue;
    el.addEventListener('input', () => {
      const label = byId(labelId);
      if (label) label.textContent = `${el.value}%`;
    });
    el.addEventListener('change', onFormChange());
  }
  byId('selCraftTrackedTextColor')?.addEventListener('change', onFormChange());
  byId('selRefinery')?.addEventListener('change', () => {
    toggleCustomYieldField();
    publishAll(readPrefsForm());
  });
  byId('selAfkStyle')?.addEventListener('change', onFormChange(refreshAfkBanner));

  byId('btnApply')?.addEventListener('click', () => publishAll(readPrefsForm()));
  byId('btnUnlock')?.addEventListener('click', () => {
    hideLine('lockTip');
    applyChange({ interactive: true, enabled: true });
  });
  byId('btnLock')?.addEventListener('click', () => {
    showLine('lockTip', LOCK_TIP, 'afk-status ok');
    applyChange({ interactive: false });
  });
  byId('btnExpand')?.addEventListener('click', () => {
    hideLine('lockTip');
    applyChange({ compact: false, enabled: true, interactive: true });
  });
}
