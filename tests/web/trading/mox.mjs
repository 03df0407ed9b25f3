// Shared bits of the trading-service page tests: fixtures of the service's replies and
// readings of what the control panel sent.
import { byArg, reject } from '../support/harness.mjs';

export const STORE_KEY = 'vdr.mox.v1';
export const KEY_SECRET = 'vdr.mox.secretKey';
export const KEY = 'sk-1234567890abcdef';
export const T = Date.UTC(2026, 0, 5, 10, 0, 0);
export const NOTES = '/user_notifications/';
export const DEALS = '/marketplace_negotiations/';
export const chatPath = (hash) => '/marketplace_negotiations_messages/?hash=' + encodeURIComponent(hash);

// Times in seconds, as the service gives them.
const sec = (ms) => Math.floor(ms / 1000);
export const note = (id, message, at = T - 60000 + id) => ({ id, message, date_added: sec(at) });
export const deal = (hash, over = {}) => ({
  id: over.id ?? 0,
  hash,
  listing_title: `Deal ${hash}`,
  is_listing_advertiser: 1,
  advertiser_name: 'Me',
  client_name: `Trader ${hash}`,
  date_modified: sec(T - 3600000),
  ...over,
});
export const msg = (id, from, message, at = T - 120000 + id * 1000) => ({ id, user_name: from, message, date_added: sec(at) });

// The service as the control panel reaches it: notes, deals and each deal's chat.
export function service({ notes = [], deals = [], chats = {} } = {}) {
  const cases = { [NOTES]: { status: 'ok', data: notes }, [DEALS]: { status: 'ok', data: deals } };
  for (const [hash, messages] of Object.entries(chats)) cases[chatPath(hash)] = messages;
  return byArg('path', cases, reject('no_messages'));
}

export function openPanel(h, { record = { enabled: true }, secrets = { [KEY_SECRET]: KEY }, answers = {}, ...rest } = {}) {
  return h.open('index.html', {
    clock: { time: T },
    storage: record === null ? undefined : { [STORE_KEY]: JSON.stringify(record) },
    secrets,
    answers: { vdr_mox_post: { status: 'ok' }, ...answers },
    ...rest,
  });
}

export const toastCalls = async (t) => (await t.invokes('vdr_mox_toast_publish')).map((e) => e.args.status);
export const shownToasts = async (t) => (await toastCalls(t)).filter((s) => s.visible);

const hudViews = (log) => log.filter((e) => e.kind === 'emitTo' && e.payload && e.payload.mox).map((e) => e.payload.mox);

// Resolves with the control panel's view once it has sent `n` views to the HUD that
// pass `check`.
export async function hudView(t, n = 1, check = () => true) {
  const views = await t.waitFor((log) => {
    const v = hudViews(log).filter(check);
    return v.length >= n ? v : null;
  }, `${n} HUD view(s)`);
  return views[views.length - 1];
}

export const pollResults = (log) => hudViews(log).filter((v) => v.status === 'ok' && v.enabled).length;

export const stored = async (t) => JSON.parse(await t.page.evaluate((k) => localStorage.getItem(k), STORE_KEY));

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Lets page time run, then gives its pending commands a moment to settle.
export async function run(t, ms) {
  await t.page.clock.runFor(ms);
  await sleep(60);
  await t.page.clock.runFor(0);
}

// Runs one poll period and waits for the poll it starts to be published.
export async function nextPoll(t, period = 20000) {
  const before = (await t.log()).filter((e) => e.kind === 'emitTo' && e.payload && e.payload.mox).length;
  await t.page.clock.runFor(period);
  await t.waitFor(
    (log) => log.filter((e) => e.kind === 'emitTo' && e.payload && e.payload.mox).length > before,
    'the next poll',
  );
  await sleep(30);
}
