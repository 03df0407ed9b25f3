// The update check, once per start: a strictly newer release for this platform is
// offered in a dialog, and the chosen installer goes to the native update command.
import { UPDATE_INSTALL } from '../api/commands.js';
import { invoke } from '../api/core.js';
import { byId, failureText, showLine } from '../shared/dom.js';
import { appVersion } from './pageFrame.js';
import { DOWNLOAD_HOST, fetchReleaseInfo, isNewerVersion, pickReleaseAsset } from './release.js';

async function installUpdate(asset) {
  const button = byId('btnUpdateNow');
  showLine('updateStatus', 'Downloading update…');
  button.disabled = true;
  try {
    // On success the application ends once the installer has started; a later
    // failure arrives as "vdr-update-failed".
    await invoke(UPDATE_INSTALL, { url: asset.url, sha256: asset.sha256, fileName: asset.fileName });
  } catch (err) {
    showLine('updateStatus', 'Update failed: ' + failureText(err));
    button.disabled = false;
  }
}

export async function checkForUpdate() {
  const modal = byId('updateModal');
  const button = byId('btnUpdateNow');
  if (!modal || !button) return;
  const running = await appVersion();
  const info = await fetchReleaseInfo();
  if (!info || !isNewerVersion(info.version, running)) return;
  const asset = pickReleaseAsset(info, navigator.userAgent);
  if (!asset) return;
  const copy = byId('updateCopy');
  if (copy) {
    copy.textContent = `Voidreach Divirura ${info.version} is on ${DOWNLOAD_HOST} (you have ${running}).`;
  }
  button.addEventListener('click', () => installUpdate(asset));
  byId('btnUpdateLater')?.addEventListener('click', () => {
    modal.hidden = true;
  });
  modal.hidden = false;
  button.focus();
}

// "vdr-update-failed": the background install failed; the button stays disabled.
export function onUpdateFailed(payload) {
  const error = payload ? payload.error : undefined;
  const text = error === undefined || error === null || error === '' ? 'unknown' : failureText(error);
  showLine('updateStatus', 'Update failed: ' + text);
}
