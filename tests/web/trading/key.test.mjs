import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { startHarness } from '../support/harness.mjs';
import { lineState } from '../panel/panel.mjs';
import { hudView, KEY, KEY_SECRET, openPanel, STORE_KEY, stored } from './mox.mjs';

let h;
before(async () => {
  h = await startHarness();
});
after(() => h.stop());

const allStorage = (t) => t.page.evaluate(() => Object.fromEntries(Object.entries(localStorage)));

async function saveKey(t, key) {
  await t.page.fill('#inpMoxKey', key);
  await t.page.click('#btnMoxSaveKey');
}

test('Save puts the key in protected storage only and empties the box', async () => {
  const t = await openPanel(h, { record: null, secrets: {} });
  await saveKey(t, `  ${KEY.slice(0, 8)} \n ${KEY.slice(8)} `);
  await hudView(t, 1, (v) => v.enabled);
  assert.deepEqual(await t.secrets(), { [KEY_SECRET]: KEY });
  for (const [name, value] of Object.entries(await allStorage(t))) assert.ok(!value.includes(KEY.slice(4, 12)), name);
  assert.equal((await stored(t)).enabled, true);
  const box = await t.page.evaluate(() => [document.getElementById('inpMoxKey').value, document.getElementById('inpMoxKey').placeholder]);
  assert.deepEqual(box, ['', 'Key saved — paste a new one to replace']);
  await t.close();
});

test('a legacy record with the key in plain text is moved and rewritten without it', async () => {
  const record = { enabled: true, secretKey: KEY, appBearer: ' bearer-token ', seeded: true, seenNoteIds: [5, '6', 'x', 5] };
  const t = await openPanel(h, { record, secrets: {} });
  await t.waitForInvoke('vdr_mox_get');
  assert.deepEqual(await t.secrets(), { [KEY_SECRET]: KEY, 'vdr.mox.appBearer': 'bearer-token' });
  const raw = await t.page.evaluate((k) => localStorage.getItem(k), STORE_KEY);
  assert.ok(!raw.includes(KEY) && !raw.includes('bearer-token'), raw);
  assert.deepEqual(JSON.parse(raw).seenNoteIds.slice(0, 2), [5, 6]);
  assert.deepEqual((await t.invokes('vdr_mox_get'))[0].args, { path: '/user_notifications/', secretKey: KEY, appBearer: 'bearer-token' });
  await t.close();
});

test('a key of 15 characters is refused and nothing is stored', async () => {
  const t = await openPanel(h, { record: null, secrets: {} });
  await saveKey(t, 'abcdefghijklmno');
  await t.page.waitForFunction(() => !document.getElementById('moxStatus').hidden);
  assert.deepEqual(await lineState(t, 'moxStatus'), { text: 'Paste the MOX account Secret key first.', hidden: false, className: 'afk-status err', children: 0 });
  assert.deepEqual(await t.secrets(), {});
  await t.page.click('#togMox');
  await t.page.waitForFunction(() => document.getElementById('moxStatus').textContent.startsWith('Paste your'));
  assert.equal(await t.page.isChecked('#togMox'), false);
  assert.deepEqual(await t.invokes('vdr_mox_get'), []);
  await t.close();
});

test('without a protected store the status line says the key is kept for this run only', async () => {
  const t = await openPanel(h, { record: null, secrets: {}, secretsProtected: false });
  await saveKey(t, KEY);
  await t.page.waitForFunction(() => document.getElementById('moxStatus').textContent.includes('this run only'));
  assert.equal(
    (await lineState(t, 'moxStatus')).text,
    'Looking for MOX alerts. The key is kept for this run only: no protected storage answered.',
  );
  assert.ok(!JSON.stringify(await allStorage(t)).includes(KEY));
  await t.close();
});

test('Clear key removes the key from protected storage and turns alerts off', async () => {
  const t = await openPanel(h);
  await t.waitForInvoke('vdr_mox_get');
  await t.page.click('#btnMoxClearKey');
  await hudView(t, 1, (v) => !v.enabled);
  assert.deepEqual(await t.secrets(), {});
  assert.equal((await stored(t)).enabled, false);
  assert.equal(await t.page.isChecked('#togMox'), false);
  await t.close();
});
