// The control panel page: the hub of the front end. It owns the settings, publishes
// every overlay's status and runs the start-up checks.
import { bindAfkControls, onAfkChange, onWipeResult, showAfkState, showWipeResult } from './afk.js';
import { listenAppEvents } from './appEvents.js';
import { bindLayoutControls, renderLayoutProfiles, seedLayoutStore } from './layoutPanel.js';
import { bindMoxControls, onMoxSnapshot, refreshMoxForm, showMoxSnapshot, startMoxClient } from './mox.js';
import { bindFrameControls, showAppVersion } from './pageFrame.js';
import { savePrefs } from './prefs.js';
import { bindPrefsControls, fillPrefsForm } from './prefsForm.js';
import { publishAll } from './publish.js';
import { showStorageNotice } from './storageNotice.js';
import { followCompositorNotice } from './compositorNotice.js';
import { REFINERY_METHODS } from '../shared/refinery.js';
import { checkForUpdate } from './updateCheck.js';

function fillRefinerySelect() {
  const select = document.getElementById('selRefinery');
  if (!select) return;
  select.replaceChildren(
    ...REFINERY_METHODS.map((row) => {
      const option = document.createElement('option');
      option.value = row.id;
      option.textContent = row.id === 'custom' ? row.name : `${row.name} (${row.yieldPct}%)`;
      return option;
    }),
  );
}

function start() {
  showStorageNotice();
  followCompositorNotice();
  // Written back at once so that values forced by an older revision are stored.
  const prefs = savePrefs({});
  seedLayoutStore(prefs);
  fillRefinerySelect();
  fillPrefsForm(prefs);
  renderLayoutProfiles();
  refreshMoxForm();
  bindPrefsControls();
  bindLayoutControls();
  bindMoxControls();
  bindFrameControls();
  bindAfkControls();
  onMoxSnapshot(showMoxSnapshot);
  onAfkChange(showAfkState);
  onWipeResult(showWipeResult);
  // From here on side by side: none waits for another.
  publishAll(prefs);
  listenAppEvents();
  checkForUpdate();
  startMoxClient();
  showAppVersion();
}

start();
