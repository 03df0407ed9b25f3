// `MoxStore`: the client's stored state. Everything but the two credentials is one JSON
// record in local storage; the key and the bearer live in the layer's protected storage
// and never reach local storage. A record left with either of them in plain text has
// them moved out the first time it is read.
import { deleteSecret, getSecret, setSecret } from '../api/secrets.js';
import { cleanMoxKey } from './text.js';

export const MOX_STORE_KEY = 'vdr.mox.v1';
export const KEY_SECRET = 'vdr.mox.secretKey';
export const BEARER_SECRET = 'vdr.mox.appBearer';
// One poll can fetch 16 chats of 20 messages; a shorter list would forget ids that are
// still fetched, and they would toast again.
export const MAX_IDS = 1024;
export const ID_LISTS = ['seenNoteIds', 'seenMsgIds', 'viewedNoteIds', 'viewedMsgIds', 'clearedNoteIds'];

// Credentials as last read or saved in this page; null until the first read.
let credentials = null;
// True once a credential could only be kept in memory for this run.
let volatileKey = false;

export const isKeyVolatile = () => volatileKey;

function readIdList(value) {
  if (!Array.isArray(value)) return [];
  const out = [];
  const seen = new Set();
  for (const entry of value) {
    if (out.length >= MAX_IDS) break;
    const n = typeof entry === 'number' || typeof entry === 'string' ? Number(entry) : NaN;
    if (!Number.isFinite(n) || seen.has(n)) continue;
    seen.add(n);
    out.push(n);
  }
  return out;
}

// New ids first, then the old ones, each once, at most MAX_IDS.
export const mergeMoxIds = (fresh, old) => readIdList([...(fresh || []), ...(old || [])]);

function readRecord() {
  try {
    const value = JSON.parse(localStorage.getItem(MOX_STORE_KEY));
    return value && typeof value === 'object' && !Array.isArray(value) ? value : {};
  } catch {
    return {};
  }
}

function writeRecord(store) {
  const record = { enabled: store.enabled, seeded: store.seeded };
  for (const name of ID_LISTS) record[name] = store[name];
  try {
    localStorage.setItem(MOX_STORE_KEY, JSON.stringify(record));
  } catch {
    // A failed save is ignored: the page keeps working from memory.
  }
}

async function readSecretText(name) {
  try {
    const value = await getSecret(name);
    return typeof value === 'string' ? value : '';
  } catch {
    return '';
  }
}

// An empty value removes the secret. True when the Secret Service holds the value (or
// nothing is to be held); false when it is kept in memory for this run only.
async function writeSecret(name, value) {
  try {
    if (!value) {
      await deleteSecret(name);
      return true;
    }
    const answer = await setSecret(name, value);
    return !!answer && answer.protected === true;
  } catch {
    return !value;
  }
}

async function writeKey(value) {
  volatileKey = !(await writeSecret(KEY_SECRET, value));
}

const cleanBearer = (value) => (typeof value === 'string' ? value.trim() : '');

async function loadCredentials(record) {
  const legacy = 'secretKey' in record || 'appBearer' in record;
  if (legacy) {
    const moved = { secretKey: cleanMoxKey(record.secretKey), appBearer: cleanBearer(record.appBearer) };
    // The plain copy leaves local storage only once the protected copy is written.
    if (moved.secretKey) await writeKey(moved.secretKey);
    if (moved.appBearer) await writeSecret(BEARER_SECRET, moved.appBearer);
    credentials = moved;
  } else if (!credentials) {
    const [secretKey, appBearer] = await Promise.all([readSecretText(KEY_SECRET), readSecretText(BEARER_SECRET)]);
    credentials = credentials || { secretKey: cleanMoxKey(secretKey), appBearer: cleanBearer(appBearer) };
  }
  return legacy;
}

function storeFrom(record) {
  const store = { enabled: record.enabled === true, ...credentials, seeded: record.seeded === true };
  for (const name of ID_LISTS) store[name] = readIdList(record[name]);
  return store;
}

export async function loadMoxStore() {
  const legacy = await loadCredentials(readRecord());
  // Read again: another step may have saved while the credentials were read.
  const store = storeFrom(readRecord());
  if (legacy) writeRecord(store);
  return store;
}

// Saves a change of the store; a key that differs from the stored one starts afresh.
export async function saveMoxStore(change) {
  const before = await loadMoxStore();
  const next = { ...before, ...change };
  next.secretKey = cleanMoxKey(next.secretKey);
  next.appBearer = cleanBearer(next.appBearer);
  if (next.secretKey !== before.secretKey) {
    next.seeded = false;
    for (const name of ID_LISTS) next[name] = [];
  }
  for (const name of ID_LISTS) next[name] = readIdList(next[name]);
  next.enabled = next.enabled === true;
  next.seeded = next.seeded === true;
  credentials = { secretKey: next.secretKey, appBearer: next.appBearer };
  writeRecord(next);
  if (next.secretKey !== before.secretKey) await writeKey(next.secretKey);
  if (next.appBearer !== before.appBearer) await writeSecret(BEARER_SECRET, next.appBearer);
  return next;
}
