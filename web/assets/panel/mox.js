// The trading-service (MOX) block of the control panel: its form, its status line and
// the seam between the client (assets/trading/) and the rest of the page.
import { emitTo } from '../api/event.js';
import { OPS_HUD } from '../api/events.js';
import { OPS_HUD_WINDOW } from '../api/windows.js';
import { byId, showLine, hideLine } from '../shared/dom.js';
import {
  clearMoxKey,
  clearMoxNotes,
  markMoxThreadViewed,
  markMoxViewed,
  saveMoxKey,
  sendMoxReply,
  sendMoxToHud,
  setMoxEnabled,
  startMoxPoller,
  testMoxAlert,
  currentMoxSnapshot,
  onMoxSnapshot,
} from '../trading/client.js';
import { isKeyVolatile, loadMoxStore } from '../trading/store.js';
import { isUsableMoxKey, moxReplyFailText, moxStatusLine } from '../trading/text.js';
import { MOX_DEV_ENV_KEYS } from '../api/commands.js';
import { invoke } from '../api/core.js';
import { openExternal } from './pageFrame.js';
import { publishAll } from './publish.js';

export { onMoxSnapshot };

const ACCOUNT_URL = 'https://mox-trading.example/account';
const VOLATILE_NOTE = ' The key is kept for this run only: no protected storage answered.';

const showStatus = (text, kind) => showLine('moxStatus', text, 'afk-status ' + kind);

function showSnapshotLine(snapshot) {
  const line = moxStatusLine(snapshot);
  if (!line) hideLine('moxStatus');
  else showStatus(line[1] === 'ok' && isKeyVolatile() ? line[0] + VOLATILE_NOTE : line[0], line[1]);
}

// The start-up subscription: status line, switch and the HUD's copy of the view.
export function showMoxSnapshot({ store, snapshot }) {
  showSnapshotLine(snapshot);
  const toggle = byId('togMox');
  if (toggle) toggle.checked = store.enabled === true;
  sendMoxToHud(snapshot);
}

export async function refreshMoxForm() {
  const store = await loadMoxStore();
  const toggle = byId('togMox');
  if (toggle) toggle.checked = store.enabled;
  const box = byId('inpMoxKey');
  if (box) {
    box.value = '';
    box.placeholder = store.secretKey ? 'Key saved — paste a new one to replace' : 'Paste Secret key';
  }
  showSnapshotLine(currentMoxSnapshot());
}

async function afterChange() {
  await refreshMoxForm();
  publishAll();
}

const typedKey = () => {
  const box = byId('inpMoxKey');
  return box ? box.value : '';
};

async function onToggle(event) {
  const on = event.target.checked;
  const store = await loadMoxStore();
  if (on && !isUsableMoxKey(store.secretKey)) {
    if (!isUsableMoxKey(typedKey())) {
      event.target.checked = false;
      showStatus('Paste your MOX Secret key and Save key first.', 'err');
      return;
    }
    await saveMoxKey(typedKey());
  } else {
    await setMoxEnabled(on);
  }
  await afterChange();
}

async function onSaveKey() {
  if (isUsableMoxKey(typedKey())) await saveMoxKey(typedKey());
  else if (isUsableMoxKey((await loadMoxStore()).secretKey)) await setMoxEnabled(true);
  else {
    showStatus('Paste the MOX account Secret key first.', 'err');
    return;
  }
  await afterChange();
}

async function onTest() {
  await testMoxAlert('Test MOX alert — local check');
  showStatus('Local test sent. Watch for the 4s popup and the red bell.', 'ok');
  sendMoxToHud(currentMoxSnapshot());
}

async function onClearKey() {
  await clearMoxKey();
  await afterChange();
}

export function bindMoxControls() {
  const bind = (id, type, handler) => byId(id)?.addEventListener(type, handler);
  bind('togMox', 'change', onToggle);
  bind('btnMoxSaveKey', 'click', onSaveKey);
  bind('btnMoxTest', 'click', onTest);
  bind('btnMoxClearKey', 'click', onClearKey);
  bind('btnMoxOpenAccount', 'click', () => openExternal(ACCOUNT_URL));
}

export async function startMoxClient() {
  try {
    await invoke(MOX_DEV_ENV_KEYS);
  } catch {
    // Nothing changes: the stored key stays the one in use.
  }
  if ((await loadMoxStore()).enabled) startMoxPoller();
}

// The HUD numbers its sends; the outcome goes back under the send's own number, so
// that the reply box credits it to that send only, however late it comes.
const isSendId = (value) => Number.isSafeInteger(value) && value > 0;

async function replyFromHud(payload) {
  const text = payload.message !== undefined ? payload.message : payload.text;
  const result = await sendMoxReply(payload.hash, text, payload.id);
  const outcome = isSendId(payload.sendId) ? { ...result, sendId: payload.sendId } : result;
  emitTo(OPS_HUD_WINDOW, OPS_HUD, { moxReply: outcome }).catch(() => {});
  if (result.ok) showStatus('Reply sent.', 'ok');
  else showStatus(moxReplyFailText(result.reason), 'err');
}

// HUD actions "mox-viewed", "mox-thread-viewed", "mox-clear" and "mox-reply".
export function handleMoxHudAction(action, payload) {
  const p = payload && typeof payload === 'object' ? payload : {};
  if (action === 'mox-viewed') markMoxViewed();
  else if (action === 'mox-thread-viewed') markMoxThreadViewed(p.hash);
  else if (action === 'mox-clear') clearMoxNotes();
  else if (action === 'mox-reply') replyFromHud(p);
}
