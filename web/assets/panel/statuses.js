// The statuses that the control panel sends to the overlays, rebuilt whole from the
// settings on every publish so that an overlay that missed one is repaired by the next.
import { activeLayoutProfile, loadLayoutStore } from '../shared/overlayLayout.js';
import { loadPrefs } from './prefs.js';
import { yieldPctFor } from '../shared/refinery.js';

// The active profile's slot for this overlay once the user has placed the overlays in
// the layout editor; before that the overlays sit at their anchors.
export function userPlacedSlot(kind) {
  const store = loadLayoutStore();
  if (store.userPlaced !== true) return undefined;
  const slot = activeLayoutProfile(store).slots[kind];
  return slot ? { ...slot } : undefined;
}

function withLayout(status, kind) {
  const layout = userPlacedSlot(kind);
  if (layout) status.layout = layout;
  return status;
}

// `OpsHudStatus` without `afk` and `mox`, which the publish step adds.
export function buildHudStatus(prefs = loadPrefs()) {
  const status = withLayout(
    {
      visible: prefs.enabled,
      compact: prefs.enabled ? prefs.compact : false,
      interactive: prefs.interactive,
      position: prefs.position,
      opacity: prefs.opacity,
      scale: prefs.scale,
    },
    'hud',
  );
  status.modules = {
    hangar: prefs.modules.hangar,
    ruinVault: prefs.modules.ruinVault,
    czMaps: prefs.modules.czMaps,
    czTools: prefs.modules.czTools,
    guide: prefs.modules.guide,
    crafting: prefs.craftingEnabled,
  };
  status.miniMapEnabled = prefs.miniMapEnabled;
  // For the crafting tab: the refinery event reaches only a HUD page that has
  // already loaded, and a HUD built by this publish has not.
  status.yieldPct = yieldPctFor(prefs.refineryMethod, prefs.refineryCustomPct);
  return status;
}

export function buildTrackerStatus(prefs = loadPrefs()) {
  const status = withLayout(
    {
      visible: prefs.craftingTrackedEnabled,
      position: prefs.craftingTrackedPosition,
      opacity: prefs.craftingTrackedOpacity,
      scale: prefs.craftingTrackedScale,
    },
    'tracker',
  );
  status.textColor = prefs.craftingTrackedTextColor;
  status.textSize = prefs.craftingTrackedTextSize;
  status.yieldPct = yieldPctFor(prefs.refineryMethod, prefs.refineryCustomPct);
  status.refineryMethod = prefs.refineryMethod;
  return status;
}

export function buildMiniMapStatus(prefs = loadPrefs()) {
  return withLayout(
    { visible: prefs.miniMapEnabled, opacity: prefs.miniMapOpacity, scale: prefs.miniMapScale },
    'minimap',
  );
}
