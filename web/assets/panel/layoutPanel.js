// The control panel's side of the layout profiles: seeding the first profile from the
// settings' anchors, the profile list, Edit layout, Save as, Delete and the layout
// editor's results. Every change reads the stored profiles afresh and writes them
// whole before anything is sent.
import { LAYOUT_EDITOR_OPEN } from '../api/commands.js';
import { invoke } from '../api/core.js';
import {
  LAYOUT_KEY,
  activeLayoutProfile,
  deleteLayoutProfile,
  layoutStoreFromAnchors,
  loadLayoutStore,
  markUserPlaced,
  newLayoutProfileId,
  saveLayoutStore,
  upsertLayoutProfile,
} from '../shared/overlayLayout.js';
import { byId, failureText, hideLine, showLine } from '../shared/dom.js';
import { loadPrefs } from './prefs.js';
import { readPrefsForm } from './prefsForm.js';
import { publishAll, pushLayoutSlots } from './publish.js';

export const LAYOUT_SEEDED_KEY = 'vdr.overlay.layout.seeded.v1';

// Builds the first store from the settings' anchors, once per installation: after the
// mark is written a lost store reads as the default store and is never seeded again.
export function seedLayoutStore(prefs) {
  try {
    const ls = globalThis.localStorage;
    if (ls.getItem(LAYOUT_SEEDED_KEY) === null && ls.getItem(LAYOUT_KEY) === null) {
      const store = layoutStoreFromAnchors(prefs.position, prefs.craftingTrackedPosition);
      saveLayoutStore(store);
      ls.setItem(LAYOUT_SEEDED_KEY, '1');
      return store;
    }
  } catch {
    // Storage unavailable: fall through to whatever reads back.
  }
  return loadLayoutStore();
}

export function renderLayoutProfiles(store = loadLayoutStore()) {
  const select = byId('selLayoutProfile');
  if (!select) return;
  select.replaceChildren(
    ...store.profiles.map((p) => {
      const option = document.createElement('option');
      option.value = p.id;
      option.textContent = p.name;
      option.selected = p.id === store.activeId;
      return option;
    }),
  );
}

const NAME_MAX = 40;

export function setLayoutStatus(text) {
  if (text) showLine('layoutStatus', text);
  else hideLine('layoutStatus');
}

// Unique in the store, also for two profiles made in the same millisecond, so that
// storing the newer never replaces the older.
function freshProfileId(store) {
  const base = newLayoutProfileId();
  let id = base;
  for (let n = 2; store.profiles.some((p) => p.id === id); n += 1) id = `${base}-${n}`;
  return id;
}

const copySlots = (slots) => JSON.parse(JSON.stringify(slots));

// Saves the store and shows it in the list.
function keepLayoutStore(store) {
  saveLayoutStore(store);
  renderLayoutProfiles(store);
}

async function pushAndPublish(store) {
  await pushLayoutSlots(store);
  await publishAll(readPrefsForm());
}

function onProfileChange() {
  const store = { ...loadLayoutStore(), activeId: byId('selLayoutProfile').value };
  saveLayoutStore(store);
  pushAndPublish(store);
}

export async function openLayoutEditor() {
  const prefs = loadPrefs();
  const profile = activeLayoutProfile(loadLayoutStore());
  const payload = {
    profileName: profile.name,
    slots: copySlots(profile.slots),
    enabled: {
      hud: prefs.enabled,
      crafting: true,
      tracker: prefs.craftingTrackedEnabled,
      minimap: prefs.miniMapEnabled,
    },
  };
  try {
    await invoke(LAYOUT_EDITOR_OPEN, { payload });
  } catch (err) {
    setLayoutStatus('Layout editor failed: ' + failureText(err));
  }
}

function saveLayoutAs() {
  const store = loadLayoutStore();
  const active = activeLayoutProfile(store);
  const answer = window.prompt('Layout name', active.name);
  if (answer === null) return;
  const name = answer.trim();
  if (name === '') return;
  const profile = { id: freshProfileId(store), name: name.slice(0, NAME_MAX), slots: copySlots(active.slots) };
  keepLayoutStore(upsertLayoutProfile(store, profile));
  setLayoutStatus(`Saved layout “${name}”.`);
}

function deleteLayout() {
  const store = loadLayoutStore();
  if (store.profiles.length <= 1) {
    setLayoutStatus('Keep at least one layout.');
    return;
  }
  const next = deleteLayoutProfile(store, store.activeId);
  keepLayoutStore(next);
  pushAndPublish(next);
  setLayoutStatus('Layout deleted.');
}

export function bindLayoutControls() {
  byId('selLayoutProfile')?.addEventListener('change', onProfileChange);
  byId('btnEditLayout')?.addEventListener('click', openLayoutEditor);
  byId('btnSaveLayoutAs')?.addEventListener('click', saveLayoutAs);
  byId('btnDeleteLayout')?.addEventListener('click', deleteLayout);
}

// "vdr-layout-commit" from the layout editor: the edited slots into the active
// profile, or into a new one under the Save as name; from then on the slots place
// the overlays.
export async function onLayoutCommit(event) {
  const payload = event && event.payload;
  if (!payload || payload.slots === undefined || payload.slots === null) return;
  const store = loadLayoutStore();
  const active = activeLayoutProfile(store);
  const given = payload.saveAsName;
  const name = given === undefined || given === null ? '' : String(given).trim();
  const profile = name
    ? { id: freshProfileId(store), name, slots: payload.slots }
    : { ...active, slots: payload.slots };
  const next = markUserPlaced(upsertLayoutProfile(store, profile));
  keepLayoutStore(next);
  setLayoutStatus(name ? `Saved layout “${name}”.` : 'Layout saved.');
  await pushLayoutSlots(next);
  await publishAll(loadPrefs());
}

// "vdr-layout-cancel": the native side gets back the slots and switch it had.
export async function onLayoutCancel() {
  setLayoutStatus('Layout edit cancelled.');
  await pushLayoutSlots(loadLayoutStore());
}
