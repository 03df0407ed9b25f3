// The control panel's event listeners: it is the hub that turns the other windows'
// reports into settings changes.
import { listen } from '../api/event.js';
import { onAfkForceOff, setAfk } from './afk.js';
import { onLayoutCancel, onLayoutCommit, renderLayoutProfiles } from './layoutPanel.js';
import { handleMoxHudAction } from './mox.js';
import { savePrefs } from './prefs.js';
import { fillPrefsForm } from './prefsForm.js';
import { publishAll } from './publish.js';
import { onUpdateFailed } from './updateCheck.js';

const MOX_ACTIONS = ['mox-viewed', 'mox-thread-viewed', 'mox-clear', 'mox-reply'];

// The HUD's actions post replies with the user's key and change the stored settings:
// they count only when the native layer says the HUD's own window sent them, since
// any page can emit an event of any name.
const HUD_WINDOW = 'vdr-ops-hud';

// The form and the layout list show the settings as the HUD has just changed them.
function showSettings(prefs) {
  fillPrefsForm(prefs);
  renderLayoutProfiles();
}

// The HUD's Lite and Expand buttons change the stored start settings too; the mini map
// keeps its current picture, so it is not published again.
function onHudUserAction(payload) {
  const action = payload && payload.action !== undefined && payload.action !== null ? String(payload.action) : '';
  if (action === 'compact' || action === 'expand') {
    const change = action === 'compact' ? { enabled: true, compact: true } : { enabled: true, compact: false, interactive: true };
    const saved = savePrefs(change);
    showSettings(saved);
    publishAll(saved, { skipMiniMap: true });
  } else if (action === 'afk-on' || action === 'afk-off') {
    setAfk(action === 'afk-on');
  } else if (MOX_ACTIONS.includes(action)) {
    handleMoxHudAction(action, payload);
  }
}

// The native side has already applied the lock; only the stored setting follows it.
function onHudInteractive(payload) {
  if (!payload || typeof payload.interactive !== 'boolean') return;
  showSettings(savePrefs({ interactive: payload.interactive }));
}

export async function listenAppEvents() {
  try {
    await listen('vdr-ops-hud-user-action', (e) => {
      if (e.sender === HUD_WINDOW) onHudUserAction(e.payload);
    });
    await listen('vdr-afk-force-off', (e) => onAfkForceOff(e.payload));
    await listen('vdr-ops-hud-interactive', (e) => onHudInteractive(e.payload));
    await listen('vdr-layout-commit', (e) => onLayoutCommit(e));
    await listen('vdr-layout-cancel', (e) => onLayoutCancel(e));
    await listen('vdr-update-failed', (e) => onUpdateFailed(e.payload));
  } catch {
    // Without the page API there is nobody to hear from; the page still works alone.
  }
}
