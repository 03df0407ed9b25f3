import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { startHarness } from '../support/harness.mjs';
import { listChanges, watchList } from '../support/drawing.mjs';
import { apply, openHud, run } from '../hud/hud.mjs';

let h;
before(async () => {
  h = await startHarness();
});
after(() => h.stop());

const AT = Date.UTC(2026, 0, 5, 9, 7);
const thread = (hash, over = {}) => ({
  hash,
  id: 0,
  title: `Deal ${hash}`,
  otherParty: `Trader ${hash}`,
  selfNames: [],
  otherNames: [],
  closed: false,
  closedAt: null,
  messages: [{ id: 1, from: `Trader ${hash}`, text: 'hello there', at: AT, outgoing: false }],
  unread: 0,
  ...over,
});
const view = (over = {}) => ({
  enabled: true,
  status: 'ok',
  unread: 0,
  notifications: [{ id: 1, message: 'New offer', at: AT }],
  activeDeals: [{ hash: 'h1', title: 'Deal h1', otherParty: 'Trader h1', price: '1,200 UEC' }],
  threads: [thread('h1')],
  ...over,
});

const moxEmits = async (t) => (await t.log()).filter((e) => e.kind === 'emit' && String(e.payload?.action).startsWith('mox-')).map((e) => e.payload);
const keyboard = async (t) => (await t.invokes('vdr_overlay_set_text_input')).map((e) => e.args.active);

function look(t) {
  return t.page.evaluate(() => {
    const $ = (id) => document.getElementById(id);
    const bell = (id) => ({ hidden: $(id).hidden, hot: $(id).classList.contains('hot'), badge: $(id).querySelector('.mox-badge').hidden ? null : $(id).querySelector('.mox-badge').textContent });
    const tab = document.querySelector('#tabs .tab[data-tab="mox"]');
    return {
      bell: bell('btnMoxBell'),
      lite: bell('btnMoxBellLite'),
      clear: !$('btnMoxClear').hidden,
      tab: !tab.classList.contains('hidden-mod'),
      active: document.querySelector('#tabs .tab.active').getAttribute('data-tab'),
    };
  });
}

async function openMox(t, sub) {
  await t.page.click('#tabs .tab[data-tab="mox"]');
  if (sub) await t.page.click(`#moxSubs [data-mox-sub="${sub}"]`);
}

test('bells, badges, Clear and the tab follow the view', async () => {
  const t = await openHud(h);
  const cases = [
    [{ unread: 10 }, { hidden: false, hot: true, badge: '9+' }, true, true],
    [{ unread: 9 }, { hidden: false, hot: true, badge: '9' }, true, true],
    [{ unread: 0 }, { hidden: false, hot: false, badge: null }, true, true],
    [{ unread: 0, notifications: [] }, { hidden: false, hot: false, badge: null }, false, true],
    [{ enabled: false, status: 'off', unread: 5 }, { hidden: true, hot: false, badge: null }, false, false],
  ];
  for (const [over, bell, clear, tab] of cases) {
    await apply(t, { mox: view(over) });
    const seen = await look(t);
    assert.deepEqual([seen.bell, seen.lite, seen.clear, seen.tab], [bell, bell, clear, tab], JSON.stringify(over));
  }
  await apply(t, { mox: view() });
  await openMox(t);
  assert.equal((await look(t)).active, 'mox');
  await apply(t, { mox: view({ enabled: false, status: 'off' }) });
  assert.equal((await look(t)).active, 'hangar');
  await t.close();
});

test('rows show the service texts as text, never as markup', async () => {
  const hostile = '<img src=x onerror="window.__pwned=1">';
  const t = await openHud(h);
  await apply(t, {
    mox: view({
      notifications: [{ id: 1, message: hostile, at: AT }],
      activeDeals: [{ hash: 'h1', title: hostile, otherParty: hostile, price: '' }],
      threads: [thread('h1', { title: hostile, otherParty: hostile, messages: [{ id: 1, from: hostile, text: hostile, at: AT }] })],
    }),
  });
  await openMox(t);
  await openMox(t, 'messages');
  await t.page.click('#moxChatList .open-btn');
  await run(t, 100);
  const seen = await t.page.evaluate(() => ({
    imgs: document.querySelectorAll('#panel-mox img').length,
    alert: document.querySelector('#moxAlertList .body').textContent,
    when: document.querySelector('#moxAlertList .when').textContent,
    room: document.querySelector('#moxChatLog .body').textContent,
    pwned: window.__pwned,
  }));
  assert.deepEqual(seen, { imgs: 0, alert: hostile, when: '09:07 UTC', room: hostile, pwned: undefined });
  await t.close();
});

// Every poll brings the whole view again; long texts are shown whole, their line
// breaks kept, and a view that comes again unchanged is not drawn again.
test('long texts are shown whole, and the same view again draws none of the lists', async () => {
  const long = (word) => `${word} `.repeat(40000) + '\nlast line';
  const t = await openHud(h);
  const longView = view({
    notifications: [{ id: 1, message: long('offer'), at: AT }],
    threads: [thread('h1', { unread: 2, messages: [{ id: 1, from: 'Trader h1', text: long('chat'), at: AT }] })],
  });
  await apply(t, { mox: longView });
  await openMox(t);
  const alert = await t.page.evaluate(() => {
    const body = document.querySelector('#moxAlertList .body');
    return { text: body.textContent, lines: getComputedStyle(body).whiteSpace };
  });
  assert.equal(alert.text, long('offer'));
  assert.ok(['pre-line', 'pre-wrap'].includes(alert.lines), alert.lines);
  for (const list of ['#moxAlertList', '#moxActiveList', '#moxChatList']) {
    await watchList(t, list);
    await apply(t, { mox: longView });
    await apply(t, { mox: structuredClone(longView) });
    assert.deepEqual(await listChanges(t), { added: 0, removed: 0, inside: 0 }, list);
  }
  // A chat row kept from the first view opens the chat of the view now and clears its count.
  await openMox(t, 'messages');
  await t.page.click('#moxChatList .open-btn');
  await run(t, 100);
  assert.equal(await t.page.textContent('#moxChatLog .body'), long('chat'));
  await t.page.click('#moxChatBack');
  assert.equal(await t.page.evaluate(() => document.querySelector('#moxChatList .mox-room').className), 'mox-room');
  await t.close();
});

test('a closed deal shows " · Closed" and cannot be replied to', async () => {
  const t = await openHud(h);
  await apply(t, { mox: view({ threads: [thread('shut', { closed: true, closedAt: AT })] }) });
  await openMox(t, 'messages');
  const row = await t.page.evaluate(() => ({
    lines: [...document.querySelectorAll('#moxChatList .open-btn span')].map((s) => s.textContent),
    reply: document.querySelectorAll('#moxChatList .reply-btn').length,
  }));
  assert.deepEqual(row, { lines: ['Trader shut', 'Deal shut · Closed', 'Trader shut: hello there'], reply: 0 });
  await t.page.click('#moxChatList .open-btn');
  assert.equal(await t.page.isHidden('#moxChatReply'), true);
  await t.page.evaluate(() => document.getElementById('moxChatReply').click());
  assert.equal(await t.page.isHidden('#moxReplyBox'), true);
  assert.deepEqual(await keyboard(t), []);
  await t.close();
});

test('while locked, chats, sub-tabs, Clear and Send do nothing', async () => {
  const t = await openHud(h);
  await apply(t, { mox: view({ unread: 2 }) });
  await openMox(t, 'messages');
  await t.page.click('#moxChatList .reply-btn');
  await t.page.fill('#moxReplyText', 'hi');
  const before = (await moxEmits(t)).length;
  await apply(t, { visible: true, interactive: false });
  assert.equal(await t.page.isHidden('#moxReplyBox'), true, 'locking closes the reply box');
  for (const selector of ['#moxChatList .open-btn', '#moxSubs [data-mox-sub="alerts"]', '#btnMoxClear', '#btnMoxClearAlerts', '#moxReplySend']) {
    await t.page.evaluate((s) => document.querySelector(s).click(), selector);
  }
  assert.deepEqual((await moxEmits(t)).slice(before), []);
  assert.equal(await t.page.evaluate(() => document.querySelector('#moxSubs .active').getAttribute('data-mox-sub')), 'messages');
  assert.deepEqual(await keyboard(t), [true, false]);
  await t.close();
});

const replyEmits = async (t) => (await moxEmits(t)).filter((e) => e.action === 'mox-reply');
// The control panel's answer to the last send: its outcome under the send's number.
const answerLastSend = async (t, result) => apply(t, { moxReply: { ...result, sendId: (await replyEmits(t)).at(-1).sendId } });

async function startSend(t, text = 'deal?') {
  await apply(t, { mox: view() });
  await openMox(t, 'messages');
  await t.page.click('#moxChatList .reply-btn');
  await t.page.fill('#moxReplyText', text);
  await t.page.click('#moxReplySend');
}

test('a send is watched for 50 s; a late success still corrects the line and shows the reply', async () => {
  const t = await openHud(h);
  await startSend(t);
  const { sendId, ...send } = (await moxEmits(t)).at(-1);
  assert.deepEqual(send, { action: 'mox-reply', hash: 'h1', message: 'deal?', id: 0 });
  assert.ok(Number.isSafeInteger(sendId) && sendId > 0, `the send's number ${sendId}`);
  const box = () => t.page.evaluate(() => [document.getElementById('moxReplyStatus').textContent, document.getElementById('moxReplySend').disabled]);
  await run(t, 49900);
  assert.deepEqual(await box(), ['Sending…', true]);
  await run(t, 100);
  assert.deepEqual(await box(), ['Could not send. Try again in a moment.', false]);
  await answerLastSend(t, { ok: true, reason: 'ok' });
  assert.deepEqual(await box(), ['Sent. Type to reply again.', false]);
  const mine = await t.page.evaluate(() => {
    const row = [...document.querySelectorAll('#moxChatLog .mox-row')].at(-1);
    return [row.className, row.querySelector('.body').textContent];
  });
  assert.deepEqual(mine, ['mox-row mine', 'deal?']);
  await t.close();
});

test('Cancel during a send, then a late answer, takes no keyboard and writes nothing', async () => {
  const t = await openHud(h);
  await startSend(t);
  await t.page.click('#moxReplyCancel');
  await answerLastSend(t, { ok: true, reason: 'ok' });
  await answerLastSend(t, { ok: false, reason: 'negotiation_closed' });
  assert.deepEqual(await keyboard(t), [true, false]);
  assert.equal(await t.page.isHidden('#moxReplyBox'), true);
  assert.equal(await t.page.evaluate(() => document.getElementById('moxReplyStatus').textContent), '');
  await t.close();
});

test('a reply over 2,000 UTF-8 bytes is refused with its own message', async () => {
  const t = await openHud(h);
  await startSend(t, 'é'.repeat(1001));
  assert.equal(await t.page.evaluate(() => document.getElementById('moxReplyStatus').textContent), 'That reply is too long for MOX (2,000 bytes at most).');
  assert.equal((await moxEmits(t)).filter((e) => e.action === 'mox-reply').length, 0);
  await t.close();
});

const replyBox = (t) =>
  t.page.evaluate(() => {
    const $ = (id) => document.getElementById(id);
    return { status: $('moxReplyStatus').textContent, sendDisabled: $('moxReplySend').disabled, text: $('moxReplyText').value };
  });
test('Reply on the chat whose send is under way leaves the send alone', async () => {
  const t = await openHud(h);
  await startSend(t);
  await t.page.click('#moxChatReply');
  assert.deepEqual(await replyBox(t), { status: 'Sending…', sendDisabled: true, text: 'deal?' });
  await t.page.evaluate(() => document.getElementById('moxReplySend').click());
  assert.equal((await replyEmits(t)).length, 1, 'no second post while the first runs');
  await answerLastSend(t, { ok: true, reason: 'ok' });
  assert.deepEqual(await replyBox(t), { status: 'Sent. Type to reply again.', sendDisabled: false, text: '' });
  const last = await t.page.evaluate(() => [...document.querySelectorAll('#moxChatLog .mox-row .body')].at(-1).textContent);
  assert.equal(last, 'deal?');
  await t.close();
});

// The chat room of h1 closes when h1 leaves the view, so the box can move to h2 while
// h1's send runs; h1's outcome shows when its box is opened again.
test('a send keeps its outcome for its own chat while the box is on another one', async () => {
  const later = (hash, at) => thread(hash, { messages: [{ id: 1, from: `Trader ${hash}`, text: 'hi', at, outgoing: false }] });
  const both = view({ threads: [later('h1', AT), later('h2', AT - 60000)] });
  const onlyH2 = view({ threads: [later('h2', AT - 60000)] });
  const replyOn = (hash) => t.page.click(`#moxChatList .mox-room:has-text("Trader ${hash}") .reply-btn`);
  const cases = [
    [{ ok: true, reason: 'ok' }, false, { status: 'Sent. Type to reply again.', sendDisabled: false, text: '' }],
    [{ ok: false, reason: 'negotiation_closed' }, true, { status: 'That deal is closed.', sendDisabled: false, text: 'deal?' }],
  ];
  let t;
  for (const [outcome, closeFirst, h1Box] of cases) {
    t = await openHud(h);
    await apply(t, { mox: both });
    await openMox(t, 'messages');
    await replyOn('h1');
    await t.page.fill('#moxReplyText', 'deal?');
    await t.page.click('#moxReplySend');
    await apply(t, { mox: onlyH2 });
    await replyOn('h2');
    assert.deepEqual(await replyBox(t), { status: 'Typing stays on this box until Cancel.', sendDisabled: true, text: '' });
    if (closeFirst) {
      await t.page.click('#moxReplyCancel');
      await answerLastSend(t, outcome);
      assert.equal((await keyboard(t)).at(-1), false, 'a closed box takes no keyboard');
    } else {
      await answerLastSend(t, outcome);
      assert.deepEqual(await replyBox(t), { status: 'Typing stays on this box until Cancel.', sendDisabled: false, text: '' });
    }
    await t.page.click('#moxChatBack');
    await apply(t, { mox: both });
    await replyOn('h1');
    assert.deepEqual(await replyBox(t), h1Box, JSON.stringify(outcome));
    await t.close();
  }
});

// The service holds A 5 s and B 7 s: the user sends A, presses Cancel, opens the chat
// again and sends B. Each outcome comes back as the control panel sends it, under its
// send's number; only B's speaks for the box.
test("a late outcome of a send given up on is never taken for the next send", async () => {
  const cases = [
    [{ ok: true, reason: 'ok' }, { ok: false, reason: 'negotiation_closed' }, { status: 'That deal is closed.', sendDisabled: false, text: 'B' }],
    [{ ok: false, reason: 'negotiation_closed' }, { ok: true, reason: 'ok' }, { status: 'Sent. Type to reply again.', sendDisabled: false, text: '' }],
  ];
  for (const [outcomeA, outcomeB, afterB] of cases) {
    const t = await openHud(h, { label: 'vdr-ops-hud' });
    const answer = (sendId, result) => t.fire('vdr-ops-hud', { moxReply: { ...result, sendId } }, 'main');
    await startSend(t, 'A');
    await t.page.click('#moxReplyCancel');
    await t.page.click('#moxChatReply');
    await t.page.fill('#moxReplyText', 'B');
    await t.page.click('#moxReplySend');
    const [a, b] = (await replyEmits(t)).map((e) => e.sendId);
    assert.notEqual(a, b);
    const sending = { status: 'Sending…', sendDisabled: true, text: 'B' };
    await t.fire('vdr-ops-hud', { moxReply: { ok: true } }, 'main');
    assert.deepEqual(await replyBox(t), sending, 'an outcome without a number');
    await run(t, 5000);
    await answer(a, outcomeA);
    await run(t, 600);
    assert.deepEqual(await replyBox(t), sending, `A ${JSON.stringify(outcomeA)} at 5.6 s`);
    await t.page.evaluate(() => document.getElementById('moxReplySend').click());
    await run(t, 1400);
    await answer(b, outcomeB);
    assert.deepEqual(await replyBox(t), afterB, `B ${JSON.stringify(outcomeB)} at 7 s`);
    assert.deepEqual((await replyEmits(t)).map((e) => e.message), ['A', 'B'], 'B is posted once');
    const mine = await t.page.evaluate(() => [...document.querySelectorAll('#moxChatLog .mox-row.mine .body')].map((n) => n.textContent));
    assert.deepEqual(mine, outcomeB.ok ? ['B'] : []);
    await t.close();
  }
});

// h1's send ends while the box is on h2; a send from h2 then ends on h2's box. h1's
// outcome waits for h1's box all the same.
test("a kept outcome of one chat stays through another chat's send", async () => {
  const later = (hash, at) => thread(hash, { messages: [{ id: 1, from: `Trader ${hash}`, text: 'hi', at, outgoing: false }] });
  const both = view({ threads: [later('h1', AT), later('h2', AT - 60000)] });
  const replyOn = (hash) => t.page.click(`#moxChatList .mox-room:has-text("Trader ${hash}") .reply-btn`);
  const t = await openHud(h);
  await apply(t, { mox: both });
  await openMox(t, 'messages');
  await replyOn('h1');
  await t.page.fill('#moxReplyText', 'to h1');
  await t.page.click('#moxReplySend');
  await apply(t, { mox: view({ threads: [later('h2', AT - 60000)] }) });
  await replyOn('h2');
  await answerLastSend(t, { ok: false, reason: 'negotiation_closed' });
  await t.page.fill('#moxReplyText', 'to h2');
  await t.page.click('#moxReplySend');
  await answerLastSend(t, { ok: true, reason: 'ok' });
  assert.deepEqual(await replyBox(t), { status: 'Sent. Type to reply again.', sendDisabled: false, text: '' });
  await t.page.click('#moxChatBack');
  await apply(t, { mox: both });
  await replyOn('h1');
  assert.deepEqual(await replyBox(t), { status: 'That deal is closed.', sendDisabled: false, text: 'to h1' });
  await t.close();
});

test('Lock and Lite give the keyboard back before they act, also with the reply box closed', async () => {
  const acts = [
    ['#btnLock', (e) => e.kind === 'invoke' && e.cmd === 'vdr_overlay_set_interactive'],
    ['#btnLite', (e) => e.kind === 'emit' && e.payload?.action === 'compact'],
  ];
  for (const [button, isAct] of acts) {
    const t = await openHud(h);
    await t.page.click(button);
    const log = await t.log();
    const released = log.findIndex((e) => e.kind === 'invoke' && e.cmd === 'vdr_overlay_set_text_input' && e.args.active === false);
    const acted = log.findIndex(isAct);
    assert.ok(released >= 0 && acted > released, `${button}: released at ${released}, acted at ${acted}`);
    await t.close();
  }
});
