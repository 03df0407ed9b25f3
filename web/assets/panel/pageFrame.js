// The control panel's frame: the footer version, outside links and the Save button.
import { CRAFTING_TRACKED_PERSIST } from '../api/commands.js';
import { version as configuredVersion } from '../../../config/app.json';
import { invoke } from '../api/core.js';
import { byId, failureText, hideLine, showLine } from '../shared/dom.js';
import { readPrefsForm } from './prefsForm.js';
import { publishAll } from './publish.js';
import { DOWNLOAD_HOST } from './release.js';

const DONATION_URL = `https://${DOWNLOAD_HOST}/support/`;
const SAVED_TEXT = 'Preferences + tracked recipes saved.';
const SAVED_SHOWN_MS = 3500;

// The running version as the native layer reports it, else the configured one.
export async function appVersion() {
  try {
    const { getVersion } = await import('../api/app.js');
    const v = await getVersion();
    return typeof v === 'string' && v ? v : configuredVersion;
  } catch {
    return configuredVersion;
  }
}

export async function showAppVersion() {
  const el = byId('appVer');
  if (!el) return;
  const v = await appVersion();
  el.textContent = 'v' + v;
}

// Opens an address in the system's default handler, else in a new page window.
export async function openExternal(url) {
  try {
    const { openUrl } = await import('../api/opener.js');
    await openUrl(url);
  } catch {
    try {
      window.open(url, '_blank', 'noopener,noreferrer');
    } catch {
      // Nothing more to try.
    }
  }
}

export async function savePrefsAndTracked() {
  await publishAll(readPrefsForm());
  try {
    await invoke(CRAFTING_TRACKED_PERSIST);
    showLine('saveStatus', SAVED_TEXT, 'afk-status ok');
    setTimeout(() => {
      if (byId('saveStatus')?.textContent === SAVED_TEXT) hideLine('saveStatus');
    }, SAVED_SHOWN_MS);
  } catch (err) {
    showLine('saveStatus', 'Save failed: ' + failureText(err), 'afk-status err');
  }
}

export function bindFrameControls() {
  byId('btnDonate')?.addEventListener('click', () => openExternal(DONATION_URL));
  byId('btnSavePrefs')?.addEventListener('click', () => savePrefsAndTracked());
}
