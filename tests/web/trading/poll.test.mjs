import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { startHarness } from '../support/harness.mjs';
import { deal, hudView, msg, nextPoll, note, openPanel, run, service, shownToasts, stored } from './mox.mjs';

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
