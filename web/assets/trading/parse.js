// The service's replies turned into the client's own shapes. Replies are outside data:
// every field is checked for its type before it is used.
import { normalizeMoxText } from './text.js';

export const MAX_NOTES = 24;
export const MAX_OPEN_DEALS = 8;
export const MAX_CLOSED_DEALS = 8;
export const MESSAGES_PER_CHAT = 20;

const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

// A number, or a numeric text; anything else is NaN.
function num(v) {
  if (typeof v === 'number') return v;
  if (typeof v === 'string' && v.trim() !== '') return Number(v);
  return NaN;
}

const text = (v) => (typeof v === 'string' ? v.trim() : '');

export function readMoxList(reply) {
  if (Array.isArray(reply)) return reply;
  if (isObject(reply) && Array.isArray(reply.data)) return reply.data;
  if (isObject(reply) && isObject(reply.data) && Array.isArray(reply.data.data)) return reply.data.data;
  return [];
}

// Seconds below 10^12, milliseconds from there on; 0 when unusable.
export function moxTime(v) {
  const n = num(v);
  if (!Number.isFinite(n) || n <= 0) return 0;
  return n < 1e12 ? n * 1000 : n;
}

export const newestFirst = (a, b) => b.at - a.at || b.id - a.id;
export const oldestFirst = (a, b) => a.at - b.at || a.id - b.id;

export function parseMoxNotes(reply) {
  const notes = [];
  for (const e of readMoxList(reply)) {
    if (!isObject(e)) continue;
    const id = num(e.id);
    const message = text(e.message);
    if (Number.isFinite(id) && message) notes.push({ id, message, at: moxTime(e.date_added) });
  }
  return notes.sort(newestFirst).slice(0, MAX_NOTES);
}

function nameList(...names) {
  const out = [];
  const seen = new Set();
  for (const name of names.map(text)) {
    const key = normalizeMoxText(name);
    if (!name || seen.has(key)) continue;
    seen.add(key);
    out.push(name);
  }
  return out;
}

function formatPrice(value, currency) {
  if (!Number.isFinite(value)) return currency || '—';
  const amount = Math.abs(value) >= 1000 ? value.toLocaleString('en-US', { maximumFractionDigits: 0 }) : String(value);
  return currency ? `${amount} ${currency}` : amount;
}

function parseDeal(e) {
  const hash = text(e.hash) || text(e.negotiation_hash);
  if (!hash) return null;
  const id = num(e.id);
  const advertiser = num(e.is_listing_advertiser) === 1;
  const advertiserNames = nameList(e.advertiser_name, e.advertiser_username);
  const clientNames = nameList(e.client_name, e.client_username);
  const otherParty = advertiser
    ? text(e.client_name) || text(e.client_username) || 'Client'
    : text(e.advertiser_name) || text(e.advertiser_username) || 'Advertiser';
  const currency = (text(e.deal_value_currency) || text(e.currency)).toUpperCase();
  const value = e.deal_value !== undefined && e.deal_value !== null ? num(e.deal_value) : num(e.price);
  const closed = num(e.date_closed);
  return {
    hash,
    id: Number.isFinite(id) ? id : 0,
    title: text(e.listing_title) || 'MOX deal',
    otherParty,
    selfNames: advertiser ? advertiserNames : clientNames,
    otherNames: advertiser ? clientNames : advertiserNames,
    price: formatPrice(value, currency),
    currency,
    updatedAt: moxTime(e.date_modified) || moxTime(e.date_added),
    closedAt: Number.isFinite(closed) && closed > 0 ? moxTime(closed) : null,
  };
}

// {open, closed}: each most recently changed first, each cut to its limit.
export function parseMoxDeals(reply) {
  const deals = readMoxList(reply)
    .filter(isObject)
    .map(parseDeal)
    .filter(Boolean)
    .sort((a, b) => b.updatedAt - a.updatedAt);
  return {
    open: deals.filter((d) => d.closedAt === null).slice(0, MAX_OPEN_DEALS),
    closed: deals.filter((d) => d.closedAt !== null).slice(0, MAX_CLOSED_DEALS),
  };
}

export function parseMoxMessages(reply) {
  const messages = [];
  for (const e of readMoxList(reply)) {
    if (!isObject(e)) continue;
    const id = num(e.id);
    const message = text(e.message);
    if (!Number.isFinite(id) || !message) continue;
    const from = text(e.user_name) || text(e.user_username) || text(e.api_name) || 'MOX';
    messages.push({ id, from, text: message, at: moxTime(e.date_added), outgoing: false });
  }
  return messages.sort(oldestFirst).slice(-MESSAGES_PER_CHAT);
}

export function moxThreadFor(deal, messages) {
  const { hash, id, title, otherParty, selfNames, otherNames, closedAt } = deal;
  return { hash, id, title, otherParty, selfNames, otherNames, closed: closedAt !== null, closedAt, messages, unread: 0 };
}

export const emptyMoxSnapshot = (enabled, status) => ({
  enabled,
  status,
  unread: 0,
  notifications: [],
  activeDeals: [],
  threads: [],
});
