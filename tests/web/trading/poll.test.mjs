import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { byArg, pending, reject, startHarness } from '../support/harness.mjs';
import { lineState } from '../panel/panel.mjs';
import { chatPath, deal, DEALS, hudView, KEY, msg, nextPoll, note, NOTES, openPanel, run, service, shownToasts, stored, T } from './mox.mjs';

let h;
before(async () => {
  h = await startHarness();
});
after(() => h.stop());

const firstPoll = (t) => hudView(t, 1, (v) => v.status === 'ok' && v.notifications.length + v.threads.length > 0);

test('a new key seeds, then the next new note toasts once and hides after 4 s', async () => {
  const answers = { vdr_mox_get: service({ notes: [note(1, 'Offer A'), note(2, 'Offer B')], deals: [deal('h1')], chats: { h1: [msg(11, 'Trader', 'hi')] } }) };
  const t = await openPanel(h, { answers });
  const seededView = await firstPoll(t);
  assert.equal(seededView.unread, 0);
  assert.deepEqual(await shownToasts(t), []);
  const record = await stored(t);
  assert.equal(record.seeded, true);
  assert.deepEqual([...record.seenNoteIds].sort(), [1, 2]);
  assert.deepEqual([...record.viewedNoteIds].sort(), [1, 2]);
  assert.deepEqual(record.seenMsgIds, [11]);
  assert.deepEqual(record.viewedMsgIds, [11]);

  await t.answer('vdr_mox_get', service({ notes: [note(3, 'Offer C', Date.UTC(2026, 0, 5, 9, 59)), note(1, 'Offer A'), note(2, 'Offer B')], deals: [deal('h1')], chats: { h1: [msg(11, 'Trader', 'hi')] } }));
  await nextPoll(t);
  assert.deepEqual(await shownToasts(t), [{ visible: true, message: 'Offer C' }]);
  await run(t, 4000);
  const toasts = (await t.invokes('vdr_mox_toast_publish')).slice(-2);
  assert.deepEqual(toasts.map((e) => e.args.status), [{ visible: true, message: 'Offer C' }, { visible: false, message: 'MOX' }]);
  assert.equal(toasts[1].at - toasts[0].at, 4000);
  await t.close();
});

const CHAT = { h1: [msg(11, 'Trader h1', 'hi')] };
const seededWith = (over = {}) => ({ enabled: true, seeded: true, seenNoteIds: [1], seenMsgIds: [11], ...over });

test('two new items in one poll give one toast, for the newest', async () => {
  const answers = {
    vdr_mox_get: service({
      notes: [note(1, 'old'), note(2, 'Older news', T - 5000), note(3, 'Newest news', T - 1000)],
      deals: [deal('h1')],
      chats: { h1: [msg(11, 'Trader h1', 'hi'), msg(12, 'Trader h1', 'new chat', T - 500)] },
    }),
  };
  const t = await openPanel(h, { record: seededWith(), answers });
  await firstPoll(t);
  await run(t, 100);
  assert.deepEqual(await shownToasts(t), [{ visible: true, message: 'Newest news' }]);
  await t.close();
});

test('an account without chats still toasts a new note after its first poll', async () => {
  const t = await openPanel(h, { record: { enabled: true }, answers: { vdr_mox_get: service({ notes: [note(1, 'first')] }) } });
  await firstPoll(t);
  await t.answer('vdr_mox_get', service({ notes: [note(2, 'second', T), note(1, 'first')] }));
  await nextPoll(t);
  assert.deepEqual(await shownToasts(t), [{ visible: true, message: 'second' }]);
  assert.equal((await stored(t)).seenMsgIds.length, 0);
  await t.close();
});

test('a refused key reads as "invalid-key" and the status line says so', async () => {
  const refused = byArg('path', {}, { status: 'invalid_secret_key' });
  const t = await openPanel(h, { answers: { vdr_mox_get: refused } });
  const view = await hudView(t, 1, (v) => v.status === 'invalid-key');
  assert.deepEqual(view, { enabled: true, status: 'invalid-key', unread: 0, notifications: [], activeDeals: [], threads: [] });
  assert.deepEqual(await lineState(t, 'moxStatus'), {
    text: 'MOX Secret key was not accepted. Paste the account Secret key.',
    hidden: false,
    className: 'afk-status err',
    children: 0,
  });
  assert.equal(await stored(t).then((r) => r.seeded), undefined, 'a failed poll saves nothing');
  await t.close();
});

const reply = (t, message, hash = 'h1', sender = 'vdr-ops-hud') =>
  t.fire('vdr-ops-hud-user-action', { action: 'mox-reply', hash, message, id: 0 }, sender);
const replyResults = (log) => log.filter((e) => e.kind === 'emitTo' && e.payload && e.payload.moxReply).map((e) => e.payload.moxReply);

test("a reply is posted only when the layer names the HUD's window as its sender", async () => {
  const t = await openPanel(h, { record: seededWith(), answers: { vdr_mox_get: service({ deals: [deal('h1')], chats: CHAT }) } });
  await firstPoll(t);
  // The native side (null), the panel itself, other overlays, names that only look alike.
  for (const sender of [null, 'main', 'vdr-ops-crafting', 'vdr-mox-toast', 'vdr-ops-hud ', 'VDR-OPS-HUD']) {
    await reply(t, `forged by ${sender}`, 'h1', sender);
  }
  await reply(t, 'from the HUD');
  await t.waitForInvoke('vdr_mox_post');
  await run(t, 100);
  assert.deepEqual((await t.invokes('vdr_mox_post')).map((e) => e.args.message), ['from the HUD']);
  await t.close();
});

test('a closed deal refuses a reply with "That deal is closed."', async () => {
  const answers = { vdr_mox_get: service({ deals: [deal('h1')], chats: CHAT }), vdr_mox_post: { status: 'negotiation_closed' } };
  const t = await openPanel(h, { record: seededWith(), answers });
  await firstPoll(t);
  await reply(t, 'still there?');
  const [result] = await t.waitFor((log) => (replyResults(log).length ? replyResults(log) : null));
  assert.deepEqual(result, { ok: false, reason: 'negotiation_closed' });
  assert.equal((await lineState(t, 'moxStatus')).text, 'That deal is closed.');
  await t.close();
});

test("each outcome goes back to the HUD under its send's number, in the order the posts end", async () => {
  const posts = byArg('message', { first: pending(), second: { status: 'negotiation_closed' } }, { status: 'ok' });
  const t = await openPanel(h, { record: seededWith(), answers: { vdr_mox_get: service({ deals: [deal('h1')], chats: CHAT }), vdr_mox_post: posts } });
  await firstPoll(t);
  const send = (message, sendId) => t.fire('vdr-ops-hud-user-action', { action: 'mox-reply', hash: 'h1', message, id: 0, sendId }, 'vdr-ops-hud');
  await send('first', 41);
  await send('second', 42);
  await t.waitFor((log) => replyResults(log).length === 1, 'the second outcome');
  await t.settle('vdr_mox_post', { status: 'ok' });
  // A number that is not a whole number above 0 is not sent back.
  for (const sendId of ['43', -1, 1.5]) await send('third', sendId);
  const results = await t.waitFor((log) => (replyResults(log).length === 5 ? replyResults(log) : null), 'five outcomes');
  assert.deepEqual(results, [
    { ok: false, reason: 'negotiation_closed', sendId: 42 },
    { ok: true, reason: 'ok', sendId: 41 },
    { ok: true, reason: 'ok' },
    { ok: true, reason: 'ok' },
    { ok: true, reason: 'ok' },
  ]);
  await t.close();
});

test('a sent reply shows as "You" at once; within 8 s no toast, its echoes stay hidden, the items count as seen', async () => {
  const t = await openPanel(h, { record: seededWith(), answers: { vdr_mox_get: service({ notes: [note(1, 'old')], deals: [deal('h1')], chats: CHAT }) } });
  await firstPoll(t);
  await t.answer('vdr_mox_get', service({
    notes: [note(1, 'old'), note(5, 'You sent a message', T), note(6, 'Trader h1 wrote: Thanks a lot for the deal', T), note(7, 'Fresh offer', T)],
    deals: [deal('h1')],
    chats: CHAT,
  }));
  await reply(t, '  Thanks a lot  for the deal ');
  const view = await hudView(t, 1, (v) => v.notifications.some((n) => n.id === 7));
  const echo = view.threads[0].messages.at(-1);
  assert.deepEqual([echo.from, echo.text, echo.outgoing], ['You', 'Thanks a lot  for the deal', true]);
  assert.deepEqual(view.notifications.map((n) => n.id), [7, 1]);
  assert.deepEqual(await shownToasts(t), []);
  const sent = (await t.invokes('vdr_mox_post'))[0].args;
  assert.deepEqual(sent, { path: '/marketplace_negotiations_messages/', secretKey: KEY, appBearer: null, hash: 'h1', message: 'Thanks a lot  for the deal', idNegotiation: null });
  await run(t, 8000);
  await nextPoll(t);
  assert.deepEqual(await shownToasts(t), [], 'note 7 was taken as seen during the quiet time');
  await t.close();
});

test('cleared notes never come back; a new one does', async () => {
  const notes = [note(1, 'one'), note(2, 'two')];
  const t = await openPanel(h, { record: seededWith({ seenNoteIds: [1, 2] }), answers: { vdr_mox_get: service({ notes }) } });
  await firstPoll(t);
  await t.fire('vdr-ops-hud-user-action', { action: 'mox-clear' }, 'vdr-ops-hud');
  const cleared = await hudView(t, 1, (v) => v.status === 'ok' && v.notifications.length === 0);
  assert.equal(cleared.unread, 0);
  await t.answer('vdr_mox_get', service({ notes: [note(3, 'three', T), ...notes] }));
  await nextPoll(t);
  const view = await hudView(t, 1, (v) => v.notifications.length > 0);
  assert.deepEqual(view.notifications.map((n) => n.id), [3]);
  assert.deepEqual((await stored(t)).clearedNoteIds.sort(), [1, 2]);
  await t.close();
});

const chatReads = (log) => log.filter((e) => e.kind === 'invoke' && e.cmd === 'vdr_mox_get' && e.args.path.includes('?hash='));

test('at most 4 chat reads run at once, and the threads keep the deals order', async () => {
  const deals = Array.from({ length: 10 }, (_, i) => deal('d' + i, { date_modified: Math.floor((T - i * 60000) / 1000) }));
  const t = await openPanel(h, { record: seededWith(), answers: { vdr_mox_get: byArg('path', { [NOTES]: [], [DEALS]: deals }, pending()) } });
  await t.waitFor((log) => chatReads(log).length >= 4, 'four chat reads');
  await run(t, 200);
  assert.equal(chatReads(await t.log()).length, 4);
  for (let i = 0; i < 8; i += 1) {
    await t.settle('vdr_mox_get', [msg(100 + i, 'Trader', 'm' + i)]);
    await run(t, 0);
    assert.ok(chatReads(await t.log()).length <= Math.min(8, 5 + i));
  }
  const view = await hudView(t, 1, (v) => v.threads.length > 0);
  assert.deepEqual(view.threads.map((th) => th.hash), ['d0', 'd1', 'd2', 'd3', 'd4', 'd5', 'd6', 'd7']);
  assert.equal(view.activeDeals.length, 8);
  await t.close();
});

test('a closed deal has its chat read on the first poll and every sixth', async () => {
  const deals = [deal('open'), deal('shut', { date_closed: Math.floor(T / 1000) - 10 })];
  const chats = { open: [msg(11, 'Trader', 'a')], shut: [msg(21, 'Trader', 'b')] };
  const t = await openPanel(h, { record: seededWith({ seenMsgIds: [11, 21] }), answers: { vdr_mox_get: service({ deals, chats }) } });
  await firstPoll(t);
  for (let i = 2; i <= 7; i += 1) await nextPoll(t);
  const reads = chatReads(await t.log()).map((e) => e.args.path);
  const shutReads = reads.filter((p) => p === chatPath('shut')).length;
  assert.equal(reads.filter((p) => p === chatPath('open')).length, 7);
  assert.equal(shutReads, 2);
  const view = await hudView(t, 7);
  assert.deepEqual(view.threads.map((th) => [th.hash, th.closed, th.messages.length]), [['open', false, 1], ['shut', true, 1]]);
  assert.deepEqual(view.activeDeals.map((d) => d.hash), ['open']);
  await t.close();
});

test('after a failed poll the next one keeps the chats of the last good one', async () => {
  const deals = [deal('open'), deal('shut', { date_closed: Math.floor(T / 1000) - 10 })];
  const chats = { open: [msg(11, 'Trader', 'a')], shut: [msg(21, 'Trader', 'b')] };
  const t = await openPanel(h, { record: seededWith({ seenMsgIds: [11, 21] }), answers: { vdr_mox_get: service({ deals, chats }) } });
  await firstPoll(t);
  await t.answer('vdr_mox_get', reject('mox_net:timeout'));
  await nextPoll(t);
  assert.equal((await hudView(t, 1, (v) => v.status === 'error')).threads.length, 0);
  await t.answer('vdr_mox_get', service({ deals, chats }));
  await nextPoll(t);
  const view = await hudView(t, 1, (v) => v.status === 'ok' && v.threads.length === 2);
  assert.deepEqual(view.threads.find((th) => th.hash === 'shut').messages.map((m) => m.text), ['b']);
  await t.close();
});

const notesReads = (log) => log.filter((e) => e.kind === 'invoke' && e.cmd === 'vdr_mox_get' && e.args.path === NOTES);
// The first poll waits on its notes read until the test settles it.
const heldNotes = (over = {}) => byArg('path', { [NOTES]: pending(), [DEALS]: { status: 'ok', data: [] }, ...over }, reject('no_messages'));
const OTHER_KEY = 'sk-fedcba0987654321';

test('a poll whose key is cleared or replaced while it runs is dropped; a new key polls right after', async () => {
  const changes = [
    ['Clear key', async (t) => t.page.click('#btnMoxClearKey'), null],
    ['a new key', async (t) => {
      await t.page.fill('#inpMoxKey', OTHER_KEY);
      await t.page.click('#btnMoxSaveKey');
    }, OTHER_KEY],
  ];
  for (const [what, change, nextKey] of changes) {
    const t = await openPanel(h, { record: seededWith({ seenNoteIds: [1] }), answers: { vdr_mox_get: heldNotes() } });
    await t.waitFor((log) => notesReads(log).length === 1, 'the first notes read');
    await change(t);
    await t.waitFor((log) => log.some((e) => e.kind === 'secret' && e.call !== 'get'), `${what}: the key's change`);
    await run(t, 100);
    await t.answer('vdr_mox_get', service({ notes: [note(9, 'for the new key', T)] }));
    await t.settle('vdr_mox_get', { status: 'ok', data: [note(5, 'for the old key', T)] });
    await run(t, 100);
    const log = await t.log();
    const views = log.filter((e) => e.kind === 'emitTo' && e.payload?.mox).map((e) => e.payload.mox);
    assert.equal(views.some((v) => v.notifications.some((n) => n.id === 5)), false, `${what}: the old key's result is not shown`);
    assert.equal((await stored(t)).seenNoteIds.includes(5), false, `${what}: nor saved`);
    assert.deepEqual(await shownToasts(t), [], what);
    const reads = notesReads(log).map((e) => e.args.secretKey);
    if (nextKey) {
      assert.deepEqual(reads, [KEY, nextKey], `${what}: one poll with the new key right after`);
      const view = await hudView(t, 1, (v) => v.notifications.some((n) => n.id === 9));
      assert.equal(view.unread, 0, 'the new key seeds');
    } else {
      assert.deepEqual(reads, [KEY], `${what}: no poll after`);
      assert.deepEqual((await stored(t)).seenNoteIds, [], `${what}: the store stays cleared`);
    }
    await t.close();
  }
});

test('polls asked for while one runs make one poll, right after it', async () => {
  const t = await openPanel(h, { record: seededWith(), answers: { vdr_mox_get: heldNotes() } });
  await t.waitFor((log) => notesReads(log).length === 1, 'the first notes read');
  await run(t, 20000);
  await run(t, 20000);
  await reply(t, 'hello');
  await t.waitForInvoke('vdr_mox_post');
  await run(t, 100);
  assert.equal(notesReads(await t.log()).length, 1, 'nothing overlaps the poll in flight');
  await t.answer('vdr_mox_get', service({ notes: [note(1, 'old')] }));
  const settledAt = await t.page.evaluate(() => Date.now());
  await t.settle('vdr_mox_get', { status: 'ok', data: [note(1, 'old')] });
  await t.waitFor((log) => notesReads(log).length === 2, 'the poll asked for meanwhile');
  await run(t, 100);
  const reads = notesReads(await t.log());
  assert.equal(reads.length, 2, 'one poll for all that were asked for');
  assert.equal(reads[1].at, settledAt, 'at once, not at the next period');
  await t.close();
});
