// The control panel's event listeners: it is the hub that turns the other windows'
// reports into settings changes. Each hears its event only from the event's own
// senders (api/events.js): the HUD's actions post replies with the user's key, the
// layout editor's save a profile, and the native side's switch AFK off or show a text.
import { listen } from '../api/event.js';
import { AFK_FORCE_OFF, LAYOUT_CANCEL, LAYOUT_COMMIT, OPS_HUD_INTERACTIVE, OPS_HUD_USER_ACTION, UPDATE_FAILED } from '../api/events.js';
import { onAfkForceOff, setAfk } from './afk.js';
import { onLayoutCancel, onLayoutCommit, renderLayoutProfiles } from './layoutPanel.js';
import { handleMoxHudAction } from './mox.js';
import { savePrefs } from './prefs.js';
import { fillPrefsForm } from './prefsForm.js';
import { publishAll } from './publish.js';
import { onUpdateFailed } from './updateCheck.js';

const MOX_ACTIONS = ['mox-viewed', 'mox-thread-viewed', 'mox-clear', 'mox-reply'];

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
    await listen(OPS_HUD_USER_ACTION, (e) => onHudUserAction(e.payload));
    await listen(AFK_FORCE_OFF, (e) => onAfkForceOff(e.payload));
    await listen(OPS_HUD_INTERACTIVE, (e) => onHudInteractive(e.payload));
    await listen(LAYOUT_COMMIT, (e) => onLayoutCommit(e));
    await listen(LAYOUT_CANCEL, (e) => onLayoutCancel(e));
    await listen(UPDATE_FAILED, (e) => onUpdateFailed(e.payload));
  } catch {
    // Without the page API there is nobody to hear from; the page still works alone.
  }
}
