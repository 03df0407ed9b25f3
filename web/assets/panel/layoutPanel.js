// The control panel's side of the layout profiles: seeding the first profile from the
// settings' anchors and the profile list. The Screen Layout controls (Edit layout,
// Save as, Delete) and the editor's results are not built yet; their entry points
// below are where they plug in.
import { LAYOUT_KEY, layoutStoreFromAnchors, loadLayoutStore, saveLayoutStore } from '../shared/overlayLayout.js';
import { byId } from '../shared/dom.js';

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

export function bindLayoutControls() {}

// "vdr-layout-commit" and "vdr-layout-cancel" from the layout editor.
export function onLayoutCommit(_event) {}
export function onLayoutCancel(_event) {}
