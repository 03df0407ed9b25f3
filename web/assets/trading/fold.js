// One poll's fetched data folded into the next store, its toast and its snapshot.
// Pure: the caller supplies the stores, the previous threads, the sent texts and the time.
import { mergeMoxIds } from './store.js';
import { newestFirst, oldestFirst } from './parse.js';
import { normalizeMoxText } from './text.js';

const OWN_WORDING = [/\byou (sent|have sent|posted)\b/i, /\byour message\b/i];
const MIN_CONTAINED_OWN_TEXT = 8;

const incoming = (threads) => threads.flatMap((t) => t.messages.filter((m) => !m.outgoing));

function markOwn(thread, recentSent) {
  const selves = new Set(thread.selfNames.map(normalizeMoxText));
  const own = (m) => {
    const from = normalizeMoxText(m.from);
    return m.outgoing || recentSent.has(normalizeMoxText(m.text)) || from === 'you' || selves.has(from);
  };
  return { ...thread, messages: thread.messages.map((m) => ({ ...m, outgoing: own(m) })) };
}

// Outgoing messages the previous view had and the service does not show yet stay.
function keepLocalEchoes(thread, previous) {
  const before = previous.find((t) => t.hash === thread.hash);
  if (!before) return thread;
  const have = new Set(thread.messages.map((m) => normalizeMoxText(m.text)));
  const kept = before.messages.filter((m) => m.outgoing && !have.has(normalizeMoxText(m.text)));
  if (!kept.length) return thread;
  return { ...thread, messages: [...thread.messages, ...kept].sort(oldestFirst) };
}

function isAboutOwnText(note, ownTexts) {
  const n = normalizeMoxText(note.message);
  if (ownTexts.has(n)) return true;
  for (const own of ownTexts) if (own.length >= MIN_CONTAINED_OWN_TEXT && n.includes(own)) return true;
  return OWN_WORDING.some((re) => re.test(note.message));
}

const ids = (items) => items.map((i) => i.id);

function pickToast(store, shown, messages) {
  const seenNotes = new Set(store.seenNoteIds);
  const freshNote = shown.filter((n) => !seenNotes.has(n.id)).sort(newestFirst)[0];
  if (freshNote) return freshNote.message;
  const seenMsgs = new Set(store.seenMsgIds);
  const freshMsg = messages.filter((m) => !seenMsgs.has(m.id)).sort(newestFirst)[0];
  return freshMsg ? `${freshMsg.from}: ${freshMsg.text}` : null;
}

// {store, toasts, snapshot}. `polled` is the store the poll read, `stored` the store as
// saved now (HUD actions may have changed its viewed and cleared lists meanwhile);
// `recentSent` loses the texts this fold took as the user's own.
export function foldMoxPoll({ polled, stored, notes, openDeals, threads, previousThreads, recentSent, quiet }) {
  const store = { ...polled };
  for (const name of ['viewedNoteIds', 'viewedMsgIds', 'clearedNoteIds']) store[name] = mergeMoxIds(stored[name], polled[name]);

  const folded = threads.map((t) => keepLocalEchoes(markOwn(t, recentSent), previousThreads));
  const ownTexts = new Set(recentSent);
  for (const t of folded) for (const m of t.messages) if (m.outgoing) ownTexts.add(normalizeMoxText(m.text));
  const shown = notes.filter((n) => !isAboutOwnText(n, ownTexts));
  const received = incoming(folded);

  const toasts = [];
  if (!store.seeded) {
    store.seeded = true;
    store.viewedNoteIds = mergeMoxIds(ids(shown), store.viewedNoteIds);
    store.viewedMsgIds = mergeMoxIds(ids(received), store.viewedMsgIds);
  } else if (!quiet) {
    const toast = pickToast(store, shown, received);
    if (toast) toasts.push(toast);
  }
  store.seenNoteIds = mergeMoxIds(ids(notes), store.seenNoteIds);
  store.seenMsgIds = mergeMoxIds(ids(folded.flatMap((t) => t.messages)), store.seenMsgIds);
  for (const own of ownTexts) recentSent.delete(own);

  const viewedNotes = new Set(store.viewedNoteIds);
  const viewedMsgs = new Set(store.viewedMsgIds);
  const cleared = new Set(store.clearedNoteIds);
  const withUnread = folded.map((t) => ({
    ...t,
    unread: t.messages.filter((m) => !m.outgoing && !viewedMsgs.has(m.id)).length,
  }));
  const snapshot = {
    enabled: true,
    status: 'ok',
    unread: shown.filter((n) => !viewedNotes.has(n.id)).length + received.filter((m) => !viewedMsgs.has(m.id)).length,
    notifications: shown.filter((n) => !cleared.has(n.id)),
    activeDeals: openDeals,
    threads: withUnread,
  };
  return { store, toasts, snapshot };
}

// The unread count after a HUD action changed the viewed or cleared lists.
export function countMoxUnread(snapshot, store) {
  const viewedNotes = new Set(store.viewedNoteIds);
  const viewedMsgs = new Set(store.viewedMsgIds);
  const cleared = new Set(store.clearedNoteIds);
  const notes = snapshot.notifications.filter((n) => !cleared.has(n.id) && !viewedNotes.has(n.id)).length;
  return notes + incoming(snapshot.threads).filter((m) => !viewedMsgs.has(m.id)).length;
}
