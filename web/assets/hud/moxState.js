// The HUD's copy of the trading view: the control panel's last snapshot, read field by
// field, and the chats in it found by their hash. A reply sent from here joins its chat
// before the next snapshot holds it, and whoever draws the chat hears of it.
import { ignore } from './native.js';

const MAX_LIST = 64;

const str = (v) => (typeof v === 'string' ? v : typeof v === 'number' && Number.isFinite(v) ? String(v) : '');
const num = (v) => (typeof v === 'number' && Number.isFinite(v) ? v : 0);
const objects = (v) => (Array.isArray(v) ? v.slice(0, MAX_LIST).filter((e) => e && typeof e === 'object') : []);

function readMessage(m) {
  return { id: num(m.id), from: str(m.from), text: str(m.text), at: num(m.at), outgoing: m.outgoing === true };
}

function readThread(t) {
  return {
    hash: str(t.hash),
    id: num(t.id),
    title: str(t.title),
    otherParty: str(t.otherParty),
    closed: t.closed === true,
    messages: objects(t.messages).map(readMessage),
    unread: num(t.unread),
  };
}

// The snapshot comes from another window: only the fields and types drawn here pass.
function readSnapshot(s) {
  return {
    enabled: s.enabled === true,
    status: str(s.status),
    unread: num(s.unread),
    notifications: objects(s.notifications).map((n) => ({ id: num(n.id), message: str(n.message), at: num(n.at) })),
    activeDeals: objects(s.activeDeals).map((d) => ({ hash: str(d.hash), title: str(d.title), otherParty: str(d.otherParty), price: str(d.price) })),
    threads: objects(s.threads).map(readThread),
  };
}

// Replaced whole by each snapshot; the view clears its counts in place.
export let moxState = { enabled: false, status: 'off', unread: 0, notifications: [], activeDeals: [], threads: [] };

let chatChanged = ignore;

// An absent snapshot keeps the last one.
export function takeMoxSnapshot(snapshot) {
  if (snapshot && typeof snapshot === 'object') moxState = readSnapshot(snapshot);
}

export const findMoxThread = (hash) => moxState.threads.find((t) => t.hash === hash) || null;

// The hook is told the hash of a chat that gained a line.
export function onMoxChatChange(hook) {
  chatChanged = hook;
}

export function addMoxMessage(thread, message) {
  thread.messages.push(message);
  chatChanged(thread.hash);
}
