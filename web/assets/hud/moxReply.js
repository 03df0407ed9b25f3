// The HUD's reply box for a trading chat. While it is open the HUD holds the keyboard.
// A send belongs to the chat it was sent from. Closing that chat's box gives up on its
// outcome: after Cancel, Lock or Lite a late answer neither takes the keyboard nor
// writes. While the box is on another chat the send goes on, and its outcome waits
// for its chat's box to open again. One send runs at a time; each has its own number,
// which its outcome carries back, so a late outcome of a send given up on (or of any
// other) is never taken for the send that runs now.
import { OVERLAY_SET_TEXT_INPUT } from '../api/commands.js';
import { MAX_REPLY_BYTES, moxReplyFailText, utf8Length } from '../trading/text.js';
import { $, setHidden, setTextIfChanged } from './display.js';
import { emitUserAction, ignore, invokeHud } from './native.js';
import { isInteractive, onRelease } from './frame.js';
import { addMoxMessage, findMoxThread } from './moxState.js';

export const FOCUS_RETRIES_MS = [50, 220];
// Longer than the longest post (six attempts of 8 s), so the box does not call a send
// failed while it is still running.
export const SEND_WATCHDOG_MS = 50000;
export const ECHO_WINDOW_MS = 8000;
const SENDING = 'Sending…';
const FAILED = 'Could not send. Try again in a moment.';
const SENT = 'Sent. Type to reply again.';
const FRESH = 'Typing stays on this box until Cancel.';

let moxReplyHash = '';
let moxReplyId = 0;
let moxReplyBusy = false;
let moxReplyTimer = null;
let moxPendingReply = '';
// The chat the outstanding send was made from and its number; empty and 0 when no
// answer is awaited. Numbers count on from the page's start time, so that no send of
// an earlier load of the page shares one with a send of this load.
let sentFrom = '';
let sentId = 0;
let lastSendId = Date.now();
// By chat, the outcome of its send that came while the box was elsewhere: {line, text},
// the status line and the text to show when that chat's box opens again.
const keptOutcomes = new Map();

export const isMoxReplyOpen = () => moxReplyHash !== '';

const status = (text) => setTextIfChanged($('moxReplyStatus'), text);

export function setMoxKeyboard(on) {
  invokeHud(OVERLAY_SET_TEXT_INPUT, { active: !!on }).catch(ignore);
}

export function setMoxReplyBusy(on) {
  moxReplyBusy = !!on;
  if (!moxReplyBusy && moxReplyTimer !== null) {
    clearTimeout(moxReplyTimer);
    moxReplyTimer = null;
  }
  const send = $('moxReplySend');
  if (send) send.disabled = moxReplyBusy;
}

export function focusMoxReplyBox() {
  const box = $('moxReplyText');
  if (!box || !isMoxReplyOpen()) return;
  box.focus();
  box.setSelectionRange(box.value.length, box.value.length);
}

function focusSoon() {
  focusMoxReplyBox();
  for (const ms of FOCUS_RETRIES_MS) setTimeout(focusMoxReplyBox, ms);
}

// What the box shows on coming to its chat: the send still running from it, the
// outcome it missed, or an empty box.
function arriveAt(hash, box) {
  let line = FRESH;
  let text = '';
  if (moxReplyBusy && sentFrom === hash) {
    line = SENDING;
    text = moxPendingReply;
  } else if (keptOutcomes.has(hash)) {
    ({ line, text } = keptOutcomes.get(hash));
    keptOutcomes.delete(hash);
  }
  status(line);
  if (box) box.value = text;
}

// Opening the chat the box is already on changes nothing of a send under way.
export function openMoxReply(hash) {
  const thread = findMoxThread(hash);
  if (!thread || thread.closed) return;
  const box = $('moxReplyText');
  if (thread.hash !== moxReplyHash) arriveAt(thread.hash, box);
  moxReplyHash = thread.hash;
  moxReplyId = thread.id > 0 ? thread.id : 0;
  setTextIfChanged($('moxReplyHeading'), 'Reply to ' + (thread.otherParty || thread.title || 'this chat'));
  setHidden($('moxReplyBox'), false);
  if (box) box.readOnly = false;
  setMoxKeyboard(true);
  focusSoon();
}

export function closeMoxReply() {
  if (sentFrom === moxReplyHash) {
    setMoxReplyBusy(false);
    moxPendingReply = '';
    sentFrom = '';
    sentId = 0;
  }
  setMoxKeyboard(false);
  moxReplyHash = '';
  moxReplyId = 0;
  setHidden($('moxReplyBox'), true);
  const box = $('moxReplyText');
  if (box) box.value = '';
  status('');
}

// A status that locks the HUD or turns it to the Lite form closes an open box; Lock
// and Lite (handBack) close it even when shut, which gives the game the keyboard.
export function releaseMoxReply(handBack) {
  if (handBack || isMoxReplyOpen()) closeMoxReply();
}

export function submitMoxReply() {
  if (!isInteractive() || moxReplyBusy) return;
  const box = $('moxReplyText');
  const text = box ? box.value.trim() : '';
  if (!moxReplyHash || !text) {
    status('Type a reply first.');
    return;
  }
  if (utf8Length(text) > MAX_REPLY_BYTES) {
    status(moxReplyFailText('message_too_long'));
    return;
  }
  status(SENDING);
  moxPendingReply = text;
  sentFrom = moxReplyHash;
  lastSendId += 1;
  sentId = lastSendId;
  setMoxReplyBusy(true);
  moxReplyTimer = setTimeout(() => {
    moxReplyTimer = null;
    setMoxReplyBusy(false);
    if (sentFrom !== moxReplyHash) keptOutcomes.set(sentFrom, { line: FAILED, text: moxPendingReply });
    else if ($('moxReplyStatus')?.textContent === SENDING) status(FAILED);
  }, SEND_WATCHDOG_MS);
  emitUserAction('mox-reply', { hash: moxReplyHash, message: text, id: moxReplyId, sendId: sentId });
}

export function appendLocalMoxReply(hash, text) {
  const thread = findMoxThread(hash);
  if (!thread) return;
  const now = Date.now();
  const last = thread.messages[thread.messages.length - 1];
  if (last && last.text === text && now - last.at < ECHO_WINDOW_MS) return;
  addMoxMessage(thread, { id: now, at: now, from: 'You', text, outgoing: true });
}

// `moxReply` {ok, reason, sendId} of a status, taken only for the send awaited now. A
// late success after the watchdog still corrects the status line.
export function applyMoxReply(result) {
  if (!result || typeof result !== 'object' || sentId === 0 || result.sendId !== sentId) return;
  const from = sentFrom;
  const text = moxPendingReply;
  sentFrom = '';
  sentId = 0;
  moxPendingReply = '';
  setMoxReplyBusy(false);
  const ok = result.ok === true;
  if (ok) appendLocalMoxReply(from, text);
  const line = ok ? SENT : moxReplyFailText(typeof result.reason === 'string' ? result.reason : '');
  if (from !== moxReplyHash) {
    keptOutcomes.set(from, { line, text: ok ? '' : text });
    return;
  }
  const box = $('moxReplyText');
  if (ok && box) box.value = '';
  status(line);
  setMoxKeyboard(true);
  focusMoxReplyBox();
}

export function bindMoxReply() {
  onRelease(releaseMoxReply);
  $('moxReplySend')?.addEventListener('click', submitMoxReply);
  $('moxReplyCancel')?.addEventListener('click', closeMoxReply);
  $('moxReplyText')?.addEventListener('keydown', (event) => {
    if (event.key === 'Enter' && !event.shiftKey) {
      event.preventDefault();
      submitMoxReply();
    }
  });
}
