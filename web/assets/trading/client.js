// The control panel's trading-service client: the poller, the current view, the HUD's
// actions and chat replies. The page never reaches the service itself: every request
// goes through the two native commands, which add the base address and the key.
import { MOX_GET, MOX_POST } from '../api/commands.js';
import { invoke } from '../api/core.js';
import { emitTo } from '../api/event.js';
import { OPS_HUD } from '../api/events.js';
import { OPS_HUD_WINDOW } from '../api/windows.js';
import { clearMoxToasts, enqueueMoxToast } from './alertQueue.js';
import { countMoxUnread, foldMoxPoll } from './fold.js';
import { emptyMoxSnapshot, MAX_NOTES, moxThreadFor, parseMoxDeals, parseMoxMessages, parseMoxNotes } from './parse.js';
import { loadMoxStore, mergeMoxIds, saveMoxStore } from './store.js';
import { isUsableMoxKey, MAX_REPLY_BYTES, moxErrorReason, moxErrorStatus, normalizeMoxText, utf8Length } from './text.js';

export const POLL_MS = 20000;
export const QUIET_AFTER_SEND_MS = 8000;
export const CHAT_READS_AT_ONCE = 4;
export const CLOSED_CHATS_EVERY = 6;
export const MAX_RECENT_SENT = 32;
const NOTES_PATH = '/user_notifications/';
const DEALS_PATH = '/marketplace_negotiations/';
export const REPLY_PATH = '/marketplace_negotiations_messages/';

let current = emptyMoxSnapshot(false, 'off');
// The last view a poll built, which a failed poll does not replace: the next poll
// keeps the deals and chats from here instead of from the failure's empty view.
let lastGood = current;
const listeners = new Set();
let running = false;
let repeat = null;
let inFlight = false;
let pollAgain = false;
let pollCount = 0;
let quietUntil = 0;
const recentSent = new Set();

export const currentMoxSnapshot = () => current;

export function onMoxSnapshot(listener) {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

function publish(store, toasts, snapshot) {
  current = snapshot;
  if (snapshot.status === 'ok') lastGood = snapshot;
  for (const listener of [...listeners]) {
    try {
      listener({ store, toasts, snapshot });
    } catch {
      // A listener that throws is skipped.
    }
  }
}

export function sendMoxToHud(snapshot) {
  emitTo(OPS_HUD_WINDOW, OPS_HUD, { mox: snapshot }).catch(() => {});
}

const credentialsOf = (store) => ({ secretKey: store.secretKey, appBearer: store.appBearer || null });

// A reply whose `status` says it failed is a failure with that status.
async function readPath(store, path, accepts) {
  let reply;
  try {
    reply = await invoke(MOX_GET, { path, ...credentialsOf(store) });
  } catch (err) {
    throw { status: moxErrorReason(err) };
  }
  const status = reply && typeof reply === 'object' && typeof reply.status === 'string' ? reply.status.toLowerCase() : '';
  if (status && status !== 'ok' && !accepts(status)) throw { status };
  return reply;
}

const threadIn = (threads, deal) => threads.find((t) => t.hash === deal.hash);

async function readChat(store, deal) {
  try {
    const reply = await readPath(store, REPLY_PATH + '?hash=' + encodeURIComponent(deal.hash), () => false);
    return moxThreadFor(deal, parseMoxMessages(reply));
  } catch (err) {
    if (String(err.status).includes('no_messages')) return moxThreadFor(deal, []);
    return threadIn(lastGood.threads, deal) || moxThreadFor(deal, []);
  }
}

// At most CHAT_READS_AT_ONCE reads run at once; the threads keep the deals' order.
async function readChats(store, deals) {
  const threads = new Array(deals.length);
  let next = 0;
  const worker = async () => {
    while (next < deals.length) {
      const i = next++;
      threads[i] = await readChat(store, deals[i]);
    }
  };
  await Promise.all(Array.from({ length: Math.min(CHAT_READS_AT_ONCE, deals.length) }, worker));
  return threads;
}

async function readDealsAndChats(store, dealsRead) {
  let openDeals = lastGood.activeDeals;
  let threads = lastGood.threads;
  let deals;
  try {
    deals = parseMoxDeals(await dealsRead);
  } catch {
    return { openDeals, threads };
  }
  pollCount += 1;
  const withClosed = pollCount <= 1 || pollCount % CLOSED_CHATS_EVERY === 0;
  openDeals = deals.open;
  threads = await readChats(store, withClosed ? [...deals.open, ...deals.closed] : deals.open);
  if (!withClosed) {
    for (const deal of deals.closed) {
      if (!threadIn(threads, deal)) threads.push(threadIn(lastGood.threads, deal) || moxThreadFor(deal, []));
    }
  }
  return { openDeals, threads };
}

async function runPoll(store) {
  const notesRead = readPath(store, NOTES_PATH, (s) => s === 'no_notifications_found');
  const dealsRead = readPath(store, DEALS_PATH, (s) => s.includes('no_negotiation'));
  dealsRead.catch(() => {});
  try {
    const notes = parseMoxNotes(await notesRead);
    const { openDeals, threads } = await readDealsAndChats(store, dealsRead);
    const stored = await loadMoxStore();
    if (!stored.enabled || stored.secretKey !== store.secretKey) return;
    const result = foldMoxPoll({
      polled: store,
      stored,
      notes,
      openDeals,
      threads,
      previousThreads: lastGood.threads,
      recentSent,
      quiet: Date.now() < quietUntil,
    });
    const saved = await saveMoxStore(result.store);
    publish(saved, result.toasts, result.snapshot);
    enqueueMoxToast(result.toasts);
  } catch (err) {
    const stored = await loadMoxStore();
    if (!stored.enabled || stored.secretKey !== store.secretKey) return;
    publish(stored, [], emptyMoxSnapshot(true, moxErrorStatus(err)));
  }
}

export async function pollMox() {
  if (inFlight) {
    pollAgain = true;
    return;
  }
  inFlight = true;
  try {
    const store = await loadMoxStore();
    if (!store.enabled) publish(store, [], emptyMoxSnapshot(false, 'off'));
    else if (!isUsableMoxKey(store.secretKey)) publish(store, [], emptyMoxSnapshot(true, 'need-key'));
    else await runPoll(store);
  } finally {
    inFlight = false;
  }
  if (pollAgain) {
    pollAgain = false;
    pollMox();
  }
}

export function startMoxPoller() {
  if (!running) {
    running = true;
    repeat = setInterval(pollMox, POLL_MS);
  }
  pollMox();
}

export function stopMoxPoller() {
  running = false;
  pollAgain = false;
  if (repeat !== null) clearInterval(repeat);
  repeat = null;
  clearMoxToasts();
}

export async function setMoxEnabled(on) {
  const store = await saveMoxStore({ enabled: !!on });
  if (store.enabled) {
    publish(store, [], emptyMoxSnapshot(true, isUsableMoxKey(store.secretKey) ? 'ok' : 'need-key'));
    startMoxPoller();
  } else {
    stopMoxPoller();
    publish(store, [], emptyMoxSnapshot(false, 'off'));
  }
  return store;
}

export async function saveMoxKey(key) {
  const store = await saveMoxStore({ secretKey: key, enabled: isUsableMoxKey(key) });
  if (store.enabled) {
    publish(store, [], emptyMoxSnapshot(true, 'ok'));
    startMoxPoller();
  } else {
    stopMoxPoller();
    publish(store, [], emptyMoxSnapshot(false, 'need-key'));
  }
  return store;
}

export async function clearMoxKey() {
  stopMoxPoller();
  const store = await saveMoxStore({
    secretKey: '',
    appBearer: '',
    enabled: false,
    seeded: false,
    seenNoteIds: [],
    seenMsgIds: [],
    viewedNoteIds: [],
    viewedMsgIds: [],
    clearedNoteIds: [],
  });
  publish(store, [], emptyMoxSnapshot(false, 'off'));
  return store;
}

export async function testMoxAlert(text = 'Test MOX alert') {
  const store = await loadMoxStore();
  const now = Date.now();
  const enabled = store.enabled || current.enabled;
  const status = enabled && current.status === 'off' ? 'ok' : current.status;
  const snapshot = {
    ...current,
    enabled,
    status,
    unread: current.unread + 1,
    notifications: [{ id: now, message: text, at: now }, ...current.notifications].slice(0, MAX_NOTES),
  };
  enqueueMoxToast([text]);
  publish(store, [text], snapshot);
}

async function changeViewed(change, nextSnapshot) {
  const before = await loadMoxStore();
  const store = await saveMoxStore(change(before));
  const snapshot = nextSnapshot(current);
  publish(store, [], { ...snapshot, unread: countMoxUnread(snapshot, store) });
  sendMoxToHud(current);
}

const noteIds = (snapshot) => snapshot.notifications.map((n) => n.id);

export function markMoxViewed() {
  return changeViewed(
    (s) => ({ viewedNoteIds: mergeMoxIds(noteIds(current), s.viewedNoteIds) }),
    (snap) => snap,
  );
}

export function markMoxThreadViewed(hash) {
  const key = typeof hash === 'string' ? hash.trim() : '';
  const thread = current.threads.find((t) => t.hash === key);
  if (!thread) return Promise.resolve();
  const received = thread.messages.filter((m) => !m.outgoing).map((m) => m.id);
  return changeViewed(
    (s) => ({ viewedMsgIds: mergeMoxIds(received, s.viewedMsgIds) }),
    (snap) => ({ ...snap, threads: snap.threads.map((t) => (t.hash === key ? { ...t, unread: 0 } : t)) }),
  );
}

export function clearMoxNotes() {
  clearMoxToasts();
  const cleared = noteIds(current);
  return changeViewed(
    (s) => ({
      viewedNoteIds: mergeMoxIds(cleared, s.viewedNoteIds),
      clearedNoteIds: mergeMoxIds(cleared, s.clearedNoteIds),
    }),
    (snap) => ({ ...snap, notifications: [] }),
  );
}

async function appendSentMoxReply(hash, text, id) {
  const normal = normalizeMoxText(text);
  recentSent.delete(normal);
  recentSent.add(normal);
  while (recentSent.size > MAX_RECENT_SENT) recentSent.delete(recentSent.values().next().value);
  const now = Date.now();
  const message = { id: now, from: 'You', text, at: now, outgoing: true };
  const threads = current.threads.map((t) => {
    if (t.hash !== hash && !(id > 0 && t.id === id)) return t;
    const last = t.messages[t.messages.length - 1];
    if (last && last.outgoing && normalizeMoxText(last.text) === normal) return t;
    return { ...t, messages: [...t.messages, message] };
  });
  publish(await loadMoxStore(), [], { ...current, threads });
}

function replyStatus(reply) {
  return reply && typeof reply === 'object' && typeof reply.status === 'string' ? reply.status.toLowerCase() : '';
}

// {ok, reason}.
export async function sendMoxReply(hash, text, id) {
  const store = await loadMoxStore();
  const chat = typeof hash === 'string' ? hash.trim() : '';
  const message = typeof text === 'string' ? text.trim() : '';
  const negotiation = typeof id === 'number' && Number.isFinite(id) ? id : 0;
  if (!isUsableMoxKey(store.secretKey)) return { ok: false, reason: 'need-key' };
  if (!chat && !(negotiation > 0)) return { ok: false, reason: 'missing_hash' };
  if (!message) return { ok: false, reason: 'missing_message' };
  if (utf8Length(message) > MAX_REPLY_BYTES) return { ok: false, reason: 'message_too_long' };
  try {
    const reply = await invoke(MOX_POST, {
      path: REPLY_PATH,
      ...credentialsOf(store),
      hash: chat,
      message,
      idNegotiation: negotiation > 0 ? negotiation : null,
    });
    const status = replyStatus(reply);
    if (status && status !== 'ok') return { ok: false, reason: status };
  } catch (err) {
    return { ok: false, reason: moxErrorReason(err) };
  }
  quietUntil = Date.now() + QUIET_AFTER_SEND_MS;
  await appendSentMoxReply(chat, message, negotiation);
  pollMox();
  return { ok: true, reason: 'ok' };
}
