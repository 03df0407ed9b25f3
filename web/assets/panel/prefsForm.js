// The settings form of the control panel: fills it from the settings, reads it back,
// and saves and publishes on every change.
import { isAfkOn, refreshAfkBanner } from './afk.js';
import { byId, hideLine, showLine } from '../shared/dom.js';
import { paintHudPill } from './hudPill.js';
import { MODULE_FIELDS, PREF_FIELDS, fromSliderValue, toSliderValue } from './prefFields.js';
import { loadPrefs, normalizePrefValue, savePrefs } from './prefs.js';
import { publishAll } from './publish.js';

const CHECKBOXES = PREF_FIELDS.filter((f) => f.checkbox);
const SLIDERS = PREF_FIELDS.filter((f) => f.slider);
const SELECTS = PREF_FIELDS.filter((f) => f.select);
const LOCK_TIP = 'HUD locked (click-through). Use Unlock HUD or Expand HUD here — overlay clicks will not register.';

export function toggleCustomYieldField() {
  const field = byId('customYieldField');
  const select = byId('selRefinery');
  if (field && select) field.hidden = select.value !== 'custom';
}

export function fillPrefsForm(prefs = loadPrefs()) {
  for (const f of CHECKBOXES) {
    const el = byId(f.checkbox);
    if (el) el.checked = prefs[f.key];
  }
  for (const f of MODULE_FIELDS) {
    const el = byId(f.checkbox);
    if (el) el.checked = prefs.modules[f.key];
  }
  for (const f of SLIDERS) {
    const shown = toSliderValue(f, prefs[f.key]);
    const el = byId(f.slider.id);
    if (el) el.value = String(shown);
    const label = byId(f.slider.label);
    if (label) label.textContent = `${shown}%`;
  }
  for (const f of SELECTS) {
    const el = byId(f.select);
    if (el) el.value = normalizePrefValue(f, prefs[f.key]);
  }
  toggleCustomYieldField();
  const afk = byId('togAfk');
  if (afk) afk.checked = isAfkOn();
  paintHudPill(prefs);
}

// Saves every control of the form; the anchors and the recipe window's position are
// not in the form and keep their stored values.
export function readPrefsForm() {
  const change = { modules: {} };
  for (const f of CHECKBOXES) {
    const el = byId(f.checkbox);
    if (el) change[f.key] = el.checked;
  }
  for (const f of MODULE_FIELDS) {
    const el = byId(f.checkbox);
    if (el) change.modules[f.key] = el.checked;
  }
  for (const f of SLIDERS) {
    const el = byId(f.slider.id);
    if (el) change[f.key] = fromSliderValue(f, Number(el.value));
  }
  for (const f of SELECTS) {
    const el = byId(f.select);
    if (el) change[f.key] = el.value;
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
  for (const f of [...CHECKBOXES, ...MODULE_FIELDS]) byId(f.checkbox)?.addEventListener('change', onFormChange());
  for (const f of SLIDERS) {
    const el = byId(f.slider.id);
    if (!el) continue;
    el.addEventListener('input', () => {
      const label = byId(f.slider.label);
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
