// The HUD's trading (MOX) view: bells, badges and the three panes of the MOX tab. The
// HUD never talks to the service; it draws the control panel's snapshot and reports
// what the user does. Every text from the service is set as text, never as markup.
import { $, setClassFlag, setHidden, setTextIfChanged } from './display.js';
import { emitUserAction } from './native.js';
import { expandLite, frameElement, isInteractive, setMoxTabShown, tabButtons } from './frame.js';
import { closeMoxReply, openMoxReply } from './moxReply.js';
import { findMoxThread, moxState, onMoxChatChange, takeMoxSnapshot } from './moxState.js';
import { setPiecedText } from './textPieces.js';

export const PREVIEW_MAX = 72;

let moxEnabled = false;
let moxOpenHash = '';

const NEED_KEY_TEXTS = {
  'need-key': 'Save your MOX Secret key in the control panel.',
  'invalid-key': 'MOX Secret key was not accepted. Paste the account Secret key and save again.',
};
const OFF_TEXT = 'Turn on MOX alerts in the control panel and save your key.';
const ERROR_TEXT = 'Could not load MOX alerts. Try again in a moment.';

export function moxBadgeText(n) {
  const count = Math.trunc(Number(n)) || 0;
  if (count <= 0) return '';
  return count > 9 ? '9+' : String(count);
}

export function formatMoxWhen(at) {
  if (!at) return '';
  const d = new Date(at);
  if (Number.isNaN(d.getTime())) return '';
  const two = (v) => String(v).padStart(2, '0');
  return `${two(d.getUTCHours())}:${two(d.getUTCMinutes())} UTC`;
}

export function moxPreview(text, max = PREVIEW_MAX) {
  const t = String(text || '').replace(/\s+/g, ' ').trim();
  if (!t) return 'No messages yet.';
  return t.length > max ? t.slice(0, max - 1) + '…' : t;
}

export function moxEmpty(el, text) {
  const p = document.createElement('p');
  p.className = 'hint';
  p.textContent = text;
  el.replaceChildren(p);
}

// Each poll brings the whole view, most often as it was, and a long text costs its
// layout at every drawing: a list is drawn again only when what it shows changed.
// What was drawn is kept as the view's own texts, compared in place: a key made of
// them would copy every long text once more at each poll and hold the copy.
const drawnRows = new WeakMap();

function sameShown(a, b) {
  if (a === b) return true;
  if (typeof a !== 'object' || typeof b !== 'object' || a === null || b === null) return false;
  const keys = Object.keys(a);
  return keys.length === Object.keys(b).length && keys.every((k) => sameShown(a[k], b[k]));
}

function drawChanged(list, shown, draw) {
  if (drawnRows.has(list) && sameShown(drawnRows.get(list), shown)) return;
  drawnRows.set(list, shown);
  draw();
}

function row(className, when, body) {
  const el = document.createElement('div');
  el.className = className;
  const whenLine = document.createElement('div');
  whenLine.className = 'when';
  whenLine.textContent = when;
  const bodyLine = document.createElement('div');
  bodyLine.className = 'body';
  setPiecedText(bodyLine, body);
  el.append(whenLine, bodyLine);
  return el;
}

export function paintMoxBells() {
  const unread = moxEnabled ? moxState.unread : 0;
  const badge = moxBadgeText(unread);
  for (const id of ['btnMoxBell', 'btnMoxBellLite']) {
    const bell = $(id);
    if (!bell) continue;
    setHidden(bell, !moxEnabled);
    setClassFlag(bell, 'hot', unread > 0);
    const mark = bell.querySelector('.mox-badge');
    setTextIfChanged(mark, badge || '0');
    setHidden(mark, badge === '');
  }
  setHidden($('btnMoxClear'), !moxEnabled || (unread === 0 && moxState.notifications.length === 0));
}

export function renderMoxAlerts() {
  const list = $('moxAlertList');
  const rows = moxState.notifications.map((n) => [formatMoxWhen(n.at), n.message]);
  drawChanged(list, rows, () => {
    if (!rows.length) return moxEmpty(list, 'No MOX alerts yet.');
    list.replaceChildren(...rows.map(([when, body]) => row('mox-row', when, body)));
  });
}

export function renderMoxActive() {
  const list = $('moxActiveList');
  const rows = moxState.activeDeals.map((d) => [d.price ? `${d.otherParty} · ${d.price}` : d.otherParty, d.title || 'MOX deal']);
  drawChanged(list, rows, () => {
    if (!rows.length) return moxEmpty(list, 'No active MOX deals.');
    list.replaceChildren(...rows.map(([when, body]) => row('mox-row', when, body)));
  });
}

const lastAt = (t) => (t.messages.length ? t.messages[t.messages.length - 1].at : 0);

// A row drawn for an earlier snapshot opens the chat as the view holds it now.
function openChat(hash) {
  moxOpenHash = hash;
  emitUserAction('mox-thread-viewed', { hash });
  const thread = findMoxThread(hash);
  if (thread) thread.unread = 0;
  renderMoxMessages();
}

function chatRowShown(thread) {
  const last = thread.messages[thread.messages.length - 1];
  return {
    hash: thread.hash,
    unread: thread.unread > 0,
    closed: thread.closed,
    lines: [
      thread.otherParty || 'MOX chat',
      (thread.title || 'Deal') + (thread.closed ? ' · Closed' : ''),
      last ? `${last.from}: ${moxPreview(last.text)}` : 'No messages yet.',
    ],
  };
}

function chatRow(thread) {
  const el = document.createElement('div');
  el.className = thread.unread ? 'mox-room unread' : 'mox-room';
  const open = document.createElement('button');
  open.className = 'open-btn';
  for (const text of thread.lines) {
    const span = document.createElement('span');
    span.textContent = text;
    open.appendChild(span);
  }
  open.addEventListener('click', () => {
    if (isInteractive()) openChat(thread.hash);
  });
  el.appendChild(open);
  if (!thread.closed) {
    const reply = document.createElement('button');
    reply.className = 'reply-btn';
    reply.textContent = 'Reply';
    reply.addEventListener('click', () => {
      if (!isInteractive()) return;
      openChat(thread.hash);
      openMoxReply(thread.hash);
    });
    el.appendChild(reply);
  }
  return el;
}

export function renderMoxChatRoom(thread) {
  setTextIfChanged($('moxChatTitle'), (thread.otherParty || 'Chat') + (thread.title ? ` · ${thread.title}` : ''));
  const log = $('moxChatLog');
  setHidden($('moxChatReply'), thread.closed);
  const rows = thread.messages.map((m) => {
    const when = formatMoxWhen(m.at);
    const from = m.from || 'MOX';
    return [m.outgoing || m.from === 'You' ? 'mox-row mine' : 'mox-row', when ? `${from} · ${when}` : from, m.text];
  });
  drawChanged(log, rows, () => {
    if (!rows.length) return moxEmpty(log, 'No messages on this chat yet.');
    log.replaceChildren(...rows.map(([className, when, body]) => row(className, when, body)));
  });
}

export function renderMoxMessages() {
  if (moxOpenHash && !findMoxThread(moxOpenHash)) moxOpenHash = '';
  const open = moxOpenHash ? findMoxThread(moxOpenHash) : null;
  setHidden($('moxChatList'), !!open);
  setHidden($('moxChatRoom'), !open);
  if (open) return renderMoxChatRoom(open);
  const list = $('moxChatList');
  const rows = [...moxState.threads].sort((a, b) => lastAt(b) - lastAt(a)).map(chatRowShown);
  drawChanged(list, rows, () => {
    if (!rows.length) return moxEmpty(list, 'No MOX chats yet.');
    list.replaceChildren(...rows.map(chatRow));
  });
}

// The open chat room shows this chat: drawn again.
function redrawMoxChat(hash) {
  if (moxOpenHash === hash && findMoxThread(hash)) renderMoxChatRoom(findMoxThread(hash));
}

export function applyMox(snapshot) {
  takeMoxSnapshot(snapshot);
  moxEnabled = moxState.enabled;
  const showBody = moxEnabled && moxState.status === 'ok';
  setHidden($('moxBody'), !showBody);
  setHidden($('moxNeedKey'), showBody);
  if (!showBody) setTextIfChanged($('moxNeedKey'), moxEnabled ? NEED_KEY_TEXTS[moxState.status] || ERROR_TEXT : OFF_TEXT);
  paintMoxBells();
  setMoxTabShown(moxEnabled);
  if (!showBody) return;
  renderMoxAlerts();
  renderMoxActive();
  renderMoxMessages();
}

export function setMoxSub(name) {
  for (const b of document.querySelectorAll('#moxSubs [data-mox-sub]')) setClassFlag(b, 'active', b.getAttribute('data-mox-sub') === name);
  for (const [sub, id] of [['alerts', 'moxPaneAlerts'], ['active', 'moxPaneActive'], ['messages', 'moxPaneMessages']]) {
    setClassFlag($(id), 'active', sub === name);
  }
}

// The tab is opened, by its button or by a bell (the tab switch is the frame's).
function onMoxTabOpened() {
  emitUserAction('mox-viewed');
  moxState.unread = 0;
  paintMoxBells();
}

const moxTabButton = () => tabButtons().find((b) => b.getAttribute('data-tab') === 'mox');

export function openMoxTab(sub = 'alerts') {
  const button = moxTabButton();
  if (button) button.click();
  setMoxSub(sub);
  onMoxTabOpened();
}

export function onMoxBellClick() {
  if (frameElement()?.classList.contains('compact')) expandLite();
  openMoxTab('alerts');
}

export function clearMoxOverlay() {
  if (!isInteractive()) return;
  emitUserAction('mox-clear');
  moxState.unread = 0;
  moxState.notifications = [];
  paintMoxBells();
  renderMoxAlerts();
}

function backToChats() {
  if (!isInteractive()) return;
  moxOpenHash = '';
  closeMoxReply();
  renderMoxMessages();
}

export function bindMoxView() {
  const on = (id, handler) => $(id)?.addEventListener('click', handler);
  moxTabButton()?.addEventListener('click', onMoxTabOpened);
  onMoxChatChange(redrawMoxChat);
  on('btnMoxBell', onMoxBellClick);
  on('btnMoxBellLite', onMoxBellClick);
  on('btnMoxClear', clearMoxOverlay);
  on('btnMoxClearAlerts', clearMoxOverlay);
  on('moxChatBack', backToChats);
  on('moxChatReply', () => {
    if (isInteractive() && moxOpenHash) openMoxReply(moxOpenHash);
  });
  for (const b of document.querySelectorAll('#moxSubs [data-mox-sub]')) {
    b.addEventListener('click', () => {
      if (isInteractive()) setMoxSub(b.getAttribute('data-mox-sub'));
    });
  }
}
