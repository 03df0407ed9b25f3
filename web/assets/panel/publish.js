// The publish step: after every settings change the control panel sends each overlay
// its whole status, one command after another. Runs are not serialised; the native
// side applies whatever arrives last.
import { CRAFTING_PLACE_CONFIG, CRAFTING_TRACKED_PUBLISH, LAYOUT_SET, MAP_CLOSE, MAP_OPEN, OVERLAY_PUBLISH } from '../api/commands.js';
import { invoke } from '../api/core.js';
import { emit } from '../api/event.js';
import { REFINERY } from '../api/events.js';
import { isAfkOn } from './afk.js';
import { failureText, hideLine, showLine } from '../shared/dom.js';
import { activeLayoutProfile, loadLayoutStore } from '../shared/overlayLayout.js';
import { currentMoxSnapshot } from '../trading/client.js';
import { loadPrefs } from './prefs.js';
import { paintHudPill } from './hudPill.js';
import { buildHudStatus, buildMiniMapStatus, buildTrackerStatus } from './statuses.js';

const MINI_MAP_TITLE = 'CZ Mini Map';

// The native side keeps the four slots and places by them only while `active` is true;
// `apply` re-places the overlays that are showing.
export async function pushLayoutSlots(store = loadLayoutStore()) {
  const placed = store.userPlaced === true;
  try {
    await invoke(LAYOUT_SET, { slots: activeLayoutProfile(store).slots, apply: placed, active: placed });
  } catch {
    // The statuses that follow still carry the placement the native side already had.
  }
}

// The recipe window's own stored position counts only until the overlays are placed
// in the layout editor.
export async function pushCraftingPlacement(prefs) {
  if (loadLayoutStore().userPlaced === true) return;
  try {
    await invoke(CRAFTING_PLACE_CONFIG, {
      custom: prefs.craftingWindowCustom,
      x: prefs.craftingWindowX,
      y: prefs.craftingWindowY,
    });
  } catch {
    // Not shown: the recipe window falls back to its default placement.
  }
}

export async function publishMiniMap(prefs) {
  const status = buildMiniMapStatus(prefs);
  try {
    if (status.visible) await invoke(MAP_OPEN, { status: { ...status, title: MINI_MAP_TITLE } });
    else await invoke(MAP_CLOSE);
  } catch {
    // Not shown: the next publish sends the map status again.
  }
}

export async function publishAll(prefs, options = {}) {
  const settings = prefs || loadPrefs();
  paintHudPill(settings);
  const hud = { ...buildHudStatus(settings), afk: isAfkOn(), mox: currentMoxSnapshot() };
  const tracker = buildTrackerStatus(settings);
  try {
    await pushLayoutSlots();
    await pushCraftingPlacement(settings);
    await invoke(OVERLAY_PUBLISH, { status: hud });
    await invoke(CRAFTING_TRACKED_PUBLISH, { status: tracker });
    if (!options.skipMiniMap) await publishMiniMap(settings);
    try {
      await emit(REFINERY, { yieldPct: tracker.yieldPct, method: settings.refineryMethod });
    } catch {
      // The crafting views keep their last yield until the next publish.
    }
    hideLine('hudError');
  } catch (err) {
    console.error('[vdr] overlay publish failed', err);
    showLine('hudError', 'HUD failed to open: ' + failureText(err));
  }
  paintHudPill(settings);
}
