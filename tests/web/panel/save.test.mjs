import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { reject, startHarness } from '../support/harness.mjs';
import { lastSeq, lineState, publishRuns, traffic } from './panel.mjs';

let h;
before(async () => {
  h = await startHarness();
});
after(() => h.stop());

const SAVED = 'Preferences + tracked recipes saved.';

test('Save publishes the form first, then persists the tracked recipes', async () => {
  const t = await h.open('index.html', { clock: true });
  await publishRuns(t, 1);
  await t.page.locator('#rngScale').evaluate((el) => {
    el.value = '150'; // changed without its change event: Save reads the form itself
  });
  const seq = lastSeq(await t.log());
  await t.page.click('#btnSavePrefs');
  await t.waitForInvoke('vdr_crafting_tracked_persist');
  const sent = traffic(await t.log(), seq);
  assert.deepEqual(sent.map((e) => e.invoke || e.emit), [
    'vdr_layout_set',
    'vdr_crafting_place_config',
    'vdr_overlay_publish',
    'vdr_crafting_tracked_publish',
    'vdr_map_close',
    'vdr-refinery',
    'vdr_crafting_tracked_persist',
  ]);
  assert.equal(sent[2].args.status.scale, 1.5);
  assert.deepEqual(sent[6].args, {});
  await t.page.waitForFunction((text) => document.getElementById('saveStatus').textContent === text, SAVED);
  assert.equal((await lineState(t, 'saveStatus')).hidden, false);
  await t.close();
});

test('two saves 2 s apart: the line goes 3.5 s after the first', async () => {
  const t = await h.open('index.html', { clock: true });
  await publishRuns(t, 1);
  await t.page.click('#btnSavePrefs');
  await t.waitForInvoke('vdr_crafting_tracked_persist', 1);
  await t.page.waitForFunction((text) => document.getElementById('saveStatus').textContent === text, SAVED);
  await t.page.clock.runFor(2000);
  await t.page.click('#btnSavePrefs');
  await t.waitForInvoke('vdr_crafting_tracked_persist', 2);
  await t.page.clock.runFor(1499);
  assert.equal((await lineState(t, 'saveStatus')).hidden, false);
  await t.page.clock.runFor(2);
  assert.deepEqual(await lineState(t, 'saveStatus'), { text: '', hidden: true, className: 'afk-status ok', children: 0 });
  await t.close();
});

test('a rejected persist shows the failure text literally and keeps it', async () => {
  const failure = 'disk full <b>now</b>';
  const t = await h.open('index.html', { clock: true, answers: { vdr_crafting_tracked_persist: reject(failure) } });
  await publishRuns(t, 1);
  await t.page.click('#btnSavePrefs');
  await t.page.waitForFunction(() => document.getElementById('saveStatus').textContent.startsWith('Save failed'));
  await t.page.clock.runFor(10000);
  assert.deepEqual(await lineState(t, 'saveStatus'), { text: 'Save failed: ' + failure, hidden: false, className: 'afk-status err', children: 0 });
  await t.close();
});

test('the donation button opens its page through the URL opener, else a new window', async () => {
  const t = await h.open('index.html', { openUrl: reject('opener refused') });
  await t.page.evaluate(() => {
    window.__opened = [];
    window.open = (...args) => {
      window.__opened.push(args);
      return null;
    };
  });
  await t.page.click('#btnDonate');
  await t.waitFor((log) => log.some((e) => e.kind === 'openUrl'), 'an opener call');
  const [call] = (await t.log()).filter((e) => e.kind === 'openUrl');
  assert.match(call.url, /^https:\/\//);
  await t.page.waitForFunction(() => window.__opened.length === 1);
  assert.deepEqual(await t.page.evaluate(() => window.__opened[0]), [call.url, '_blank', 'noopener,noreferrer']);
  await t.close();
});

test('screenshot of the control panel', async () => {
  const t = await h.open('index.html', { version: '1.3.2' });
  await publishRuns(t, 1);
  await t.page.waitForFunction(() => document.getElementById('appVer').textContent === 'v1.3.2');
  await t.page.evaluate(() => document.fonts.ready);
  const path = process.env.VDR_SCREENSHOT_DIR ? `${process.env.VDR_SCREENSHOT_DIR}/control-panel.png` : null;
  const png = await t.page.screenshot({ fullPage: true, ...(path ? { path } : {}) });
  assert.ok(png.length > 10000);
  assert.deepEqual(t.errors, []);
  await t.close();
});
